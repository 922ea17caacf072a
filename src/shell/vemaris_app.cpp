#include "shell/vemaris_app.h"

#include <QApplication>
#include <QEventLoop>
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <thread>

#include "shell/command_line.h"
#include "shell/shell_ids.h"

namespace vemaris::shell {

bool HasAutomationSwitch(const std::vector<std::string>& arguments) {
    for (const std::string& arg : arguments) {
        if (arg.size() < 2 || (arg[0] != '/' && arg[0] != '-')) continue;
        std::string name = arg.substr(1);
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (name == "embedding" || name == "automation") return true;
    }
    return false;
}

std::string ExecutableBaseName(const std::string& path) {
    std::string name = path.substr(path.find_last_of('/') + 1);
    if (const auto dot = name.find_last_of('.'); dot != std::string::npos && dot > 0) name.resize(dot);
    return name;
}

bool BringRunningCopyForward(platform::Windows& windows, const std::string& caption) {
    const std::vector<platform::WindowId> found = windows.findByCaption(caption);
    if (found.empty()) return false;
    const platform::WindowId main = found.front();
    if (windows.isMinimised(main)) windows.restore(main);
    windows.activate(main);
    windows.raise(main);
    // Its last active popup: the highest window in the stacking order that it owns. Every
    // window with the caption counts as the owner (an older copy's client leader may carry
    // the name too).
    auto isOwner = [&](platform::WindowId w) { return std::find(found.begin(), found.end(), w) != found.end(); };
    for (platform::WindowId w : windows.zOrder()) {
        if (isOwner(w)) continue;
        platform::WindowId owner = windows.parent(w);
        for (int depth = 0; owner != platform::kNoWindow && !isOwner(owner) && depth < 16; ++depth)
            owner = windows.parent(owner);
        if (isOwner(owner)) {
            if (windows.isMinimised(w)) windows.restore(w);
            windows.activate(w);
            windows.raise(w);
            break;
        }
    }
    return true;
}

bool PassToRunningCopy(platform::Windows& windows, platform::NotifyChannel& notify, const std::string& caption,
                       const std::vector<int>& commands) {
    const std::vector<platform::WindowId> found = windows.findByCaption(caption);
    if (found.empty()) return false;
    bool sent = true;
    for (int command : commands) sent = notify.postCommand(found.front(), static_cast<std::uint32_t>(command)) && sent;
    return sent;
}

int CVemarisApp::Run(const std::vector<std::string>& arguments, AppEnvironment env) {
    const CommandLine line = ParseCommandLine(arguments);
    if (line.help || !line.badOption.empty()) {
        // The name as it was typed ("vemaris" through the command's link, "Vemaris" in the folder).
        const QString typed = QCoreApplication::arguments().value(0);
        const std::string name = typed.isEmpty() ? QApplication::applicationName().toStdString()
                                                 : ExecutableBaseName(typed.toStdString());
        if (line.help) std::fputs(UsageText(name).c_str(), stdout);
        else std::fputs(BadOptionText(name, line.badOption).c_str(), stderr);
        return line.help ? 0 : kExitBadOption;
    }
    QApplication::setQuitOnLastWindowClosed(false);
    desktop_ = env.makeDesktop([this]() -> QWidget* { return dlg_; });
    platform::Desktop& desktop = desktop_;
    const std::string exe = desktop.files->executablePath();

    // Automation: serve objects when started for a controller, else refresh the activation entry.
    if (line.automation) {
        desktop.automation->serve({[this] {
                                       if (attached_) dlg_->automationObjectCreated();
                                       else ++pendingObjects_;
                                   },
                                   [this] {
                                       if (attached_) dlg_->automationObjectReleased();
                                       else if (pendingObjects_ > 0) --pendingObjects_;
                                   }});
    } else {
        desktop.automation->registerServer(exe);
    }

    const std::string baseName = ExecutableBaseName(exe);
    if (!desktop.instance->acquire(baseName)) {
        if (!line.capture && !line.settings) {
            BringRunningCopyForward(*desktop.windows, baseName);
            return 0;
        }
        // The copy that holds the lock may still be starting: its window comes within moments.
        std::vector<int> commands;
        if (line.settings) commands.push_back(kCmdProperties);
        if (line.capture) commands.push_back(kCmdCapture);
        for (int attempt = 0; attempt < kPassAttempts; ++attempt) {
            if (PassToRunningCopy(*desktop.windows, *desktop.notify, baseName, commands)) return 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(kPassPauseMs));
        }
        return 1;
    }

    auto dlg = std::make_unique<CVemarisDlg>(env.dataFolder, env.settingsPath);
    dlg_ = dlg.get();
    // A real X window from here on, before anything is shown: another copy and Vemclean find it
    // by its caption.
    desktop.notify->ownWindow();

    std::unique_ptr<KeyHook> hook = env.makeKeyHook ? env.makeKeyHook(desktop) : MakeKeytapHook();
    std::unique_ptr<SettingsSheetRunner> sheet = env.makeSheet ? env.makeSheet(*dlg, desktop) : std::make_unique<NoSheet>();
    ShellServices services;
    services.desktop = &desktop;
    services.keyHook = hook.get();
    services.sheet = sheet.get();
    services.runAbout = env.runAbout;
    if (env.makeCapture) services.capture = env.makeCapture(*dlg, desktop);
    dlg->attach(std::move(services));
    attached_ = true;
    for (; pendingObjects_ > 0; --pendingObjects_) dlg_->automationObjectCreated();

    // A close request may arrive while initDialog still waits for the key grabs and serves
    // events meanwhile; it ends the program just the same, so it is remembered, not only
    // passed to a loop that is not running yet.
    bool ended = false;
    QEventLoop loop;
    auto end = [&ended, &loop] {
        ended = true;
        loop.quit();
    };
    QObject::connect(dlg_, &CVemarisDlg::ended, &loop, end);
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, &loop, end);
    dlg_->initDialog();
    // Asked for by this start's command line: the same commands a running copy is sent.
    if (line.settings) dlg_->postCommand(kCmdProperties);
    if (line.capture) dlg_->postCommand(kCmdCapture);
    if (!ended) loop.exec();

    dlg_->shutdown();
    attached_ = false;
    dlg_ = nullptr;
    dlg.reset();  // saves the settings
    return 0;
}

}  // namespace vemaris::shell
