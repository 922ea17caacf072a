/*
 * Answers cursor queries from a script and counts both kinds of call: position() hands out queued
 * points in order, and image() gives shape unless it is empty.
 */
#pragma once
#include <deque>

#include "platform/cursor.h"

namespace vemaris::platform::fake {

class FakeCursor : public Cursor {
public:
    Point pos{100, 100};
    std::deque<Point> positions;  // scripted successive readings; `pos` when none left
    CursorImage shape;            // empty = no image available
    int positionReads = 0, imageReads = 0;

    Point position() override {
        ++positionReads;
        // Once the queue is used up, every further reading repeats pos.
        if (positions.empty()) return pos;
        Point p = positions.front();
        positions.pop_front();
        return p;
    }
    bool image(CursorImage& out) override {
        ++imageReads;
        if (shape.empty()) return false;
        out = shape;
        return true;
    }
};

} // namespace vemaris::platform::fake
