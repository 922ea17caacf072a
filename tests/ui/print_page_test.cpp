// The print page: size and orientation enabling, the scale check on leaving, the spins and the
// typing limits, and the exchange of every field.
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "controls/edit_box.h"
#include "controls/spin_button.h"
#include "dialogs/main_sheet.h"
#include "dialogs/print_page.h"
#include "sheet_test_support.h"

namespace vemaris {
namespace {

using test::Find;

// Tab index of the print page; SetUp switches to it and the scale cases switch back to it after
// every accepted leave.
constexpr int kPage = 7;
// Compared word for word with the fake message service's texts, and expected both when the scale
// edit is enabled and when it is disabled.
constexpr const char* kZeroScale = "拡大・縮小に 0% は設定できません。";

// Each test builds a new sheet from live with the fake services, so messages, dialogs and files go
// to fakes that the test then inspects; the test starts only if the print tab can be reached.
class PrintPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::JapaneseApp();
        // Twelve values in the aggregate order of PrintSettings, mostly distinct so each control
        // can be told apart: 150 appears in edit 1081, and 11 to 14 appear in edits 1071, 1073,
        // 1074 and 1075.
        live.print = {1, 1, 150, 1, 1, 11, 12, 13, 14, 2, 1, 1};
        sheet = std::make_unique<CMainSheet>(QStringLiteral("ヴェマリス"), nullptr, live, fakes.services());
        // Raw pointer obtained from the sheet; the fixture does not own it and uses it only while
        // sheet is alive.
        page = sheet->printPage();
        sheet->show();
        // Switching tabs runs the leave check of the page being left, so SetUp aborts the test if
        // the print tab cannot be reached.
        ASSERT_TRUE(sheet->SetActivePage(kPage));
    }
    // Leaving is modelled as switching to tab 0; false means the print page refused and is still
    // active.
    bool Leave() { return sheet->SetActivePage(0); }
    // Looks a control up by its numeric id inside the page; the untyped Find used by Enabled gives
    // a plain widget, which is enough for isEnabled.
    CEditBox* Edit(int id) { return Find<CEditBox>(page, id); }
    bool Enabled(int id) { return Find(page, id)->isEnabled(); }

    // Declared before sheet, so the sheet, which was given these services and built from live, is
    // destroyed first in reverse declaration order.
    test::FakeServices fakes;
    AppSettings live{"/tmp"};
    std::unique_ptr<CMainSheet> sheet;
    CPrintPage* page = nullptr;
};

// Round trip: the loaded values must reach their controls, and three changes made through the
// controls must come back while every other field keeps its loaded value.
TEST_F(PrintPageTest, EveryFieldGoesToItsControlAndBack) {
    EXPECT_TRUE(Find<QCheckBox>(page, 1079)->isChecked());
    EXPECT_TRUE(Find<QRadioButton>(page, 1077)->isChecked());
    EXPECT_EQ(Edit(1081)->text(), QStringLiteral("150"));
    EXPECT_TRUE(Find<QCheckBox>(page, 1026)->isChecked());
    EXPECT_TRUE(Find<QRadioButton>(page, 1103)->isChecked());
    EXPECT_EQ(Edit(1071)->text(), QStringLiteral("11"));
    EXPECT_EQ(Edit(1073)->text(), QStringLiteral("12"));
    EXPECT_EQ(Edit(1074)->text(), QStringLiteral("13"));
    EXPECT_EQ(Edit(1075)->text(), QStringLiteral("14"));
    EXPECT_TRUE(Find<QRadioButton>(page, 1098)->isChecked());
    EXPECT_TRUE(Find<QRadioButton>(page, 1099)->isChecked());
    EXPECT_TRUE(Find<QCheckBox>(page, 1082)->isChecked());
    // Two radio clicks and a margin edit set to 0 are meant to alter exactly hAlign, vAlign and
    // marginBottom, as the expected record below spells out.
    Find<QRadioButton>(page, 1096)->click();
    Find<QRadioButton>(page, 1100)->click();
    Edit(1075)->setText("0");
    // The leave must succeed before the comparison, because it is the step that reads the controls
    // back.
    ASSERT_TRUE(Leave());
    // Starting from live.print and overriding only the three changed fields makes the test fail if
    // any other field is lost or altered on the way.
    PrintSettings expected = live.print;
    expected.hAlign = 0;
    expected.vAlign = 2;
    expected.marginBottom = 0;
    EXPECT_EQ(sheet->GetSettings(live).print, expected);
}

