/*
 * Maps X keysyms and Qt keys both ways, through the table below plus the Latin-1, number-pad digit
 * and F-key ranges, and builds the hot-key control on that mapping. A key press goes from the
 * native keysym, or the Qt key when there is none, to a keysym and then to a virtual key with
 * VirtualKeyForKeysym. Store then keeps that code with the Shift, Ctrl, Alt and extended flags.
 * KeyText goes the other way, from virtual key to keysym to Qt key, to name it. Modifier keys
 * pressed alone only set pending_, which lasts until a key, a release or a loss of focus ends it,
 * and each change of state is followed by Show.
 */
#include "controls/hotkey_edit.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <optional>

#include "triggers/vk_keysym_table.h"

namespace vemaris {
namespace {

// X keysyms outside Latin-1 and the Qt keys they arrive as. Latin-1 keysyms (0x20-0x7e) are
// their own Qt key, letters in upper case; number-pad keysyms arrive with the keypad flag.
struct KeysymQt {
    std::uint32_t keysym;
    int key;
    bool keypad;
};
// Searched row by row in both directions; Home, the arrows, Clear, Insert and Delete each have two
// rows, told apart only by the keypad flag.
constexpr KeysymQt kKeysymKeys[] = {
    {0xff08, Qt::Key_Backspace, false},
    {0xff09, Qt::Key_Tab, false},
    {0xff0b, Qt::Key_Clear, false},
    {0xff0d, Qt::Key_Return, false},
    {0xff13, Qt::Key_Pause, false},
    {0xff14, Qt::Key_ScrollLock, false},
    {0xff1b, Qt::Key_Escape, false},
    {0xff22, Qt::Key_Muhenkan, false},
    {0xff23, Qt::Key_Henkan, false},
    {0xff27, Qt::Key_Hiragana_Katakana, false},
    {0xff2a, Qt::Key_Zenkaku_Hankaku, false},
    {0xff50, Qt::Key_Home, false},
    {0xff51, Qt::Key_Left, false},
    {0xff52, Qt::Key_Up, false},
    {0xff53, Qt::Key_Right, false},
    {0xff54, Qt::Key_Down, false},
    {0xff55, Qt::Key_PageUp, false},
    {0xff56, Qt::Key_PageDown, false},
    {0xff57, Qt::Key_End, false},
    {0xff60, Qt::Key_Select, false},
    {0xff61, Qt::Key_Print, false},
    {0xff62, Qt::Key_Execute, false},
    {0xff63, Qt::Key_Insert, false},
    {0xff67, Qt::Key_Menu, false},
    {0xff6a, Qt::Key_Help, false},
    {0xff7f, Qt::Key_NumLock, false},
    {0xff8d, Qt::Key_Enter, true},
    {0xff95, Qt::Key_Home, true},
    {0xff96, Qt::Key_Left, true},
    {0xff97, Qt::Key_Up, true},
    {0xff98, Qt::Key_Right, true},
    {0xff99, Qt::Key_Down, true},
    {0xff9a, Qt::Key_PageUp, true},
    {0xff9b, Qt::Key_PageDown, true},
    {0xff9c, Qt::Key_End, true},
    {0xff9d, Qt::Key_Clear, true},
    {0xff9e, Qt::Key_Insert, true},
    {0xff9f, Qt::Key_Delete, true},
    {0xffaa, Qt::Key_Asterisk, true},
    {0xffab, Qt::Key_Plus, true},
    {0xffac, Qt::Key_Comma, true},
    {0xffad, Qt::Key_Minus, true},
    {0xffae, Qt::Key_Period, true},
    {0xffaf, Qt::Key_Slash, true},
    {0xffe5, Qt::Key_CapsLock, false},
    {0xffeb, Qt::Key_Super_L, false},
    {0xffec, Qt::Key_Super_R, false},
    {0xffff, Qt::Key_Delete, false},
    {0x1008ff11, Qt::Key_VolumeDown, false},
    {0x1008ff12, Qt::Key_VolumeMute, false},
    {0x1008ff13, Qt::Key_VolumeUp, false},
    {0x1008ff14, Qt::Key_MediaPlay, false},
    {0x1008ff15, Qt::Key_MediaStop, false},
    {0x1008ff16, Qt::Key_MediaPrevious, false},
    {0x1008ff17, Qt::Key_MediaNext, false},
    {0x1008ff18, Qt::Key_HomePage, false},
    {0x1008ff19, Qt::Key_LaunchMail, false},
    {0x1008ff1b, Qt::Key_Search, false},
    {0x1008ff26, Qt::Key_Back, false},
    {0x1008ff27, Qt::Key_Forward, false},
    {0x1008ff28, Qt::Key_Stop, false},
    {0x1008ff29, Qt::Key_Refresh, false},
    {0x1008ff2f, Qt::Key_Sleep, false},
    {0x1008ff30, Qt::Key_Favorites, false},
    {0x1008ff32, Qt::Key_LaunchMedia, false},
    {0x1008ff40, Qt::Key_Launch0, false},
    {0x1008ff41, Qt::Key_Launch1, false},
};

// Keypad digits are the ten keysyms from here; F-keys are kFunctionCount keysyms in a row from
// kFunction1, so F12 is 0xffbe + 11 = 0xffc9.
constexpr std::uint32_t kKeypadDigit0 = 0xffb0;
constexpr std::uint32_t kFunction1 = 0xffbe;
constexpr int kFunctionCount = 35;  // F1..F35

const char* const kNoKeyText = "なし";
const char* const kJoin = " + ";

// Only Shift, Ctrl and Alt become hot-key flags; Meta and the keypad modifier are dropped here.
std::uint16_t ModifierFlags(Qt::KeyboardModifiers m) {
    std::uint16_t f = 0;
    if (m & Qt::ShiftModifier) f |= kHotKeyShift;
    if (m & Qt::ControlModifier) f |= kHotKeyControl;
    if (m & Qt::AltModifier) f |= kHotKeyAlt;
    return f;
}

// AltGr and Meta count as modifier keys and start a pending state, but FlagOfKey gives them no
// flag.
bool IsModifierKey(int key) {
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
        return true;
    default:
        return false;
    }
}

// The flag of a modifier key itself; whether an event's modifiers already count the key that
// is pressed or released differs between platforms.
std::uint16_t FlagOfKey(int key) {
    switch (key) {
    case Qt::Key_Shift:
        return kHotKeyShift;
    case Qt::Key_Control:
        return kHotKeyControl;
    case Qt::Key_Alt:
        return kHotKeyAlt;
    default:
        return 0;
    }
}

// Always in the order Ctrl, Shift, Alt, each followed by the joiner, so the key name comes
// straight after: Ctrl with Alt gives "Ctrl + Alt + ".
QString ModifierText(std::uint16_t flags) {
    QString s;
    if (flags & kHotKeyControl) s += QStringLiteral("Ctrl") + QString::fromUtf8(kJoin);
    if (flags & kHotKeyShift) s += QStringLiteral("Shift") + QString::fromUtf8(kJoin);
    if (flags & kHotKeyAlt) s += QStringLiteral("Alt") + QString::fromUtf8(kJoin);
    return s;
}

} // namespace

