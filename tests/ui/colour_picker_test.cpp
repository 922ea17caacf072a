// The colour button and its popup: the swatch palette and its ages, choosing by mouse,
// keyboard and "その他...", cancelling, placing against the screen edges, and the button's
// four looks checked pixel by pixel.
#include <QGuiApplication>
#include <QImage>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <array>
#include <gtest/gtest.h>

#include "controls/colour_button.h"
#include "controls/colour_popup.h"
#include "platform/fake/fake_dialogs.h"
#include "sheet_test_support.h"

namespace vemaris {
namespace {

using Ages = std::array<int, SwatchPalette::kCount>;

Ages AgesNow() {
    Ages a{};
    for (int i = 0; i < SwatchPalette::kCount; ++i) a[static_cast<std::size_t>(i)] = SwatchPalette::Instance().age(i);
    return a;
}

// Red is the low byte, then green, then blue, the form in which the palette and the button hold
// colours.
std::uint32_t Rgb(int r, int g, int b) {
    return static_cast<std::uint32_t>(r) | static_cast<std::uint32_t>(g) << 8 | static_cast<std::uint32_t>(b) << 16;
}

class ColourPickerTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::JapaneseApp();
        // The palette is one shared instance, so each test resets its colours and ages.
        SwatchPalette::Instance().Reset();
        host.setWindowFlags(Qt::FramelessWindowHint);
        host.resize(120, 60);
        button = new CColorButton(&host);
        button->setGeometry(10, 10, 40, 22);
        button->setDialogs(&dialogs);
        host.move(100, 100);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    }
    // Swatches are named 5101 to 5120 for indexes 0 to 19.
    QWidget* Swatch(int id) { return button->popup().findChild<QWidget*>(QString::number(id)); }
    // Shows the popup as the button's click would and lets it take hold of the mouse.
    CColorPopupDlg& Open() {
        CColorPopupDlg& popup = button->popup();
        popup.show();
        QCoreApplication::processEvents();
        return popup;
    }
    // Runs a click of the button whose popup is answered by `act`.
    void ClickButton(std::function<void(CColorPopupDlg&)> act) {
        // Replaces the popup's modal run. The result is set to -1 first, so only what act does
        // decides it.
        button->setPopupRunner([act](CColorPopupDlg& popup) {
            popup.setResult(-1);
            popup.show();
            QCoreApplication::processEvents();
            act(popup);
            return popup.result();
        });
        button->click();
    }

    platform::fake::FakeDialogs dialogs;
    QApplication& app = test::JapaneseApp();  // before any widget
    QWidget host;
    CColorButton* button = nullptr;
};

TEST_F(ColourPickerTest, PaletteStartsAsTheStaticSystemColours) {
    const SwatchPalette& p = SwatchPalette::Instance();
    EXPECT_EQ(p.colour(0), Rgb(0, 0, 0));
    EXPECT_EQ(p.colour(9), Rgb(166, 202, 240));
    EXPECT_EQ(p.colour(10), Rgb(255, 251, 240));
    EXPECT_EQ(p.colour(11), Rgb(160, 160, 164));
    EXPECT_EQ(p.colour(19), Rgb(255, 255, 255));
    // Age 1 is the newest and 20 the oldest; each age occurs once.
    EXPECT_EQ(AgesNow(), (Ages{1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 20, 18, 16, 14, 12, 10, 8, 6, 4, 2}));
    EXPECT_EQ(button->colour(), 0x00FFFFFFu);
}

TEST_F(ColourPickerTest, PickingASwatchMakesItTheNewestAndAgesTheNewerOnes) {
    ClickButton([this](CColorPopupDlg&) { QTest::mouseClick(Swatch(5110), Qt::LeftButton); });
    EXPECT_EQ(button->popup().chosen(), 9);
    EXPECT_EQ(button->colour(), Rgb(166, 202, 240));
    EXPECT_FALSE(button->popup().isVisible());
    // Index 9 had age 19. It becomes 1, every age below 19 goes up by one, and index 10 at 20
    // stays.
    EXPECT_EQ(AgesNow(), (Ages{2, 4, 6, 8, 10, 12, 14, 16, 18, 1, 20, 19, 17, 15, 13, 11, 9, 7, 5, 3}));

    ClickButton([this](CColorPopupDlg&) { QTest::mouseClick(Swatch(5101), Qt::LeftButton); });
    EXPECT_EQ(button->colour(), Rgb(0, 0, 0));
    // Index 0 had age 2. It becomes 1, and only index 9, then at 1, is newer and moves to 2.
    EXPECT_EQ(AgesNow(), (Ages{1, 4, 6, 8, 10, 12, 14, 16, 18, 2, 20, 19, 17, 15, 13, 11, 9, 7, 5, 3}));
}

