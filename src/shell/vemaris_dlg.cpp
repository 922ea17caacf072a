#include "shell/vemaris_dlg.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QMenu>
#include <QTimer>
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>

#include "controls/hotkey_edit.h"
#include "shell/icon_menu.h"
#include "shell/shell_ids.h"
#include "shell/title_window.h"
#include "triggers/schedule_rules.h"
#include "triggers/vk_keysym_table.h"

namespace vemaris::shell {

std::string TrayTooltip(bool keyDelayOn, int delaySeconds) {
    if (!keyDelayOn) return kAppTitle;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s\n時間差: %d秒", kAppTitle.c_str(), delaySeconds);
    return buf;
}

std::string KeyBusyText(const std::string& keyName) {
    return "キャプチャーキー「" + keyName +
           "」は他のプログラムが使用しているため、キーでのキャプチャーができません。"
           "設定の「キャプチャーキー」ページで別のキーを選んでください。";
}

std::string KeyUnavailableText(const std::string& executable) {
    const bool plain = executable.find_first_of(" \t'\"\\") == std::string::npos;
    const std::string command = (plain ? executable : "'" + executable + "'") + " --capture";
    return "このデスクトップではキャプチャーキーを登録できません。デスクトップの設定でキーボードショートカットを作り、"
           "コマンド「" + command + "」を割り当ててください。";
}

CVemarisDlgAutoProxy::CVemarisDlgAutoProxy(CVemarisDlg* d) : dialog(d) {
    if (dialog) dialog->autoProxy_ = this;
}

CVemarisDlgAutoProxy::~CVemarisDlgAutoProxy() {
    if (dialog && dialog->autoProxy_ == this) dialog->autoProxy_ = nullptr;
}

CVemarisDlg::CVemarisDlg(const std::string& dataFolder, std::string settingsPath)
    : QWidget(nullptr), settings_(dataFolder), settingsPath_(std::move(settingsPath)),
      captureTimerId_(kFirstCaptureTimerId) {
    setWindowTitle(QString::fromStdString(kMainCaption));
    settings_.LoadSettings(settingsPath_);  // a missing or damaged file leaves the defaults
}

CVemarisDlg::~CVemarisDlg() {
    if (!shutDown_ && s_.desktop) shutdown();
    // The sound goes first: the settings are the last thing the program does.
    if (s_.capture.stopAlarm) s_.capture.stopAlarm();
    saveSettings();
    if (autoProxy_) {
        autoProxy_->dialog = nullptr;
        autoProxy_ = nullptr;
    }
}

bool CVemarisDlg::saveSettings() const { return settings_.SaveSettingsFile(settingsPath_); }

void CVemarisDlg::attach(ShellServices services) {
    s_ = std::move(services);
    if (!s_.keyHook) {
        ownHook_ = MakeKeytapHook();
        s_.keyHook = ownHook_.get();
    }
    if (!s_.sheet) {
        ownSheet_ = std::make_unique<NoSheet>();
        s_.sheet = ownSheet_.get();
    }
    if (!s_.popupMenu) s_.popupMenu = [](QMenu* m, QPoint p) { return m->exec(p); };
    platform::Desktop& d = *s_.desktop;
    d.tray->setHandler([this](std::uint32_t mouse) { onTrayNotify(platform::kTrayIconId, mouse); });
    s_.keyHook->setUnavailableHandler([this] { onKeyUnavailable(); });
    d.timers->setHandler([this](int id) { onTimer(id); });
    d.notify->setHandler([this](std::uint32_t w, std::uint32_t l) { onKeyNotify(w, l); });
    d.notify->setBusyHandler([this](std::uint32_t vk, std::uint32_t flags) { onKeyBusy(vk, flags); });
    d.notify->setCommandHandler([this](std::uint32_t command, std::uint32_t) { onRemoteCommand(static_cast<int>(command)); });
}

void CVemarisDlg::setVisible(bool visible) {
    // Nothing ever shows this window; it only has to exist.
    if (!visible) QWidget::setVisible(false);
}

void CVemarisDlg::initDialog() {
    platform::Desktop& d = *s_.desktop;
    TitleWindow::setShowFlag(settings_.option.showTitle != 0);
    TitleWindow::showTitle(this);
    trayIcon_ = scheduleIcon();
    d.tray->add(trayIcon_, tooltip());
    tellIfNoPrivateFolder();
    const auto& key = settings_.captureKey;
    s_.keyHook->setHotKey(key.keyMode, static_cast<std::uint16_t>(key.hotKeyCode),
                          static_cast<std::uint16_t>(key.hotKeyModifiers));
    s_.keyHook->start(d.notify->ownWindow());
    armScheduleTimer();
}

void CVemarisDlg::shutdown() {
    if (shutDown_ || !s_.desktop) return;
    shutDown_ = true;
    s_.desktop->timers->kill(kScheduleTimerId);
    s_.keyHook->end();
    s_.desktop->tray->remove();
}

int CVemarisDlg::scheduleIcon() const {
    return settings_.schedule.enabled ? kIconSchedule : kIconApp;
}

std::string CVemarisDlg::tooltip() const {
    const auto& key = settings_.captureKey;
    return TrayTooltip(key.enabled && key.delayed, key.delaySeconds);
}

void CVemarisDlg::setTrayIcon(int icon) {
    trayIcon_ = icon;
    s_.desktop->tray->modify(trayIcon_, tooltip());
}

void CVemarisDlg::armScheduleTimer() {
    s_.desktop->timers->set(kScheduleTimerId, ScheduleTimerPeriodMs(settings_.schedule, s_.desktop->clock->now().second));
}

void CVemarisDlg::scheduleTick() {
    // A minute tick is a single shot: killed now, so a capture that keeps dispatching messages
    // cannot nest another tick, and armed again from the time after the capture, so a long
    // capture does not push later ticks off the minute boundary.
    if (!ScheduleTimerIsPeriodic(settings_.schedule)) s_.desktop->timers->kill(kScheduleTimerId);
    // The enabled flag is read here, so the tray toggle needs no re-arming.
    if (ScheduleFires(settings_.schedule, s_.desktop->clock->now())) runCapture(true, false);
    if (!shutDown_ && !ScheduleTimerIsPeriodic(settings_.schedule)) armScheduleTimer();
}

void CVemarisDlg::forceForeground() {
    // The window itself is never mapped; what the user sees of it is its open dialog.
    QWidget* target = QApplication::activeModalWidget();
    if (!target) return;
    target->raise();
    target->activateWindow();
    s_.desktop->windows->activate(static_cast<platform::WindowId>(target->winId()));
}

void CVemarisDlg::postCommand(int command) {
    QMetaObject::invokeMethod(this, [this, command] { onCommand(command); }, Qt::QueuedConnection);
}

void CVemarisDlg::onCommand(int command) {
    switch (command) {
    case kCmdExit:
        QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
        break;
    case kCmdCapture: {
        int id = captureTimerId_;
        if (id < 0) id = kFirstCaptureTimerId;
        const auto& key = settings_.captureKey;
        const std::int64_t ms = key.delayed ? std::int64_t{key.delaySeconds} * 1000 : 0;
        s_.desktop->timers->set(id, static_cast<int>(std::clamp<std::int64_t>(ms, 0, INT_MAX)));
        // Past the largest int the counter turns negative, and the next command starts over.
        captureTimerId_ = id == INT_MAX ? INT_MIN : id + 1;
        break;
    }
    case kCmdProperties:
        properties();
        break;
    case kCmdOpenBmpFolder:
    case kCmdOpenJpegFolder:
    case kCmdShowLatestJpeg:
    case kCmdShowLatestBmp:
        if (s_.capture.fileCommand) s_.capture.fileCommand(command);
        break;
    case kCmdTogglePrint:
        settings_.print.enabled = !settings_.print.enabled;
        break;
    case kCmdToggleAlarm:
        settings_.alarm.enabled = !settings_.alarm.enabled;
        break;
    case kCmdToggleSchedule:
        settings_.schedule.enabled = !settings_.schedule.enabled;
        setTrayIcon(scheduleIcon());
        break;
    case kCmdToggleStamp:
        settings_.stamp.enabled = !settings_.stamp.enabled;
        break;
    case kCmdAbout:
        about();
        break;
    case kCmdHelp:
        help(platform::kHelpContextBase + kDialogMain, kHelpCommandContext);
        break;
    default:
        break;
    }
}

int CVemarisDlg::onTrayNotify(int iconId, std::uint32_t mouseMessage) {
    if (iconId != platform::kTrayIconId) return 0;
    if (mouseMessage == platform::kMouseLeftDoubleClick) {
        postCommand(kCmdProperties);
    } else if (mouseMessage == platform::kMouseRightButtonUp) {
        showTrayMenu(QCursor::pos());
    }
    return 0;
}

std::unique_ptr<CIconMenu> CVemarisDlg::buildTrayMenu() const {
    auto menu = std::make_unique<CIconMenu>();
    menu->LoadMenuResource(kMenuTray);
    menu->LoadToolbarImages(kToolbarTray);
    CIconMenu* popup = menu->SubMenu(0);
    if (!popup) return menu;
    popup->CheckItem(kCmdToggleStamp, settings_.stamp.enabled != 0);
    popup->CheckItem(kCmdToggleSchedule, settings_.schedule.enabled != 0);
    popup->CheckItem(kCmdToggleAlarm, settings_.alarm.enabled != 0);
    popup->CheckItem(kCmdTogglePrint, settings_.print.enabled != 0);
    popup->EnableItem(kCmdShowLatestBmp, !settings_.lastBmpFile.empty());
    popup->EnableItem(kCmdShowLatestJpeg, !settings_.lastJpegFile.empty());
    popup->EnableItem(kCmdProperties, !aboutOpen_);
    popup->EnableItem(kCmdAbout, !sheetOpen_);
    popup->EnableItem(kCmdExit, !sheetOpen_ && !aboutOpen_);
    return menu;
}

void CVemarisDlg::showTrayMenu(QPoint pos) {
    std::unique_ptr<CIconMenu> menu = buildTrayMenu();
    CIconMenu* popup = menu->SubMenu(0);
    if (!popup) return;
    QAction* chosen = s_.popupMenu(popup->menu(), pos);
    const int command = chosen ? CIconMenu::CommandOf(chosen) : 0;
    menu.reset();
    if (command != 0) postCommand(command);
}

int CVemarisDlg::onKeyNotify(std::uint32_t wParam, std::uint32_t) {
    const auto& key = settings_.captureKey;
    if (!key.enabled) return 1;
    altKeyCapture_ = key.keyMode == kKeyWindowsStandard && (wParam & kVkMenu) != 0;
    // An undelayed key arms its capture timer at once: the capture still runs from the timer,
    // after this notification, in the order the keys came, but without waiting for a posted
    // command to come round first.
    if (key.delayed) postCommand(kCmdCapture);
    else onCommand(kCmdCapture);
    return 1;
}

void CVemarisDlg::onRemoteCommand(int command) {
    // Any program on the display can send this message: only the two commands a later start
    // passes on are taken.
    if (command == kCmdCapture || command == kCmdProperties) postCommand(command);
}

void CVemarisDlg::onKeyBusy(std::uint32_t virtualKey, std::uint32_t hotKeyFlags) {
    // Once per start: the hook reports again at every re-grab, and a key the user does not
    // use needs no word.
    if (keyBusyTold_ || !settings_.captureKey.enabled) return;
    const QString name = CHotKeyEdit::KeyText(static_cast<std::uint16_t>(virtualKey),
                                              static_cast<std::uint16_t>(hotKeyFlags));
    keyBusyTold_ = s_.desktop->tray->showMessage(kAppTitle, KeyBusyText(name.toStdString()));
}

void CVemarisDlg::onKeyUnavailable() {
    if (keyUnavailableTold_ || !settings_.captureKey.enabled) return;
    keyUnavailableTold_ =
        s_.desktop->tray->showMessage(kAppTitle, KeyUnavailableText(s_.desktop->files->executablePath()));
}

void CVemarisDlg::onTimer(int id) {
    if (id == kScheduleTimerId) {
        scheduleTick();
        return;
    }
    // A capture that waits for the desktop's answer serves events meanwhile: a key pressed then
    // is taken once that capture is done, never inside it.
    if (capturing_) {
        s_.desktop->timers->set(id, kBusyRetryMs);
        return;
    }
    // Manual captures fire once each.
    s_.desktop->timers->kill(id);
    runCapture(false, altKeyCapture_);
}

void CVemarisDlg::runCapture(bool automatic, bool altKey) {
    // A scheduled capture that falls inside another is simply not taken, as a missed minute is.
    if (!s_.capture.captureJob || capturing_) return;
    tellIfNoPrivateFolder();
    capturing_ = true;
    s_.capture.captureJob(automatic, altKey);
    capturing_ = false;
}

void CVemarisDlg::tellIfNoPrivateFolder() {
    // Once per start, as soon as an icon can carry it; asked again before each capture, so a
    // folder taken away while the program runs is told too.
    if (privateFolderTold_ || !s_.desktop->files->tempFolder().empty()) return;
    privateFolderTold_ = s_.desktop->tray->showMessage(kAppTitle, kNoPrivateFolder);
}

void CVemarisDlg::help(int context, int command) {
    if (command == kHelpCommandQuit) return;
    platform::Desktop& d = *s_.desktop;
    if (d.help->showContext(context)) return;
    if (d.help->showIndex()) return;
    d.messages->show(kHelpMissing, kAppTitle, platform::MsgIcon::Exclamation, platform::MsgButtons::Ok);
}

void CVemarisDlg::about() {
    if (aboutOpen_) return;
    aboutOpen_ = true;
    if (s_.runAbout) s_.runAbout(this);
    aboutOpen_ = false;
}

void CVemarisDlg::properties() {
    if (sheetOpen_) {
        forceForeground();
        return;
    }
    platform::Desktop& d = *s_.desktop;
    AppSettings working = settings_;
    int numberCleared = 0;
    sheetOpen_ = true;
    const bool ok = s_.sheet->run(this, kAppTitle, settings_.option.alwaysOnTop != 0, working, numberCleared);
    if (ok) {
        // Captures may have moved the number and written new latest files while the sheet was
        // open; no page edits those, so the live values stand.
        const std::int32_t liveNumber = settings_.save.nextNumber;
        working.lastBmpFile = settings_.lastBmpFile;
        working.lastJpegFile = settings_.lastJpegFile;
        settings_ = working;
        settings_.save.SetNextNumber(numberCleared == 1 ? 1 : liveNumber);
        saveSettings();
        trayIcon_ = scheduleIcon();
        const auto& key = settings_.captureKey;
        s_.keyHook->setHotKey(key.keyMode, static_cast<std::uint16_t>(key.hotKeyCode),
                              static_cast<std::uint16_t>(key.hotKeyModifiers));
        d.tray->modify(trayIcon_, tooltip());
        const bool exists = d.shell->autostartExists(kAppTitle);
        if (settings_.option.startupShortcut && !exists) {
            d.shell->writeAutostart(kAppTitle, d.files->executablePath());
        } else if (!settings_.option.startupShortcut && exists) {
            d.shell->removeAutostart(kAppTitle);
        }
        d.timers->kill(kScheduleTimerId);
        armScheduleTimer();
    }
    sheetOpen_ = false;
}

void CVemarisDlg::automationObjectCreated() {
    if (autoProxy_) ++autoProxy_->references;
    else new CVemarisDlgAutoProxy(this);
}

void CVemarisDlg::automationObjectReleased() {
    if (autoProxy_ && --autoProxy_->references <= 0) delete autoProxy_;
}

void CVemarisDlg::closeEvent(QCloseEvent* event) {
    event->ignore();
    if (!exitAllowed()) return;  // a controller holds the program: stay, hidden
    Q_EMIT ended();
}

}  // namespace vemaris::shell
