#include "controls/colour_popup.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <qdrawutil.h>

#include "controls/dialog_units.h"
#include "imaging/colour_tables.h"
#include "platform/dialogs.h"

namespace vemaris {
namespace {

// How recently each static colour was used at start-up, in palette order.
constexpr std::array<int, SwatchPalette::kCount> kStartAges = {1,  3,  5,  7,  9,  11, 13, 15, 17, 19,
                                                               20, 18, 16, 14, 12, 10, 8,  6,  4,  2};

constexpr int kFrame = 3;  // the dialog frame around the popup's client area

// Swatch columns and rows in dialog units; each swatch is 11 x 10.
constexpr int kColumns[] = {1, 13, 25, 37};
constexpr int kRows[] = {1, 12, 24, 36, 48};

// A swatch is its colour edge to edge: no border, focus mark or pressed look.
class SwatchButton : public QPushButton {
public:
    SwatchButton(int index, QWidget* parent) : QPushButton(parent), index_(index) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColorOfRef(SwatchPalette::Instance().colour(index_)));
    }

private:
    int index_;
};

} // namespace

// ---- palette

SwatchPalette& SwatchPalette::Instance() {
    static SwatchPalette palette;
    return palette;
}

void SwatchPalette::Reset() {
    const auto statics = StaticSystemColours();
    for (std::size_t i = 0; i < colours_.size(); ++i) {
        const Rgbq& c = statics[i];
        colours_[i] = static_cast<std::uint32_t>(c.red) | static_cast<std::uint32_t>(c.green) << 8 |
                      static_cast<std::uint32_t>(c.blue) << 16;
        ages_[i] = kStartAges[i];
    }
}

void SwatchPalette::Use(int index) {
    if (index < 0 || index >= kCount) return;
    const int mine = ages_[static_cast<std::size_t>(index)];
    for (int& a : ages_)
        if (a < mine) ++a;
    ages_[static_cast<std::size_t>(index)] = 1;
}

int SwatchPalette::Adopt(std::uint32_t colour) {
    for (int i = 0; i < kCount; ++i)
        if (colours_[static_cast<std::size_t>(i)] == colour) return i;
    for (int i = 0; i < kCount; ++i) {
        if (ages_[static_cast<std::size_t>(i)] == kCount) {
            colours_[static_cast<std::size_t>(i)] = colour;
            return i;
        }
    }
    return 0;  // the ages are always a permutation of 1..20, so this is not reached
}

// ---- popup

CColorPopupDlg::CColorPopupDlg(QWidget* owner, platform::Dialogs* dialogs)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint), owner_(owner), dialogs_(dialogs) {
    setObjectName(QString::number(kTemplate));
    InstallFontSubstitutes();
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSize(8);
    setFont(font);
    const DialogUnits du(font);
    auto px = [&du](int x, int y, int w, int h) { return du.rect(x, y, w, h).translated(kFrame, kFrame); };
    setFixedSize(du.size(49, 73) + QSize(2 * kFrame, 2 * kFrame));

    for (int i = 0; i < SwatchPalette::kCount; ++i) {
        auto* b = new SwatchButton(i, this);
        b->setObjectName(QString::number(kFirstSwatch + i));
        b->setGeometry(px(kColumns[i % 4], kRows[i / 4], 11, 10));
        b->setFocusPolicy(Qt::StrongFocus);
        connect(b, &QPushButton::clicked, this, [this, i] { Choose(i); });
        swatches_[static_cast<std::size_t>(i)] = b;
    }
    auto* other = new QPushButton(QStringLiteral("その他..."), this);
    other->setObjectName(QString::number(kOther));
    other->setGeometry(px(1, 60, 47, 11));
    connect(other, &QPushButton::clicked, this, [this] { OnOther(); });
}

void CColorPopupDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    swatches_[0]->setFocus(Qt::OtherFocusReason);
    Place();
    // The window must be on screen before it can hold the pointer.
    QTimer::singleShot(0, this, [this] {
        if (isVisible()) Capture();
    });
}

void CColorPopupDlg::Place() {
    if (!owner_) return;
    const QPoint bottomLeft = owner_->mapToGlobal(QPoint(0, owner_->height()));
    const int buttonTop = owner_->mapToGlobal(QPoint(0, 0)).y();
    QRect r(bottomLeft, size());  // frameless: the window is the widget, its frame drawn inside
    // Kept on the monitor of the button, wherever that monitor lies.
    QRect screen(0, 0, 640, 480);
    if (const QScreen* s = owner_->screen()) screen = s->geometry();
    if (r.bottom() > screen.bottom()) r.moveBottom(buttonTop - 1);
    if (r.right() > screen.right()) r.translate(screen.right() - r.right(), 0);
    move(r.topLeft());
}

void CColorPopupDlg::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Button));
    qDrawWinPanel(&p, rect(), palette(), false);
}

bool CColorPopupDlg::event(QEvent* event) {
    // A grab asked for before the window manager mapped the popup does not take on X11;
    // asking again once the popup is active does.
    if (event->type() == QEvent::WindowActivate && capturing_) grabMouse();
    return QDialog::event(event);
}

void CColorPopupDlg::Capture() {
    grabMouse();
    capturing_ = true;
}

void CColorPopupDlg::ReleaseCapture() {
    if (!capturing_) return;
    releaseMouse();
    capturing_ = false;
}

void CColorPopupDlg::done(int result) {
    ReleaseCapture();
    QDialog::done(result);
}

void CColorPopupDlg::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        if (!geometry().contains(event->globalPosition().toPoint())) {
            ReleaseCapture();
            reject();
            return;
        }
        // While the popup holds the mouse its buttons see nothing themselves: the button under
        // a press gets that press and, as its own hold would, the release that follows it.
        if (QWidget* child = childAt(event->position().toPoint())) {
            pressedChild_ = child;
            QMouseEvent copy(QEvent::MouseButtonPress, child->mapFrom(this, event->position()),
                             event->scenePosition(), event->globalPosition(), event->button(),
                             event->buttons(), event->modifiers());
            QCoreApplication::sendEvent(child, &copy);
        }
    }
    QDialog::mousePressEvent(event);
}

void CColorPopupDlg::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && pressedChild_) {
        QWidget* child = pressedChild_;
        pressedChild_ = nullptr;
        QMouseEvent copy(QEvent::MouseButtonRelease, child->mapFrom(this, event->position()),
                         event->scenePosition(), event->globalPosition(), event->button(),
                         event->buttons(), event->modifiers());
        QCoreApplication::sendEvent(child, &copy);
    }
    QDialog::mouseReleaseEvent(event);
}

void CColorPopupDlg::Choose(int index) {
    chosen_ = index;
    SwatchPalette::Instance().Use(index);
    ReleaseCapture();
    accept();
}

void CColorPopupDlg::OnOther() {
    ReleaseCapture();
    std::uint32_t colour = 0;
    if (!dialogs_ || !dialogs_->chooseColor(colour)) {
        Capture();  // back to the popup, which stays open
        return;
    }
    Choose(SwatchPalette::Instance().Adopt(colour));
}

} // namespace vemaris
