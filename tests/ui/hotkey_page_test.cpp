// The capture key page and its hot-key control: keys typed into the control as they are stored,
// the key table seen from Qt, the enabling rules and the delay edit.
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include "controls/edit_box.h"
#include "controls/hotkey_edit.h"
#include "dialogs/hotkey_page.h"
#include "dialogs/main_sheet.h"
#include "sheet_test_support.h"
#include "triggers/vk_keysym_table.h"

namespace vemaris {
namespace {

using test::Find;

// The capture key page's index among the sheet's tabs.
constexpr int kPage = 5;

class HotKeyPageTest : public ::testing::Test {
protected:
    // The stored settings start as user-key mode with Print (0x2C) plus Shift, and a five-second
    // delay turned on. Each test starts from this state.
    void SetUp() override {
        test::JapaneseApp();
        live.captureKey.keyMode = 1;
        live.captureKey.hotKeyCode = 0x2C;
        live.captureKey.hotKeyModifiers = kHotKeyShift;
        live.captureKey.delayed = 1;
        live.captureKey.delaySeconds = 5;
        sheet = std::make_unique<CMainSheet>(QStringLiteral("ヴェマリス"), nullptr, live, fakes.services());
        page = sheet->hotKeyPage();
        sheet->show();
        ASSERT_TRUE(sheet->SetActivePage(kPage));
        key = Find<CHotKeyEdit>(page, 1115);
        ASSERT_NE(key, nullptr);
    }
    // Switching away is what writes the controls into `work`. It returns false when the page
    // refuses to be left, as with the empty seconds edit below.
    bool Leave() { return sheet->SetActivePage(0); }
    void Type(int qtKey, Qt::KeyboardModifiers mods) {
        // Focus first so the key click is delivered to the control.
        key->setFocus();
        QTest::keyClick(key, static_cast<Qt::Key>(qtKey), mods);
    }

