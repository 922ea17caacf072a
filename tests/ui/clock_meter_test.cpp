// The clock meter: hand angles of clock times, dragging a knob in 4-minute steps, the hand
// cursor over the knobs, and what the dial shows for a few windows (rendered to PNG).
#include <QImage>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "controls/clock_meter.h"
#include "sheet_test_support.h"

namespace vemaris {
namespace {

class ClockMeterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The radius comes from the smaller side: 158 / 2 = 79.
        meter.resize(158, 180);  // the page's meter size: not square, the dial is centred
        meter.show();
        // The knob rectangles are set only by painting. The tests therefore repaint after SetStart
        // or SetEnd before they use startKnob or endKnob.
        Paint();
    }
    // Painting places the knobs.
    QImage Paint() { return meter.grab().toImage(); }
    QPoint Centre() const { return {meter.width() / 2, meter.height() / 2}; }
    // A point `up` pixels above and `right` pixels right of the centre.
    QPoint Off(int right, int up) const { return Centre() + QPoint(right, -up); }
    void Move(QPoint to, Qt::MouseButtons buttons) {
        QMouseEvent e(QEvent::MouseMove, to, meter.mapToGlobal(to), Qt::NoButton, buttons, {});
        QApplication::sendEvent(&meter, &e);
    }

    QApplication& app = test::JapaneseApp();  // before any widget
    ClockMeter meter;
};

TEST_F(ClockMeterTest, HandAngleIsNinetyMinusFifteenPerHourAndOneDegreePerFourMinutes) {
    struct Case {
        int hour, minute, angle;
    };
    // Angle is 90 - 15 × hour - minute / 4, with 360 added when negative. For 7:30 that is 90 -
    // 105 - 7 = -22, giving 338; for 23:59 it is 90 - 345 - 14 = -269, giving 91.
    for (const Case& c : {Case{0, 0, 90}, Case{6, 0, 0}, Case{12, 0, 270}, Case{18, 0, 180},
                          Case{24, 0, 90}, Case{7, 30, 338}, Case{23, 59, 91}, Case{9, 3, 315},
                          Case{99, 0, -1035}}) {
        EXPECT_EQ(ClockMeter::AngleOf(c.hour, c.minute), c.angle) << c.hour << ":" << c.minute;
    }
    EXPECT_TRUE(meter.SetEnd(7, 30));
    EXPECT_EQ(meter.endAngle(), 338);
    EXPECT_EQ(meter.endHour(), 7);
    EXPECT_EQ(meter.endMinute(), 30);
}

TEST_F(ClockMeterTest, DraggingAKnobSetsItsTimeInFourMinuteSteps) {
    meter.SetStart(9, 0);
    meter.SetEnd(17, 0);
    Paint();
    QSignalSpy pressed(&meter, &ClockMeter::pressed);
    QSignalSpy moved(&meter, &ClockMeter::moved);

    QTest::mousePress(&meter, Qt::LeftButton, {}, meter.startKnob().center());
    EXPECT_EQ(meter.dragTarget(), ClockMeter::kStartKnob);
    EXPECT_EQ(pressed.count(), 1);
    struct Case {
        QPoint offset;  // right, up from the centre
        int angle, hour, minute;
    };
    // Direction is measured counter-clockwise from the right-hand axis. (9, 49) is about 79.6
    // degrees, reported as 79. That is 10.4 degrees past midnight, about 41.6 minutes at four per
    // degree, held at the 40-minute step.
    for (const Case& c : {Case{{0, 50}, 90, 0, 0}, Case{{50, 0}, 0, 6, 0}, Case{{0, -50}, 270, 12, 0},
                          Case{{-50, 0}, 180, 18, 0}, Case{{1, 50}, 88, 0, 4}, Case{{9, 49}, 79, 0, 40},
                          Case{{20, -46}, 293, 10, 24}}) {
        Move(Off(c.offset.x(), c.offset.y()), Qt::LeftButton);
        EXPECT_EQ(meter.startAngle(), c.angle) << c.offset.x() << "," << c.offset.y();
        EXPECT_EQ(meter.startHour(), c.hour) << c.offset.x() << "," << c.offset.y();
        EXPECT_EQ(meter.startMinute(), c.minute) << c.offset.x() << "," << c.offset.y();
    }
    // Seven moves while dragging, one moved signal each.
    EXPECT_EQ(moved.count(), 7);
    EXPECT_EQ(meter.endHour(), 17);  // the other knob stays

    // Released: moving no longer drags.
    QTest::mouseRelease(&meter, Qt::LeftButton, {}, Off(20, -46));
    EXPECT_EQ(meter.dragTarget(), ClockMeter::kNoTarget);
    Move(Off(0, 50), Qt::LeftButton);
    // The start stays at 10:24.
    EXPECT_EQ(meter.startHour(), 10);

    // The end knob drags the end; a press beside both knobs drags nothing.
    Paint();
    QTest::mousePress(&meter, Qt::LeftButton, {}, meter.endKnob().center());
    EXPECT_EQ(meter.dragTarget(), ClockMeter::kEndKnob);
    Move(Off(-50, 0), Qt::LeftButton);
    EXPECT_EQ(meter.endHour(), 18);
    EXPECT_EQ(meter.startHour(), 10);
    QTest::mouseRelease(&meter, Qt::LeftButton, {}, Off(-50, 0));
    QTest::mousePress(&meter, Qt::LeftButton, {}, Centre());
    // The centre is on neither knob, so the press starts no drag.
    EXPECT_EQ(meter.dragTarget(), ClockMeter::kNoTarget);
    Move(Off(50, 0), Qt::LeftButton);
    EXPECT_EQ(meter.startHour(), 10);
    EXPECT_EQ(meter.endHour(), 18);
}

