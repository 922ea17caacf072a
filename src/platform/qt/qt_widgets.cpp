/*
 * Qt implementations of the platform's message boxes, clipboard, file, folder, font and colour
 * dialogs, text measuring and drawing, timers, X11 client-message notifications and the tray icon.
 * Each dialog takes as owner the active modal widget or else the main window the options supply,
 * and copies that owner's stay-on-top flag. Fonts travel as LogFont and colours as values with red
 * in the low byte, converted at the edges. Pictures are wrapped in place as RGB32 images, so
 * drawing changes the picture's own bytes.
 */
#include "platform/qt/qt_widgets.h"

#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QVBoxLayout>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstring>

#include "platform/x11/connection.h"
#include "platform/x11/x11_cursor.h"

namespace vemaris::platform::qt {

namespace {
// How long a tray balloon stays, as long as a shell balloon stays by default.
constexpr int kBalloonMs = 10000;
// UTF-8 conversions between std::string and QString, used for every text that crosses to Qt.
QString q(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
std::string s(const QString& q) { return q.toUtf8().toStdString(); }
// Red is the low byte, green the next, blue the third; the top byte is ignored. Example:
// 0x00FF8000 gives red 0, green 128, blue 255.
QColor fromColorRef(std::uint32_t c) {
    return QColor(static_cast<int>(c & 0xff), static_cast<int>((c >> 8) & 0xff), static_cast<int>((c >> 16) & 0xff));
}
std::uint32_t toColorRef(const QColor& c) {
    return static_cast<std::uint32_t>(c.red()) | (static_cast<std::uint32_t>(c.green()) << 8) |
           (static_cast<std::uint32_t>(c.blue()) << 16);
}
// The picture's own buffer as a QImage: no copy. Its bytes B,G,R,x are Format_RGB32.
QImage wrap(Picture& p) {
    // The QImage points at the picture's bytes, so it must not outlive the picture.
    return QImage(p.data(), p.width(), p.height(), static_cast<qsizetype>(p.stride()), QImage::Format_RGB32);
}
// Built on const data, so Qt treats the buffer as read-only and copies it before any write.
QImage wrapConst(const Picture& p) {
    return QImage(p.data(), p.width(), p.height(), static_cast<qsizetype>(p.stride()), QImage::Format_RGB32);
}
} // namespace

// ---- owners of dialogs

QWidget* DialogOwner(QWidget* fallback) {
    // The active modal dialog wins; otherwise the fallback, which may be null.
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    return fallback;
}

void FollowOwnersLayer(QWidget* dialog, QWidget* owner) {
    // A null owner changes nothing; the hint is read from the owner's top-level window, not from
    // the owner widget itself.
    if (owner && owner->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        dialog->setWindowFlag(Qt::WindowStaysOnTopHint, true);
}

// ---- fonts

QFont toQFont(const LogFont& f) {
    QFont font(q(f.lfFaceName));
    font.setItalic(f.lfItalic != 0);
    font.setUnderline(f.lfUnderline != 0);
    font.setStrikeOut(f.lfStrikeOut != 0);
    // Weight 0 means normal (400); other weights are clamped to Qt's 100..900 range.
    font.setWeight(static_cast<QFont::Weight>(std::clamp(f.lfWeight == 0 ? 400 : f.lfWeight, 100, 900)));
    font.setStyleStrategy(f.lfQuality == 3 ? QFont::NoAntialias : QFont::PreferDefault);  // NONANTIALIASED_QUALITY
    const int height = f.lfHeight;
    if (height < 0) {
        font.setPixelSize(-height);  // character height = em size
    } else if (height > 0) {
        // Cell height: choose the em size whose ascent + descent comes closest to it.
        font.setPixelSize(height);
        const int cell = QFontMetrics(font).ascent() + QFontMetrics(font).descent();
        if (cell > 0 && cell != height)
            font.setPixelSize(std::max(1, (height * height + cell / 2) / cell));
    } else {
        // Height 0 picks 16 pixels.
        font.setPixelSize(16);
    }
    return font;
}

LogFont fromQFont(const QFont& font) {
    LogFont f;
    f.lfFaceName = s(font.family());
    // Point sizes are turned into pixels at 96 dpi and rounded: 12 pt gives 16, stored negative as
    // a character height.
    f.lfHeight = font.pixelSize() > 0 ? -font.pixelSize()
                                      : -static_cast<int>(font.pointSizeF() * 96.0 / 72.0 + 0.5);
    f.lfWeight = static_cast<int>(font.weight());
    f.lfItalic = font.italic() ? 1 : 0;
    f.lfUnderline = font.underline() ? 1 : 0;
    f.lfStrikeOut = font.strikeOut() ? 1 : 0;
    f.lfCharSet = 128;  // SHIFTJIS_CHARSET: the stamp is Japanese text
    f.lfQuality = 0;    // DEFAULT_QUALITY: a Qt font names none
    return f;
}

// ---- message boxes

MsgAnswer QtMessages::show(const std::string& text, const std::string& caption, MsgIcon icon, MsgButtons buttons) {
    // mainWindow_ may be empty or return null; the box then has no owner unless a modal window is
    // active.
    QWidget* owner = DialogOwner(mainWindow_ ? mainWindow_() : nullptr);
    QMessageBox box(owner);
    FollowOwnersLayer(&box, owner);
    box.setWindowTitle(q(caption));
    box.setText(q(text));
    switch (icon) {
    case MsgIcon::Stop: box.setIcon(QMessageBox::Critical); break;
    case MsgIcon::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
    case MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
    case MsgIcon::None: break;
    }
    switch (buttons) {
    case MsgButtons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case MsgButtons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case MsgButtons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case MsgButtons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
    switch (box.exec()) {
    case QMessageBox::Yes: return MsgAnswer::Yes;
    case QMessageBox::No: return MsgAnswer::No;
    case QMessageBox::Cancel: return MsgAnswer::Cancel;
    default:
        // Escape on a Yes/No box closes it as No, as the system box does.
        return buttons == MsgButtons::YesNo ? MsgAnswer::No : MsgAnswer::Ok;
    }
}

// ---- clipboard

bool QtClipboard::setPicture(const Picture& picture) {
    QClipboard* cb = QGuiApplication::clipboard();
    // No clipboard or an empty picture gives false.
    if (!cb || picture.empty()) return false;
    cb->setImage(wrapConst(picture).copy());  // the clipboard outlives the picture
    return true;
}

// ---- dialogs

QString QtDialogs::qtFilter(const std::string& filter) {
    // The filter is label|patterns pairs, and a pair of empty parts ends it. Example:
    // "Bitmap|*.bmp;*.dib|All|*.*||" gives "Bitmap (*.bmp *.dib);;All (*.*)". A last label without
    // patterns is dropped.
    QStringList parts = q(filter).split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty() && parts[i + 1].isEmpty()) break;
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        out << QStringLiteral("%1 (%2)").arg(parts[i], patterns);
    }
    return out.join(QStringLiteral(";;"));
}

QWidget* QtDialogs::owner() const { return DialogOwner(mainWindow_ ? mainWindow_() : nullptr); }

bool QtDialogs::browseForFolder(const std::string& title, const std::string& initial, std::string& chosen) {
    QWidget* parent = owner();
    QFileDialog dlg(parent, q(title), q(initial));
    FollowOwnersLayer(&dlg, parent);
    dlg.setFileMode(QFileDialog::Directory);
    dlg.setOption(QFileDialog::ShowDirsOnly, true);
    // A cancelled dialog or no selection leaves chosen as it was.
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return false;
    const QString d = dlg.selectedFiles().constFirst();
    if (d.isEmpty()) return false;
    chosen = s(d);
    return true;
}

bool QtDialogs::openFile(const std::string& title, const std::string& initialPath, const std::string& filter,
                         const std::string& defaultExt, std::string& chosen) {
    QWidget* parent = owner();
    QFileDialog dlg(parent, q(title), q(initialPath), qtFilter(filter));
    FollowOwnersLayer(&dlg, parent);
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    if (!defaultExt.empty()) dlg.setDefaultSuffix(q(defaultExt));
    // The initial path is preselected only when it names an existing file.
    if (QFileInfo(q(initialPath)).isFile()) dlg.selectFile(q(initialPath));
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return false;
    chosen = s(dlg.selectedFiles().constFirst());
    return true;
}

bool QtDialogs::chooseFont(LogFont& font, std::uint32_t& color) {
    // Qt's font dialog (with underline and strike-out) plus a colour button.
    QWidget* parent = owner();
    QDialog dlg(parent);
    FollowOwnersLayer(&dlg, parent);
    dlg.setWindowTitle(QFontDialog::tr("Select Font"));
    // The font dialog is embedded as a plain widget without buttons of its own, so the outer
    // dialog's Ok and Cancel decide.
    auto* fonts = new QFontDialog(toQFont(font), &dlg);
    fonts->setWindowFlags(Qt::Widget);
    fonts->setOptions(QFontDialog::NoButtons);
    QColor chosenColor = fromColorRef(color);
    auto* colorButton = new QPushButton(&dlg);
    // chosenColor is captured by reference; it lives until this function returns, after the dialog
    // has closed.
    auto paintButton = [colorButton, &chosenColor] {
        QPixmap px(32, 16);
        px.fill(chosenColor);
        colorButton->setIcon(QIcon(px));
    };
    paintButton();
    QObject::connect(colorButton, &QPushButton::clicked, &dlg, [&] {
        QColorDialog colors(chosenColor, &dlg);
        FollowOwnersLayer(&colors, &dlg);
        if (colors.exec() == QDialog::Accepted && colors.selectedColor().isValid()) {
            chosenColor = colors.selectedColor();
            paintButton();
        }
    });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    auto* row = new QHBoxLayout;
    // The label reuses Qt's translated colour-dialog text with its mnemonic ampersand removed.
    row->addWidget(new QLabel(QColorDialog::tr("&Basic colors").remove(QLatin1Char('&')), &dlg));
    row->addWidget(colorButton);
    row->addStretch();
    auto* layout = new QVBoxLayout(&dlg);
    layout->addWidget(fonts);
    layout->addLayout(row);
    layout->addWidget(buttons);
    if (dlg.exec() != QDialog::Accepted) return false;
    LogFont chosen = fromQFont(fonts->currentFont());
    // The height is replaced by the pixel size the font actually resolves to, so a point-sized
    // choice still comes back as a negative character height.
    chosen.lfHeight = -QFontInfo(fonts->currentFont()).pixelSize();
    font = chosen;
    color = toColorRef(chosenColor);
    return true;
}

bool QtDialogs::chooseColor(std::uint32_t& color) {
    QWidget* parent = owner();
    QColorDialog dlg(fromColorRef(color), parent);
    FollowOwnersLayer(&dlg, parent);
    // A cancelled dialog or an invalid colour leaves color unchanged.
    if (dlg.exec() != QDialog::Accepted || !dlg.selectedColor().isValid()) return false;
    color = toColorRef(dlg.selectedColor());
    return true;
}

// ---- text

QtText::QtText() {
    // The stamp's usual faces; the IPA fonts stand in for them.
    QFont::insertSubstitution(QStringLiteral("ＭＳ ゴシック"), QStringLiteral("IPAGothic"));
    QFont::insertSubstitution(QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic"));
    QFont::insertSubstitution(QStringLiteral("ＭＳ 明朝"), QStringLiteral("IPAMincho"));
    QFont::insertSubstitution(QStringLiteral("ＭＳ Ｐ明朝"), QStringLiteral("IPAPMincho"));
}

TextExtent QtText::measure(const LogFont& font, const std::string& text) {
    QFontMetrics m(toQFont(font));
    // Width is the text's advance and height the font's line height, the same box draw() fills.
    return {m.horizontalAdvance(q(text)), m.height()};
}

void QtText::draw(Picture& picture, const LogFont& font, const std::string& text, int x, int y,
                  std::uint32_t textColor, std::uint32_t backColor, bool opaque) {
    // Nothing happens for an empty picture or empty text.
    if (picture.empty() || text.empty()) return;
    const QFont qf = toQFont(font);
    const QFontMetrics m(qf);
    const QString str = q(text);
    const QRect box(x, y, m.horizontalAdvance(str), m.height());
    {
        // The painter works on the picture's own bytes and ends with this block, before the bytes
        // are read back below.
        QImage img = wrap(picture);
        QPainter p(&img);
        if (opaque) p.fillRect(box, fromColorRef(backColor));
        p.setFont(qf);
        p.setPen(fromColorRef(textColor));
        // y is the top of the text cell; the baseline sits one ascent below it.
        p.drawText(QPoint(x, y + m.ascent()), str);
    }
    // Qt sets the unused byte to 0xff where it painted; keep the picture's convention.
    const QRect hit = box.adjusted(-box.height(), 0, box.height(), 0)
                          .intersected(QRect(0, 0, picture.width(), picture.height()));
    for (int yy = hit.top(); yy <= hit.bottom(); ++yy) {
        std::uint8_t* row = picture.row(yy);
        // Byte 3 of each pixel is the unused one.
        for (int xx = hit.left(); xx <= hit.right(); ++xx) row[xx * 4 + 3] = 0;
    }
}

// ---- timers

QtTimers::~QtTimers() {
    // Deletes directly the timers still set; kill() has already handed the others to deleteLater.
    for (auto& [id, t] : timers_) delete t;
}

void QtTimers::set(int id, int intervalMs) {
    // Setting an id again replaces its timer.
    kill(id);
    auto* t = new QTimer;
    t->setTimerType(Qt::PreciseTimer);
    // Negative intervals become 0.
    t->setInterval(std::max(0, intervalMs));
    QObject::connect(t, &QTimer::timeout, this, [this, id, t] {
        if (t->interval() == 0) t->setInterval(10);  // 0 ms fires at once, then repeats like the system minimum
        if (handler_) handler_(id);
    });
    timers_[id] = t;
    t->start();
}

void QtTimers::kill(int id) {
    auto it = timers_.find(id);
    if (it == timers_.end()) return;
    it->second->stop();
    it->second->deleteLater();  // it may be the timer whose handler is running
    timers_.erase(it);
}

// ---- the registered notification

QtNotify::QtNotify(std::shared_ptr<x11::Connection> conn, WindowSource ownWindow)
    : conn_(std::move(conn)), window_(std::move(ownWindow)) {
    // Atoms are looked up only with a working connection; otherwise atom_ stays 0 and the filter
    // ignores every event.
    if (conn_ && conn_->ok()) {
        atom_ = conn_->atom(kNotifyMessageName);
        busyAtom_ = conn_->atom(kKeyBusyMessageName);
        commandAtom_ = conn_->atom(kCommandMessageName);
    }
    // Receives every native event of the application until the destructor removes it.
    if (QCoreApplication::instance()) QCoreApplication::instance()->installNativeEventFilter(this);
}

QtNotify::~QtNotify() {
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
}

WindowId QtNotify::ownWindow() {
    QWidget* window = window_ ? window_() : nullptr;
    return window ? static_cast<WindowId>(window->winId()) : kNoWindow;  // winId makes it a real X window
}

bool QtNotify::post(WindowId target, std::uint32_t wParam, std::uint32_t lParam) {
    // No connection gives false.
    return conn_ && x11::postNotification(*conn_, target, wParam, lParam);
}

bool QtNotify::postCommand(WindowId target, std::uint32_t command) {
    return conn_ && x11::postNotification(*conn_, target, command, 0, kCommandMessageName);
}

bool QtNotify::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    // Only XCB events are examined, and none at all while the main atom is missing.
    if (atom_ == 0 || eventType != "xcb_generic_event_t") return false;
    auto* ev = static_cast<xcb_generic_event_t*>(message);
    // The high bit of response_type marks an event sent by another client, as these messages are,
    // so it is masked off.
    if ((ev->response_type & 0x7f) != XCB_CLIENT_MESSAGE) return false;
    auto* cm = static_cast<xcb_client_message_event_t*>(message);
    // Only 32-bit data is read, as data32 needs.
    if (cm->format != 32) return false;
    const Handler* handler = cm->type == atom_           ? &handler_
                             : cm->type == busyAtom_     ? &busyHandler_
                             : cm->type == commandAtom_ ? &commandHandler_
                                                         : nullptr;
    // Messages of other types go on to Qt; ones of these three types are consumed even when no
    // handler is set.
    if (!handler) return false;
    // The handler gets the first two 32-bit words.
    if (*handler) (*handler)(cm->data.data32[0], cm->data.data32[1]);
    return true;
}

// ---- tray

QtTray::QtTray(IconLoader icons, QObject* parent) : QObject(parent), icons_(std::move(icons)) {}

QtTray::~QtTray() { delete tray_; }

QIcon QtTray::iconOf(int resource) {
    auto it = loaded_.find(resource);
    // Each resource is loaded once and cached, an empty icon included when no loader was given.
    if (it == loaded_.end()) it = loaded_.emplace(resource, icons_ ? icons_(resource) : QIcon()).first;
    return it->second;
}

bool QtTray::add(int icon, const std::string& tooltip) {
    if (!tray_) {
        // Created on the first add() and kept; later calls only change the icon and tooltip.
        tray_ = new QSystemTrayIcon;
        // No setContextMenu: the handler shows its own menu on the right-button message.
        QObject::connect(tray_, &QSystemTrayIcon::activated, this, &QtTray::activated);
    }
    tray_->setIcon(iconOf(icon));
    tray_->setToolTip(q(tooltip));
    tray_->show();  // a tray host that appears later still receives it
    return true;
}

void QtTray::activated(int reason) {
    if (!handler_) return;
    // A right click reaches the handler as the right-button-up message.
    if (reason == QSystemTrayIcon::Context) {
        handler_(kMouseRightButtonUp);
        return;
    }
    // A StatusNotifierItem host reports every left click as Trigger and never a double click:
    // two Triggers within the double-click time are one. The XEmbed icon reports both, so a
    // double click already told is not told again.
    const int interval = QApplication::doubleClickInterval();
    bool isDouble = reason == QSystemTrayIcon::DoubleClick;
    if (reason == QSystemTrayIcon::Trigger) {
        // With a 400 ms interval, Triggers at 0 and 300 ms make a double click and reset the
        // timer; a third at 500 ms starts a new pair.
        isDouble = lastTrigger_.isValid() && lastTrigger_.elapsed() <= interval;
        if (isDouble) lastTrigger_.invalidate();
        else lastTrigger_.start();
    }
    // Single clicks tell nothing; a double click within the interval of the last one told is
    // dropped, such as the DoubleClick an XEmbed icon sends alongside its two Triggers.
    if (!isDouble || (lastDouble_.isValid() && lastDouble_.elapsed() <= interval)) return;
    lastDouble_.start();
    handler_(kMouseLeftDoubleClick);
}

bool QtTray::modify(int icon, const std::string& tooltip) {
    // modify, showMessage and remove all fail when add() has not shown the icon or remove() has
    // hidden it.
    if (!tray_ || !tray_->isVisible()) return false;
    tray_->setIcon(iconOf(icon));
    tray_->setToolTip(q(tooltip));
    return true;
}

bool QtTray::showMessage(const std::string& title, const std::string& text) {
    if (!tray_ || !tray_->isVisible()) return false;
    // The balloon always shows the warning icon.
    tray_->showMessage(q(title), q(text), QSystemTrayIcon::Warning, kBalloonMs);
    return true;
}

bool QtTray::remove() {
    if (!tray_ || !tray_->isVisible()) return false;
    tray_->hide();
    return true;
}

} // namespace vemaris::platform::qt
