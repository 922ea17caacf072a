#pragma once
// The one crossing between Qt's coordinates and the screen's pixels. Qt places windows in
// device-independent pixels: each screen keeps its top-left where the X server has it and
// scales what lies on it by its device pixel ratio. Everything the program stores or captures
// (the user rectangle, window rectangles, cursor positions) counts the screen's own pixels.
#include <QPoint>
#include <QPointF>
#include <QRect>

#include "platform/geometry.h"

class QWidget;

namespace vemaris::platform::qt {

// The screen holding the point decides the ratio; a point on no screen takes the primary's.
// A pointer's position keeps its fraction: at scale 2 half a unit is a pixel.
QPoint ToScreenPixels(const QPointF& logical);
QPoint FromScreenPixels(const QPoint& pixels);
// A rectangle by its top-left corner's screen.
Rect ToScreenPixels(const QRect& logical);
QRect FromScreenPixels(const Rect& pixels);

// Where the pointer is, in screen pixels: from the X server, since Qt's mouse events carry
// positions in its own units, which at scale 2 cannot hold an odd pixel; without X, the mouse
// event's own position (`logical`) converted.
QPoint PointerPixels(const QPointF& logical);

// Where a window of `size` (Qt's units) stands centred in the primary monitor's work area: the
// program's windows open there, as they did beside their hidden owner on one screen.
QPoint CentredOnPrimary(const QSize& size);

// A shown top-level window's outer rectangle in screen pixels, straight from the X server (Qt's
// units cannot hold a one-pixel frame at scale 2); from Qt's frame geometry without X.
Rect OuterRectOf(QWidget* window);
// Gives a shown top-level window the outer rectangle `outer` (screen pixels) through the X
// server; false while its frame is not known yet (or without X).
bool PlaceOuterRect(QWidget* window, const Rect& outer);

}  // namespace vemaris::platform::qt
