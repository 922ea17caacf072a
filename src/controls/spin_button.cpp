/*
 * Pairs a line edit with two stacked, auto-repeating arrow buttons that step the edit's integer
 * text within a range. Clicks on the arrows and the edit's Up and Down keys all go through Step.
 * The keys are caught by an event filter installed on the edit. Step re-reads the edit, clamps the
 * value and writes the new number back, and position_ lets stepping continue while the edit holds
 * no number.
 */
#include "controls/spin_button.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace vemaris {

CSpinButton::CSpinButton(QLineEdit* buddy, QWidget* parent)
    : QWidget(parent), buddy_(buddy), up_(new QToolButton(this)), down_(new QToolButton(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (auto [button, arrow] : {std::pair{up_, Qt::UpArrow}, std::pair{down_, Qt::DownArrow}}) {
        button->setArrowType(arrow);
        button->setAutoRepeat(true);
        // NoFocus keeps the keyboard focus in the edit when an arrow is clicked, and the ignored
        // size policies let the two buttons split whatever height the widget gets.
        button->setFocusPolicy(Qt::NoFocus);
        button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        layout->addWidget(button);
    }
    connect(up_, &QToolButton::clicked, this, [this] { Step(+1); });
    connect(down_, &QToolButton::clicked, this, [this] { Step(-1); });
    if (buddy_) buddy_->installEventFilter(this);
}

void CSpinButton::setRange(int lower, int upper) {
    lower_ = lower;
    upper_ = upper;
    // Reversed bounds are accepted, since the smaller one is always the floor: setRange(10, 0)
    // keeps position_ within 0..10.
    position_ = std::clamp(position_, std::min(lower, upper), std::max(lower, upper));
}

void CSpinButton::Step(int delta) {
    if (!buddy_ || !isEnabled()) return;
    bool ok = false;
    const int typed = buddy_->text().trimmed().toInt(&ok);
    const int lo = std::min(lower_, upper_);
    const int hi = std::max(lower_, upper_);
    // A parsed value is clamped before the step is applied. With range 0..100, the text "150" and
    // Step(-1) give 99, because 150 first becomes 100. Text that does not parse, such as an empty
    // edit, steps from position_.
    if (ok) position_ = std::clamp(typed, lo, hi);
    position_ = std::clamp(position_ + delta, lo, hi);
    buddy_->setText(QString::number(position_));
}

bool CSpinButton::eventFilter(QObject* watched, QEvent* event) {
    if (watched == buddy_ && event->type() == QEvent::KeyPress && isEnabled()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            Step(key == Qt::Key_Up ? +1 : -1);
            // Returning true consumes the key, so the edit never sees the arrow press.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vemaris
