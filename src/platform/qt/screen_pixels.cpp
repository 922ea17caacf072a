/*
 * Converts points and rectangles between Qt's device-independent coordinates and the screen's
 * pixels, taking each screen's origin and device pixel ratio from the screen that holds the point.
 * Window outer rectangles and the pointer position are read from the X server through Qt's own xcb
 * connection when there is one, and otherwise come from Qt's geometry converted. That connection
 * is wrapped once, on first use, and every caller shares it.
 */
#include "platform/qt/screen_pixels.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cmath>
#include <memory>

#include "platform/x11/connection.h"
#include "platform/x11/x11_cursor.h"
#include "platform/x11/x11_windows.h"

namespace vemaris::platform::qt {
namespace {

// Only offsets from a screen's top-left are scaled. A default Scale (origin 0,0, ratio 1) turns
// every conversion into the identity when no screen exists.
struct Scale {
    QPoint origin;  // the screen's top-left, the same in both systems
    qreal ratio = 1;
};

Scale ScaleOf(const QScreen* s) { return s ? Scale{s->geometry().topLeft(), s->devicePixelRatio()} : Scale{}; }

int Times(int v, qreal f) { return static_cast<int>(std::lround(v * f)); }

// The screen whose pixels hold `pixels`.
const QScreen* ScreenOfPixels(const QPoint& pixels) {
    for (const QScreen* s : QGuiApplication::screens()) {
        const Scale k = ScaleOf(s);
        // The screen's extent in pixels: the origin stays and only width and height are scaled.
        // Example: a 1280x720 screen at (1920,0) with ratio 2 covers pixels 1920..4479 by 0..1439.
        const QRect native(k.origin, QSize(Times(s->geometry().width(), k.ratio), Times(s->geometry().height(), k.ratio)));
        if (native.contains(pixels)) return s;
    }
    return QGuiApplication::primaryScreen();
}

// Qt's own connection, borrowed, so requests keep their order with Qt's; null without X.
x11::Connection* QtConnection() {
    // Built at the first call and kept for the program's life; it wraps the xcb connection Qt
    // already has instead of opening another.
    static const std::unique_ptr<x11::Connection> conn = []() -> std::unique_ptr<x11::Connection> {
        auto* native = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        xcb_connection_t* c = native ? native->connection() : nullptr;
        return c ? std::make_unique<x11::Connection>(c, 0) : nullptr;
    }();
    return conn && conn->ok() ? conn.get() : nullptr;
}

const QScreen* ScreenOfLogical(const QPoint& logical) {
    const QScreen* s = QGuiApplication::screenAt(logical);
    return s ? s : QGuiApplication::primaryScreen();
}

}  // namespace

QPoint ToScreenPixels(const QPointF& logical) {
    const Scale k = ScaleOf(ScreenOfLogical(logical.toPoint()));
    // Example: logical (2000.5,100) on a screen at (1920,0) with ratio 2 gives offset (80.5,100)*2
    // = (161,200), so pixel (2081,200); the fraction survives until this rounding.
    const QPointF off = (logical - QPointF(k.origin)) * k.ratio;
    return k.origin + QPoint(static_cast<int>(std::lround(off.x())), static_cast<int>(std::lround(off.y())));
}

QPoint FromScreenPixels(const QPoint& pixels) {
    const Scale k = ScaleOf(ScreenOfPixels(pixels));
    // The inverse rounds each offset with lround. Example: pixel (2081,200) on that screen gives
    // (161,200)/2 = (80.5,100), rounded to (81,100), so logical (2001,100).
    return k.origin + QPoint(Times(pixels.x() - k.origin.x(), 1 / k.ratio), Times(pixels.y() - k.origin.y(), 1 / k.ratio));
}

Rect ToScreenPixels(const QRect& logical) {
    const qreal ratio = ScaleOf(ScreenOfLogical(logical.topLeft())).ratio;
    const QPoint tl = ToScreenPixels(QPointF(logical.topLeft()));
    // Rect holds right and bottom edges, each found by adding the scaled size to the converted
    // corner. The top-left's screen sets the ratio even when the rectangle spans screens.
    return {tl.x(), tl.y(), tl.x() + Times(logical.width(), ratio), tl.y() + Times(logical.height(), ratio)};
}

QRect FromScreenPixels(const Rect& pixels) {
    const QPoint tl(pixels.left, pixels.top);
    const qreal ratio = ScaleOf(ScreenOfPixels(tl)).ratio;
    return {FromScreenPixels(tl), QSize(Times(pixels.width(), 1 / ratio), Times(pixels.height(), 1 / ratio))};
}

Rect OuterRectOf(QWidget* window) {
    Rect r;
    // The X server answers only for a visible window; if it fails, Qt's frame geometry is
    // converted instead.
    if (x11::Connection* c = QtConnection(); c && window && window->isVisible() &&
                                             x11::OuterRect(*c, static_cast<WindowId>(window->winId()), r))
        return r;
    return window ? ToScreenPixels(window->frameGeometry()) : Rect{};
}

bool PlaceOuterRect(QWidget* window, const Rect& outer) {
    x11::Connection* c = QtConnection();
    return c && window && window->isVisible() &&
           x11::PlaceOuterRect(*c, static_cast<WindowId>(window->winId()), outer);
}

QPoint PointerPixels(const QPointF& logical) {
    // The X server's answer is already in pixels, so `logical` goes unused whenever a connection
    // exists.
    if (x11::Connection* c = QtConnection()) {
        const Point p = x11::PointerPosition(*c);
        return {p.x, p.y};
    }
    return ToScreenPixels(logical);
}

QPoint CentredOnPrimary(const QSize& size) {
    const QScreen* s = QGuiApplication::primaryScreen();
    if (!s) return {};
    const QRect area = s->availableGeometry();
    // Integer halves of the spare space. A window larger than the work area gets a negative offset
    // and overhangs the left or top edge.
    return {area.left() + (area.width() - size.width()) / 2, area.top() + (area.height() - size.height()) / 2};
}

}  // namespace vemaris::platform::qt
