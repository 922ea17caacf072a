#pragma once
// The hot-key control: shows a key with its modifiers ("Ctrl + Alt + F12") and takes a new one
// from the keyboard. Its value is what the settings store: a Windows virtual-key code and the
// hot-key flags (1 Shift, 2 Ctrl, 4 Alt, 8 extended key), both through the one key table.
#include <QLineEdit>
#include <cstdint>

class QKeyEvent;

namespace vemaris {

// Qt's side of the key table: the Qt key (and whether it is a number-pad key) for an X keysym,
// and back. Qt::Key_unknown / 0 when there is none.
struct QtKey {
    int key = 0;
    bool keypad = false;
};
QtKey QtKeyForKeysym(std::uint32_t keysym);
std::uint32_t KeysymForQtKey(int key, bool keypad);

class CHotKeyEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CHotKeyEdit(QWidget* parent = nullptr);

    // The low 8 bits of `virtualKey` are the key; 0 is "no hot key".
    void setHotKey(std::uint16_t virtualKey, std::uint16_t modifiers);
    std::uint16_t hotKeyCode() const { return code_; }
    std::uint16_t hotKeyModifiers() const { return modifiers_; }

    // "Ctrl + Alt + F12"; the text for no key when `virtualKey` is 0.
    static QString KeyText(std::uint16_t virtualKey, std::uint16_t modifiers);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void Show();
    void Store(std::uint16_t code, std::uint16_t modifiers);

    std::uint16_t code_ = 0;
    std::uint16_t modifiers_ = 0;
    // Modifiers held while no key has come yet; shown as "Ctrl + " until a key or release.
    std::uint16_t pending_ = 0;
};

} // namespace vemaris
