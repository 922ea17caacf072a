#include "controls/region_dlg.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

#include "controls/dialog_units.h"
#include "platform/qt/screen_pixels.h"

namespace vemaris {
namespace {

// Diagonal grip lines in the bottom-right corner, like a window's size grip.
QPixmap GripImage(const QSize& size, const QPalette& palette) {
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    const int r = size.width() - 1;
    const int b = size.height() - 1;
    for (int i = 0; i < 3; ++i) {
        const int d = 4 + i * 4;
        p.setPen(palette.color(QPalette::Light));
        p.drawLine(r - d, b, r, b - d);
        p.setPen(palette.color(QPalette::Dark));
        p.drawLine(r - d + 1, b, r, b - d + 1);
        p.drawLine(r - d + 2, b, r, b - d + 2);
    }
    return pm;
}

QString PositionText(const Rect& r) {
    return QStringLiteral("位置   X = %1  Y = %2").arg(r.left).arg(r.top);
}
QString SizeText(const Rect& r) {
    return QStringLiteral("サイズ X = %1  Y = %2").arg(r.right - r.left).arg(r.bottom - r.top);
}

} // namespace

CRegionDlg::CRegionDlg(bool topmost) : QDialog(nullptr), layout_(this) {
    Qt::WindowFlags flags = Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (topmost) flags |= Qt::WindowStaysOnTopHint;
    setWindowFlags(flags);
    setWindowTitle(QString());
    setObjectName(QString::number(kTemplate));
    setFont(DialogFont());
    setMouseTracking(true);

    const DialogUnits du(font());
    resize(du.size(214, 73));

    grip_ = new QLabel(this);
    grip_->setObjectName(QString::number(kGripId));
    grip_->setGeometry(du.rect(194, 52, 20, 21));
    grip_->setPixmap(GripImage(grip_->size(), palette()));
    // The grip only shows where to drag; the window itself handles the mouse over it.
    grip_->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto text = [&](int id, const QString& s, QRect r) {
        auto* l = new QLabel(s, this);
        l->setObjectName(QString::number(id));
        l->setGeometry(r);
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
        return l;
    };
    text(kLine1Id, QStringLiteral("このウィンドウはサイズを自由に変えられます。"), du.rect(5, 5, 170, 10));
    text(kLine2Id, QStringLiteral("キャプチャーしたい部分をこのウィンドウで覆ってください。"),
         du.rect(5, 15, 170, 10));
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("1"));
    ok->setGeometry(du.rect(5, 30, 30, 15));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    cancel->setObjectName(QStringLiteral("2"));
    cancel->setGeometry(du.rect(40, 30, 30, 15));
    position_ = text(kPositionId, QString(), du.rect(75, 30, 105, 10));
    size_ = text(kSizeId, QString(), du.rect(75, 40, 105, 10));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    layout_.Add(kGripId, CAnchorLayout::kTopToBottom | CAnchorLayout::kBottomToBottom |
                             CAnchorLayout::kLeftToRight | CAnchorLayout::kRightToRight);
    layout_.Initialize();
}

QSize CRegionDlg::FrameExtra() const {
    return frameGeometry().size() - geometry().size();
}

void CRegionDlg::PlaceWindow() {
    // The rectangle is the outer one, in screen pixels: the frame's share comes off it, in Qt's
    // own units. The inner geometry, not the frame position, is what is set: Qt then converts it
    // with the scale of the monitor it lands on rather than the one the window was made on.
    const QRect outer = platform::qt::FromScreenPixels(asked_);
    const QRect inner = geometry(), frame = frameGeometry();
    const QMargins margins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                           frame.bottom() - inner.bottom());
    setGeometry(outer.marginsRemoved(margins));
    // Then exactly, in screen pixels, once the window manager has framed it: Qt's own units
    // cannot hold a one-pixel frame at scale 2, and Qt's first requests may still arrive after
    // ours, so the place is checked again while the window settles.
    settleTries_ = kSettleTries;
    SettlePlace();
    for (int ms : {100, 300}) QTimer::singleShot(ms, this, [this] { SettlePlace(); });
    // From then on the window is the user's to move.
    QTimer::singleShot(700, this, [this] {
        SettlePlace();
        settleTries_ = 0;
    });
}

void CRegionDlg::SettlePlace() {
    if (settleTries_ <= 0 || !isVisible() || platform::qt::OuterRectOf(this) == asked_) return;
    if (platform::qt::PlaceOuterRect(this, asked_)) --settleTries_;
}

void CRegionDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!ready_) {
        asked_ = rect_;
        PlaceWindow();
        update();
        ready_ = true;
        UpdateTexts();
        dragging_ = false;
        dx_ = dy_ = 0;
    }
}

void CRegionDlg::UpdateTexts() {
    if (!ready_) return;
    if (settleTries_ > 0) SettlePlace();
    rect_ = platform::qt::OuterRectOf(this);
    if (position_) position_->setText(PositionText(rect_));
    if (size_) size_->setText(SizeText(rect_));
}

void CRegionDlg::moveEvent(QMoveEvent* event) {
    QDialog::moveEvent(event);
    UpdateTexts();
}

void CRegionDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    layout_.Relayout();
    UpdateTexts();
    update();
}

bool CRegionDlg::InGripZone(const QPoint& global) const {
    if (!grip_) return false;
    const QPoint tl = grip_->mapToGlobal(QPoint(0, 0));
    const int right = tl.x() + grip_->width();
    const int bottom = tl.y() + grip_->height();
    return global.x() >= right - kGripZone && global.x() < right &&
           global.y() >= bottom - kGripZone && global.y() < bottom;
}

void CRegionDlg::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->globalPosition().toPoint();
    settleTries_ = 0;
    if (event->button() == Qt::LeftButton && InGripZone(p)) {
        // How far the pointer is from the grip's corner, in pixels, kept while dragging.
        const QPoint px = platform::qt::PointerPixels(event->globalPosition());
        const QPoint corner = platform::qt::ToScreenPixels(grip_->mapToGlobal(QPointF(grip_->width(), grip_->height())));
        rect_ = platform::qt::OuterRectOf(this);
        dragging_ = true;
        dx_ = corner.x() - px.x();
        dy_ = corner.y() - px.y();
    }
    QDialog::mousePressEvent(event);
}

void CRegionDlg::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->globalPosition().toPoint();
    if (dragging_ && (event->buttons() & Qt::LeftButton)) {
        // New outer size from the pointer; the top-left corner stays where it is. Set in pixels
        // through X where it can be: Qt's units would size it in steps of two at scale 2.
        const QPoint px = platform::qt::PointerPixels(event->globalPosition());
        const Rect outer{rect_.left, rect_.top, px.x() + dx_, px.y() + dy_};
        if (!platform::qt::PlaceOuterRect(this, outer)) {
            const QSize size = platform::qt::FromScreenPixels(outer).size() - FrameExtra();
            resize(size);
        }
    }
    if (dragging_ || InGripZone(p))
        setCursor(Qt::SizeFDiagCursor);
    else
        unsetCursor();
    QDialog::mouseMoveEvent(event);
}

void CRegionDlg::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) dragging_ = false;
    QDialog::mouseReleaseEvent(event);
}

} // namespace vemaris
