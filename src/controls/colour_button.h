#pragma once
// A push button that shows a colour and drops down the colour popup when clicked; the chosen
// swatch becomes its colour.
#include <QAbstractButton>
#include <cstdint>
#include <functional>

namespace vemaris {
namespace platform {
class Dialogs;
}

class CColorPopupDlg;

class CColorButton : public QAbstractButton {
    Q_OBJECT
public:
    // Runs the popup modally and gives its result (QDialog::Accepted or Rejected).
    using PopupRunner = std::function<int(CColorPopupDlg& popup)>;

    explicit CColorButton(QWidget* parent = nullptr);
    ~CColorButton() override;

    // 0x00BBGGRR.
    std::uint32_t colour() const { return colour_; }
    void setColour(std::uint32_t colour);
    // Where "その他..." of the popup finds the colour dialog.
    void setDialogs(platform::Dialogs* dialogs);
    // The default runs the popup with exec().
    void setPopupRunner(PopupRunner runner) { runner_ = std::move(runner); }
    CColorPopupDlg& popup();

    QSize sizeHint() const override { return {40, 22}; }

signals:
    // The user picked a colour in the popup.
    void colourChosen(std::uint32_t colour);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void OnClicked();

    std::uint32_t colour_ = 0x00FFFFFF;
    platform::Dialogs* dialogs_ = nullptr;
    CColorPopupDlg* popup_ = nullptr;
    PopupRunner runner_;
};

} // namespace vemaris
