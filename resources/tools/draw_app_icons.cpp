// Draws the application icon of the desktop's menus from the tray's own lens: PNG files at the
// sizes desktops ask for and a scalable SVG of the same shapes, in an icon-theme layout:
//   draw_app_icons <folder>   writes <folder>/hicolor/<n>x<n>/apps/vemaris.png and
//                             <folder>/hicolor/scalable/apps/vemaris.svg
// The outputs are kept in the repository (scripts/make-app-icons runs this tool).
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QString>
#include <cstdio>

#include "lens.h"

namespace {

// The 'g' format with 6 significant digits keeps the SVG numbers short, e.g. 16 prints as "16" and
// 7.5 as "7.5", with no trailing zeros.
QString Number(double v) { return QString::number(v, 'g', 6); }

// HexRgb leaves out alpha and gives "#rrggbb", which is why the glint's translucency is written
// separately as fill-opacity.
QString Hex(const QColor& c) { return c.name(QColor::HexRgb); }

// The lens of lens::Draw in the same 16-unit square, as SVG shapes.
QByteArray LensSvg(const QColor& fill) {
    using namespace lens;
    // With the lens numbers, centre = 0.5 + 15/2 = 8, glassSize = 15 - 4 = 11 and glassLeft = 2.5,
    // which are Draw's rects at one pixel per unit.
    const double centre = kOuterOffset + kOuterSize / 2;
    const double glassSize = kOuterSize - 2 * kGlassInset;
    const double glassLeft = kOuterOffset + kGlassInset;
    const QColor glint = GlintColour();
    QString svg;
    svg += QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    svg += QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%1\" viewBox=\"0 0 %1 %1\">\n")
               .arg(Number(kUnits));
    svg += QStringLiteral("  <title>Vemaris</title>\n");
    // userSpaceOnUse puts the gradient in viewBox units, like Draw's: cx = cy = 8 - 2 = 6 and r =
    // 11 * 0.8 = 8.8.
    svg += QStringLiteral("  <defs>\n    <radialGradient id=\"glass\" gradientUnits=\"userSpaceOnUse\" cx=\"%1\" cy=\"%1\" r=\"%2\">\n")
               .arg(Number(centre - kGradientShift), Number(glassSize * kGradientRadius));
    svg += QStringLiteral("      <stop offset=\"0\" stop-color=\"%1\"/>\n      <stop offset=\"1\" stop-color=\"%2\"/>\n")
               .arg(Hex(GlassLight(fill)), Hex(fill));
    svg += QStringLiteral("    </radialGradient>\n  </defs>\n");
    svg += QStringLiteral("  <circle cx=\"%1\" cy=\"%1\" r=\"%2\" fill=\"%3\" stroke=\"%4\" stroke-width=\"%5\"/>\n")
               .arg(Number(centre), Number(kOuterSize / 2), Hex(Rim()), Hex(RimLine()), Number(kRimLineWidth));
    svg += QStringLiteral("  <circle cx=\"%1\" cy=\"%1\" r=\"%2\" fill=\"url(#glass)\" stroke=\"%3\" stroke-width=\"%4\"/>\n")
               .arg(Number(centre), Number(glassSize / 2), Hex(GlassLine(fill)), Number(kGlassLineWidth));
    // SVG needs the centre and radii of Draw's glint rect: cx = 2.5 + 2 + 1.5 = 6, cy = 2.5 + 2 +
    // 1.1 = 5.6, rx = 1.5, ry = 1.1, and opacity 200/255.
    svg += QStringLiteral("  <ellipse cx=\"%1\" cy=\"%2\" rx=\"%3\" ry=\"%4\" fill=\"%5\" fill-opacity=\"%6\"/>\n")
               .arg(Number(glassLeft + kGlintOffset + kGlintWidth / 2), Number(glassLeft + kGlintOffset + kGlintHeight / 2),
                    Number(kGlintWidth / 2), Number(kGlintHeight / 2), Hex(glint), Number(glint.alphaF()));
    svg += QStringLiteral("</svg>\n");
    return svg.toUtf8();
}

bool WriteFile(const QString& path, const QByteArray& bytes) {
    // The parent folders are made first, e.g. hicolor/scalable/apps, because QFile does not create
    // them.
    if (!QDir().mkpath(path.left(path.lastIndexOf(QLatin1Char('/'))))) return false;
    QFile f(path);
    // A short write counts as a failure, as does a failed open.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: draw_app_icons <folder>\n");
        return 2;
    }
    const QString theme = QString::fromLocal8Bit(argv[1]) + QStringLiteral("/hicolor/");
    bool ok = true;
    // Draw scales its 16 units by size/16, so 48 pixels give three pixels per unit.
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString folder = theme + QStringLiteral("%1x%1/apps").arg(size);
        // The &= keeps any failure for the exit code, but the later sizes are still written.
        ok &= QDir().mkpath(folder);
        ok &= lens::Draw(size, lens::AppFill(), false).save(folder + QStringLiteral("/vemaris.png"));
    }
    ok &= WriteFile(theme + QStringLiteral("scalable/apps/vemaris.svg"), LensSvg(lens::AppFill()));
    // Exit code 0 means every file was written, 1 means at least one failed, and 2 means wrong
    // arguments.
    return ok ? 0 : 1;
}
