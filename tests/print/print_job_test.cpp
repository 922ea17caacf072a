/*
 * Runs PrintCapture against fake printers and fake message boxes, then inspects what reached them.
 * Each test writes its input to a per-test temporary directory, prints it, and checks the one
 * recorded job: printer, orientation, document name, each draw's source, target and clip in dots,
 * and whether the page was ended. Failure paths are checked through the single message shown and a
 * job that never started a document. VisibleSlice, which picks the part of a picture inside the
 * clip, is tested directly at the end.
 */
#include "print/print_job.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>

#include "imaging/dib_writer.h"
#include "platform/fake/fake_messages.h"
#include "platform/fake/fake_printer.h"
#include "print/print_layout.h"

namespace vemaris {
namespace platform {
// Lets gtest print a failing Rect as its four edges instead of raw bytes.
void PrintTo(const Rect& r, std::ostream* os) {
    *os << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}
}  // namespace platform

namespace {

namespace fs = std::filesystem;
using platform::MsgButtons;
using platform::MsgIcon;
using platform::Orientation;
using platform::Rect;
using platform::fake::FakeMessages;
using platform::fake::FakePrinters;
using platform::fake::PrintRecord;

// The fake printer: 600 dpi, printable area 4800 x 6800 dots in portrait. The default 10 mm
// margins are 236 dots (10 mm = 236.2 dots).
constexpr Rect kPortraitClip{236, 236, 4564, 6564};
// The same 236-dot margins as in portrait, with the page turned so that width and height swap.
constexpr Rect kLandscapeClip{236, 236, 6564, 4564};

class PrintJobTest : public ::testing::Test {
protected:
    PrintJobTest() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The directory is named after both suite and test, so no two tests share files.
        dir_ = fs::path(::testing::TempDir()) /
               ("vemaris-print-" + std::string(info->test_suite_name()) + "-" + info->name());
        // Clears anything an earlier run left behind before the directory is recreated.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    ~PrintJobTest() override {
        std::error_code ec;
        // Uses the error_code overload so that a failed removal cannot throw from the destructor.
        fs::remove_all(dir_, ec);
    }

    // A 24-bit BMP of the given size, as the capture job leaves it in the temporary folder.
    std::string Bmp(int width, int height) {
        Picture p(width, height);
        // Every call writes the same file name, so each call replaces the previous picture. The
        // orientation loop relies on this to reuse the path.
        const std::string path = (dir_ / "VM-TEMP.bmp").string();
        EXPECT_EQ(WriteDibFile(path, p, 24), DibWrite::Written);
        return path;
    }
    std::string File(const std::string& name, const std::string& bytes) {
        const std::string path = (dir_ / name).string();
        // The temporary stream is flushed and closed at the end of this statement, before the path
        // is returned.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    void Print(const std::string& path, const PrintSettings& options) {
        PrintCapture(path, options, printers, messages);
    }
    const PrintRecord& OnlyJob() {
        EXPECT_EQ(printers.jobs.size(), 1u);
        // at() throws when there is no job, so a missing job fails the test instead of reading
        // past the vector.
        return *printers.jobs.at(0);
    }

