#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QFontInfo>
#include <QIcon>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <map>
#include <vector>

#include "platform/qt/qt_widgets.h"
#include "../support/qt_app.h"

using namespace vemaris::platform;
using vemaris::LogFont;
using vemaris::Picture;
using vemaris::test::App;

namespace {
Picture filled(int w, int h, std::uint32_t rgb) {
    Picture p(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p.setPixel(x, y, rgb);
    return p;
}

LogFont gothic(int height) {
    LogFont f;
    f.lfFaceName = "ＭＳ ゴシック";
    f.lfHeight = height;
    return f;
}
} // namespace

TEST(QtText, OpaqueFillsTheMeasuredBoxAndInksInTheTextColour) {
    App();
    qt::QtText text;
    Picture p = filled(200, 60, 0x000000);
    const std::string s = "2024/01/02 現在";
    const TextExtent e = text.measure(gothic(-20), s);
    ASSERT_GT(e.cx, 0);
    ASSERT_GT(e.cy, 0);
    // Colours are 0x00BBGGRR: blue text on red.
    text.draw(p, gothic(-20), s, 10, 5, 0xff0000, 0x0000ff, true);
    int ink = 0, back = 0;
    for (int y = 5; y < 5 + e.cy; ++y)
        for (int x = 10; x < 10 + e.cx; ++x) {
            const std::uint32_t px = p.pixel(x, y);
            ink += px == 0x0000ff;
            back += px == 0xff0000;
            EXPECT_EQ(p.row(y)[x * 4 + 3], 0);
        }
    EXPECT_GT(ink, 20);
    EXPECT_GT(back, ink);
    EXPECT_EQ(p.pixel(9, 5), 0x000000u);
    EXPECT_EQ(p.pixel(10 + e.cx, 5), 0x000000u);
    EXPECT_EQ(p.pixel(10, 5 + e.cy), 0x000000u);
}

TEST(QtText, TransparentLeavesTheBackgroundAndCutsAtTheEdges) {
    App();
    qt::QtText text;
    Picture p = filled(40, 20, 0x00ff00);
    text.draw(p, gothic(-30), "WWWWWWWW", -15, -8, 0x000000, 0xffffff, false);
    int green = 0, black = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) {
            green += p.pixel(x, y) == 0x00ff00;
            black += p.pixel(x, y) == 0x000000;
        }
    EXPECT_GT(green, 0);
    EXPECT_GT(black, 0);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) EXPECT_NE(p.pixel(x, y), 0xffffffu);
}

TEST(QtText, HeightSignsFollowTheFontRecord) {
    App();
    // Positive: the cell height; negative: the character (em) height.
    const QFont cell = qt::toQFont(gothic(24));
    QFontMetrics m(cell);
    EXPECT_NEAR(m.ascent() + m.descent(), 24, 1);
    EXPECT_EQ(qt::toQFont(gothic(-24)).pixelSize(), 24);
    LogFont bold = gothic(-12);
    bold.lfWeight = 700;
    bold.lfItalic = bold.lfUnderline = bold.lfStrikeOut = 1;
    const QFont q = qt::toQFont(bold);
    EXPECT_EQ(q.weight(), QFont::Bold);
    EXPECT_TRUE(q.italic() && q.underline() && q.strikeOut());
    const LogFont back = qt::fromQFont(q);
    EXPECT_EQ(back.lfHeight, -12);
    EXPECT_EQ(back.lfWeight, 700);
    EXPECT_TRUE(back.lfItalic && back.lfUnderline && back.lfStrikeOut);
}

TEST(QtTimers, RepeatUntilKilledAndZeroFiresAtOnce) {
    App();
    qt::QtTimers timers;
    std::vector<int> fired;
    QEventLoop loop;
    timers.setHandler([&](int id) {
        fired.push_back(id);
        if (id == 10000) timers.kill(10000);  // one-shot use: killed in its own handler
        if (std::count(fired.begin(), fired.end(), 7000) == 3) {
            timers.kill(7000);
            loop.quit();
        }
    });
    timers.set(7000, 5);
    timers.set(10000, 0);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);  // guard against a hang only
    loop.exec();
    EXPECT_EQ(std::count(fired.begin(), fired.end(), 7000), 3);
    EXPECT_EQ(std::count(fired.begin(), fired.end(), 10000), 1);
    EXPECT_EQ(fired.front(), 10000);
}

