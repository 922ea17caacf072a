// The text insert page: the date list and preview from the page's snapshot time, the font
// dialog, the background check box and the colour button.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include "controls/colour_button.h"
#include "controls/colour_popup.h"
#include "dialogs/insert_page.h"
#include "dialogs/main_sheet.h"
#include "platform/fake/fake_sysinfo.h"
#include "sheet_test_support.h"

namespace vemaris {
namespace {

using test::Find;

// The insert page's tab index, which the sheet opens on.
constexpr int kInsert = 2;  // tab index

class InsertPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::JapaneseApp();
        // The swatch palette is one shared instance. Resetting it keeps a colour chosen in one
        // test from showing in the next.
        SwatchPalette::Instance().Reset();
        live.stamp.text = "現在は $d です。";
        live.stamp.font.lfFaceName = "ＭＳ 明朝";
        // Colours are 0x00BBGGRR, as 0x00000080 = (128, 0, 0) below shows, so the text starts red
        // and the background grey.
        live.stamp.textColor = 0x000000FF;
        live.stamp.backColor = 0x00C0C0C0;
        SheetServices services = fakes.services();
        // The tests show this fake giving "taro" for $u and "DESK01" for $c.
        services.system = &system;
        sheet = std::make_unique<CMainSheet>(QStringLiteral("ヴェマリス"), nullptr, live, services, kInsert);
        page = sheet->insertPage();
        // The clock is moved after the page was made. The list and preview still show 07:05:04,
        // never minute 59, because the page uses the time it was built with.
        fakes.clock.time.minute = 59;  // the clock runs on; the page keeps its snapshot
        sheet->show();
    }
    QString Preview() const { return Find<QLabel>(page, 1069)->text(); }
    QString FontName() const { return Find<QLabel>(page, 1067)->text(); }
    QLineEdit* TextEdit() const { return Find<QLineEdit>(page, 1048); }
    CColorButton* Button() const { return Find<CColorButton>(page, 1064); }
    void ChooseDate(int index) {
        auto* list = Find<QComboBox>(page, 1068);
        list->setCurrentIndex(index);
        // setCurrentIndex does not emit activated, so it is emitted by hand to run the page's
        // choice handler.
        emit list->activated(index);  // as a choice made by the user
    }
    bool Leave() { return sheet->SetActivePage(0); }

    test::FakeServices fakes;
    platform::fake::FakeSystemInfo system;
    AppSettings live{"/tmp"};
    std::unique_ptr<CMainSheet> sheet;
    CInsertPage* page = nullptr;
};

TEST_F(InsertPageTest, DateListAndPreviewShowTheMomentThePageWasMade) {
    auto* list = Find<QComboBox>(page, 1068);
    ASSERT_EQ(list->count(), 7);
    EXPECT_EQ(list->itemText(0), "2024/03/09 07:05:04");
    EXPECT_EQ(list->itemText(3), "2024年3月9日 7時5分4秒");
    EXPECT_EQ(list->itemText(6), "3/9/2024");
    EXPECT_EQ(list->currentIndex(), 0);
    EXPECT_EQ(Preview(), "現在は 2024/03/09 07:05:04 です。");
    EXPECT_EQ(FontName(), "ＭＳ 明朝");
    test::RenderPng(sheet.get(), QStringLiteral("insert-page"));

    ChooseDate(5);
    // Format 5 is time only, so $d becomes "7時5分4秒".
    EXPECT_EQ(Preview(), "現在は 7時5分4秒 です。");
    // Coming back later still shows the same moment.
    ASSERT_TRUE(Leave());
    ASSERT_TRUE(sheet->SetActivePage(kInsert));
    EXPECT_EQ(list->itemText(0), "2024/03/09 07:05:04");
    // The choice survives leaving and returning, and is stored as dateFormat 5.
    EXPECT_EQ(list->currentIndex(), 5);
    EXPECT_EQ(sheet->GetSettings(live).stamp.dateFormat, 5);
}

TEST_F(InsertPageTest, PreviewFollowsEveryKeystroke) {
    TextEdit()->clear();
    EXPECT_EQ(Preview(), "");
    QTest::keyClicks(TextEdit(), "$u@$");
    // A trailing '$' with nothing after it is shown as typed. The next keystroke "c" completes
    // "$c" and the preview changes at once.
    EXPECT_EQ(Preview(), "taro@$");
    QTest::keyClicks(TextEdit(), "c ");
    EXPECT_EQ(Preview(), "taro@DESK01 ");
    // Typed markup is shown as it was typed.
    TextEdit()->setText(QStringLiteral("<b>$D</b>"));
    EXPECT_EQ(Preview(), "<b>$D</b>");
    // Plain text format keeps typed tags from being drawn as markup.
    EXPECT_EQ(Find<QLabel>(page, 1069)->textFormat(), Qt::PlainText);
}

