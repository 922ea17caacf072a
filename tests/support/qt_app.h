#pragma once
// The one QApplication of a Qt test program.
#include <QApplication>

namespace vemaris::test {

// Made on first use and never destroyed: at exit its destructor would run Qt's clean-up after
// Qt's own globals are gone, and crash. Closing a test's last window never ends the program.
inline QApplication& App() {
    static int argc = 1;
    static char name[] = "vemaris_test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        auto* a = new QApplication(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
        return a;
    }();
    return *app;
}

}  // namespace vemaris::test