TEST_F(PrintPageTest, SizeAndOrientationEnabling) {
    // The four controls whose enabling follows the automatic orientation check box 1026, but only
    // while fit mode is selected.
    const int orientation[] = {1102, 1103, 1118, 1119};
    // Fit with automatic orientation: the orientation is not the user's.
    for (int id : orientation) EXPECT_FALSE(Enabled(id)) << id;
    // The scale edit 1081, its spin 1088 and control 1089 follow the size mode rather than the
    // check box, so they stay off in fit mode.
    for (int id : {1081, 1088, 1089}) EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_TRUE(Enabled(1026));
    // Two clicks show that enabling follows the check box in both directions, not just once.
    Find<QCheckBox>(page, 1026)->click();
    for (int id : orientation) EXPECT_TRUE(Enabled(id)) << id;
    Find<QCheckBox>(page, 1026)->click();
    for (int id : orientation) EXPECT_FALSE(Enabled(id)) << id;
    // Scaling: the automatic check box is disabled but keeps its value; orientation is free.
    Find<QRadioButton>(page, 1076)->click();
    // After switching to scaling, the size controls come on, 1026 goes off but stays checked, and
    // the orientation is free whatever the check box holds.
    for (int id : {1081, 1088, 1089}) EXPECT_TRUE(Enabled(id)) << id;
    EXPECT_FALSE(Enabled(1026));
    EXPECT_TRUE(Find<QCheckBox>(page, 1026)->isChecked());
    for (int id : orientation) EXPECT_TRUE(Enabled(id)) << id;
    // After leaving, work keeps autoOrientation at 1 from the disabled but checked box, and
    // sizeMode 0 records the scaling radio.
    ASSERT_TRUE(Leave());
    EXPECT_EQ(page->work.autoOrientation, 1);
    EXPECT_EQ(page->work.sizeMode, 0);
}

// Each case types a scale, picks a size mode and leaves: 0 is refused in either mode and an empty
// edit is refused as no integer, while 1 and 9999, the ends of the range, are accepted.
TEST_F(PrintPageTest, ScaleZeroIsRefusedInBothModesAndTheEndsOfTheRangePass) {
    struct Case {
        int mode;
        const char* scale;
        bool leaves;
        // The exact list of messages the leave must show; an empty list means the leave is silent.
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {1077, "0", false, {kZeroScale}},
        {1076, "0", false, {kZeroScale}},
        {1076, "", false, {"整数を入力してください。"}},
        {1076, "1", true, {}},
        {1077, "9999", true, {}},
    };
    // Cases run one after another on the same page, so an accepted case re-enters the print tab
    // for the next one.
    for (const Case& c : cases) {
        // Drops the messages left over from the previous case before the new scale is typed.
        fakes.messages.shown.clear();
        Edit(1081)->setText(QString::fromUtf8(c.scale));
        Find<QRadioButton>(page, c.mode)->click();
        fakes.messages.shown.clear();  // the radio's own read of an empty edit
        EXPECT_EQ(Leave(), c.leaves) << c.mode << " " << c.scale;
        EXPECT_EQ(fakes.texts(), c.messages) << c.mode << " " << c.scale;
        if (c.leaves) {
            ASSERT_TRUE(sheet->SetActivePage(kPage));
        } else {
            // A refused leave keeps the print tab active.
            EXPECT_EQ(sheet->activeIndex(), kPage);
            // A disabled edit cannot take the focus.
            if (c.mode == 1076) {
                // In scaling mode the edit is enabled, so a refusal puts the focus back on it.
                EXPECT_EQ(sheet->focusWidget(), Edit(1081));
            }
        }
    }
    // The last case wins: 9999 typed while fit mode is selected is still stored, so the scale is
    // kept even though its edit is disabled in that mode.
    EXPECT_EQ(page->work.scalePercent, 9999);
}

