// A capture's temporary BMP printed on the test desktop's CUPS PDF printer: the page is rendered
// with pdftoppm at 100 dpi and the picture must lie where the layout puts it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTransform>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "../desktop_test_support.h"
#include "imaging/dib_writer.h"
#include "platform/fake/fake_messages.h"
#include "platform/qt/services.h"
#include "print/print_job.h"
#include "print/print_layout.h"
#include "../support/qt_app.h"

namespace {

using vemaris::PrintSettings;
using vemaris::test::App;
using vemaris::platform::Rect;

#define NEED_PDF_PRINTER() NEED_SERVICE(std::getenv("VEMARIS_PDF_DIR"), "the CUPS PDF printer")

constexpr int kRenderDpi = 100;

// How far the rendering of a landscape job must be turned (clockwise, in degrees) to read as
// the job drew it.
constexpr double kLandscapeTurnBack = 90;

// Quadrant colours of the test picture, so a turned or mirrored page shows.
constexpr QRgb kTopLeft = 0xffff0000, kTopRight = 0xff0000ff, kBottomLeft = 0xff00c000,
               kBottomRight = 0xff000000;

// A capture-like picture written as the capture job writes its temporary BMP.
std::string WriteQuadrantBmp(const QString& folder, int width, int height) {
    vemaris::Picture picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool left = x < width / 2, top = y < height / 2;
            const QRgb c = top ? (left ? kTopLeft : kTopRight) : (left ? kBottomLeft : kBottomRight);
            picture.setPixel(x, y, c & 0xffffff);
        }
    const std::string path = (folder + QStringLiteral("/VM-TEMP.bmp")).toStdString();
    EXPECT_EQ(vemaris::WriteDibFile(path, picture, 24), vemaris::DibWrite::Written);
    return path;
}

// The printer's PDFs of our document name, by path.
std::set<QString> VemarisPdfs() {
    std::set<QString> out;
    // The test desktop's own printer writes there and nowhere else.
    const QString folder = QString::fromLocal8Bit(std::getenv("VEMARIS_PDF_DIR"));
    for (const QString& name : QDir(folder).entryList({QStringLiteral("Vemaris-job_*.pdf")}, QDir::Files))
        out.insert(folder + QLatin1Char('/') + name);
    return out;
}

QImage Render(const QString& pdf, const QString& folder) {
    const QString stem = folder + QStringLiteral("/page");
    QFile::remove(stem + QStringLiteral(".png"));
    QProcess p;
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(kRenderDpi), QStringLiteral("-png"),
                                         QStringLiteral("-singlefile"), pdf, stem});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return {};
    return QImage(stem + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

// The rectangle of pixels that are clearly not paper white.
Rect InkBox(const QImage& page) {
    Rect box{page.width(), page.height(), 0, 0};
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = QColor::fromRgb(page.pixel(x, y));
            if (std::min({c.red(), c.green(), c.blue()}) >= 128) continue;
            box.left = std::min(box.left, x);
            box.top = std::min(box.top, y);
            box.right = std::max(box.right, x + 1);
            box.bottom = std::max(box.bottom, y + 1);
        }
    return box;
}

bool Near(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) < 40 && std::abs(qGreen(a) - qGreen(b)) < 40 &&
           std::abs(qBlue(a) - qBlue(b)) < 40;
}

// Waits for a new PDF of the printer whose page shows the quadrant picture; returns its
// rendering. Other tests may print at the same time, so the page content decides.
QImage AwaitPrintedPage(const std::set<QString>& before, const QString& scratch) {
    QElapsedTimer t;
    t.start();
    std::set<QString> seen;
    while (t.elapsed() < 60000) {
        for (const QString& pdf : VemarisPdfs()) {
            if (before.count(pdf) || seen.count(pdf) || QFileInfo(pdf).size() == 0) continue;
            const QImage page = Render(pdf, scratch);
            if (page.isNull()) continue;  // still being written
            seen.insert(pdf);
            const Rect ink = InkBox(page);
            if (ink.empty()) continue;
            const int cx = (ink.left + ink.right) / 2, cy = (ink.top + ink.bottom) / 2;
            std::set<QRgb> quadrants;
            for (const int y : {(ink.top + cy) / 2, (cy + ink.bottom) / 2})
                for (const int x : {(ink.left + cx) / 2, (cx + ink.right) / 2})
                    for (const QRgb c : {kTopLeft, kTopRight, kBottomLeft, kBottomRight})
                        if (Near(page.pixel(x, y), c)) quadrants.insert(c);
            if (quadrants.size() == 4) return page;
        }
        QThread::msleep(100);
    }
    return {};
}

