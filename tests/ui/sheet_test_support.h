#pragma once
// Shared pieces of the settings sheet's offscreen tests: the application object, fake services,
// finding controls by id and rendering to PNG.
#include <QApplication>
#include <QDir>
#include <QWidget>
#include <string>
#include <vector>

#include "dialogs/japanese_ui.h"
#include "dialogs/sheet_services.h"
#include "platform/fake/fake_clock.h"
#include "platform/fake/fake_dialogs.h"
#include "platform/fake/fake_files.h"
#include "platform/fake/fake_messages.h"
#include "platform/fake/fake_screen.h"
#include "platform/fake/fake_shell.h"
#include "platform/fake/fake_sound.h"
#include "../support/qt_app.h"

namespace vemaris::test {

// The application with the Japanese button labels and font substitutes the program installs.
inline QApplication& JapaneseApp() {
    static QApplication& app = []() -> QApplication& {
        QApplication& a = App();
        InstallJapaneseUi();
        return a;
    }();
    return app;
}

template <class T = QWidget>
T* Find(const QWidget* root, int id) {
    return root->findChild<T*>(QString::number(id));
}

struct FakeServices {
    platform::fake::FakeMessages messages;
    platform::fake::FakeDialogs dialogs;
    platform::fake::FakeShell shell;
    platform::fake::FakeFiles files;
    platform::fake::FakeScreen screen;
    platform::fake::FakeSound sound;
    std::vector<int> helpContexts;
    platform::fake::FakeClock clock;  // 2024-03-09 07:05:04, a Saturday

    SheetServices services() {
        SheetServices s;
        s.messages = &messages;
        s.dialogs = &dialogs;
        s.shell = &shell;
        s.files = &files;
        s.screen = &screen;
        s.sound = &sound;
        s.help = [this](int c) { helpContexts.push_back(c); };
        s.clock = &clock;
        return s;
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> t;
        for (const auto& m : messages.shown) t.push_back(m.text);
        return t;
    }
};

// Writes the widget as it looks now to <build>/ui-renders/<name>.png.
inline bool RenderPng(QWidget* w, const QString& name) {
    const QString dir = QStringLiteral(VEMARIS_BIN_DIR "/../ui-renders");
    QDir().mkpath(dir);
    return w->grab().save(dir + u'/' + name + QStringLiteral(".png"));
}

} // namespace vemaris::test
