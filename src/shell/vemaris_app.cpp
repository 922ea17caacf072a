#include "shell/vemaris_app.h"

#include <QApplication>
#include <QEventLoop>
#include <algorithm>
#include <cctype>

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
    // window with the caption counts as the owner (the toolkit's client leader carries the
    // application's name too).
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

int CVemarisApp::Run(const std::vector<std::string>& arguments, AppEnvironment env) {
    QApplication::setQuitOnLastWindowClosed(false);
    early_ = env.makeDesktop(nullptr);
    platform::Desktop& early = early_;
    const std::string exe = early.files->executablePath();

    // Automation: serve objects when started for a controller, else refresh the activation entry.
    if (HasAutomationSwitch(arguments)) {
        early.automation->serve({[this] {
                                     if (dlg_) dlg_->automationObjectCreated();
                                     else ++pendingObjects_;
                                 },
                                 [this] {
                                     if (dlg_) dlg_->automationObjectReleased();
                                     else if (pendingObjects_ > 0) --pendingObjects_;
                                 }});
    } else {
        early.automation->registerServer(exe);
    }

    const std::string baseName = ExecutableBaseName(exe);
    if (!early.instance->acquire(baseName)) {
        BringRunningCopyForward(*early.windows, baseName);
        return 0;
    }

    auto dlg = std::make_unique<CVemarisDlg>(env.dataFolder, env.settingsPath);
    desktop_ = env.makeDesktop(dlg.get());
    platform::Desktop& desktop = desktop_;
    // The lock and the bus service stay with the ones taken above.
    desktop.instance = std::move(early.instance);
    desktop.automation = std::move(early.automation);
    early_ = platform::Desktop{};

    std::unique_ptr<KeyHook> hook = env.makeKeyHook ? env.makeKeyHook() : MakeKeytapHook();
    std::unique_ptr<SettingsSheetRunner> sheet = env.makeSheet ? env.makeSheet(*dlg, desktop) : std::make_unique<NoSheet>();
    ShellServices services;
    services.desktop = &desktop;
    services.keyHook = hook.get();
    services.sheet = sheet.get();
    services.runAbout = env.runAbout;
    services.capture = env.makeCapture ? env.makeCapture(*dlg, desktop) : env.capture;
    services.autostartExists = env.autostartExists;
    dlg->attach(std::move(services));
    dlg_ = dlg.get();
    for (; pendingObjects_ > 0; --pendingObjects_) dlg_->automationObjectCreated();

    QEventLoop loop;
    QObject::connect(dlg_, &CVemarisDlg::ended, &loop, &QEventLoop::quit);
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, &loop, &QEventLoop::quit);
    dlg_->initDialog();
    loop.exec();

    dlg_->shutdown();
    dlg_ = nullptr;
    dlg.reset();  // saves the settings
    return 0;
}

}  // namespace vemaris::shell
