// The image page: enabling, the rectangle and its edits, the slider, the screen size text and
// the region window.
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

#include "controls/region_dlg.h"
#include "dialogs/capture_page.h"
#include "dialogs/main_sheet.h"
#include "sheet_test_support.h"

namespace vemaris {
namespace {

using test::Find;

class CapturePageTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::JapaneseApp();
        // userRect holds left, top, right and bottom. The page shows it as position and size: 100,
        // 50, 400, 300.
        live.capture.area = 2;
        live.capture.userRect = {100, 50, 500, 350};
        sheet = std::make_unique<CMainSheet>(QStringLiteral("ヴェマリス"), nullptr, live,
                                             fakes.services());
        page = sheet->capturePage();
        // Stands in for the region window. It receives the rectangle built from the edits and
        // replaces it only when an answer is set; false acts as Cancel.
        page->SetRegionPicker([this](Rect& r) {
            asked.push_back(r);
            if (!answer) return false;
            r = *answer;
            return true;
        });
        sheet->show();
    }
    QString Edit(int id) const { return Find<QLineEdit>(page, id)->text(); }
    void Type(int id, const char* text) { Find<QLineEdit>(page, id)->setText(QString::fromUtf8(text)); }
    // The capture page is page 0. Switching to page 1 leaves it, and the page folds its edits back
    // into work and checks them.
    bool Leave() { return sheet->SetActivePage(1); }

    test::FakeServices fakes;
    AppSettings live{"/tmp"};
    std::unique_ptr<CMainSheet> sheet;
    CCaptuerPage* page = nullptr;
    std::vector<Rect> asked;
    std::optional<Rect> answer;
};

TEST_F(CapturePageTest, EnablingFollowsTheArea) {
    // Controls enabled only with radio 1030, among them the four edits and button 1017, which
    // opens the region window.
    const int sizeControls[] = {1031, 1033, 1034, 1032, 1035, 1036, 1027, 1028, 1012, 1014, 1017};
    struct Case {
        int radio;
        bool screenText, sizeControls;
    };
    // 1021 is the screen size text, enabled only with radio 1000.
    for (const Case& c : {Case{1000, true, false}, Case{1001, false, false}, Case{1030, false, true}}) {
        Find<QRadioButton>(page, c.radio)->click();
        EXPECT_EQ(Find(page, 1021)->isEnabled(), c.screenText) << c.radio;
        for (int id : sizeControls) EXPECT_EQ(Find(page, id)->isEnabled(), c.sizeControls) << c.radio << " " << id;
    }
    // An area index outside 0..2 disables all of them.
    ASSERT_TRUE(sheet->SetActivePage(1));
    // work is changed while the page is inactive; the next activation rebuilds the enabling from
    // it.
    page->work.area = 7;
    ASSERT_TRUE(sheet->SetActivePage(0));
    EXPECT_FALSE(Find(page, 1021)->isEnabled());
    EXPECT_FALSE(Find(page, 1027)->isEnabled());
}

TEST_F(CapturePageTest, RectangleShowsAsPositionAndSizeAndTypedValuesFoldBack) {
    EXPECT_EQ(Edit(1027), "100");
    EXPECT_EQ(Edit(1028), "50");
    EXPECT_EQ(Edit(1012), "400");
    EXPECT_EQ(Edit(1014), "300");
    Type(1027, "10");
    Type(1028, "20");
    Type(1012, "300");
    Type(1014, "200");
    ASSERT_TRUE(Leave());
    // Right and bottom are position plus size: 10 + 300 = 310 and 20 + 200 = 220.
    EXPECT_EQ(page->work.userRect, (Rect{10, 20, 310, 220}));
    // Coming back shows the same values; no range check is made.
    ASSERT_TRUE(sheet->SetActivePage(0));
    EXPECT_EQ(Edit(1012), "300");
    Type(1012, "0");
    Type(1014, "-3");
    ASSERT_TRUE(Leave());
    // Zero and negative sizes are taken as typed: right is 10 + 0 = 10 and bottom is 20 + (-3) =
    // 17.
    EXPECT_EQ(page->work.userRect, (Rect{10, 20, 10, 17}));
}

TEST_F(CapturePageTest, BadNumberRefusesTheLeaveWithOneMessageAndTheFocusOnThatEdit) {
    // An empty edit is not an integer, so the leave must fail.
    Type(1012, "");
    EXPECT_FALSE(Leave());
    // The failed leave gives exactly one message box and moves the focus to the edit at fault.
    EXPECT_EQ(fakes.texts(), std::vector<std::string>{"整数を入力してください。"});
    EXPECT_EQ(sheet->focusWidget(), Find(page, 1012));
    // A refused leave writes nothing to work, so the rectangle keeps its SetUp value.
    EXPECT_EQ(page->work.userRect, (Rect{100, 50, 500, 350}));
}

