/*
 * Paints the colour button pixel by pixel and runs its popup. A click makes the popup on first
 * use, runs it through the runner if one is set (else exec()), and on acceptance takes the chosen
 * swatch's colour from the shared palette, repaints and emits colourChosen. Painting draws a
 * raised or pressed edge, a groove, a drop arrow, the sample only while enabled, and a dotted
 * focus mark.
 */
#include "controls/colour_button.h"

#include <QPainter>
#include <initializer_list>

#include "controls/colour_popup.h"

namespace vemaris {
namespace {

const QColor kBlack(0, 0, 0);
const QColor kWhite(255, 255, 255);
const QColor kDarkGrey(128, 128, 128);

// Straight lines from point to point, each ending one pixel before its end point.
void Lines(QPainter& p, const QColor& colour, std::initializer_list<QPoint> points) {
    const QPoint* prev = nullptr;
    for (const QPoint& pt : points) {
        if (prev) {
            // Each step is the sign of the difference, so (0,5) to (3,5) fills x 0, 1, 2 and
            // leaves the end point to the next segment.
            const int dx = (pt.x() > prev->x()) - (pt.x() < prev->x());
            const int dy = (pt.y() > prev->y()) - (pt.y() < prev->y());
            for (QPoint q = *prev; q != pt; q += QPoint(dx, dy)) p.fillRect(q.x(), q.y(), 1, 1, colour);
        }
        // The pointer is into the initializer list, which lives for the whole call.
        prev = &pt;
    }
}

void Pixel(QPainter& p, const QColor& colour, int x, int y) { p.fillRect(x, y, 1, 1, colour); }

} // namespace

CColorButton::CColorButton(QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QAbstractButton::clicked, this, &CColorButton::OnClicked);
}

CColorButton::~CColorButton() = default;

void CColorButton::setColour(std::uint32_t colour) {
    colour_ = colour;
    update();
}

void CColorButton::setDialogs(platform::Dialogs* dialogs) {
    dialogs_ = dialogs;
    if (popup_) popup_->setDialogs(dialogs);
}

CColorPopupDlg& CColorButton::popup() {
    // Made once and parented to the button; later setDialogs calls reach it through popup_.
    if (!popup_) popup_ = new CColorPopupDlg(this, dialogs_);
    return *popup_;
}

void CColorButton::OnClicked() {
    CColorPopupDlg& dlg = popup();
    const int result = runner_ ? runner_(dlg) : dlg.exec();
    // A rejected popup leaves the colour as it was and emits nothing.
    if (result != QDialog::Accepted) return;
    setColour(SwatchPalette::Instance().colour(dlg.chosen()));
    emit colourChosen(colour_);
}

void CColorButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    int L = 0, T = 0, R = width(), B = height();
    p.fillRect(rect(), palette().color(QPalette::Active, QPalette::Button));

    if (!isDown()) {
        Lines(p, kBlack, {{L, B - 1}, {R - 1, B - 1}, {R - 1, T}});
        Lines(p, kDarkGrey, {{L + 1, B - 2}, {R - 2, B - 2}, {R - 2, T + 1}});
        Lines(p, kWhite, {{R - 2, T + 1}, {L + 1, T + 1}, {L + 1, B - 2}});
    } else {
        Lines(p, kDarkGrey, {{L, B - 1}, {L, T}, {R - 1, T}});
        Lines(p, kWhite, {{R - 1, T - 1}, {R - 1, B - 1}, {L + 1, B - 1}});
        Lines(p, kBlack, {{L + 1, B - 2}, {L + 1, T + 1}, {R - 2, T + 1}});
        // Shifting all four edges carries the groove, arrow, sample and focus mark along.
        ++L, ++T, ++R, ++B;  // the content moves one pixel right and down
    }

    // Groove between the sample and the arrow.
    Lines(p, kWhite, {{R - 10, T + 4}, {R - 10, B - 4}});
    Lines(p, kDarkGrey, {{R - 11, T + 4}, {R - 11, B - 4}});

    // The arrow's middle row: at height 22 it is 11, so the arrow covers rows 10 to 12.
    const int M = B / 2;
    const bool on = isEnabled();
    const QColor arrow = on ? kBlack : kDarkGrey;
    Lines(p, arrow, {{R - 4, M - 1}, {R - 9, M - 1}});
    Lines(p, arrow, {{R - 5, M}, {R - 8, M}});
    Pixel(p, arrow, R - 6, M + 1);
    if (!on) {
        // The embossed look of a disabled arrow.
        Pixel(p, kWhite, R - 4, M - 1);
        Pixel(p, kWhite, R - 5, M);
        Pixel(p, kWhite, R - 6, M + 1);
    }

    if (on) {
        // A 40 x 22 button gives corners (5,4) and (24,17): a black one-pixel border, then the
        // colour inside.
        const QRect sample(QPoint(L + 5, T + 4), QPoint(R - 15 - 1, B - 4 - 1));
        p.fillRect(sample, kBlack);
        p.fillRect(sample.adjusted(1, 1, -1, -1), QColorOfRef(colour_));
    }

    if (hasFocus()) {
        // Every second pixel, from three pixels inside the edge, making a dotted rectangle.
        for (int x = L + 3; x < R - 4; x += 2) {
            Pixel(p, kBlack, x, T + 3);
            Pixel(p, kBlack, x, B - 4);
        }
        for (int y = T + 3; y < B - 4; y += 2) {
            Pixel(p, kBlack, L + 3, y);
            Pixel(p, kBlack, R - 4, y);
        }
    }
}

} // namespace vemaris
