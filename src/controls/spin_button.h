#pragma once
// An up-down control attached to the edit before it: its arrows (and the Up and Down keys in
// that edit) step the edit's text as an integer within the range, without thousands separators.
#include <QWidget>

class QLineEdit;
class QToolButton;

namespace vemaris {

class CSpinButton : public QWidget {
    Q_OBJECT
public:
    CSpinButton(QLineEdit* buddy, QWidget* parent);

    void setRange(int lower, int upper);
    int lower() const { return lower_; }
    int upper() const { return upper_; }
    // One step up (+1) or down (-1) from the edit's value, held within the range.
    void Step(int delta);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* buddy_;
    QToolButton* up_;
    QToolButton* down_;
    int lower_ = 0;
    int upper_ = 100;
    int position_ = 0;  // the last value, used while the edit holds no number
};

} // namespace vemaris