TEST_F(InsertPageTest, BackgroundCheckEnablesTheColourButton) {
    EXPECT_TRUE(Button()->isEnabled());
    Find<QCheckBox>(page, 1066)->click();
    EXPECT_FALSE(Button()->isEnabled());
    test::RenderPng(sheet.get(), QStringLiteral("insert-page-no-background"));
    ASSERT_TRUE(Leave());
    EXPECT_EQ(sheet->GetSettings(live).stamp.fillBackground, 0);
    ASSERT_TRUE(sheet->SetActivePage(kInsert));
    EXPECT_FALSE(Button()->isEnabled());
    Find<QCheckBox>(page, 1066)->click();
    EXPECT_TRUE(Button()->isEnabled());
}

TEST_F(InsertPageTest, FontDialogOkReplacesFontAndColourAndCancelKeepsThem) {
    LogFont chosen;
    chosen.lfFaceName = "IPAGothic";
    chosen.lfHeight = -20;
    chosen.lfWeight = 700;
    chosen.lfItalic = 1;
    chosen.lfUnderline = 1;
    chosen.lfStrikeOut = 1;
    chosen.lfCharSet = 128;
    chosen.lfQuality = 0;
    // Two answers are queued: the first OK returns the chosen font with green text, the second
    // (nullopt) acts as Cancel.
    fakes.dialogs.fontAnswers.push_back(platform::fake::FakeDialogs::FontAnswer{chosen, 0x0000FF00});
    fakes.dialogs.fontAnswers.push_back(std::nullopt);

    Find<QPushButton>(page, 1024)->click();
    ASSERT_EQ(fakes.dialogs.asked.size(), 1u);
    EXPECT_EQ(fakes.dialogs.asked[0].title, "ＭＳ 明朝");     // opened on the working font
    EXPECT_EQ(fakes.dialogs.colorsAsked, std::vector<std::uint32_t>{0x000000FF});  // and colour
    EXPECT_EQ(FontName(), "IPAGothic");
    ASSERT_TRUE(Leave());
    StampSettings s = sheet->GetSettings(live).stamp;
    EXPECT_EQ(s.textColor, 0x0000FF00);
    LogFont expected;
    expected.lfHeight = -20;
    expected.lfWeight = 700;
    expected.lfItalic = expected.lfUnderline = expected.lfStrikeOut = 1;
    expected.lfCharSet = 128;
    expected.lfQuality = 0;
    expected.lfFaceName = "IPAGothic";
    EXPECT_EQ(s.font, expected);  // the whole record, not only the face

    ASSERT_TRUE(sheet->SetActivePage(kInsert));
    // The label is spoiled on purpose. If Cancel still restores "IPAGothic", the page rewrites the
    // label from its working font even on Cancel.
    Find<QLabel>(page, 1067)->setText(QStringLiteral("stale"));
    Find<QPushButton>(page, 1024)->click();  // Cancel
    EXPECT_EQ(FontName(), "IPAGothic");        // refreshed all the same
    ASSERT_TRUE(Leave());
    s = sheet->GetSettings(live).stamp;
    EXPECT_EQ(s.textColor, 0x0000FF00);
    EXPECT_EQ(s.font, expected);
}

TEST_F(InsertPageTest, ColourButtonHoldsTheBackgroundColour) {
    EXPECT_EQ(Button()->colour(), 0x00C0C0C0u);
    int runs = 0;
    // The runner replaces running the popup modally. It clicks the swatch named "5102" and returns
    // the popup's result, counted to prove one run per click.
    Button()->setPopupRunner([&runs](CColorPopupDlg& popup) {
        ++runs;
        popup.show();
        QTest::mouseClick(popup.findChild<QWidget*>(QStringLiteral("5102")), Qt::LeftButton);
        return popup.result();
    });
    QTest::mouseClick(Button(), Qt::LeftButton);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(Button()->colour(), 0x00000080u);  // 128, 0, 0
    ASSERT_TRUE(Leave());
    EXPECT_EQ(sheet->GetSettings(live).stamp.backColor, 0x00000080);

    // A cancelled popup keeps the colour.
    ASSERT_TRUE(sheet->SetActivePage(kInsert));
    // A Rejected result leaves the button's colour unchanged.
    Button()->setPopupRunner([](CColorPopupDlg&) { return int(QDialog::Rejected); });
    QTest::mouseClick(Button(), Qt::LeftButton);
    EXPECT_EQ(Button()->colour(), 0x00000080u);
}

TEST_F(InsertPageTest, OtherFieldsRoundTrip) {
    // Check box 1065 turns the stamp on. Radios 1098 and 1099 give hAlign 2 and vAlign 1.
    Find<QCheckBox>(page, 1065)->click();
    Find<QRadioButton>(page, 1098)->click();
    Find<QRadioButton>(page, 1099)->click();
    TextEdit()->setText(QStringLiteral("$c"));
    ASSERT_TRUE(Leave());
    const StampSettings s = sheet->GetSettings(live).stamp;
    EXPECT_EQ(s.enabled, 1);
    EXPECT_EQ(s.hAlign, 2);
    EXPECT_EQ(s.vAlign, 1);
    EXPECT_EQ(s.text, "$c");
}

} // namespace
} // namespace vemaris
