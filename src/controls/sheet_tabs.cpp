/*
 * Lays the tab captions out in rows and paints them with the style's tab look. Relayout runs after
 * each change of tabs, selection or width. It fills rows in order and turns them so the selected
 * tab's row comes last, next to the page. It spreads the spare width over each row and caches one
 * rectangle per tab, and the painting, tabRect and mouse clicks all read those rectangles.
 */
#include "controls/sheet_tabs.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionTab>
#include <QTabBar>

namespace vemaris {

CSheetTabs::CSheetTabs(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void CSheetTabs::addTab(const QString& text) {
    texts_ << text;
    // The first tab added becomes the current one.
    if (current_ < 0) current_ = 0;
    Relayout();
}

void CSheetTabs::setCurrentIndex(int index) {
    if (index < 0 || index >= count() || index == current_) return;
    current_ = index;
    Relayout();
}

void CSheetTabs::setRowWidth(int width) {
    width_ = width;
    Relayout();
}

int CSheetTabs::TextWidth(int index) const {
    const int pad = style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, this);
    return fontMetrics().horizontalAdvance(texts_.value(index)) + pad;
}

int CSheetTabs::TabHeight() const {
    return fontMetrics().height() + style()->pixelMetric(QStyle::PM_TabBarTabVSpace, nullptr, this);
}

QRect CSheetTabs::tabRect(int index) const {
    return index >= 0 && index < static_cast<int>(rects_.size()) ? rects_[static_cast<std::size_t>(index)]
                                                                  : QRect();
}

void CSheetTabs::Relayout() {
    // With no row width set, one huge width puts every caption in a single row.
    const int width = width_ > 0 ? width_ : 1 << 20;
    // Fill rows in order.
    rows_.clear();
    int used = 0;
    for (int i = 0; i < count(); ++i) {
        const int w = TextWidth(i);
        // A tab that would overflow starts a new row, but a row is never left empty, so a tab
        // wider than the row width gets a row of its own.
        if (rows_.empty() || (used + w > width && !rows_.back().empty())) {
            rows_.emplace_back();
            used = 0;
        }
        rows_.back().push_back(i);
        used += w;
    }
    // The selected tab's row goes next to the page; the rows keep their cyclic order.
    std::size_t selectedRow = 0;
    for (std::size_t r = 0; r < rows_.size(); ++r)
        for (int i : rows_[r])
            if (i == current_) selectedRow = r;
    const int h = TabHeight();
    const int n = static_cast<int>(rows_.size());
    rects_.assign(texts_.size(), QRect());
    for (int r = 0; r < n; ++r) {
        const auto& row = rows_[static_cast<std::size_t>(r)];
        // Position from the top: the row after the selected one comes first.
        const int place = (r - static_cast<int>(selectedRow) - 1 + 2 * n) % n;
        int natural = 0;
        for (int i : row) natural += TextWidth(i);
        // A single row keeps its natural widths; with more than one row and a set width, each row
        // is stretched to that width.
        const int target = (n > 1 && width_ > 0) ? width_ : natural;
        int x = 0;
        int spare = target - natural;
        for (std::size_t k = 0; k < row.size(); ++k) {
            // Dividing what is left by the tabs still to place spreads the rounding: 10 spare
            // pixels over 3 tabs give 3, 3 and 4.
            const int extra = spare / static_cast<int>(row.size() - k);
            spare -= extra;
            const int w = TextWidth(row[k]) + extra;
            rects_[static_cast<std::size_t>(row[k])] = QRect(x, place * h, w, h);
            x += w;
        }
    }
    updateGeometry();
    resize(sizeHint());
    update();
}

QSize CSheetTabs::sizeHint() const {
    int w = width_;
    // At least the row width, wider only if a tab runs past it.
    for (const QRect& r : rects_) w = std::max(w, r.right() + 1);
    return {w, std::max(1, static_cast<int>(rows_.size())) * TabHeight()};
}

void CSheetTabs::paintEvent(QPaintEvent*) {
    QPainter p(this);
    auto draw = [&](int i) {
        QStyleOptionTab opt;
        opt.initFrom(this);
        opt.shape = QTabBar::RoundedNorth;
        opt.rect = rects_[static_cast<std::size_t>(i)];
        opt.text = texts_[i];
        opt.position = QStyleOptionTab::Middle;
        if (i == current_) opt.state |= QStyle::State_Selected;
        else opt.state &= ~QStyle::State_Selected;
        if (hasFocus() && i == current_) opt.state |= QStyle::State_HasFocus;
        style()->drawControl(QStyle::CE_TabBarTab, &opt, &p, this);
    };
    for (int i = 0; i < count(); ++i)
        if (i != current_) draw(i);
    if (current_ >= 0) draw(current_);  // on top, joined to the page
}

void CSheetTabs::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    for (int i = 0; i < count(); ++i)
        if (rects_[static_cast<std::size_t>(i)].contains(event->position().toPoint())) {
            // Clicking the current tab emits nothing; the selection changes only through
            // setCurrentIndex.
            if (i != current_) emit tabRequested(i);
            return;
        }
}

} // namespace vemaris
