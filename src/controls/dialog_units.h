#pragma once
// Dialog layouts are given in dialog units of their font: a horizontal unit is a quarter of the
// font's average character width, a vertical unit an eighth of its height.
#include <QFont>
#include <QRect>
#include <QSize>

namespace vemaris {

// The font of every dialog and page: "ＭＳ Ｐゴシック" 9 (an IPA font stands in for it).
QFont DialogFont();

// Makes the Japanese standard faces resolve to the IPA fonts, once per process.
void InstallFontSubstitutes();

class DialogUnits {
public:
    explicit DialogUnits(const QFont& font);
    int x(int du) const { return (du * baseX_ + 2) / 4; }
    int y(int du) const { return (du * baseY_ + 4) / 8; }
    QSize size(int w, int h) const { return {x(w), y(h)}; }
    // Right and bottom are rounded on their own, so adjacent controls share their edges.
    QRect rect(int l, int t, int w, int h) const {
        return {x(l), y(t), x(l + w) - x(l), y(t + h) - y(t)};
    }

private:
    int baseX_ = 6;
    int baseY_ = 12;
};

} // namespace vemaris
