/*
 * Sets up the Japanese font substitutions once, gives the dialog font, and measures the base units
 * dialog layouts are sized in.
 */
#include "controls/dialog_units.h"

#include <QFontMetrics>
#include <QString>

namespace vemaris {

void InstallFontSubstitutes() {
    // A static local runs its initialiser once, so repeated calls add nothing.
    static const bool done = [] {
        QFont::insertSubstitution(QStringLiteral("ＭＳ ゴシック"), QStringLiteral("IPAGothic"));
        QFont::insertSubstitution(QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic"));
        QFont::insertSubstitution(QStringLiteral("ＭＳ 明朝"), QStringLiteral("IPAMincho"));
        QFont::insertSubstitution(QStringLiteral("ＭＳ Ｐ明朝"), QStringLiteral("IPAPMincho"));
        return true;
    }();
    (void)done;
}

QFont DialogFont() {
    InstallFontSubstitutes();
    QFont font(QStringLiteral("ＭＳ Ｐゴシック"));
    font.setPointSize(9);
    return font;
}

DialogUnits::DialogUnits(const QFont& font) {
    // The system's own measure: the width of the 52 Latin letters, averaged and rounded.
    const QFontMetrics m(font);
    const int letters =
        m.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // letters / 26 is twice the average letter width, truncated, and (x + 1) / 2 rounds it: 338 px
    // gives 13, then 7.
    baseX_ = (letters / 26 + 1) / 2;
    baseY_ = m.height();
    // Fallbacks for when the metrics give nothing.
    if (baseX_ <= 0) baseX_ = 6;
    if (baseY_ <= 0) baseY_ = 12;
}

} // namespace vemaris
