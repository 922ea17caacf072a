#pragma once
// The region selection window: a small resizable tool window the user lays over the part of the
// screen to capture. Its own outer rectangle is the result.
#include <QDialog>

#include "controls/anchor_layout.h"
#include "settings/settings.h"

class QLabel;

namespace vemaris {

class CRegionDlg : public QDialog {
    Q_OBJECT
public:
    enum : int {
        kTemplate = 139,
        kGripId = 1107,
        kLine1Id = 1111,
        kLine2Id = 1112,
        kPositionId = 1031,
        kSizeId = 1032,
        kGripZone = 16,  // pixels of the grip's bottom-right corner that start a resize
    };

    // No owner window; `topmost` keeps it above other windows like the sheet that opens it.
    explicit CRegionDlg(bool topmost = false);

    // The outer rectangle in screen pixels, as the settings and the capture count them.
    void SetRect(const Rect& rect) { rect_ = rect; }
    // The outer rectangle as of the last move or resize.
    const Rect& GetRect() const { return rect_; }

    bool InGripZone(const QPoint& global) const;

protected:
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void PlaceWindow();
    void SettlePlace();
    void UpdateTexts();
    QSize FrameExtra() const;

    Rect rect_{0, 0, 400, 300};
    Rect asked_;  // the rectangle it was opened for, until the frame is known
    bool ready_ = false;
    int settleTries_ = 0;  // corrections left while the window manager settles the frame
    static constexpr int kSettleTries = 4;
    bool dragging_ = false;
    int dx_ = 0;
    int dy_ = 0;
    CAnchorLayout layout_;
    QLabel* grip_ = nullptr;
    QLabel* position_ = nullptr;
    QLabel* size_ = nullptr;
};

} // namespace vemaris