// Each spin must clamp at both ends of its range, each edit must cap its length, and arrows, arrow
// keys and typing must all obey these limits.
TEST_F(PrintPageTest, SpinsStopAtTheirRangeAndEditsTakeTheirDigitCount) {
    struct Case {
        int edit, spin, lower, upper, limit;
    };
    // Each row is edit id, spin id, range and the edit's character limit: the scale spin runs 1 to
    // 9999 with four digits, and the other four run 0 to 999 with three.
    const Case cases[] = {{1081, 1088, 1, 9999, 4}, {1073, 1084, 0, 999, 3}, {1075, 1085, 0, 999, 3},
                          {1071, 1086, 0, 999, 3},  {1074, 1087, 0, 999, 3}};
    Find<QRadioButton>(page, 1076)->click();  // the scale spin works only while enabled
    for (const Case& c : cases) {
        auto* spin = Find<CSpinButton>(page, c.spin);
        ASSERT_NE(spin, nullptr) << c.spin;
        EXPECT_EQ(spin->lower(), c.lower);
        EXPECT_EQ(spin->upper(), c.upper);
        EXPECT_EQ(Edit(c.edit)->limitText(), c.limit);
        // Starting one below the upper bound, two up-steps must stop at the bound; for example 998
        // becomes 999 and then stays 999.
        Edit(c.edit)->setText(QString::number(c.upper - 1));
        spin->Step(+1);
        spin->Step(+1);
        EXPECT_EQ(Edit(c.edit)->text(), QString::number(c.upper)) << c.spin;
        // Likewise one above the lower bound steps down to it and no further; for the scale, 2
        // becomes 1 and then stays 1.
        Edit(c.edit)->setText(QString::number(c.lower + 1));
        spin->Step(-1);
        spin->Step(-1);
        EXPECT_EQ(Edit(c.edit)->text(), QString::number(c.lower)) << c.spin;
    }
    // The arrow buttons and the arrow keys in the edit step too.
    Edit(1073)->setText("7");
    // The first tool button child of spin 1084 acts as the up arrow here: 7 becomes 8.
    Find<CSpinButton>(page, 1084)->findChildren<QToolButton*>().at(0)->click();
    EXPECT_EQ(Edit(1073)->text(), QStringLiteral("8"));
    // The edit needs focus for the key presses to reach it; two Down presses step 8 to 6.
    Edit(1073)->setFocus();
    QTest::keyClick(Edit(1073), Qt::Key_Down);
    QTest::keyClick(Edit(1073), Qt::Key_Down);
    EXPECT_EQ(Edit(1073)->text(), QStringLiteral("6"));
    // Typing stops at the digit count.
    Edit(1073)->clear();
    // Five typed digits are cut to the three the limit allows.
    QTest::keyClicks(Edit(1073), "12345");
    EXPECT_EQ(Edit(1073)->text(), QStringLiteral("123"));
}

// Compares the drawn area of the two orientation pictures at size 40: the upright picture must be
// taller than it is wide, and the lying one wider than it is tall.
TEST(PrintPagePictures, OrientationPicturesAreUprightAndLying) {
    test::JapaneseApp();
    // Joins a 1 by 1 rectangle for every pixel whose alpha is not zero, giving the smallest box
    // around all drawn pixels; a fully transparent image gives an empty QRect.
    auto inkBox = [](const QPixmap& px) {
        const QImage img = px.toImage();
        QRect box;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (qAlpha(img.pixel(x, y)) != 0) box |= QRect(x, y, 1, 1);
        return box;
    };
    const QRect upright = inkBox(CPrintPage::OrientationPicture(false, 40));
    const QRect lying = inkBox(CPrintPage::OrientationPicture(true, 40));
    EXPECT_GT(upright.height(), upright.width());
    EXPECT_GT(lying.width(), lying.height());
}

// Renders a standalone page at a fixed 259 by 229 and compares it with named references, once as
// first activated and once in fit mode with automatic orientation.
TEST(PrintPageRender, RendersAtItsRealSize) {
    test::JapaneseApp();
    test::FakeServices fakes;
    CPrintPage page(fakes.services());
    page.Activate();
    page.show();
    test::ExpectRendering(&page, QStringLiteral("print-page"), 259, 229);
    // The leave runs on work set to fit and automatic orientation; the values are set again
    // afterwards, so the following Activate starts from them whatever the leave wrote back.
    page.work.sizeMode = 1;
    page.work.autoOrientation = 1;
    ASSERT_TRUE(page.Leave());
    page.work.sizeMode = 1;
    page.work.autoOrientation = 1;
    page.Activate();
    test::ExpectRendering(&page, QStringLiteral("print-page-fit-auto"), 259, 229);
}

} // namespace
} // namespace vemaris