TEST_F(CapturePageTest, RegionWindowStartsFromTheEditsAndItsOkFillsThem) {
    // Typed but not yet in work.
    Type(1027, "7");
    answer = Rect{30, 40, 830, 640};
    Find<QPushButton>(page, 1017)->click();
    ASSERT_EQ(asked.size(), 1u);
    // The picker starts from the edits as they read now, so the typed 7 counts although the page
    // was never left: 7 + 400 = 407 and 50 + 300 = 350.
    EXPECT_EQ(asked[0], (Rect{7, 50, 407, 350}));
    EXPECT_EQ(Edit(1027), "30");
    EXPECT_EQ(Edit(1028), "40");
    // The size edits get 830 - 30 = 800 and 640 - 40 = 600.
    EXPECT_EQ(Edit(1012), "800");
    EXPECT_EQ(Edit(1014), "600");
    ASSERT_TRUE(Leave());
    EXPECT_EQ(sheet->GetSettings(live).capture.userRect, (Rect{30, 40, 830, 640}));

    // Cancel leaves the edits as they were.
    ASSERT_TRUE(sheet->SetActivePage(0));
    answer.reset();
    // answer is empty, so this click acts as Cancel and the edits stay.
    Find<QPushButton>(page, 1017)->click();
    EXPECT_EQ(Edit(1027), "30");
    EXPECT_EQ(Edit(1012), "800");
}

TEST_F(CapturePageTest, SliderIsMadeAnewAtEachActivationAndItsZeroIsKept) {
    live.capture.jpegQuality = 0;
    // Rebuilt so that the sheet starts from a quality of 0.
    sheet = std::make_unique<CMainSheet>(QStringLiteral("ヴェマリス"), nullptr, live, fakes.services());
    page = sheet->capturePage();
    sheet->show();
    ASSERT_TRUE(Leave());
    ASSERT_TRUE(sheet->SetActivePage(0));
    auto* slider = Find<QSlider>(page, 1063);
    ASSERT_NE(slider, nullptr);
    // The second activation replaces the slider instead of adding one, so exactly one remains.
    EXPECT_EQ(page->findChildren<QSlider*>().size(), 1);
    EXPECT_EQ(slider->value(), 0);
    EXPECT_EQ(slider->minimum(), 0);
    EXPECT_EQ(slider->maximum(), 100);
    EXPECT_EQ(slider->tickInterval(), 10);
    EXPECT_EQ(slider->pageStep(), 10);
    EXPECT_EQ(slider->tickPosition(), QSlider::TicksAbove);
    // The new slider comes right after control 1042 in the focus chain.
    EXPECT_EQ(Find(page, 1042)->nextInFocusChain(), slider);
    ASSERT_TRUE(Leave());
    // Zero is kept as a quality and not swapped for a default.
    EXPECT_EQ(sheet->GetSettings(live).capture.jpegQuality, 0);
    ASSERT_TRUE(sheet->SetActivePage(0));
    Find<QSlider>(page, 1063)->setValue(75);
    ASSERT_TRUE(Leave());
    EXPECT_EQ(page->work.quality, 75);
}

TEST_F(CapturePageTest, ScreenSizeTextFollowsTheDisplay) {
    auto* text = Find<QLabel>(page, 1021);
    // The fake screen starts at 1920 by 1080.
    EXPECT_EQ(text->text(), QStringLiteral("(W) 1920 × (H) 1080"));
    // Each of Qt's display signals rewrites it from the primary monitor of the moment.
    QScreen* screen = QGuiApplication::primaryScreen();
    const struct {
        const char* signal;
        std::function<void()> emitIt;
    } signals_[] = {
        {"geometry changed", [&] { emit screen->geometryChanged(screen->geometry()); }},
        {"primary changed", [&] { emit qApp->primaryScreenChanged(screen); }},
        {"screen added", [&] { emit qApp->screenAdded(screen); }},
        {"screen removed", [&] { emit qApp->screenRemoved(screen); }},
    };
    // Width grows by 2 per signal, so a check passes only if that signal rewrote the text.
    int width = 1280;
    for (const auto& c : signals_) {
        // Given as left, top, right, bottom; the width shown is right minus left.
        fakes.screen.primary = {1280, 0, 1280 + width, 1024};
        c.emitIt();
        EXPECT_EQ(text->text(), QStringLiteral("(W) %1 × (H) 1024").arg(width)) << c.signal;
        width += 2;
    }
}

TEST_F(CapturePageTest, ColourAndOutputsTravelThroughTheirControls) {
    Find<QRadioButton>(page, 1010)->click();  // 32 bits
    // OK ends the sheet, and GetSettings still returns the page's values afterwards.
    Find<QPushButton>(sheet.get(), CMainSheet::kOkId)->click();
    const AppSettings out = sheet->GetSettings(live);
    EXPECT_EQ(out.capture.colorBits, 32);
    EXPECT_EQ(out.capture.outputBmp, 1);
}

// ---- region window

class RegionWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::JapaneseApp();
        window = std::make_unique<CRegionDlg>();
        // The rectangle is the outer frame: left, top, right, bottom.
        window->SetRect({100, 80, 500, 380});
        window->show();
    }
    QString Text(int id) const { return Find<QLabel>(window.get(), id)->text(); }
    void Mouse(QEvent::Type type, QPoint global, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent e(type, QPointF(window->mapFromGlobal(global)), QPointF(global), button, held,
                      Qt::NoModifier);
        QApplication::sendEvent(window.get(), &e);
    }
    std::unique_ptr<CRegionDlg> window;  // made after the application object
};

