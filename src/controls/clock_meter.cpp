#include "controls/clock_meter.h"

#include <QEvent>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "controls/dialog_units.h"

namespace vemaris {
namespace {

constexpr int kKnobSize = 10;
constexpr int kRim = 20;  // the inner disc lies this far inside the dial square

// The point at `degrees` (counter-clockwise from 3 o'clock) and `distance` from the centre.
QPoint At(QPoint centre, int degrees, int distance) {
    const double rad = degrees * std::numbers::pi / 180.0;
    return {static_cast<int>(centre.x() + distance * std::cos(rad)),
            static_cast<int>(centre.y() - distance * std::sin(rad))};
}

// Shapes are given as [left, right) x [top, bottom) pixel boxes; a one-pixel outline runs
// through the centres of the box's edge pixels.
QRectF Outline(const QRect& box) { return QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5); }

// The sector of `disc` from angle `from` clockwise through `sweep` degrees; 360 is the disc.
QPainterPath SectorPath(const QRect& disc, int from, int sweep) {
    QPainterPath path;
    if (sweep >= 360) {
        path.addEllipse(QRectF(disc));
        return path;
    }
    path.moveTo(QRectF(disc).center());
    path.arcTo(QRectF(disc), from, -sweep);
    path.closeSubpath();
    return path;
}

// Clockwise sweep from angle `from` to angle `to`, 0-359 degrees.
int ClockwiseSweep(int from, int to) { return ((from - to) % 360 + 360) % 360; }

} // namespace

struct ClockMeter::Colours {
    QColor buttonFace, shadow, highlight3d, face, faceOutline, tick, label, frame, knob, fill;
    bool gradient = true;
};

ClockMeter::ClockMeter(QWidget* parent) : QWidget(parent), hand_(Qt::PointingHandCursor) {
    // The system's help program is where the original took its hand from; the desktop's
    // themed hand is the one users know here.
    InstallFontSubstitutes();
    labelFont_ = QFont(QStringLiteral("ＭＳ ゴシック"));
    labelFont_.setPixelSize(10);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);  // the cursor changes over the knobs without a button held
    setAttribute(Qt::WA_OpaquePaintEvent);
}

int ClockMeter::AngleOf(int hour, int minute) {
    int angle = 450 - 15 * hour - minute / 4;
    if (angle >= 360) angle -= 360;
    return angle;
}

bool ClockMeter::SetStart(int hour, int minute) {
    startHour_ = hour;
    startMinute_ = minute;
    startAngle_ = AngleOf(hour, minute);
    update();
    return true;
}

bool ClockMeter::SetEnd(int hour, int minute) {
    endHour_ = hour;
    endMinute_ = minute;
    endAngle_ = AngleOf(hour, minute);
    update();
    return true;
}

ClockMeter::Colours ClockMeter::CurrentColours() const {
    const QPalette& pal = palette();
    auto role = [&pal](QPalette::ColorRole r) { return pal.color(QPalette::Active, r); };
    const QColor grey = pal.color(QPalette::Disabled, QPalette::WindowText);
    const bool on = isEnabled();
    Colours c;
    c.buttonFace = role(QPalette::Button);
    c.shadow = role(QPalette::Dark);
    c.highlight3d = role(QPalette::Light);
    c.face = on ? role(QPalette::Base) : c.buttonFace;
    c.faceOutline = on ? c.highlight3d : c.buttonFace;
    c.tick = on ? QColor(Qt::black) : c.shadow;
    c.label = on ? role(QPalette::Shadow) : grey;
    c.frame = c.label;
    c.knob = on ? role(QPalette::Highlight) : grey;
    const QScreen* s = screen();
    const bool fewColours = s && s->depth() <= 8;
    c.gradient = on && !fewColours;
    c.fill = !on ? grey : QColor(0, 255, 0);
    return c;
}

void ClockMeter::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPoint centre(width() / 2, height() / 2);
    const int r = std::min(width(), height()) / 2;
    const Colours c = CurrentColours();
    PaintBackground(p, c, centre, r);
    PaintDial(p, c, centre, r);
}

void ClockMeter::PaintBackground(QPainter& p, const Colours& c, QPoint centre, int r) const {
    p.fillRect(rect(), c.buttonFace);
    const QRect dial(centre.x() - r, centre.y() - r, 2 * r, 2 * r);

    // Sunken: dark above and to the left, light below and to the right, two pixels deep.
    p.setBrush(Qt::NoBrush);
    auto arcs = [&p](const QRect& box, const QColor& upperLeft, const QColor& lowerRight) {
        p.setPen(upperLeft);
        p.drawArc(Outline(box), 45 * 16, 180 * 16);
        p.setPen(lowerRight);
        p.drawArc(Outline(box), 225 * 16, 180 * 16);
    };
    arcs(dial, c.shadow, c.highlight3d);
    arcs(dial.adjusted(1, 1, -1, -1), Qt::black, c.buttonFace);

    p.setPen(c.faceOutline);
    p.setBrush(c.face);
    p.drawEllipse(Outline(dial.adjusted(2, 2, -2, -2)));

    p.setFont(labelFont_);
    p.setBackgroundMode(Qt::OpaqueMode);
    p.setBackground(c.face);
    for (int h = 0; h < 24; ++h) {
        const int angle = 90 - 15 * h;
        p.setPen(c.tick);
        p.drawLine(At(centre, angle, r - 20), At(centre, angle, r - 16));
        // The number is centred on a 10-pixel box; two digits run over its sides.
        const QPoint mid = At(centre, angle, r - 10);
        const QRect box(mid.x() - 10, mid.y() - 5, 20, 10);
        p.setPen(c.label);
        p.drawText(box, Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip, QString::number(h));
    }
    p.setBackgroundMode(Qt::TransparentMode);
}

