/*
 * Builds and runs the capture key page. CreateControls lays out an on/off switch, three radio
 * buttons for the key, a hot key editor and a delay check with its seconds box. DoDataExchange
 * moves the plain fields of `work` to and from those controls. The hot key's code and modifiers
 * bypass that exchange: OnActivatePage writes them into the editor, and OnLeavePage reads them
 * back. Every click handler reads the page before it enables anything, because the enabling steps
 * decide from `work` and not from the controls.
 */
#include "dialogs/hotkey_page.h"

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>

#include "controls/dialog_units.h"
#include "controls/edit_box.h"
#include "controls/hotkey_edit.h"

namespace vemaris {
namespace {

enum : int {
    kEnabled = 1041,
    kPrintScreen = 1000,
    kUserKey = 1001,
    kWindowsStandard = 1030,
    kHotKey = 1115,
    kDelayed = 1026,
    kDelaySeconds = 1016,
    kDelayText = 1106,
};

constexpr const char* kDelayLabel = "秒後にキャプチャー　(%1～%2)";

// The runs of blanks make the text break into its two lines in its box.
constexpr const char* kStandardNote =
    "(保存領域 Print Screen        ： デスクトップ全体                            "
    "Alt + Print Screen ： アクティブウィンドウ)";

} // namespace

CHotKeyPage::CHotKeyPage(const SheetServices& services, QWidget* parent)
    : CPropertyPage(kTemplate, kCaption, QSize(259, 229), services, parent) {}

void CHotKeyPage::CreateControls(const DialogUnits& du) {
    AddCheck(kEnabled, "キーボードからキャプチャーする", {10, 8, 240, 10});
    AddGroup("キャプチャーキー(ホットキー)", {7, 24, 245, 92});
    AddRadio(kPrintScreen, "Print Screen (保存領域は画像タブの領域設定に準じます)", {14, 38, 234, 10}, true);
    AddRadio(kUserKey, "ユーザ指定 (保存領域は画像タブの領域設定に準じます)", {14, 54, 234, 10}, false);
    AddRadio(kWindowsStandard, "Windows標準", {14, 90, 62, 20}, false);
    // Unlike the Add helpers, the editor is made here, so its id and its rectangle (converted from
    // dialog units by du.rect) are set by hand.
    auto* hotKey = new CHotKeyEdit(this);
    hotKey->setObjectName(QString::number(kHotKey));
    hotKey->setGeometry(du.rect(26, 68, 120, 12));
    // Id 0 marks a label that is never looked up again. Word wrap lets the runs of blanks in
    // kStandardNote split it into its two lines.
    AddText(0, kStandardNote, {76, 90, 170, 20})->setWordWrap(true);

    AddGroup("", {7, 122, 245, 40});
    AddCheck(kDelayed, "手動キャプチャー時に時間差でキャプチャーする", {14, 130, 234, 10});
    AddEdit(kDelaySeconds, {26, 144, 22, 12}, true);
    AddText(kDelayText, QuoteRange(kDelayLabel, kRanges.delaySeconds).c_str(), {52, 146, 120, 9});

    for (int id : {kPrintScreen, kUserKey, kWindowsStandard})
        connect(ControlAs<QRadioButton>(id), &QRadioButton::clicked, this, [this] {
            // Reading first puts the newly clicked radio into work.keyMode before HotKeyEnabling
            // tests it.
            ReadPage();
            HotKeyEnabling();
        });
    // DelayEnabling does its own ReadPage, so the slot can be connected directly.
    connect(ControlAs<QCheckBox>(kDelayed), &QCheckBox::clicked, this, &CHotKeyPage::DelayEnabling);
}

void CHotKeyPage::DoDataExchange(CDataExchange& dx) {
    // Only the first radio of the group is passed; all three key radios share work.keyMode.
    dx.Radio(kPrintScreen, work.keyMode);
    dx.Check(kEnabled, work.enabled);
    dx.Check(kDelayed, work.delayed);
    dx.Int(kDelaySeconds, work.delaySeconds);
}

void CHotKeyPage::OnInitPage() {
    // Caps typing at the character count that kRanges.delaySeconds.Width() gives.
    if (auto* e = ControlAs<CEditBox>(kDelaySeconds)) e->setLimitText(kRanges.delaySeconds.Width());
    // Runs once at setup; after that, only clicks on the delay check change the enabling.
    DelayEnabling();
}

void CHotKeyPage::OnActivatePage() {
    // Only the low byte of the stored code goes to the editor. For example, a stored code of
    // 0x012C is shown as key 0x2C, and the modifiers pass whole.
    if (auto* k = ControlAs<CHotKeyEdit>(kHotKey))
        k->setHotKey(static_cast<std::uint16_t>(work.hotKeyCode & 0xFF),
                     static_cast<std::uint16_t>(work.hotKeyModifiers));
    // The editor is usable only in the user key mode, so the enabling is redone each time the page
    // is shown.
    HotKeyEnabling();
}

bool CHotKeyPage::OnLeavePage() {
    // A failed read keeps the user on the page before the hot key is touched.
    if (!ReadPage()) return false;
    // Any combination is taken, none (code 0) included.
    if (auto* k = ControlAs<CHotKeyEdit>(kHotKey)) {
        // Both values are narrowed to 16 bits to fit the settings fields.
        work.hotKeyCode = static_cast<std::int16_t>(k->hotKeyCode());
        work.hotKeyModifiers = static_cast<std::int16_t>(k->hotKeyModifiers());
    }
    // The second read gives the final verdict. DoDataExchange does not exchange the hot key
    // fields, so the values just stored survive it.
    return ReadPage();
}

void CHotKeyPage::DelayEnabling() {
    ReadPage();
    for (int id : {kDelaySeconds, kDelayText})
        if (QWidget* w = Control(id)) w->setEnabled(work.delayed == 1);
}

void CHotKeyPage::HotKeyEnabling() {
    // Enabled only when keyMode equals kKeyUserHotKey; for the other two modes the editor stays
    // greyed.
    if (QWidget* w = Control(kHotKey)) w->setEnabled(work.keyMode == kKeyUserHotKey);
}

} // namespace vemaris