TEST_F(RegionWindowTest, OpensOnTheRectangleAndShowsIt) {
    // The frame, not the client area, covers 400 by 300 at 100, 80.
    EXPECT_EQ(window->frameGeometry(), QRect(100, 80, 400, 300));
    EXPECT_EQ(window->GetRect(), (Rect{100, 80, 500, 380}));
    EXPECT_EQ(Text(1031), QStringLiteral("位置   X = 100  Y = 80"));
    EXPECT_EQ(Text(1032), QStringLiteral("サイズ X = 400  Y = 300"));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::Tool));
    // A tool window with no close button and no title.
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_TRUE(window->windowTitle().isEmpty());
}

TEST_F(RegionWindowTest, MovingKeepsTheSizeAndUpdatesTheTexts) {
    window->move(300, 200);
    EXPECT_EQ(window->GetRect(), (Rect{300, 200, 700, 500}));
    EXPECT_EQ(Text(1031), QStringLiteral("位置   X = 300  Y = 200"));
    EXPECT_EQ(Text(1032), QStringLiteral("サイズ X = 400  Y = 300"));
}

TEST_F(RegionWindowTest, GripDragResizesWithoutMovingAndTheGripFollowsTheCorner) {
    auto* grip = Find(window.get(), CRegionDlg::kGripId);
    const QRect before = grip->geometry();
    // Gaps between the grip and the window's right and bottom edges, which must survive the
    // resize.
    const int rightGap = window->width() - (before.x() + before.width());
    const int bottomGap = window->height() - (before.y() + before.height());
    const QPoint corner = grip->mapToGlobal(QPoint(grip->width(), grip->height()));
    // Inside the grip, 5 and 6 pixels from its outer corner.
    const QPoint start = corner - QPoint(5, 6);
    EXPECT_TRUE(window->InGripZone(start));
    // 17 pixels left of the corner is already outside the zone.
    EXPECT_FALSE(window->InGripZone(corner - QPoint(17, 5)));

    Mouse(QEvent::MouseMove, start, Qt::NoButton, Qt::NoButton);
    // Hovering over the zone changes the cursor before any press.
    EXPECT_EQ(window->cursor().shape(), Qt::SizeFDiagCursor);
    Mouse(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    Mouse(QEvent::MouseMove, start + QPoint(150, 70), Qt::NoButton, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, start + QPoint(150, 70), Qt::LeftButton, Qt::NoButton);

    // The new outer corner is where the grip's corner would be after the same motion.
    const Rect dragged{100, 80, corner.x() + 150, corner.y() + 70};
    // Only right and bottom move by the drag's 150 and 70; left and top stay at 100, 80.
    EXPECT_EQ(window->GetRect(), dragged);
    EXPECT_EQ(window->frameGeometry().topLeft(), QPoint(100, 80));
    EXPECT_EQ(Text(1032), QStringLiteral("サイズ X = %1  Y = %2").arg(dragged.right - 100).arg(dragged.bottom - 80));
    const QRect after = grip->geometry();
    EXPECT_EQ(after.size(), before.size());
    EXPECT_EQ(window->width() - (after.x() + after.width()), rightGap);
    EXPECT_EQ(window->height() - (after.y() + after.height()), bottomGap);

    // After the release a move does not resize any more.
    Mouse(QEvent::MouseMove, start + QPoint(300, 300), Qt::NoButton, Qt::LeftButton);
    // The button is still reported held, but the release ended the drag, so nothing changes.
    EXPECT_EQ(window->GetRect(), dragged);
}

TEST_F(RegionWindowTest, PressOutsideTheGripDoesNotResize) {
    const QPoint inside = window->mapToGlobal(QPoint(20, 20));
    // A press at 20, 20 is far from the grip, so no resize starts.
    Mouse(QEvent::MouseButtonPress, inside, Qt::LeftButton, Qt::LeftButton);
    Mouse(QEvent::MouseMove, inside + QPoint(100, 100), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(window->GetRect(), (Rect{100, 80, 500, 380}));
    EXPECT_NE(window->cursor().shape(), Qt::SizeFDiagCursor);
}

TEST_F(RegionWindowTest, Renders) {
    // Opened on 100,80-500,380: the picture is what the frame leaves of 400 x 300.
    const QSize frame = window->frameGeometry().size() - window->size();
    // The picture is compared at the client size, which is 400 by 300 minus the frame.
    test::ExpectRendering(window.get(), QStringLiteral("region-window"), QSize(400, 300) - frame);
}

TEST(CapturePageRender, RendersAtItsRealSize) {
    test::JapaneseApp();
    test::FakeServices fakes;
    CCaptuerPage page(fakes.services());
    page.Activate();
    page.show();
    test::ExpectRendering(&page, QStringLiteral("capture-page"), 259, 229);
}

} // namespace
} // namespace vemaris