TEST_F(ColourPickerTest, OtherColourReplacesTheOldestSwatchUnlessItIsThereAlready) {
    auto other = [](CColorPopupDlg& popup) {
        // 5121 is the "その他..." button, which opens the colour dialog.
        popup.findChild<QPushButton*>(QStringLiteral("5121"))->click();
    };
    dialogs.colorAnswers = {Rgb(1, 2, 3), Rgb(255, 0, 0)};
    ClickButton(other);
    EXPECT_EQ(button->colour(), Rgb(1, 2, 3));
    EXPECT_EQ(button->popup().chosen(), 10);  // 5111 had age 20
    EXPECT_EQ(SwatchPalette::Instance().colour(10), Rgb(1, 2, 3));
    // The replaced swatch becomes newest, and every other age goes up by one.
    EXPECT_EQ(AgesNow(), (Ages{2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 1, 19, 17, 15, 13, 11, 9, 7, 5, 3}));

    ClickButton(other);  // red is swatch 5114: chosen, nothing replaced
    EXPECT_EQ(button->popup().chosen(), 13);
    EXPECT_EQ(button->colour(), Rgb(255, 0, 0));
    // Index 9 now has age 20, but red was found in the palette, so nothing was replaced.
    EXPECT_EQ(SwatchPalette::Instance().colour(9), Rgb(166, 202, 240));  // the new oldest stays
    EXPECT_EQ(SwatchPalette::Instance().age(13), 1);
    // Each colour dialog opened with 0 as its starting colour.
    EXPECT_EQ(dialogs.colorsAsked, (std::vector<std::uint32_t>{0, 0}));  // no preset colour
}

TEST_F(ColourPickerTest, CancelInTheColourDialogReturnsToThePopup) {
    CColorPopupDlg& popup = Open();
    // The popup takes hold of the mouse as soon as it is shown.
    EXPECT_TRUE(popup.capturing());
    popup.findChild<QPushButton*>(QStringLiteral("5121"))->click();  // no answer: Cancel
    // After the colour dialog's Cancel, the popup stays open and keeps the mouse.
    EXPECT_TRUE(popup.isVisible());
    EXPECT_TRUE(popup.capturing());
    EXPECT_EQ(dialogs.asked.size(), 1u);
    // Escape rejects the popup and releases the mouse.
    QTest::keyClick(&popup, Qt::Key_Escape);
    EXPECT_FALSE(popup.isVisible());
    EXPECT_EQ(popup.result(), QDialog::Rejected);
    EXPECT_FALSE(popup.capturing());
}

TEST_F(ColourPickerTest, ClickOutsideCancelsAndKeepsTheColour) {
    button->setColour(Rgb(0, 128, 0));
    ClickButton([](CColorPopupDlg& popup) {
        ASSERT_TRUE(popup.capturing());
        // A point left of the popup counts as outside.
        QTest::mouseClick(&popup, Qt::LeftButton, {}, QPoint(-30, 5));
    });
    EXPECT_FALSE(button->popup().isVisible());
    EXPECT_EQ(button->popup().result(), QDialog::Rejected);
    EXPECT_EQ(button->colour(), Rgb(0, 128, 0));
    // A cancelled popup leaves the ages as they were.
    EXPECT_EQ(AgesNow()[0], 1);
}

TEST_F(ColourPickerTest, WhileHoldingTheMouseAClickOnASwatchStillChoosesIt) {
    ClickButton([this](CColorPopupDlg& popup) {
        ASSERT_TRUE(popup.capturing());
        ASSERT_EQ(QWidget::mouseGrabber(), &popup);
        const QPoint at = Swatch(5116)->geometry().center();
        // The click is sent to the grabbing popup at the swatch's position, and it still chooses
        // that swatch.
        QTest::mouseClick(&popup, Qt::LeftButton, {}, at);
    });
    EXPECT_EQ(button->popup().chosen(), 15);
    EXPECT_EQ(button->colour(), Rgb(255, 255, 0));
    // Choosing a swatch releases the grab.
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

TEST_F(ColourPickerTest, KeyboardChoosesTheFocusedSwatch) {
    CColorPopupDlg& popup = Open();
    // Focus starts on the first swatch.
    EXPECT_EQ(popup.focusWidget(), Swatch(5101));
    QTest::keyClick(Swatch(5107), Qt::Key_Return);
    EXPECT_EQ(popup.result(), QDialog::Accepted);
    EXPECT_EQ(popup.chosen(), 6);
    Open();
    // Space chooses the focused swatch just as Return does.
    QTest::keyClick(Swatch(5120), Qt::Key_Space);
    EXPECT_EQ(popup.chosen(), 19);
    EXPECT_FALSE(popup.isVisible());
}

TEST_F(ColourPickerTest, PopupDropsBelowTheButtonOrAboveItAndStaysOnScreen) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    CColorPopupDlg& popup = button->popup();
    const QSize size = popup.size();
    struct Case {
        const char* name;
        QPoint hostAt;
        QPoint expected;  // from the button's global top-left, or absolute when marked
        bool right, above;
    };
    const Case cases[] = {
        {"room below", {100, 100}, {}, false, false},
        {"bottom edge", {100, screen.height() - 40}, {}, false, true},
        {"right edge", {screen.width() - 60, 100}, {}, true, false},
        {"bottom right corner", {screen.width() - 60, screen.height() - 40}, {}, true, true},
    };
    for (const Case& c : cases) {
        host.move(c.hostAt);
        QCoreApplication::processEvents();
        const QPoint b = button->mapToGlobal(QPoint(0, 0));
        popup.Place();
        const QPoint at = popup.geometry().topLeft();
        // Below starts at the button's bottom edge. Above puts the popup's bottom at the button's
        // top.
        EXPECT_EQ(at.y(), c.above ? b.y() - size.height() : b.y() + button->height()) << c.name;
        // At the right edge the popup moves left until its right side meets the screen's.
        EXPECT_EQ(at.x(), c.right ? screen.width() - size.width() : b.x()) << c.name;
    }
    host.move(100, 100);
    Open();
    test::RenderPng(&popup, QStringLiteral("colour-popup"));
    QTest::keyClick(&popup, Qt::Key_Escape);
}

