#pragma once
// A 24-hour clock face that shows the schedule's active hours as a green sector between two
// knobs; either knob can be dragged round the face in 4-minute steps.
#include <QCursor>
#include <QFont>
#include <QRect>
#include <QWidget>

namespace vemaris {

class ClockMeter : public QWidget {
    Q_OBJECT
public:
    enum : int { kNoTarget = -1, kStartKnob = 0, kEndKnob = 1 };

    explicit ClockMeter(QWidget* parent = nullptr);

    // Stores the time and turns its hand; values are not checked. Always true.
    bool SetStart(int hour, int minute);
    bool SetEnd(int hour, int minute);

    int startHour() const { return startHour_; }
    int startMinute() const { return startMinute_; }
    int endHour() const { return endHour_; }
    int endMinute() const { return endMinute_; }
    // Degrees counter-clockwise from 3 o'clock.
    int startAngle() const { return startAngle_; }
    int endAngle() const { return endAngle_; }
    int dragTarget() const { return dragTarget_; }
    bool focused() const { return hasFocus_; }
    // The knobs as last painted.
    QRect startKnob() const { return startKnob_; }
    QRect endKnob() const { return endKnob_; }

    // The hand angle of a clock time: hour h sits at 90 - 15h, one degree per 4 minutes.
    static int AngleOf(int hour, int minute);

signals:
    // Told after the meter's own handling of a left-button press and of every mouse move.
    void pressed();
    void moved(Qt::MouseButtons buttons, QPoint point);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Colours;
    Colours CurrentColours() const;
    void PaintBackground(class QPainter& p, const Colours& c, QPoint centre, int r) const;
    void PaintDial(class QPainter& p, const Colours& c, QPoint centre, int r);
    void Gradient(class QPainter& p, const Colours& c, const QRect& disc, int from, int sweep) const;
    void UpdateCursor(QPoint point);

    QCursor hand_;
    int startHour_ = 0, startMinute_ = 0, endHour_ = 0, endMinute_ = 0;
    int dragTarget_ = kNoTarget;
    QFont labelFont_;
    int startAngle_ = 90, endAngle_ = 90;
    QRect startKnob_, endKnob_;
    bool hasFocus_ = false;
};

} // namespace vemaris