    test::FakeServices fakes;
    AppSettings live{"/tmp"};
    std::unique_ptr<CMainSheet> sheet;
    CHotKeyPage* page = nullptr;
    CHotKeyEdit* key = nullptr;
};

// The flag bits, as the cases below show, are Shift 1, Ctrl 2, Alt 4 and extended 8. So Ctrl + Alt
// is 2 + 4 = 6, and F12 is 0x7B.
TEST_F(HotKeyPageTest, CtrlAltF12IsStoredAsF12WithModifiersSix) {
    EXPECT_EQ(key->text(), QStringLiteral("Shift + Print"));
    Type(Qt::Key_F12, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(key->text(), QStringLiteral("Ctrl + Alt + F12"));
    ASSERT_TRUE(Leave());
    EXPECT_EQ(page->work.hotKeyCode, 0x7B);
    EXPECT_EQ(page->work.hotKeyModifiers, 6);
    EXPECT_EQ(sheet->GetSettings(live).captureKey.hotKeyCode, 0x7B);
}

TEST_F(HotKeyPageTest, KeysTypedGiveTheirCodeAndFlags) {
    struct Case {
        int qtKey;
        Qt::KeyboardModifiers mods;
        int code, flags;
        const char* text;
    };
    const Case cases[] = {
        {Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier, 0x41, 3, "Ctrl + Shift + A"},
        {Qt::Key_5, Qt::AltModifier, 0x35, 4, "Alt + 5"},
        {Qt::Key_Print, Qt::NoModifier, 0x2C, 0, "Print"},
        // The navigation block is the extended key; the number pad's Home is not.
        {Qt::Key_Home, Qt::ControlModifier, 0x24, 2 | 8, "Ctrl + Home"},
        {Qt::Key_Home, Qt::ControlModifier | Qt::KeypadModifier, 0x24, 2, "Ctrl + Num Home"},
        {Qt::Key_Enter, Qt::KeypadModifier, 0x0D, 8, "Num Enter"},
        {Qt::Key_7, Qt::KeypadModifier, 0x67, 0, "Num 7"},
        {Qt::Key_F24, Qt::ShiftModifier, 0x87, 1, "Shift + F24"},
        {Qt::Key_Space, Qt::ControlModifier, 0x20, 2, "Ctrl + Space"},
    };
    for (const Case& c : cases) {
        Type(c.qtKey, c.mods);
        EXPECT_EQ(key->hotKeyCode(), c.code) << c.text;
        EXPECT_EQ(key->hotKeyModifiers(), c.flags) << c.text;
        EXPECT_EQ(key->text(), QString::fromUtf8(c.text));
    }
    // A key no hot key can use leaves the value alone.
    Type(Qt::Key_Eacute, Qt::NoModifier);
    EXPECT_EQ(key->hotKeyCode(), 0x20);
}

TEST_F(HotKeyPageTest, ModifiersAloneShowWhileHeldAndLeaveNoKeyWhenReleased) {
    key->setFocus();
    // Raw events are sent so press and release come separately. As Qt reports them, a press's
    // modifiers exclude the key being pressed, and a release's include it.
    auto send = [this](QEvent::Type type, int k, Qt::KeyboardModifiers mods) {
        QKeyEvent e(type, k, mods);
        QApplication::sendEvent(key, &e);
    };
    send(QEvent::KeyPress, Qt::Key_Control, Qt::NoModifier);
    send(QEvent::KeyPress, Qt::Key_Alt, Qt::ControlModifier);
    EXPECT_EQ(key->text(), QStringLiteral("Ctrl + Alt + "));
    EXPECT_EQ(key->hotKeyCode(), 0x2C);  // nothing chosen yet
    send(QEvent::KeyRelease, Qt::Key_Alt, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(key->text(), QStringLiteral("Ctrl + "));
    send(QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier);
    EXPECT_EQ(key->text(), QStringLiteral("なし"));
    ASSERT_TRUE(Leave());
    // Releasing every modifier without a key leaves code 0 and flags 0, and leaving the page
    // accepts that.
    EXPECT_EQ(page->work.hotKeyCode, 0);  // an empty combination is accepted
    EXPECT_EQ(page->work.hotKeyModifiers, 0);
}

TEST_F(HotKeyPageTest, BackspaceEmptiesTheControl) {
    Type(Qt::Key_Backspace, Qt::NoModifier);
    EXPECT_EQ(key->text(), QStringLiteral("なし"));
    ASSERT_TRUE(Leave());
    EXPECT_EQ(page->work.hotKeyCode, 0);
}

TEST_F(HotKeyPageTest, OnlyUserKeyEnablesTheControlAndItsValueIsStoredAnyway) {
    EXPECT_TRUE(key->isEnabled());
    Type(Qt::Key_F9, Qt::ControlModifier);
    // Radio 1001 alone enables the control. Clicking 1030 last sets keyMode 2, yet the F9 (0x78)
    // with Ctrl (2) typed earlier is still stored.
    for (auto [radio, enabled] : {std::pair{1000, false}, {1001, true}, {1030, false}}) {
        Find<QRadioButton>(page, radio)->click();
        EXPECT_EQ(key->isEnabled(), enabled) << radio;
    }
    ASSERT_TRUE(Leave());
    EXPECT_EQ(page->work.keyMode, 2);
    EXPECT_EQ(page->work.hotKeyCode, 0x78);
    EXPECT_EQ(page->work.hotKeyModifiers, 2);
}

TEST_F(HotKeyPageTest, DelayCheckBoxEnablesSecondsWhichKeepTheirValue) {
    auto* seconds = Find<CEditBox>(page, 1016);
    // The seconds edit takes at most three characters.
    EXPECT_EQ(seconds->limitText(), 3);
    EXPECT_TRUE(seconds->isEnabled());
    // Unchecking the delay box disables the seconds edit and control 1106, while the five seconds
    // stay stored.
    Find<QCheckBox>(page, 1026)->click();
    EXPECT_FALSE(seconds->isEnabled());
    EXPECT_FALSE(Find(page, 1106)->isEnabled());
    ASSERT_TRUE(Leave());
    EXPECT_EQ(page->work.delayed, 0);
    EXPECT_EQ(page->work.delaySeconds, 5);
    // An empty seconds edit is refused with the integer message, even while disabled.
    ASSERT_TRUE(sheet->SetActivePage(kPage));
    seconds->clear();
    EXPECT_FALSE(Leave());
    EXPECT_EQ(fakes.texts(), std::vector<std::string>{"整数を入力してください。"});
}

TEST_F(HotKeyPageTest, StoredValueComesBackOnTheNextActivation) {
    ASSERT_TRUE(Leave());
    // 0x17B has low byte 0x7B, so activation shows F12.
    page->work.hotKeyCode = 0x17B;  // only the low 8 bits name the key
    page->work.hotKeyModifiers = kHotKeyAlt;
    ASSERT_TRUE(sheet->SetActivePage(kPage));
    EXPECT_EQ(key->text(), QStringLiteral("Alt + F12"));
    EXPECT_EQ(key->hotKeyCode(), 0x7B);
}

TEST(HotKeyTable, EveryVirtualKeyHasAQtKeyThatLeadsBackToIt) {
    test::JapaneseApp();
    // Round trip for every table row: its keysym, and its extended keysym when nonzero, goes to a
    // Qt key, back to the same keysym, back to the row's virtual key. Each must also have a name
    // that does not fall back to hex.
    for (const VirtualKeyRow& row : VirtualKeyTable()) {
        for (bool extended : {false, true}) {
            if (extended && row.extendedKeysym == 0) continue;
            const std::uint32_t keysym = extended ? row.extendedKeysym : row.keysym;
            const QtKey qt = QtKeyForKeysym(keysym);
            ASSERT_NE(qt.key, 0) << std::hex << row.virtualKey;
            EXPECT_EQ(KeysymForQtKey(qt.key, qt.keypad), keysym) << std::hex << row.virtualKey;
            const auto back = VirtualKeyForKeysym(keysym);
            ASSERT_TRUE(back.has_value()) << std::hex << row.virtualKey;
            EXPECT_EQ(back->code, row.virtualKey);
            EXPECT_FALSE(CHotKeyEdit::KeyText(row.virtualKey, extended ? kHotKeyExtended : 0).startsWith(u"0x"))
                << std::hex << row.virtualKey;
        }
    }
    // Code 0 reads "なし" whatever the flags. A code with no name is shown in hex.
    EXPECT_EQ(CHotKeyEdit::KeyText(0, 6), QStringLiteral("なし"));
    EXPECT_EQ(CHotKeyEdit::KeyText(0xFF, 0), QStringLiteral("0xFF"));
}

TEST(HotKeyPageRender, RendersAtItsRealSize) {
    test::JapaneseApp();
    test::FakeServices fakes;
    CHotKeyPage page(fakes.services());
    // The page is drawn holding Ctrl + Alt + F12 in user-key mode with the delay on.
    page.work.keyMode = 1;
    page.work.hotKeyCode = 0x7B;
    page.work.hotKeyModifiers = 6;
    page.work.delayed = 1;
    page.Activate();
    page.show();
    test::ExpectRendering(&page, QStringLiteral("hotkey-page"), 259, 229);
}

} // namespace
} // namespace vemaris
