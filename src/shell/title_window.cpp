#include "shell/title_window.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QScreen>

#include "platform/qt/screen_pixels.h"
#include "shell/resources.h"
#include "shell/shell_ids.h"

namespace vemaris::shell {

namespace {
bool g_showFlag = false;
TitleWindow* g_current = nullptr;
constexpr int kTitleMs = 2000;
}  // namespace

void TitleWindow::setShowFlag(bool show) { g_showFlag = show; }

TitleWindow* TitleWindow::current() { return g_current; }

void TitleWindow::showTitle(QWidget* owner) {
    if (!g_showFlag || g_current) return;
    QImage bitmap = LoadBitmapResource(kBitmapTitle);
    if (bitmap.isNull()) return;
    g_current = new TitleWindow(owner, std::move(bitmap));
    g_current->show();
    g_current->repaint();
}

void TitleWindow::hideTitle() {
    if (!g_current) return;
    TitleWindow* w = g_current;
    g_current = nullptr;
    w->hide();
    w->deleteLater();
}

TitleWindow::TitleWindow(QWidget* owner, QImage bitmap)
    : QWidget(owner, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      bitmap_(std::move(bitmap)) {
    // Without a caption of its own it would carry the program's name, which belongs to the main window.
    setWindowTitle(QString::fromStdString(kAppTitle));
    setFixedSize(bitmap_.size());
    // The owner is hidden, so the title is centred in the primary monitor's work area.
    move(platform::qt::CentredOnPrimary(size()));
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, [] { hideTitle(); });
    timer_.start(kTitleMs);
    qApp->installEventFilter(this);
}

TitleWindow::~TitleWindow() {
    qApp->removeEventFilter(this);
    if (g_current == this) g_current = nullptr;
}

void TitleWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, bitmap_);
}

bool TitleWindow::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
        if (g_current == this && watched->isWidgetType()) {
            hideTitle();
            return true;  // the press has no other effect
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace vemaris::shell
