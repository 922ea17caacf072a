#pragma once
// The start-up title: the title bitmap in a borderless window centred on the screen for two
// seconds, gone earlier at any key or mouse-button press the application sees.
#include <QImage>
#include <QTimer>
#include <QWidget>

namespace vemaris::shell {

class TitleWindow : public QWidget {
public:
    static void setShowFlag(bool show);
    // Does nothing when the flag is off, a title exists or the bitmap is missing.
    static void showTitle(QWidget* owner);
    static void hideTitle();
    static TitleWindow* current();

    ~TitleWindow() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TitleWindow(QWidget* owner, QImage bitmap);
    QImage bitmap_;
    QTimer timer_;
};

}  // namespace vemaris::shell
