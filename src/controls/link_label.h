#pragma once
// A static text that shows its text as a link: blue, a hand cursor over it, and a click opens
// the text (an address) with the desktop's default handler.
#include <QLabel>
#include <cstdint>
#include <functional>
#include <string>

namespace vemaris {

class CLinkLabel : public QLabel {
public:
    using Opener = std::function<bool(const std::string& address)>;
    explicit CLinkLabel(QWidget* parent = nullptr);

    std::uint32_t textColor() const { return textColor_; }
    // Who opens the address; by default the desktop's handler for it.
    void setOpener(Opener opener) { opener_ = std::move(opener); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    std::uint32_t textColor_ = 0x00FF0000;  // blue, as 0x00BBGGRR
    Opener opener_;
};

}  // namespace vemaris