TEST_F(ColourPickerTest, ButtonLooksPixelByPixel) {
    const QColor black(0, 0, 0), white(255, 255, 255), grey(128, 128, 128);
    const QColor face = button->palette().color(QPalette::Active, QPalette::Button);
    const QColor sample(0, 0, 128);
    button->setColour(Rgb(0, 0, 128));
    button->clearFocus();
    auto image = [this](const char* name) {
        test::RenderPng(button, QString::fromUtf8(name));
        return button->grab().toImage();
    };
    struct Px {
        int x, y;
        QColor colour;
    };
    auto check = [](const QImage& img, const char* form, std::initializer_list<Px> pixels) {
        for (const Px& p : pixels)
            EXPECT_EQ(QColor(img.pixel(p.x, p.y)), p.colour) << form << " (" << p.x << "," << p.y << ")";
    };
    // 40 x 22: L 0, T 0, R 40, B 22, arrow row M = 11.
    check(image("colour-button-normal"), "normal",
          {{0, 21, black}, {38, 21, black}, {39, 21, black}, {39, 1, black}, {39, 0, face},
           {1, 20, grey}, {38, 2, grey}, {38, 1, white}, {2, 1, white}, {1, 19, white}, {1, 20, grey},
           {30, 4, white}, {30, 17, white}, {30, 18, face}, {29, 4, grey},
           {36, 10, black}, {32, 10, black}, {31, 10, face}, {35, 11, black}, {33, 11, black},
           {32, 11, face}, {34, 12, black}, {33, 12, face},
           {5, 4, black}, {24, 17, black}, {25, 17, face}, {6, 5, sample}, {23, 16, sample},
           {3, 3, face}});

    // Pressed shifts the face one pixel right and down and swaps the light and dark edges.
    button->setDown(true);
    check(image("colour-button-pressed"), "pressed",
          {{0, 21, grey}, {0, 0, grey}, {38, 0, grey}, {39, 0, white}, {39, 20, white}, {2, 21, white},
           {1, 21, face}, {1, 20, black}, {1, 1, black}, {37, 1, black}, {38, 1, face},
           {31, 5, white}, {30, 5, grey}, {37, 10, black}, {33, 10, black}, {32, 10, face},
           {36, 11, black}, {34, 11, black}, {33, 11, face}, {35, 12, black},
           {6, 5, black}, {25, 18, black}, {7, 6, sample}});
    button->setDown(false);

    button->setEnabled(false);
    // Disabled draws the arrow grey with a white pixel to its right, and leaves out the sample.
    check(image("colour-button-disabled"), "disabled",
          {{36, 10, white}, {35, 10, grey}, {32, 10, grey}, {35, 11, white}, {34, 11, grey},
           {33, 11, grey}, {34, 12, white}, {5, 4, face}, {10, 10, face}});
    button->setEnabled(true);

    // The focus frame is drawn only in an active window, hence the wait.
    host.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    button->setFocus();
    ASSERT_TRUE(button->hasFocus());
    // The focus frame is dotted, every other pixel, 3 pixels in from each edge.
    check(image("colour-button-focused"), "focused",
          {{3, 3, black}, {4, 3, face}, {5, 3, black}, {35, 3, black}, {36, 3, black}, {36, 4, face},
           {3, 18, black}, {3, 17, black}, {3, 16, face}, {36, 17, black}, {35, 18, black},
           {36, 18, face}});
}

} // namespace
} // namespace vemaris
