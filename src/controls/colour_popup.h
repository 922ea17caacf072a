#pragma once
// The drop-down of the colour button: 20 swatches of the program-wide palette and "その他...",
// which asks the platform's colour dialog. A click outside the popup cancels it.
#include <QColor>
#include <QDialog>
#include <QPointer>
#include <array>
#include <cstdint>

class QPushButton;

namespace vemaris {
namespace platform {
class Dialogs;
}

// Colours are 0x00BBGGRR, as the settings store them.
inline QColor QColorOfRef(std::uint32_t ref) {
    return {static_cast<int>(ref & 0xFF), static_cast<int>((ref >> 8) & 0xFF),
            static_cast<int>((ref >> 16) & 0xFF)};
}
inline std::uint32_t RefOfQColor(const QColor& c) {
    return static_cast<std::uint32_t>(c.red()) | static_cast<std::uint32_t>(c.green()) << 8 |
           static_cast<std::uint32_t>(c.blue()) << 16;
}

// The swatches every colour popup shows, with how recently each was used (1 most recently,
// 20 least). Lives for the run and is never saved; it starts as the 20 static colours of the
// system palette.
class SwatchPalette {
public:
    static constexpr int kCount = 20;

    static SwatchPalette& Instance();

    std::uint32_t colour(int index) const { return colours_[static_cast<std::size_t>(index)]; }
    int age(int index) const { return ages_[static_cast<std::size_t>(index)]; }

    // Makes the entry the most recently used; the more recent ones each get one older.
    void Use(int index);
    // The entry for a colour the user made: the first equal entry, else the least recently
    // used entry takes the colour. Its age is not changed here.
    int Adopt(std::uint32_t colour);
    // Back to the start-up table.
    void Reset();

private:
    SwatchPalette() { Reset(); }
    std::array<std::uint32_t, kCount> colours_{};
    std::array<int, kCount> ages_{};
};

class CColorPopupDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplate = 5100;
    static constexpr int kFirstSwatch = 5101;
    static constexpr int kOther = 5121;

    // `owner` is the widget the popup drops from.
    CColorPopupDlg(QWidget* owner, platform::Dialogs* dialogs);

    void setDialogs(platform::Dialogs* dialogs) { dialogs_ = dialogs; }
    // The swatch chosen by the last OK, 0 to 19.
    int chosen() const { return chosen_; }
    // Puts the popup below the owner, or above it without room below, kept inside the screen.
    void Place();
    // The popup's own hold on the mouse (a click outside then cancels it).
    bool capturing() const { return capturing_; }

    void done(int result) override;

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void Capture();
    void ReleaseCapture();
    void Choose(int index);
    void OnOther();

    QWidget* owner_;
    platform::Dialogs* dialogs_;
    int chosen_ = 0;
    bool capturing_ = false;
    QPointer<QWidget> pressedChild_;  // the button a forwarded press went to
    std::array<QPushButton*, SwatchPalette::kCount> swatches_{};
};

} // namespace vemaris
