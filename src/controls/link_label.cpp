#include "controls/link_label.h"

#include <QDesktopServices>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>

namespace vemaris {

CLinkLabel::CLinkLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setCursor(Qt::PointingHandCursor);  // only over the label itself
    opener_ = [](const std::string& address) {
        return QDesktopServices::openUrl(QUrl::fromUserInput(QString::fromStdString(address)));
    };
}

void CLinkLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setFont(font());
    p.setPen(QColor(int(textColor_ & 0xff), int((textColor_ >> 8) & 0xff), int((textColor_ >> 16) & 0xff)));
    // One line from the top-left corner, no wrapping and no clipping.
    p.setClipping(false);
    p.drawText(rect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip, text());
}

void CLinkLabel::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && opener_) opener_(text().toStdString());  // failures are not reported
    QLabel::mousePressEvent(event);
}

}  // namespace vemaris
