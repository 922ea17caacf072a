// The page conventions shared by every page: filling and reading controls, the integer rule
// and its message, the activation order.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include "controls/edit_box.h"
#include "dialogs/property_page.h"
#include "sheet_test_support.h"

namespace vemaris {
namespace {

using test::Find;

// One control of each kind, exchanged in this order: check, radio group, int, int, text,
// label, list.
class ExchangePage : public CPropertyPage {
public:
    // Values exchanged with the controls; check and radio take out-of-range values in the tests
    // below, and list holds a combo index where -1 means nothing selected.
    int check = 0, radio = 0, first = 0, second = 0, list = 0;
    std::string text, label;
    std::vector<std::string> steps;  // the order of the lifecycle hooks

    explicit ExchangePage(const SheetServices& s) : CPropertyPage(999, "試験", QSize(200, 100), s) {}

protected:
    // Each id becomes the control's object name, which Find looks up through QString::number;
    // radios 20 to 22 make one group because 30 is created with true again, as 20 is.
    void CreateControls(const DialogUnits&) override {
        AddCheck(10, "チェック", {5, 5, 60, 10});
        AddRadio(20, "甲", {5, 20, 30, 10}, true);
        AddRadio(21, "乙", {40, 20, 30, 10}, false);
        AddRadio(22, "丙", {75, 20, 30, 10}, false);
        AddRadio(30, "別", {110, 20, 30, 10}, true);
        AddEdit(40, {5, 35, 40, 12}, true);
        AddEdit(41, {50, 35, 40, 12}, true);
        AddEdit(50, {5, 50, 80, 12});
        AddText(51, "", {90, 50, 80, 10});
        auto* l = AddList(60, {5, 65, 80, 12});
        l->addItems({"一", "二", "三"});
    }
    void DoDataExchange(CDataExchange& dx) override {
        // The direction is logged before any control is touched, so the activation test can tell
        // fills from reads and place them among the hooks.
        steps.push_back(dx.reading() ? "read" : "fill");
        // The failed-read test relies on this order: fields exchanged before a failing Int are
        // stored, and those after it keep their old values.
        dx.Check(10, check);
        dx.Radio(20, radio);
        dx.Int(40, first);
        dx.Int(41, second);
        dx.Text(50, text);
        dx.Text(51, label);
        dx.List(60, list);
    }
    void OnInitPage() override { steps.push_back("init"); }
    void OnActivatePage() override { steps.push_back("activate"); }
};

class ExchangeTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::JapaneseApp();
        page = std::make_unique<ExchangePage>(fakes.services());
        // The first Activate creates the controls, and clearing steps afterwards means each test
        // sees only the hooks it triggers itself.
        page->Activate();
        page->steps.clear();
    }
    test::FakeServices fakes;
    std::unique_ptr<ExchangePage> page;
};

TEST_F(ExchangeTest, FirstDisplayFillsThenInitialisesThenActivatesAndLaterActivationsFillLast) {
    ExchangePage fresh(fakes.services());
    // Controls are created only when the page is first activated, so Find returns null until then.
    EXPECT_EQ(Find(&fresh, 10), nullptr);  // no controls before the first display
    fresh.Activate();
    // On the first display the fill comes before OnInitPage, so init sees filled controls; on a
    // later activation OnActivatePage runs first and the fill comes last.
    EXPECT_EQ(fresh.steps, (std::vector<std::string>{"fill", "init", "activate"}));
    fresh.steps.clear();
    fresh.Activate();
    EXPECT_EQ(fresh.steps, (std::vector<std::string>{"activate", "fill"}));
}

TEST_F(ExchangeTest, CheckBoxFillsThreeStatesAndResetsOthersToZero) {
    struct Case {
        int value;
        Qt::CheckState shown;
        int kept;
    };
    // Values 3 and -1 lie outside 0 to 2, so the box shows unchecked and the fill writes 0 back
    // into check.
    for (const Case& c : {Case{0, Qt::Unchecked, 0}, Case{1, Qt::Checked, 1},
                          Case{2, Qt::PartiallyChecked, 2}, Case{3, Qt::Unchecked, 0},
                          Case{-1, Qt::Unchecked, 0}}) {
        page->check = c.value;
        page->FillPage();
        EXPECT_EQ(Find<QCheckBox>(page.get(), 10)->checkState(), c.shown) << c.value;
        EXPECT_EQ(page->check, c.kept) << c.value;
    }
    // Reading gives 0 or 1 only: the indeterminate state reads as 0.
    auto* box = Find<QCheckBox>(page.get(), 10);
    for (auto [state, read] : {std::pair{Qt::Checked, 1}, {Qt::Unchecked, 0}, {Qt::PartiallyChecked, 0}}) {
        // Tristate is switched on on every pass, because the partial state can only be set on a
        // tristate box.
        box->setTristate(true);
        box->setCheckState(state);
        ASSERT_TRUE(page->ReadPage());
        EXPECT_EQ(page->check, read);
    }
    // A click on an indeterminate box moves on to checked and leaves the third state behind.
    page->check = 2;
    page->FillPage();
    // After a fill with 2, clicking goes checked and then unchecked, never back to partial.
    box->click();
    EXPECT_EQ(box->checkState(), Qt::Checked);
    box->click();
    EXPECT_EQ(box->checkState(), Qt::Unchecked);
}