TEST(QtDialogs, FilterFormBecomesQtForm) {
    struct Case { const char* in; const char* want; };
    for (Case c : {Case{"実行ファイル (*.exe)|*.exe|すべて (*.*)|*.*||", "実行ファイル (*.exe) (*.exe);;すべて (*.*) (*.*)"},
                   Case{"Images|*.bmp;*.jpg||", "Images (*.bmp *.jpg)"}, Case{"", ""}, Case{"odd|", "odd ()"}}) {
        EXPECT_EQ(qt::QtDialogs::qtFilter(c.in).toStdString(), c.want) << c.in;
    }
}

// A box or dialog belongs to the modal window on top (the sheet), else to the main window, and
// takes the stay-on-top hint of the window it belongs to.
TEST(QtDialogs, OwnerIsTheModalWindowOnTopAndItsLayerIsFollowed) {
    App();
    QWidget main;
    EXPECT_EQ(qt::DialogOwner(&main), &main);
    EXPECT_EQ(qt::DialogOwner(nullptr), nullptr);

    for (const bool onTop : {true, false}) {
        QDialog sheet(&main);
        sheet.setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
        sheet.setWindowModality(Qt::WindowModal);
        sheet.open();
        ASSERT_EQ(qt::DialogOwner(&main), &sheet) << onTop;
        QDialog box(&sheet);
        qt::FollowOwnersLayer(&box, qt::DialogOwner(&main));
        EXPECT_EQ(box.windowFlags().testFlag(Qt::WindowStaysOnTopHint), onTop);
        // A page of the sheet stands for the sheet.
        QWidget page(&sheet);
        QDialog fromPage;
        qt::FollowOwnersLayer(&fromPage, &page);
        EXPECT_EQ(fromPage.windowFlags().testFlag(Qt::WindowStaysOnTopHint), onTop);
        sheet.close();
    }
    EXPECT_EQ(qt::DialogOwner(&main), &main);
    QDialog loose;
    qt::FollowOwnersLayer(&loose, nullptr);
    EXPECT_FALSE(loose.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

// Each capture changes the icon twice: every change of one icon shows the same QIcon, loaded
// once, so nothing new piles up in Qt's pixmap cache however many captures there are.
TEST(QtTray, EachIconIsLoadedOnceHoweverOftenItIsShown) {
    App();
    std::map<int, int> loads;
    qt::QtTray tray([&](int id) {
        ++loads[id];
        QPixmap p(16, 16);
        p.fill(id == 128 ? Qt::blue : Qt::red);
        return QIcon(p);
    });
    ASSERT_TRUE(tray.add(128, "ヴェマリス"));
    const qint64 first = tray.icon()->icon().cacheKey();
    for (int i = 0; i < 5; ++i) {
        tray.add(138, "ヴェマリス");
        tray.add(128, "ヴェマリス");
        tray.modify(138, "ヴェマリス");
        tray.modify(128, "ヴェマリス");
    }
    EXPECT_EQ(loads, (std::map<int, int>{{128, 1}, {138, 1}}));
    EXPECT_EQ(tray.icon()->icon().cacheKey(), first);
}

// Both kinds of tray host: XEmbed reports a press as Trigger and the second as DoubleClick too; a
// StatusNotifierItem host reports only Triggers.
TEST(QtTray, TwoQuickTriggersAreOneDoubleClickAndNoDoubleClickIsToldTwice) {
    App();
    qt::QtTray tray(nullptr);
    std::vector<std::uint32_t> got;
    tray.setHandler([&](std::uint32_t m) { got.push_back(m); });
    tray.activated(QSystemTrayIcon::Trigger);
    tray.activated(QSystemTrayIcon::Trigger);  // a StatusNotifierItem double click
    EXPECT_EQ(got, std::vector<std::uint32_t>{kMouseLeftDoubleClick});
    tray.activated(QSystemTrayIcon::DoubleClick);  // the same click, also told by XEmbed
    EXPECT_EQ(got.size(), 1u);
    tray.activated(QSystemTrayIcon::Context);
    EXPECT_EQ(got.back(), kMouseRightButtonUp);

    // Single clicks further apart than the double-click time are nothing.
    got.clear();
    QThread::msleep(static_cast<unsigned long>(QApplication::doubleClickInterval()) + 50);
    tray.activated(QSystemTrayIcon::Trigger);
    QThread::msleep(static_cast<unsigned long>(QApplication::doubleClickInterval()) + 50);
    tray.activated(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(got.empty());
    tray.activated(QSystemTrayIcon::DoubleClick);  // XEmbed alone
    EXPECT_EQ(got, std::vector<std::uint32_t>{kMouseLeftDoubleClick});
}
