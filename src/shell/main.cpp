// Entry point. Start-up proper (single instance, automation, main window) lives in the shell.
#include <QApplication>
#include <QMessageBox>
#include <QSystemTrayIcon>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setApplicationName(QStringLiteral("Vemaris"));
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        QMessageBox::warning(nullptr, QStringLiteral("ヴェマリス"),
                             QStringLiteral("通知領域が見つかりません。"));
    }
    return 0;
}