// Ranges first, then the table; lower-case letter keysyms become upper-case Qt keys, so 'a' (0x61)
// gives 0x41; an unknown keysym gives key 0.
QtKey QtKeyForKeysym(std::uint32_t keysym) {
    if (keysym >= 0x20 && keysym <= 0x7e) {
        const auto c = static_cast<int>(keysym);
        return {c >= 'a' && c <= 'z' ? c - 0x20 : c, false};
    }
    // For example, 0xffb3 gives Qt::Key_3 with the keypad flag set.
    if (keysym >= kKeypadDigit0 && keysym < kKeypadDigit0 + 10)
        return {Qt::Key_0 + static_cast<int>(keysym - kKeypadDigit0), true};
    if (keysym >= kFunction1 && keysym < kFunction1 + kFunctionCount)
        return {Qt::Key_F1 + static_cast<int>(keysym - kFunction1), false};
    for (const KeysymQt& row : kKeysymKeys)
        if (row.keysym == keysym) return {row.key, row.keypad};
    return {};
}

// The inverse lookup tries the keypad digits, then a row with the same keypad flag, then a plain
// row, then F-keys, then Latin-1; 0 means no keysym. Keypad Key_Plus finds 0xffab, while a plain
// Key_Plus has no row and falls through to '+'.
std::uint32_t KeysymForQtKey(int key, bool keypad) {
    if (keypad && key >= Qt::Key_0 && key <= Qt::Key_9)
        return kKeypadDigit0 + static_cast<std::uint32_t>(key - Qt::Key_0);
    for (const KeysymQt& row : kKeysymKeys)
        if (row.key == key && row.keypad == keypad) return row.keysym;
    // A number-pad key that has no number-pad keysym of its own is the key itself.
    for (const KeysymQt& row : kKeysymKeys)
        if (row.key == key && !row.keypad) return row.keysym;
    if (key >= Qt::Key_F1 && key < Qt::Key_F1 + kFunctionCount)
        return kFunction1 + static_cast<std::uint32_t>(key - Qt::Key_F1);
    // Upper-case letters go back to their lower-case keysym, undoing the case change of
    // QtKeyForKeysym.
    if (key >= 0x20 && key <= 0x7e) {
        const auto c = static_cast<std::uint32_t>(key);
        return c >= 'A' && c <= 'Z' ? c + 0x20 : c;
    }
    return 0;
}

// With no context menu and no input method, keys arrive as raw presses rather than composed text;
// Show starts the text at the no-key name.
CHotKeyEdit::CHotKeyEdit(QWidget* parent) : QLineEdit(parent) {
    setContextMenuPolicy(Qt::NoContextMenu);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setFocusPolicy(Qt::StrongFocus);
    Show();
}

// Only the low byte of each value is kept, and any half-typed modifiers are dropped.
void CHotKeyEdit::setHotKey(std::uint16_t virtualKey, std::uint16_t modifiers) {
    code_ = virtualKey & 0xFF;
    modifiers_ = modifiers & 0xFF;
    pending_ = 0;
    Show();
}