TEST_F(ClockMeterTest, HandCursorOnlyOverTheKnobs) {
    meter.SetStart(22, 0);
    meter.SetEnd(6, 0);
    Paint();
    Move(meter.startKnob().center(), Qt::NoButton);
    EXPECT_EQ(meter.cursor().shape(), Qt::PointingHandCursor);
    Move(Centre(), Qt::NoButton);
    EXPECT_EQ(meter.cursor().shape(), Qt::ArrowCursor);
    Move(meter.endKnob().topLeft(), Qt::NoButton);
    EXPECT_EQ(meter.cursor().shape(), Qt::PointingHandCursor);
    // The knob square is less than 10 pixels wide, so 10 to the right falls outside it.
    Move(meter.endKnob().topLeft() + QPoint(10, 0), Qt::NoButton);  // just right of the square
    EXPECT_EQ(meter.cursor().shape(), Qt::ArrowCursor);
}

// Bright green with little red or blue counts as the sector's colour.
bool IsGreen(QRgb c) { return qGreen(c) >= 120 && qRed(c) < 40 && qBlue(c) < 40; }

int GreenPixels(const QImage& img) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) n += IsGreen(img.pixel(x, y));
    return n;
}

TEST_F(ClockMeterTest, DialShowsTheActiveHoursAsAGreenSector) {
    const QPoint c = Centre();
    // For 158 by 180 this gives r = 79 and d = 56.
    const int r = std::min(meter.width(), meter.height()) / 2;
    const int d = r - 23;  // inside the inner disc, beyond the knobs
    auto at = [&](const QImage& img, int right, int up) { return img.pixel(c.x() + right, c.y() - up); };
    struct Case {
        const char* name;
        int fromH, fromM, toH, toM;
        bool top, right, bottom, left, elevenPm;
    };
    // Top is 0:00, right 6:00, bottom 12:00 and left 18:00. 9:00 to 9:03 is under one four-minute
    // step and shows nothing, while 9:03 to 9:00 wraps round the whole dial.
    const Case cases[] = {
        {"meter-2200-0600", 22, 0, 6, 0, true, false, false, false, true},  // right: the edge
        {"meter-0900-1700", 9, 0, 17, 0, false, false, true, false, false},
        {"meter-0900-0903", 9, 0, 9, 3, false, false, false, false, false},
        {"meter-0903-0900", 9, 3, 9, 0, true, true, true, true, true},
        {"meter-0000-2400", 0, 0, 24, 0, true, true, true, true, true},
    };
    for (const Case& k : cases) {
        meter.SetStart(k.fromH, k.fromM);
        meter.SetEnd(k.toH, k.toM);
        const QImage img = Paint();
        test::RenderPng(&meter, QString::fromUtf8(k.name));
        EXPECT_EQ(IsGreen(at(img, 0, d)), k.top) << k.name;
        EXPECT_EQ(IsGreen(at(img, d, 0)), k.right) << k.name;
        EXPECT_EQ(IsGreen(at(img, 0, -d)), k.bottom) << k.name;
        EXPECT_EQ(IsGreen(at(img, -d, 0)), k.left) << k.name;
        // 23:00 lies at 90 - 345 = -255, that is 105 degrees; cos is about -0.26 and sin about
        // 0.97, hence these fractions of d.
        EXPECT_EQ(IsGreen(at(img, -d * 26 / 100, d * 97 / 100)), k.elevenPm) << k.name;  // 23:00
        if (!k.top && !k.bottom && !k.left && !k.right) {
            EXPECT_EQ(GreenPixels(img), 0) << k.name;
            // With no sector the dial keeps the palette's Base colour.
            EXPECT_EQ(QColor(at(img, 0, d)), meter.palette().color(QPalette::Base)) << k.name;
        }
    }
    // The rim of the sector is darker than its middle.
    meter.SetStart(22, 0);
    meter.SetEnd(6, 0);
    const QImage img = Paint();
    // Both points lie inside the 22:00 to 6:00 sector: one at r - 23 from the centre, the other 6
    // pixels above it.
    EXPECT_LT(qGreen(at(img, 0, r - 23)), qGreen(at(img, 0, 6)));
}

TEST_F(ClockMeterTest, DisabledMeterIsRedrawnInGrey) {
    meter.SetStart(22, 0);
    meter.SetEnd(6, 0);
    meter.setEnabled(false);
    const QImage img = Paint();
    test::RenderPng(&meter, QStringLiteral("meter-2200-0600-disabled"));
    EXPECT_EQ(GreenPixels(img), 0);
    const QColor grey = meter.palette().color(QPalette::Disabled, QPalette::WindowText);
    const QPoint c = Centre();
    const int r = std::min(meter.width(), meter.height()) / 2;
    // The bottom, outside the sector, takes the Button colour instead.
    EXPECT_EQ(QColor(img.pixel(c.x(), c.y() - (r - 23))), grey);       // the active sector
    EXPECT_EQ(QColor(img.pixel(c.x(), c.y() + (r - 23))), meter.palette().color(QPalette::Button));
    meter.setEnabled(true);
    // Re-enabling brings the green back.
    EXPECT_GT(GreenPixels(Paint()), 0);
}

} // namespace
} // namespace vemaris
