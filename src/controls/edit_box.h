#pragma once
// A single-line edit with the two typing limits of the system's edit control: a character
// limit and digits only. Both restrict typing only; text set by the program is kept whole.
#include <QLineEdit>

namespace vemaris {

class CEditBox : public QLineEdit {
    Q_OBJECT
public:
    explicit CEditBox(QWidget* parent = nullptr) : QLineEdit(parent) {}

    void setLimitText(int chars) { limit_ = chars; }  // 0: no limit
    int limitText() const { return limit_; }
    void setDigitsOnly(bool on) { digitsOnly_ = on; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    int limit_ = 0;
    bool digitsOnly_ = false;
};

} // namespace vemaris