void ClockMeter::PaintDial(QPainter& p, const Colours& c, QPoint centre, int r) {
    const QRect dial(centre.x() - r, centre.y() - r, 2 * r, 2 * r);
    const QRect inner = dial.adjusted(kRim, kRim, -kRim, -kRim);
    const QPoint startEnd = At(centre, startAngle_, r - 30);
    const QPoint endEnd = At(centre, endAngle_, r - 40);
    startKnob_ = QRect(startEnd.x() - kKnobSize / 2, startEnd.y() - kKnobSize / 2, kKnobSize, kKnobSize);
    endKnob_ = QRect(endEnd.x() - kKnobSize / 2, endEnd.y() - kKnobSize / 2, kKnobSize, kKnobSize);

    const long long start = 3600LL * startHour_ + 60LL * startMinute_;
    const long long end = 3600LL * endHour_ + 60LL * endMinute_;
    const long long spanMinutes = std::llabs(end - start) / 60;
    const QPen framePen(c.frame, 1);

    auto restOfDisc = [&](int from, int sweep) {
        p.setPen(framePen);
        p.setBrush(c.face);
        if (sweep > 0) p.drawPath(SectorPath(inner, from, sweep));
    };

    const int sweep = ClockwiseSweep(startAngle_, endAngle_);
    if (spanMinutes > 4 && sweep != 0) {
        Gradient(p, c, inner, startAngle_, sweep);
        restOfDisc(endAngle_, 360 - sweep);
    } else if (spanMinutes <= 4 ? end < start : end > start) {
        // Nearly the whole day; or hands that meet a whole day apart, where 00:00-24:00 is
        // the whole day (and 24:00-00:00 is empty).
        Gradient(p, c, inner, startAngle_, 360);
    } else {
        restOfDisc(startAngle_, 360);
    }

    p.setPen(framePen);
    p.setBrush(c.knob);
    p.drawEllipse(Outline(startKnob_));
    p.drawEllipse(Outline(endKnob_));
}

void ClockMeter::Gradient(QPainter& p, const Colours& c, const QRect& disc, int from, int sweep) const {
    const QPainterPath sector = SectorPath(disc, from, sweep);
    QPainterPath knobs;
    knobs.addEllipse(QRectF(startKnob_));
    knobs.addEllipse(QRectF(endKnob_));

    // Bands one pixel apart, from the rim inwards, each drawn over by the next: a darker rim
    // and a lighter centre. The knobs stay clear of it.
    p.save();
    p.setClipPath(sector.subtracted(knobs));
    p.setPen(Qt::NoPen);
    const int bands = disc.width() / 2;
    for (int i = 0; i < bands; ++i) {
        p.setBrush(c.gradient ? QColor(0, 128 + i * 128 / bands, 0) : c.fill);
        p.drawEllipse(QRectF(disc.adjusted(i, i, -i, -i)));
        if (!c.gradient) break;  // one plain fill
    }
    p.restore();
    p.setPen(QPen(c.frame, 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(sector);
}

void ClockMeter::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPoint pt = event->position().toPoint();
    if (startKnob_.contains(pt))
        dragTarget_ = kStartKnob;
    else if (endKnob_.contains(pt))
        dragTarget_ = kEndKnob;
    else
        dragTarget_ = kNoTarget;
    setFocus(Qt::MouseFocusReason);
    emit pressed();
}

void ClockMeter::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pt = event->position().toPoint();
    if ((event->buttons() & Qt::LeftButton) && dragTarget_ != kNoTarget) {
        const int cx = width() / 2;
        const int cy = height() / 2;
        double a = std::atan2(static_cast<double>(cy - pt.y()), static_cast<double>(pt.x() - cx)) *
                   180.0 / std::numbers::pi;
        if (a < 0) a += 360.0;
        double t = 360.0 - a + 90.0;  // clockwise from 12 o'clock
        if (t >= 360.0) t -= 360.0;
        const int m = static_cast<int>(t);
        const int hour = m / 15;
        const int minute = (m % 15) * 4;
        if (dragTarget_ == kStartKnob) {
            startAngle_ = static_cast<int>(a);
            startHour_ = hour;
            startMinute_ = minute;
        } else {
            endAngle_ = static_cast<int>(a);
            endHour_ = hour;
            endMinute_ = minute;
        }
        update();
    }
    UpdateCursor(pt);
    emit moved(event->buttons(), pt);
}

void ClockMeter::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) dragTarget_ = kNoTarget;
    QWidget::mouseReleaseEvent(event);
}

void ClockMeter::UpdateCursor(QPoint point) {
    if (startKnob_.contains(point) || endKnob_.contains(point))
        setCursor(hand_);
    else
        unsetCursor();
}

void ClockMeter::focusInEvent(QFocusEvent* event) {
    hasFocus_ = true;
    QWidget::focusInEvent(event);
}

void ClockMeter::focusOutEvent(QFocusEvent* event) {
    hasFocus_ = false;
    QWidget::focusOutEvent(event);
}

void ClockMeter::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange) update();
    QWidget::changeEvent(event);
}

} // namespace vemaris