TEST_F(ExchangeTest, RadioGroupIsItsFirstButtonAndTheFollowingOnesUpToTheNextGroup) {
    auto checked = [&] {
        std::string s;
        for (int id : {20, 21, 22, 30}) s += Find<QRadioButton>(page.get(), id)->isChecked() ? '1' : '0';
        return s;
    };
    // Checking 30 first shows that a fill of group 20 never clears it: every expected pattern ends
    // in 1.
    Find<QRadioButton>(page.get(), 30)->setChecked(true);  // the next group is independent
    // Index -1 or 3 leaves no button of the group checked ("0001"), and the read that follows
    // gives -1.
    for (auto [index, shown] : {std::pair{0, "1001"}, {1, "0101"}, {2, "0011"}, {-1, "0001"},
                                {3, "0001"}, {1, "0101"}}) {
        page->radio = index;
        page->FillPage();
        EXPECT_EQ(checked(), shown) << index;
        ASSERT_TRUE(page->ReadPage());
        EXPECT_EQ(page->radio, index >= 0 && index < 3 ? index : -1);
    }
}

TEST_F(ExchangeTest, IntegerEditsAcceptASignAndBlanksOnly) {
    struct Case {
        const char* text;
        bool ok;
        int value;
    };
    // Blanks and tabs around the number, one sign placed directly before the digits, leading zeros
    // and the smallest int are accepted; empty text, inner blanks, two signs, a detached sign,
    // trailing letters, overflow, full-width digits and a newline are refused.
    const Case cases[] = {
        {"12", true, 12},          {" -7\t", true, -7},     {"+5 ", true, 5},
        {"\t 0042 \t", true, 42},  {"-2147483648", true, -2147483647 - 1},
        {"", false, 0},            {" \t", false, 0},       {"1 2", false, 0},
        {"abc", false, 0},         {"+-3", false, 0},       {"- 3", false, 0},
        {"3x", false, 0},          {"2147483648", false, 0}, {"１２", false, 0},
        {"12\n", false, 0},
    };
    for (const Case& c : cases) {
        // The -99 sentinel shows that a failed parse leaves the output untouched.
        int v = -99;
        EXPECT_EQ(CDataExchange::ParseInt(QString::fromUtf8(c.text), v), c.ok) << c.text;
        EXPECT_EQ(v, c.ok ? c.value : -99) << c.text;
    }
}

TEST_F(ExchangeTest, FailedIntegerReadStoresEarlierFieldsKeepsLaterOnesAndFocusesTheEdit) {
    // The page is shown so that keyboard focus can move to the failing edit.
    page->show();
    page->text = "前";
    page->second = 5;
    page->FillPage();
    Find<QCheckBox>(page.get(), 10)->setChecked(true);
    Find<QLineEdit>(page.get(), 40)->setText(" 8 ");
    Find<QLineEdit>(page.get(), 41)->setText("");
    Find<QLineEdit>(page.get(), 50)->setText("後");

    // The read stops at 41, whose blank text fails: check and first (" 8 " read as 8) are stored,
    // second keeps 5, and the later text field keeps its old value.
    EXPECT_FALSE(page->ReadPage());
    EXPECT_EQ(page->check, 1);
    EXPECT_EQ(page->first, 8);
    EXPECT_EQ(page->second, 5);
    EXPECT_EQ(page->text, "前");
    // Exactly one message is shown, the integer prompt with an exclamation icon and an OK button.
    ASSERT_EQ(fakes.messages.shown.size(), 1u);
    EXPECT_EQ(fakes.messages.shown[0].text, "整数を入力してください。");
    EXPECT_EQ(fakes.messages.shown[0].caption, "ヴェマリス");
    EXPECT_EQ(fakes.messages.shown[0].icon, platform::MsgIcon::Exclamation);
    EXPECT_EQ(fakes.messages.shown[0].buttons, platform::MsgButtons::Ok);
    EXPECT_EQ(page->focusWidget(), Find(page.get(), 41));
}

TEST_F(ExchangeTest, TextsAndListsPassAsTheyAre) {
    page->text = "  前後の空白 ";
    page->label = "ラベル";
    page->list = 2;
    page->FillPage();
    EXPECT_EQ(Find<QLabel>(page.get(), 51)->text(), QStringLiteral("ラベル"));
    EXPECT_EQ(Find<QComboBox>(page.get(), 60)->currentIndex(), 2);
    // With only three items, index 7 leaves the combo with no selection, and the read then gives
    // -1.
    page->list = 7;  // beyond the list: nothing selected
    page->FillPage();
    ASSERT_TRUE(page->ReadPage());
    // Text is passed through untrimmed, with its leading and trailing blanks kept.
    EXPECT_EQ(page->text, "  前後の空白 ");
    EXPECT_EQ(page->list, -1);
}

TEST_F(ExchangeTest, EditLimitsRestrictTypingButNotTheProgramsOwnText) {
    auto* edit = Find<CEditBox>(page.get(), 40);
    // The limit of 4 binds only typing: setText keeps all six characters, while typing "12a-345"
    // drops the letter and the inner minus and stops at four digits, "1234".
    edit->setLimitText(4);
    edit->setText("-12345");
    EXPECT_EQ(edit->text(), QStringLiteral("-12345"));
    edit->clear();
    QTest::keyClicks(edit, "12a-345");
    EXPECT_EQ(edit->text(), QStringLiteral("1234"));
}

} // namespace
} // namespace vemaris
