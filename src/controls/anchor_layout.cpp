#include "controls/anchor_layout.h"

namespace vemaris {

// Distances are taken against the window's inner size. The frame adds the same amount to the
// outer size at every moment, so the distances differ from outer-size ones only by a constant
// and the controls land on the same spots; measuring the inner size also works before the
// window manager has framed the window.

void CAnchorLayout::Add(int controlId, int flags) { entries_.push_back({controlId, flags}); }

QWidget* CAnchorLayout::control(int id) const {
    return window_ ? window_->findChild<QWidget*>(QString::number(id)) : nullptr;
}

void CAnchorLayout::Initialize() {
    if (!window_) return;
    const int w0 = window_->width();
    const int h0 = window_->height();
    for (Entry& e : entries_) {
        QWidget* c = control(e.id);
        if (!c) continue;
        const QRect r = c->geometry();
        e.dl = w0 - r.x();
        e.dr = w0 - (r.x() + r.width());
        e.dt = h0 - r.y();
        e.db = h0 - (r.y() + r.height());
    }
}

void CAnchorLayout::Relayout() {
    if (!window_) return;
    const int w = window_->width();
    const int h = window_->height();
    for (const Entry& e : entries_) {
        QWidget* c = control(e.id);
        if (!c) continue;
        const QRect r = c->geometry();
        int l = r.x(), t = r.y(), rt = r.x() + r.width(), b = r.y() + r.height();
        if (e.flags & kLeftToRight) l = w - e.dl;
        if (e.flags & kRightToRight) rt = w - e.dr;
        if (e.flags & kTopToBottom) t = h - e.dt;
        if (e.flags & kBottomToBottom) b = h - e.db;
        c->setGeometry(l, t, rt - l, b - t);
        c->update();
    }
}

} // namespace vemaris