// What the printer reports to the job for the given orientation, and where its printable area
// starts on the sheet, in dots.
struct PrinterFacts {
    vemaris::PrinterPage page;
    int offsetX = 0, offsetY = 0;
    int sheetWidth = 0, sheetHeight = 0;
};
PrinterFacts DefaultPrinterFacts(QPageLayout::Orientation orientation) {
    QPrinter printer(QPrinterInfo::defaultPrinter(), QPrinter::HighResolution);
    printer.setPageOrientation(orientation);
    const int dpi = printer.resolution();
    const QRect paint = printer.pageLayout().paintRectPixels(dpi);
    const QRect full = printer.pageLayout().fullRectPixels(dpi);
    return {{dpi, dpi, paint.width(), paint.height()}, paint.left(), paint.top(), full.width(), full.height()};
}

// Dots on the sheet to pixels of the 100-dpi rendering.
int ToRender(int dots, int dpi) { return static_cast<int>(std::lround(double(dots) * kRenderDpi / dpi)); }

void ExpectNear(const Rect& got, const Rect& want) {
    SCOPED_TRACE(QStringLiteral("ink %1,%2-%3,%4, layout %5,%6-%7,%8")
                     .arg(got.left).arg(got.top).arg(got.right).arg(got.bottom)
                     .arg(want.left).arg(want.top).arg(want.right).arg(want.bottom)
                     .toStdString());
    EXPECT_NEAR(got.left, want.left, 1);
    EXPECT_NEAR(got.top, want.top, 1);
    EXPECT_NEAR(got.right, want.right, 1);
    EXPECT_NEAR(got.bottom, want.bottom, 1);
}

QRgb At(const QImage& page, int x, int y) { return page.pixel(x, y); }

}  // namespace

TEST(PrintCapture, PortraitPageShowsThePictureWhereTheLayoutPutsIt) {
    NEED_PDF_PRINTER();
    App();
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const std::string bmp = WriteQuadrantBmp(scratch.path(), 400, 300);

    PrintSettings options;
    options.enabled = 1;
    options.scalePercent = 100;
    options.hAlign = 1;
    options.vAlign = 2;
    options.marginBottom = 25;

    const auto before = VemarisPdfs();
    vemaris::platform::qt::QtPrinters printers;
    vemaris::platform::fake::FakeMessages messages;
    vemaris::PrintCapture(bmp, options, printers, messages);
    EXPECT_TRUE(messages.shown.empty());

    const QImage page = AwaitPrintedPage(before, scratch.path());
    ASSERT_FALSE(page.isNull()) << "no PDF with the picture appeared";
    page.save(QDir::tempPath() + QStringLiteral("/vemaris-print-portrait.png"));

    const PrinterFacts facts = DefaultPrinterFacts(QPageLayout::Portrait);
    ASSERT_NEAR(page.width(), ToRender(facts.sheetWidth, facts.page.dpiX), 1);
    const auto layout = vemaris::ComputePrintLayout(400, 300, facts.page, options);
    const Rect dots = vemaris::PictureTargetDots(layout, facts.page);
    const int dpi = facts.page.dpiX;
    const Rect want{ToRender(facts.offsetX + dots.left, dpi), ToRender(facts.offsetY + dots.top, dpi),
                    ToRender(facts.offsetX + dots.right, dpi), ToRender(facts.offsetY + dots.bottom, dpi)};
    const Rect ink = InkBox(page);
    ExpectNear(ink, want);
    // 4 x 3 inches: 100 % prints 100 picture pixels per inch.
    EXPECT_NEAR(ink.width(), 400, 1);
    EXPECT_NEAR(ink.height(), 300, 1);
    EXPECT_TRUE(Near(At(page, ink.left + 5, ink.top + 5), kTopLeft));
    EXPECT_TRUE(Near(At(page, ink.right - 5, ink.bottom - 5), kBottomRight));
}