// Names the key by going virtual key → keysym → Qt key and letting QKeySequence spell the Qt key;
// the extended flag is passed on to the keysym lookup, and number-pad keys get "Num " in front.
QString CHotKeyEdit::KeyText(std::uint16_t virtualKey, std::uint16_t modifiers) {
    const std::uint16_t vk = virtualKey & 0xFF;
    if (vk == 0) return QString::fromUtf8(kNoKeyText);
    QString name;
    const QtKey k = QtKeyForKeysym(KeysymForVirtualKey(vk, (modifiers & kHotKeyExtended) != 0));
    if (k.key != 0) {
        name = QKeySequence(k.key).toString(QKeySequence::PortableText);
        if (k.keypad) name.prepend(QStringLiteral("Num "));
    }
    // A code the table does not know is still shown, so that it can be seen and replaced.
    if (name.isEmpty()) name = QStringLiteral("0x") + QStringLiteral("%1").arg(vk, 2, 16, QLatin1Char('0')).toUpper();
    return ModifierText(modifiers) + name;
}

// Pending modifiers show alone, such as "Ctrl + "; otherwise the stored key and its modifiers are
// shown.
void CHotKeyEdit::Show() {
    if (pending_)
        setText(ModifierText(pending_));
    else
        setText(KeyText(code_, modifiers_));
    // Puts the cursor at the end, so the end of a long text stays in view.
    setCursorPosition(text().size());
}

// Unlike setHotKey, the values are stored without masking.
void CHotKeyEdit::Store(std::uint16_t code, std::uint16_t modifiers) {
    code_ = code;
    modifiers_ = modifiers;
    pending_ = 0;
    Show();
}

bool CHotKeyEdit::event(QEvent* e) {
    // Every key but Tab belongs to the control, even those the dialog would take as shortcuts.
    if (e->type() == QEvent::ShortcutOverride) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() != Qt::Key_Tab && k->key() != Qt::Key_Backtab) {
            // Accepting the override makes Qt deliver the key here as a normal press instead of
            // firing a shortcut or the default button; Tab and Backtab fall through so that focus
            // can still move.
            e->accept();
            return true;
        }
    }
    return QLineEdit::event(e);
}

void CHotKeyEdit::keyPressEvent(QKeyEvent* e) {
    const int key = e->key();
    const std::uint16_t mods = ModifierFlags(e->modifiers());
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        // Ignored, so the key goes on to the parent, which moves the focus.
        e->ignore();
        return;
    }
    e->accept();
    if (IsModifierKey(key)) {
        // The key's own flag is added in case the event's modifiers do not yet include it:
        // pressing Ctrl while Shift is held gives Shift and Ctrl.
        pending_ = mods | FlagOfKey(key);
        Show();
        return;
    }
    if (key == Qt::Key_Backspace && mods == 0) {  // clears, as a key it cannot be chosen alone
        Store(0, 0);
        return;
    }
    // The keysym the X server reported names the key best; Qt's key stands in when there is
    // none (other platforms) or when Shift turned it into a different symbol.
    std::optional<VirtualKey> vk;
    if (e->nativeVirtualKey() != 0) vk = VirtualKeyForKeysym(e->nativeVirtualKey());
    if (!vk) {
        const std::uint32_t keysym = KeysymForQtKey(key, (e->modifiers() & Qt::KeypadModifier) != 0);
        if (keysym != 0) vk = VirtualKeyForKeysym(keysym);
    }
    if (!vk) return;  // a key no hot key can use
    // The extended flag comes from the key table, not from the event, and is stored together with
    // the modifiers.
    Store(vk->code, static_cast<std::uint16_t>(mods | (vk->extended ? kHotKeyExtended : 0)));
}

void CHotKeyEdit::keyReleaseEvent(QKeyEvent* e) {
    e->accept();
    if (!pending_) return;
    // Modifiers let go without a key: the control is left empty.
    const std::uint16_t still = ModifierFlags(e->modifiers()) & ~FlagOfKey(e->key());
    // Letting go of one of two held modifiers keeps the other pending: Ctrl+Shift, then Shift up,
    // leaves "Ctrl + ". Letting go of the last one, or of any other key, stores no key.
    if (IsModifierKey(e->key()) && still != 0) {
        pending_ = still;
        Show();
        return;
    }
    Store(0, 0);
}

// Leaving the control with modifiers held drops them and shows the stored key again, unchanged.
void CHotKeyEdit::focusOutEvent(QFocusEvent* e) {
    if (pending_) {
        pending_ = 0;
        Show();
    }
    QLineEdit::focusOutEvent(e);
}

// Clicks only take focus and never reach the line edit, so they neither place a cursor nor start a
// selection.
void CHotKeyEdit::mousePressEvent(QMouseEvent*) { setFocus(Qt::MouseFocusReason); }
// Swallowed, so a double-click does not select the text.
void CHotKeyEdit::mouseDoubleClickEvent(QMouseEvent*) {}

} // namespace vemaris