    FakePrinters printers;
    FakeMessages messages;

private:
    fs::path dir_;
};

PrintSettings Fit() {
    PrintSettings o;
    o.sizeMode = kPrintSizeFit;
    return o;
}

TEST_F(PrintJobTest, NoDefaultPrinterPrintsAndShowsNothing) {
    // With no default printer and no dialog asked for, there is nowhere to print. Nothing is drawn
    // and no message is shown.
    printers.defaultName.reset();
    Print(Bmp(32, 16), PrintSettings{});
    EXPECT_TRUE(printers.jobs.empty());
    EXPECT_EQ(printers.dialogs, 0);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(PrintJobTest, CancelInThePrintDialogPrintsAndShowsNothing) {
    PrintSettings o;
    o.showPrintDialog = 1;
    // The single queued answer, nullopt, is the dialog being cancelled.
    printers.dialogAnswers = {std::nullopt};
    Print(Bmp(32, 16), o);
    EXPECT_EQ(printers.dialogs, 1);
    EXPECT_TRUE(printers.jobs.empty());
    EXPECT_TRUE(messages.shown.empty());
}

// A wide picture in fit mode with automatic orientation would turn the default printer's page. A
// printer chosen in the dialog stays portrait instead, and its clip matches.
TEST_F(PrintJobTest, PrinterFromTheDialogKeepsItsOwnOrientation) {
    PrintSettings o = Fit();
    o.showPrintDialog = 1;
    o.orientation = 1;
    o.autoOrientation = 1;
    printers.dialogAnswers = {std::string("Other")};
    Print(Bmp(640, 100), o);
    const PrintRecord& job = OnlyJob();
    EXPECT_EQ(job.printer, "Other");
    EXPECT_EQ(job.orientation, Orientation::Portrait);
    EXPECT_EQ(job.document, "Vemaris");
    ASSERT_EQ(job.draws.size(), 1u);
    EXPECT_EQ(job.draws[0].clip, kPortraitClip);
    EXPECT_TRUE(job.ended);
}

// The default printer's orientation: the setting, or in fit mode with automatic orientation the
// picture's shape against the printer's own page before anything was changed.
TEST_F(PrintJobTest, DefaultPrinterOrientation) {
    struct Case {
        const char* name;
        int sizeMode, autoOrientation, orientation;
        int width, height;
        Orientation printerDefault;
        Orientation expected;
    };
    const Case cases[] = {
        {"setting portrait", kPrintSizeScale, 0, 0, 64, 32, Orientation::Portrait, Orientation::Portrait},
        {"setting landscape", kPrintSizeScale, 0, 1, 64, 32, Orientation::Portrait, Orientation::Landscape},
        {"any non-zero setting is landscape", kPrintSizeScale, 0, 7, 64, 32, Orientation::Portrait,
         Orientation::Landscape},
        {"automatic ignored when scaling", kPrintSizeScale, 1, 0, 64, 32, Orientation::Portrait,
         Orientation::Portrait},
        {"fit without automatic", kPrintSizeFit, 0, 1, 32, 64, Orientation::Portrait, Orientation::Landscape},
        {"wide picture, portrait page", kPrintSizeFit, 1, 0, 64, 32, Orientation::Portrait,
         Orientation::Landscape},
        {"tall picture, portrait page", kPrintSizeFit, 1, 1, 32, 64, Orientation::Portrait,
         Orientation::Portrait},
        {"square picture, portrait page", kPrintSizeFit, 1, 1, 32, 32, Orientation::Portrait,
         Orientation::Portrait},
        {"wide picture, landscape page", kPrintSizeFit, 1, 0, 64, 32, Orientation::Landscape,
         Orientation::Portrait},
        {"tall picture, landscape page", kPrintSizeFit, 1, 0, 32, 64, Orientation::Landscape,
         Orientation::Landscape},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh fake printer, so the job count starts at zero and the page's own
        // orientation can differ per case.
        FakePrinters fresh;
        fresh.defaultOrientation = c.printerDefault;
        PrintSettings o;
        o.sizeMode = c.sizeMode;
        o.autoOrientation = c.autoOrientation;
        o.orientation = c.orientation;
        // The message sink is the fixture's, shared across cases. Only the jobs are checked per
        // case.
        PrintCapture(Bmp(c.width, c.height), o, fresh, messages);
        ASSERT_EQ(fresh.jobs.size(), 1u);
        EXPECT_EQ(fresh.jobs[0]->orientation, c.expected);
        ASSERT_EQ(fresh.jobs[0]->draws.size(), 1u);
        // The layout uses the page as turned.
        EXPECT_EQ(fresh.jobs[0]->draws[0].clip,
                  c.expected == Orientation::Landscape ? kLandscapeClip : kPortraitClip);
    }
    EXPECT_EQ(printers.dialogs, 0);
}

TEST_F(PrintJobTest, UnloadableFileShowsTheLoaderMessageAndPrintsNothing) {
    struct Case {
        const char* name;
        std::optional<std::string> bytes;  // nullopt: no file at all
        std::string message;               // "%s" stands for the path
        const char* fixture = nullptr;     // a damaged file of the imaging tests instead of `bytes`
    };
    const Case cases[] = {
        {"missing", std::nullopt, "ファイル '%s' を開けません。"},
        {"short header", std::string("BM\x10", 3), "ファイルヘッダーが読めません。"},
        {"not a BMP", std::string(60, 'x'), "このファイルはBMPファイルではありません。"},
        {"short information header", "", "BMPINFOヘッダーが読めません。", "short-info-header.bmp"},
        {"old OS/2 header", "", "この形式は扱えません。", "core-header.bmp"},
        {"huge dimensions", "", "ファイルが大きすぎます。", "huge-dimensions.bmp"},
        {"cut-off pixels", "", "読み込みエラーが発生しました。", "truncated-pixels.bmp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakePrinters fresh;
        FakeMessages shown;
        // For the missing case, a real file is created and then removed, so the path is well
        // formed but absent.
        std::string path = c.bytes ? File("damaged.bmp", *c.bytes) : File("gone.bmp", "");
        if (!c.bytes) fs::remove(path);
        // Fixture cases take a damaged file from the shared test data instead. The empty
        // damaged.bmp written just above is not used for them.
        if (c.fixture) path = std::string(VEMARIS_TEST_DATA) + "/imaging/" + c.fixture;
        PrintCapture(path, PrintSettings{}, fresh, shown);
        ASSERT_EQ(shown.shown.size(), 1u);
        std::string expected = c.message;
        // Substitutes the actual path for %s before comparing the whole message text.
        if (const auto at = expected.find("%s"); at != std::string::npos) expected.replace(at, 2, path);
        EXPECT_EQ(shown.shown[0].text, expected);
        EXPECT_EQ(shown.shown[0].caption, "エラー");
        EXPECT_EQ(shown.shown[0].icon, MsgIcon::Stop);
        EXPECT_EQ(shown.shown[0].buttons, MsgButtons::Ok);
        // The printer was taken but no document was started.
        ASSERT_EQ(fresh.jobs.size(), 1u);
        // The printer was opened before the file failed to load. The job exists but has no
        // document name, no draws and no end.
        EXPECT_EQ(fresh.jobs[0]->document, "");
        EXPECT_TRUE(fresh.jobs[0]->draws.empty());
        EXPECT_FALSE(fresh.jobs[0]->ended);
    }
}

TEST_F(PrintJobTest, SmallPictureIsDrawnWholeAtItsLayoutRectangle) {
    Print(Bmp(320, 240), Fit());
    const PrintRecord& job = OnlyJob();
    EXPECT_EQ(job.document, "Vemaris");
    EXPECT_TRUE(job.ended);
    EXPECT_TRUE(messages.shown.empty());
    ASSERT_EQ(job.draws.size(), 1u);
    const PrintRecord::Draw& d = job.draws[0];
    // 320 x 240 pixels at 100 per inch is 3.2 x 2.4 in, which is 1920 x 1440 dots. The target
    // starts at 234 rather than the clip's 236 because the 10 mm margin becomes 39 hundredths of
    // an inch, and 39 x 6 = 234.
    EXPECT_EQ(d.width, 320);
    EXPECT_EQ(d.height, 240);
    EXPECT_EQ(d.source, (Rect{0, 0, 320, 240}));
    // Top-left at (0.39 in, 0.39 in), 3.2 x 2.4 inches at 600 dpi.
    EXPECT_EQ(d.target, (Rect{234, 234, 2154, 1674}));
    EXPECT_EQ(d.clip, kPortraitClip);
}

TEST_F(PrintJobTest, BottomRightPictureEndsOnTheMarginLines) {
    PrintSettings o;
    o.hAlign = 2;
    o.vAlign = 2;
    // 100 x 50 pixels is 600 x 300 dots. The right edge is 4566 - 600 = 3966 and the bottom edge
    // is 6564 - 300 = 6264. The right edge sits two dots past the clip, because the logical margin
    // is rounded while the clip is computed in dots.
    Print(Bmp(100, 50), o);
    const PrintRecord& job = OnlyJob();
    ASSERT_EQ(job.draws.size(), 1u);
    // R = 761 and B = -1094 in 0.01-inch units: 4566 and 6564 dots.
    EXPECT_EQ(job.draws[0].target, (Rect{3966, 6264, 4566, 6564}));
}

TEST_F(PrintJobTest, HugeScaleHandsOnlyTheVisiblePixels) {
    PrintSettings o;
    o.scalePercent = 9999;
    Print(Bmp(100, 50), o);
    const PrintRecord& job = OnlyJob();
    ASSERT_EQ(job.draws.size(), 1u);
    const PrintRecord::Draw& d = job.draws[0];
    // The whole picture would span 59994 x 29994 dots from (234, 234); the clip ends at
    // 4564 x 6564, inside pixel column 7 and row 10.
    EXPECT_EQ(d.source, (Rect{0, 0, 8, 11}));
    // Each pixel is 599.94 dots wide and 599.88 tall. From 234, the clip ends (4564 - 234) /
    // 599.94, about 7.2 pixels in, and (6564 - 234) / 599.88, about 10.6, so columns 0..7 and rows
    // 0..10 are sent. The target is scaled to match those 8 and 11 pixels.
    EXPECT_EQ(d.target, (Rect{234, 234, 234 + 8 * 59994 / 100, 234 + 11 * 29994 / 50}));
    EXPECT_EQ(d.clip, kPortraitClip);
}

TEST_F(PrintJobTest, CrossedMarginsPrintABlankPage) {
    PrintSettings o = Fit();
    // 120 mm on each side is more than the page's width, so nothing is drawn, yet the job still
    // ends the page.
    o.marginLeft = 120;
    o.marginRight = 120;
    Print(Bmp(64, 32), o);
    const PrintRecord& job = OnlyJob();
    EXPECT_TRUE(job.draws.empty());
    EXPECT_TRUE(job.ended);
}

TEST(VisibleSlice, Cases) {
    struct Case {
        const char* name;
        int width, height;
        Rect target, clip;
        std::optional<PictureSlice> expected;
    };
    // The 10 x 5 picture drawn over 120 x 60 dots makes each pixel 12 dots. A clip of 136..160
    // gives source columns (136 - 100) / 12 = 3 to 5. A clip that cuts inside pixels is widened to
    // whole pixels in both source and target. In "shrunk", ten pixels share a dot, so dots 50..100
    // map to pixels 500..1000. In "far out", each pixel spans about 2^31 dots and pixel 1 starts
    // at dot 0.
    const Case cases[] = {
        {"inside", 10, 5, {100, 100, 220, 160}, {0, 0, 1000, 1000},
         PictureSlice{{0, 0, 10, 5}, {100, 100, 220, 160}}},
        {"cut at pixel edges", 10, 5, {100, 100, 220, 160}, {136, 112, 160, 124},
         PictureSlice{{3, 1, 5, 2}, {136, 112, 160, 124}}},
        {"cut inside pixels", 10, 5, {100, 100, 220, 160}, {137, 113, 159, 123},
         PictureSlice{{3, 1, 5, 2}, {136, 112, 160, 124}}},
        {"shrunk", 1000, 10, {0, 0, 100, 1}, {50, 0, 100, 1},
         PictureSlice{{500, 0, 1000, 10}, {50, 0, 100, 1}}},
        {"outside", 10, 5, {100, 100, 220, 160}, {300, 0, 400, 1000}, std::nullopt},
        {"touching", 10, 5, {100, 100, 220, 160}, {220, 100, 300, 160}, std::nullopt},
        {"inverted clip", 10, 5, {100, 100, 220, 160}, {200, 100, 120, 160}, std::nullopt},
        {"mirrored target", 10, 5, {220, 100, 100, 160}, {0, 0, 1000, 1000}, std::nullopt},
        {"empty picture", 0, 5, {100, 100, 220, 160}, {0, 0, 1000, 1000}, std::nullopt},
        {"far out", 2, 2, {-2147483647, -2147483647, 2147483647, 2147483647}, {0, 0, 10, 10},
         PictureSlice{{1, 1, 2, 2}, {0, 0, 2147483647, 2147483647}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto got = VisibleSlice(c.width, c.height, c.target, c.clip);
        // Presence is compared first, so a wrong nullopt fails here before any field is read.
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        if (!got) continue;
        EXPECT_EQ(got->source, c.expected->source);
        EXPECT_EQ(got->target, c.expected->target);
    }
}

}  // namespace
}  // namespace vemaris
