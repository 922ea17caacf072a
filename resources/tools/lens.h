#pragma once
// The program's lens, drawn in a 16-unit square: the tray icons (draw_resources) and the desktop's
// application icons (draw_app_icons) are all made from these numbers, so they stay one picture.
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QRadialGradient>
#include <QRectF>

namespace lens {

constexpr double kUnits = 16.0;
// The light-blue lens of the program icon.
inline QColor AppFill() { return QColor(120, 200, 255); }
// The grey rim: a circle of 15 units at half a unit from the edges.
constexpr double kOuterOffset = 0.5;
constexpr double kOuterSize = 15.0;
inline QColor RimLine() { return QColor(40, 40, 48); }
inline QColor Rim() { return QColor(96, 96, 104); }
constexpr double kRimLineWidth = 1.0;
// The glass inside the rim: a radial gradient from a light centre up and left of the middle.
constexpr double kGlassInset = 2.0;
constexpr double kGlassLineWidth = 0.6;
constexpr double kGradientShift = 2.0;
constexpr double kGradientRadius = 0.8;  // of the glass's width
inline QColor GlassLight(const QColor& fill) { return fill.lighter(150); }
inline QColor GlassLine(const QColor& fill) { return fill.darker(160); }
// The white glint of a plain lens (the clock lens has hands instead), from the glass's corner.
constexpr double kGlintOffset = 2.0;
constexpr double kGlintWidth = 3.0;
constexpr double kGlintHeight = 2.2;
inline QColor GlintColour() { return QColor(255, 255, 255, 200); }

// A lens of `size` pixels; `clock` draws clock hands instead of the glint.
inline QImage Draw(int size, const QColor& fill, bool clock) {
    QImage img(size, size, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size / kUnits;
    const QRectF outer(kOuterOffset * s, kOuterOffset * s, kOuterSize * s, kOuterSize * s);
    p.setPen(QPen(RimLine(), kRimLineWidth * s));
    p.setBrush(Rim());
    p.drawEllipse(outer);
    const QRectF glass = outer.adjusted(kGlassInset * s, kGlassInset * s, -kGlassInset * s, -kGlassInset * s);
    QRadialGradient g(glass.center() - QPointF(kGradientShift * s, kGradientShift * s),
                      glass.width() * kGradientRadius);
    g.setColorAt(0, GlassLight(fill));
    g.setColorAt(1, fill);
    p.setPen(QPen(GlassLine(fill), kGlassLineWidth * s));
    p.setBrush(g);
    p.drawEllipse(glass);
    if (clock) {
        p.setPen(QPen(Qt::white, 1.4 * s, Qt::SolidLine, Qt::RoundCap));
        const QPointF c = glass.center();
        p.drawLine(c, c + QPointF(0, -4.5 * s));
        p.drawLine(c, c + QPointF(3.2 * s, 1.2 * s));
        p.setBrush(Qt::white);
        p.drawEllipse(c, 0.9 * s, 0.9 * s);
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(GlintColour());
        p.drawEllipse(QRectF(glass.left() + kGlintOffset * s, glass.top() + kGlintOffset * s, kGlintWidth * s,
                             kGlintHeight * s));
    }
    return img;
}

}  // namespace lens