TEST(PrintCapture, LandscapePageShowsThePictureWhereTheLayoutPutsIt) {
    NEED_PDF_PRINTER();
    App();
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const std::string bmp = WriteQuadrantBmp(scratch.path(), 300, 120);

    PrintSettings options;
    options.enabled = 1;
    options.orientation = 1;
    options.scalePercent = 150;
    options.hAlign = 2;
    options.vAlign = 1;
    options.marginRight = 30;

    const auto before = VemarisPdfs();
    vemaris::platform::qt::QtPrinters printers;
    vemaris::platform::fake::FakeMessages messages;
    vemaris::PrintCapture(bmp, options, printers, messages);
    EXPECT_TRUE(messages.shown.empty());

    const QImage sheet = AwaitPrintedPage(before, scratch.path());
    ASSERT_FALSE(sheet.isNull()) << "no PDF with the picture appeared";
    sheet.save(QDir::tempPath() + QStringLiteral("/vemaris-print-landscape.png"));

    // The CUPS filters put a landscape job onto a portrait sheet, turned a quarter; turned back,
    // the page reads as the job drew it.
    ASSERT_LT(sheet.width(), sheet.height());
    const QImage page = sheet.transformed(QTransform().rotate(kLandscapeTurnBack));

    const PrinterFacts facts = DefaultPrinterFacts(QPageLayout::Landscape);
    const int dpi = facts.page.dpiX;
    ASSERT_NEAR(page.width(), ToRender(facts.sheetWidth, dpi), 1);
    const auto layout = vemaris::ComputePrintLayout(300, 120, facts.page, options);
    const Rect dots = vemaris::PictureTargetDots(layout, facts.page);
    const Rect want{ToRender(facts.offsetX + dots.left, dpi), ToRender(facts.offsetY + dots.top, dpi),
                    ToRender(facts.offsetX + dots.right, dpi), ToRender(facts.offsetY + dots.bottom, dpi)};
    const Rect ink = InkBox(page);
    ExpectNear(ink, want);
    EXPECT_NEAR(ink.width(), 450, 1);
    EXPECT_NEAR(ink.height(), 180, 1);
    EXPECT_TRUE(Near(At(page, ink.left + 5, ink.top + 5), kTopLeft));
    EXPECT_TRUE(Near(At(page, ink.right - 5, ink.top + 5), kTopRight));
    EXPECT_TRUE(Near(At(page, ink.left + 5, ink.bottom - 5), kBottomLeft));
}

// The second print, of a good file, is the only new PDF: the first left nothing behind.
TEST(PrintCapture, DamagedTemporaryBmpShowsTheLoaderMessageAndPrintsNothing) {
    NEED_PDF_PRINTER();
    App();
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const std::string damaged = (scratch.path() + QStringLiteral("/damaged.bmp")).toStdString();
    std::ofstream(damaged, std::ios::binary) << "BM-this-is-not-a-picture";

    const auto before = VemarisPdfs();
    vemaris::platform::qt::QtPrinters printers;
    vemaris::platform::fake::FakeMessages messages;
    vemaris::PrintCapture(damaged, PrintSettings{}, printers, messages);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "BMPINFOヘッダーが読めません。");
    EXPECT_EQ(messages.shown[0].caption, "エラー");

    const std::string good = WriteQuadrantBmp(scratch.path(), 64, 64);
    vemaris::PrintCapture(good, PrintSettings{}, printers, messages);
    ASSERT_FALSE(AwaitPrintedPage(before, scratch.path()).isNull());
    std::set<QString> added;
    for (const QString& pdf : VemarisPdfs())
        if (!before.count(pdf)) added.insert(pdf);
    EXPECT_EQ(added.size(), 1u) << "a PDF was printed for the damaged file";
    EXPECT_EQ(messages.shown.size(), 1u);
}

TEST(PrintCapture, NoDefaultPrinterPrintsAndShowsNothing) {
    NEED_PDF_PRINTER();
    // No CUPS scheduler to ask, so no default printer (read once, before the first use).
    setenv("CUPS_SERVER", "/nonexistent/vemaris-print.sock", 1);
    App();
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const std::string bmp = WriteQuadrantBmp(scratch.path(), 64, 64);
    ASSERT_TRUE(QPrinterInfo::defaultPrinter().isNull());

    // With the scheduler out of reach nothing can be spooled; what is left to see is that the
    // job neither asks nor tells anything.
    vemaris::platform::qt::QtPrinters printers;
    vemaris::platform::fake::FakeMessages messages;
    vemaris::PrintCapture(bmp, PrintSettings{}, printers, messages);
    EXPECT_TRUE(messages.shown.empty());
}
