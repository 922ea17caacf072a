// The option page: its three switches, each on its own box.
#include <QCheckBox>
#include <QPushButton>
#include <gtest/gtest.h>

#include "dialogs/main_sheet.h"
#include "dialogs/option_page.h"
#include "sheet_test_support.h"

namespace vemaris {
namespace {

using test::Find;

TEST(OptionPage, EachSwitchIsItsOwnBoxBothWays) {
    test::JapaneseApp();
    test::FakeServices fakes;
    AppSettings live{"/tmp"};
    // Each box starts from the field set here and is clicked once, so every stored value must
    // flip. A box wired to the wrong field would flip someone else's value instead.
    live.option = {1, 0, 1, 0, 1, 7};
    CMainSheet sheet(QStringLiteral("ヴェマリス"), nullptr, live, fakes.services());
    sheet.show();
    ASSERT_TRUE(sheet.SetActivePage(8));
    COptionPage* page = sheet.optionPage();
    struct Box {
        int id;
        // A pointer to member, so one loop checks each box against its own field.
        int OptionSettings::*field;
        const char* text;
    };
    const Box boxes[] = {{1012, &OptionSettings::alwaysOnTop, "常に手前に表示する"},
                         {1044, &OptionSettings::startupShortcut, "スタートアップに登録する"},
                         {1045, &OptionSettings::showTitle, "起動時にタイトルを表示する"}};
    for (const Box& b : boxes) {
        auto* box = Find<QCheckBox>(page, b.id);
        ASSERT_NE(box, nullptr) << b.id;
        EXPECT_EQ(box->text(), QString::fromUtf8(b.text));
        EXPECT_EQ(box->isChecked(), live.option.*b.field == 1) << b.id;
        box->click();
    }
    // OK must accept the sheet before the page's values are read back.
    Find<QPushButton>(&sheet, CMainSheet::kOkId)->click();
    ASSERT_EQ(sheet.result(), QDialog::Accepted);
    const OptionSettings back = sheet.GetSettings(live).option;
    EXPECT_EQ(back.alwaysOnTop, 0);
    EXPECT_EQ(back.startupShortcut, 1);
    EXPECT_EQ(back.showTitle, 0);
    // The legacy fields are not the page's.
    EXPECT_EQ(back.legacyKeyCapture, 0);
    EXPECT_EQ(back.legacyDelaySeconds, 7);
    // The size read from the page matches the 255 by 159 used for its rendering below.
    EXPECT_EQ(page->sizeDu(), QSize(255, 159));
}

TEST(OptionPageRender, RendersAtItsRealSize) {
    test::JapaneseApp();
    test::FakeServices fakes;
    COptionPage page(fakes.services());
    page.Activate();
    page.show();
    test::ExpectRendering(&page, QStringLiteral("option-page"), 255, 159);
}

} // namespace
} // namespace vemaris
