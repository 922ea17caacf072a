/*
 * Refuses, with a beep, typed printable keys that break the digit or length limit; everything else
 * goes to the line edit.
 */
#include "controls/edit_box.h"

#include <QApplication>
#include <QKeyEvent>

namespace vemaris {

void CEditBox::keyPressEvent(QKeyEvent* event) {
    const QString typed = event->text();
    const bool printable = !typed.isEmpty() && typed.at(0).isPrint() &&
                           !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (printable) {
        if (digitsOnly_) {
            for (QChar c : typed)
                if (c < u'0' || c > u'9') {
                    QApplication::beep();
                    return;
                }
        }
        // Selected text is replaced by the typing, so it does not count: limit 5, five characters,
        // two selected lets two more be typed.
        if (limit_ > 0 && text().size() - selectedText().size() + typed.size() > limit_) {
            QApplication::beep();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace vemaris
