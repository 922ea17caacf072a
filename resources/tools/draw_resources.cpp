// Draws the program's pictures and writes its two binary templates into the resources folder.
// Run it once after changing a picture: draw_resources <resources folder>. The outputs are kept
// in the repository, so a normal build needs nothing of this tool.
#include <QColor>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <QVector>
#include <array>
#include <cstdint>
#include <iterator>
#include <cstdio>

#include "lens.h"

namespace {

// The sixteen colours of the classic VGA palette, in its usual order.
const QVector<QRgb> kVga = {
    qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
    qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
    qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
    qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};

void put16(QByteArray& b, int v) {
    b.append(char(v & 0xff));
    b.append(char((v >> 8) & 0xff));
}
void put32(QByteArray& b, std::uint32_t v) {
    put16(b, int(v & 0xffff));
    put16(b, int(v >> 16));
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    return f.write(bytes) == bytes.size();
}

// A 4-bit BMP (bottom-up rows, BITMAPINFOHEADER, 16-entry palette) of an RGB picture whose
// colours are all VGA colours.
QByteArray bmp4(const QImage& rgb) {
    const QImage idx = rgb.convertToFormat(QImage::Format_Indexed8, kVga,
                                           Qt::ThresholdDither | Qt::AvoidDither);
    const int w = idx.width(), h = idx.height();
    const int stride = ((w * 4 + 31) / 32) * 4;
    QByteArray b;
    const std::uint32_t offBits = 14 + 40 + 16 * 4;
    b.append("BM");
    put32(b, offBits + std::uint32_t(stride * h));
    put32(b, 0);
    put32(b, offBits);
    put32(b, 40);
    put32(b, std::uint32_t(w));
    put32(b, std::uint32_t(h));
    put16(b, 1);
    put16(b, 4);
    put32(b, 0);
    put32(b, std::uint32_t(stride * h));
    put32(b, 2835);
    put32(b, 2835);
    put32(b, 16);
    put32(b, 0);
    for (QRgb c : kVga) {
        b.append(char(qBlue(c)));
        b.append(char(qGreen(c)));
        b.append(char(qRed(c)));
        b.append(char(0));
    }
    for (int y = h - 1; y >= 0; --y) {
        QByteArray row(stride, '\0');
        for (int x = 0; x < w; ++x) {
            const int v = idx.pixelIndex(x, y) & 0x0f;
            row[x / 2] = char(row[x / 2] | (x % 2 ? v : v << 4));
        }
        b.append(row);
    }
    return b;
}

// The round lens of the program icon; `fill` is the lens colour.
QImage lensIcon(int size, QColor fill, bool clock) { return lens::Draw(size, fill, clock); }

// The eight 16 x 16 images of the tray menu toolbar, on light grey (the transparent colour).
QImage toolbarImage() {
    QImage img(128, 16, QImage::Format_RGB32);
    img.fill(QColor(192, 192, 192));
    QPainter p(&img);
    auto c = [](int i) { return QColor(kVga[i]); };
    const QColor black = c(0), darkGrey = c(8), white = c(15), yellow = c(11), olive = c(3),
                 blue = c(12), navy = c(4), cyan = c(14), teal = c(6), red = c(9);
    // 0 capture: a blue screen in a grey frame on a small stand.
    p.translate(0, 0);
    p.fillRect(1, 2, 14, 10, darkGrey);
    p.fillRect(2, 3, 12, 8, blue);
    p.fillRect(3, 4, 4, 2, cyan);
    p.fillRect(6, 12, 4, 1, darkGrey);
    p.fillRect(4, 13, 8, 2, black);
    // 1, 2 latest file: a white tray with a yellow base.
    for (int k : {1, 2}) {
        p.resetTransform();
        p.translate(16 * k, 0);
        p.fillRect(3, 1, 10, 10, black);
        p.fillRect(4, 2, 8, 8, white);
        for (int y = 4; y < 9; y += 2) p.fillRect(5, y, 6, 1, darkGrey);
        p.fillRect(1, 10, 14, 5, black);
        p.fillRect(2, 11, 12, 3, yellow);
        p.fillRect(5, 11, 6, 1, olive);
    }
    // 3, 4 open folder: an open yellow folder.
    for (int k : {3, 4}) {
        p.resetTransform();
        p.translate(16 * k, 0);
        p.fillRect(1, 3, 5, 1, black);
        p.fillRect(1, 4, 11, 10, black);
        p.fillRect(2, 5, 9, 8, olive);
        QPolygon front;
        front << QPoint(3, 7) << QPoint(15, 7) << QPoint(12, 14) << QPoint(0, 14);
        p.setPen(black);
        p.setBrush(yellow);
        p.drawPolygon(front);
    }
    // 5 settings: a cyan lens between four corner marks.
    p.resetTransform();
    p.translate(80, 0);
    for (auto [x, y, dx, dy] : {std::array{1, 1, 1, 1}, std::array{14, 1, -1, 1},
                                std::array{1, 14, 1, -1}, std::array{14, 14, -1, -1}}) {
        p.fillRect(QRect(x, y, 3 * dx, 1).normalized(), black);
        p.fillRect(QRect(x, y, 1, 3 * dy).normalized(), black);
    }
    p.setPen(navy);
    p.setBrush(cyan);
    p.drawEllipse(QRect(4, 4, 7, 7));
    p.fillRect(6, 6, 2, 2, white);
    // 6 help: a blue question mark on a yellow note.
    p.resetTransform();
    p.translate(96, 0);
    p.setPen(black);
    p.setBrush(yellow);
    p.drawRect(2, 1, 11, 13);
    p.fillRect(6, 3, 4, 1, blue);
    p.fillRect(5, 4, 2, 2, blue);
    p.fillRect(9, 4, 2, 3, blue);
    p.fillRect(8, 7, 2, 1, blue);
    p.fillRect(7, 8, 2, 2, blue);
    p.fillRect(7, 11, 2, 2, blue);
    // 7 exit: a red cross over a cyan square.
    p.resetTransform();
    p.translate(112, 0);
    p.setPen(teal);
    p.setBrush(cyan);
    p.drawRect(2, 2, 11, 11);
    p.setPen(QPen(red, 2));
    p.drawLine(4, 4, 11, 11);
    p.drawLine(11, 4, 4, 11);
    p.end();
    return img;
}

// The 350 x 200 start-up title.
QImage titleImage() {
    QImage img(350, 200, QImage::Format_RGB32);
    img.fill(QColor(kVga[4]));
    QPainter p(&img);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    p.fillRect(0, 150, 350, 50, QColor(kVga[6]));
    p.setPen(QColor(kVga[15]));
    p.drawRect(0, 0, 349, 199);
    p.drawImage(QRect(22, 36, 80, 80), lensIcon(80, QColor(kVga[14]), false));
    QFont big(QStringLiteral("IPAPGothic"));
    big.setPixelSize(40);
    big.setBold(true);
    big.setStyleStrategy(QFont::NoAntialias);
    p.setFont(big);
    p.setPen(QColor(kVga[11]));
    p.drawText(QRect(118, 40, 226, 48), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("ヴェマリス"));
    QFont small(QStringLiteral("IPAPGothic"));
    small.setPixelSize(16);
    small.setStyleStrategy(QFont::NoAntialias);
    p.setFont(small);
    p.setPen(QColor(kVga[15]));
    p.drawText(QRect(120, 92, 220, 22), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Version 2.24"));
    small.setPixelSize(13);
    p.setFont(small);
    p.drawText(QRect(0, 150, 350, 50), Qt::AlignCenter,
               QStringLiteral("Copyright (C) Vemaris Project"));
    p.end();
    return img;
}

// One item of a standard menu template: flags, command (not for pop-ups), UTF-16 text.
void menuItem(QByteArray& b, int flags, int command, const QString& text) {
    put16(b, flags);
    if (!(flags & 0x10)) put16(b, command);
    for (QChar ch : text) put16(b, ch.unicode());
    put16(b, 0);
}

QByteArray trayMenuTemplate() {
    constexpr int kPopup = 0x10, kEnd = 0x80;
    QByteArray b;
    put16(b, 0);  // version
    put16(b, 0);  // offset of the first item after this header
    menuItem(b, kPopup | kEnd, 0, QStringLiteral("トレイ"));
    menuItem(b, 0, 32772, QStringLiteral("キャプチャー(&C)"));
    menuItem(b, 0, 0, QString());
    menuItem(b, 0, 32791, QStringLiteral("文字挿入(&I)"));
    menuItem(b, 0, 32790, QStringLiteral("スケジュール(&S)"));
    menuItem(b, 0, 32789, QStringLiteral("アラーム(&A)"));
    menuItem(b, 0, 32788, QStringLiteral("印刷(&P)"));
    menuItem(b, 0, 0, QString());
    menuItem(b, kPopup, 0, QStringLiteral("最新保存ファイルの表示(&V)"));
    menuItem(b, 0, 32787, QStringLiteral("ＢＭＰ(&B)..."));
    menuItem(b, kEnd, 32782, QStringLiteral("ＪＰＥＧ(&J)..."));
    menuItem(b, kPopup, 0, QStringLiteral("フォルダを開く(&F)"));
    menuItem(b, 0, 32775, QStringLiteral("ＢＭＰ(&B)..."));
    menuItem(b, kEnd, 32776, QStringLiteral("ＪＰＥＧ(&J)..."));
    menuItem(b, 0, 0, QString());
    menuItem(b, 0, 32773, QStringLiteral("プロパティ(&R)..."));
    menuItem(b, kPopup, 0, QStringLiteral("ヘルプ(&H)"));
    menuItem(b, 0, 57670, QStringLiteral("目次とキーワード(&H)"));
    menuItem(b, kEnd, 32794, QStringLiteral("バージョン情報(&A)..."));
    menuItem(b, 0, 0, QString());
    menuItem(b, kEnd, 32771, QStringLiteral("アプリケーションの終了(&X)"));
    return b;
}

// A standard toolbar resource: version 1, button size, count, then the command of each button.
QByteArray trayToolbar() {
    QByteArray b;
    put16(b, 1);
    put16(b, 16);
    put16(b, 16);
    const int commands[] = {32772, 32787, 32782, 32775, 32776, 32773, 57670, 32771};
    put16(b, int(std::size(commands)));
    for (int c : commands) put16(b, c);
    return b;
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: draw_resources <resources folder>\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]) + QLatin1Char('/');
    bool ok = true;
    const struct { int id; QColor colour; bool clock; } icons[] = {
        {128, lens::AppFill(), false},
        {134, lens::AppFill(), true},
        {138, QColor(20, 40, 150), false},
        {129, QColor(220, 40, 40), false}};
    for (const auto& i : icons) {
        ok &= lensIcon(16, i.colour, i.clock).save(dir + QStringLiteral("icon%1-16.png").arg(i.id));
        ok &= lensIcon(32, i.colour, i.clock).save(dir + QStringLiteral("icon%1-32.png").arg(i.id));
    }
    ok &= writeFile(dir + QStringLiteral("bitmap154.bmp"), bmp4(toolbarImage()));
    ok &= writeFile(dir + QStringLiteral("bitmap142.bmp"), bmp4(titleImage()));
    ok &= writeFile(dir + QStringLiteral("menu130.bin"), trayMenuTemplate());
    ok &= writeFile(dir + QStringLiteral("toolbar154.bin"), trayToolbar());
    return ok ? 0 : 1;
}
