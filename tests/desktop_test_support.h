#pragma once
// Shared by the tests that need the headless test desktop (scripts/lib/desktop.sh).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>

#include "support/qt_app.h"

// Skips the test unless it runs inside the test desktop.
#define NEED_DESKTOP() \
    if (!std::getenv("VEMARIS_TEST_DESKTOP")) GTEST_SKIP() << "needs the test desktop (scripts/lib/desktop.sh)"

// A service the test desktop starts (desktop_up fails without it). Inside the desktop a missing
// one fails the test, which would prove nothing by skipping; outside, the test skips.
#define NEED_SERVICE(up, what) \
    NEED_DESKTOP();            \
    if (!(up)) FAIL() << what << " is missing from the test desktop"

namespace vemaris::test {

// Runs the event loop until done() or a generous limit (a hang guard, not a speed check).
inline bool spin(const std::function<bool()>& done, int limitMs = 10000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > limitMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

}  // namespace vemaris::test
