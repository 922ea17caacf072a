/*
 * Checks how MakeOutputFileName builds a capture's full path from SaveSettings, an OutputFormat
 * and a CaptureTime. Each table case starts from DefaultOptions, applies its change lambda and
 * compares the whole path, so the folder choice, prefix, zero-padded number or date-time stamp,
 * single name and extension are pinned at once. NamesOfCaptures imitates a run of jobs by naming
 * and then calling SetNextNumber. The wrap tests use it to show that storing a number too wide for
 * the digit count restarts it at 1, while a number assigned straight to nextNumber is printed in
 * full.
 */
#include "capture/naming.h"
#include "settings/settings.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace vemaris {
namespace {

// Year 2002, month 3, day 5, 09:07:08; the date-and-time cases expect these as 20020305-090708,
// and the trailing fields show up in no expected name here.
const CaptureTime kTime{2002, 3, 5, 9, 7, 8, 2, 0};

// The save settings as a fresh installation has them, with a separate JPEG folder.
SaveSettings DefaultOptions() {
    // The constructor argument becomes the BMP folder, which is why every Bmp row expects the pics
    // folder while Jpeg rows use jpegFolder.
    SaveSettings o("/home/taro/pics");
    o.jpegFolder = "/home/taro/jpeg";
    return o;
}

// One table row: a label printed on failure, an optional edit of the defaults (empty means keep
// them), the format asked for and the full expected path.
struct NameCase {
    const char* what;
    std::function<void(SaveSettings&)> change;
    OutputFormat format;
    const char* expected;
};

TEST(MakeOutputFileName, NamesInEveryMode) {
    // fileMode 0 selects the fixed singleName; the defaults use the numbered mode, which an
    // out-of-range value such as 5 also falls back to.
    const auto single = [](SaveSettings& o) { o.fileMode = 0; };
    // numbering 1 replaces the zero-padded counter with YYYYMMDD-HHMMSS taken from the
    // CaptureTime.
    const auto dated = [](SaveSettings& o) { o.numbering = 1; };
    const std::vector<NameCase> cases = {
        {"sequence, defaults", {}, OutputFormat::Bmp, "/home/taro/pics/VM-00001.bmp"},
        {"sequence, defaults, jpeg", {}, OutputFormat::Jpeg, "/home/taro/jpeg/VM-00001.jpg"},
        {"date and time", dated, OutputFormat::Bmp, "/home/taro/pics/VM-20020305-090708.bmp"},
        {"date and time, jpeg", dated, OutputFormat::Jpeg,
         "/home/taro/jpeg/VM-20020305-090708.jpg"},
        {"single name", single, OutputFormat::Bmp, "/home/taro/pics/VM-CAPTUER.bmp"},
        {"single name, jpeg", single, OutputFormat::Jpeg, "/home/taro/jpeg/VM-CAPTUER.jpg"},
        {"single name ignores prefix and number",
         [](SaveSettings& o) { o.fileMode = 0; o.prefix = "x"; o.nextNumber = 77; o.numbering = 1; },
         OutputFormat::Bmp, "/home/taro/pics/VM-CAPTUER.bmp"},
        {"changed single name and extension",
         [](SaveSettings& o) { o.fileMode = 0; o.singleName = "画面"; o.jpegExt = "jpeg"; },
         OutputFormat::Jpeg, "/home/taro/jpeg/画面.jpeg"},
        {"prefix, 3 digits", [](SaveSettings& o) { o.prefix = "shot_"; o.digits = 3; o.nextNumber = 42; },
         OutputFormat::Bmp, "/home/taro/pics/shot_042.bmp"},
        {"Japanese prefix, date", [](SaveSettings& o) { o.prefix = "画面-"; o.numbering = 1; },
         OutputFormat::Jpeg, "/home/taro/jpeg/画面-20020305-090708.jpg"},
        {"empty prefix", [](SaveSettings& o) { o.prefix.clear(); o.digits = 1; o.nextNumber = 7; },
         OutputFormat::Bmp, "/home/taro/pics/7.bmp"},
        {"8 digits, eight nines", [](SaveSettings& o) { o.digits = 8; o.nextNumber = 99999999; },
         OutputFormat::Bmp, "/home/taro/pics/VM-99999999.bmp"},
        {"number wider than the digits is not cut", [](SaveSettings& o) { o.nextNumber = 123456; },
         OutputFormat::Bmp, "/home/taro/pics/VM-123456.bmp"},
        {"minus sign inside the padding", [](SaveSettings& o) { o.nextNumber = -5; },
         OutputFormat::Bmp, "/home/taro/pics/VM--0005.bmp"},
        {"changed extensions", [](SaveSettings& o) { o.bmpExt = "dib"; },
         OutputFormat::Bmp, "/home/taro/pics/VM-00001.dib"},
        {"empty extension keeps the dot", [](SaveSettings& o) { o.jpegExt.clear(); },
         OutputFormat::Jpeg, "/home/taro/jpeg/VM-00001."},
        {"folder ending in / gives //", [](SaveSettings& o) { o.bmpFolder = "/media/stick/"; },
         OutputFormat::Bmp, "/media/stick//VM-00001.bmp"},
        {"empty folder starts at /", [](SaveSettings& o) { o.bmpFolder.clear(); },
         OutputFormat::Bmp, "/VM-00001.bmp"},
        {"fileMode out of range names like mode 1", [](SaveSettings& o) { o.fileMode = 5; },
         OutputFormat::Bmp, "/home/taro/pics/VM-00001.bmp"},
        // Digit counts from a damaged file are held to 1..8 instead of making a huge field.
        {"digits 0 pads to 1", [](SaveSettings& o) { o.digits = 0; o.nextNumber = 3; },
         OutputFormat::Bmp, "/home/taro/pics/VM-3.bmp"},
        {"digits -4 pads to 1", [](SaveSettings& o) { o.digits = -4; o.nextNumber = 3; },
         OutputFormat::Bmp, "/home/taro/pics/VM-3.bmp"},
        {"digits 2000000000 pads to 8", [](SaveSettings& o) { o.digits = 2000000000; },
         OutputFormat::Bmp, "/home/taro/pics/VM-00000001.bmp"},
    };
    for (const NameCase& c : cases) {
        // A fresh copy for each case, so one lambda's edits never carry over to the next row.
        SaveSettings o = DefaultOptions();
        // An empty std::function is skipped, which is how the rows with {} run on the plain
        // defaults.
        if (c.change) c.change(o);
        EXPECT_EQ(MakeOutputFileName(o, c.format, kTime), c.expected) << c.what;
    }
}

// Both formats named from one CaptureTime share the stem, so with both folders the same only the
// extension tells the BMP from its JPEG.
TEST(MakeOutputFileName, DateNamesOfOneCaptureDifferOnlyInExtension) {
    SaveSettings o = DefaultOptions();
    o.numbering = 1;
    o.bmpFolder = o.jpegFolder = "/out";
    // The last second of 1999 checks every date field at its two-digit upper end.
    const CaptureTime late{1999, 12, 31, 23, 59, 59, 5, 999};
    EXPECT_EQ(MakeOutputFileName(o, OutputFormat::Bmp, late), "/out/VM-19991231-235959.bmp");
    EXPECT_EQ(MakeOutputFileName(o, OutputFormat::Jpeg, late), "/out/VM-19991231-235959.jpg");
}

// What a run of captures names: each job reads the number, then moves it on by one.
std::vector<std::string> NamesOfCaptures(SaveSettings save, int captures) {
    std::vector<std::string> names;
    for (int i = 0; i < captures; ++i) {
        names.push_back(MakeOutputFileName(save, OutputFormat::Bmp, kTime));
        // The number moves on through SetNextNumber rather than plain assignment, so its restart
        // rule applies between captures.
        save.SetNextNumber(save.nextNumber + 1);
    }
    return names;
}

TEST(MakeOutputFileName, SequenceNamesAcrossTheWrap) {
    struct Case {
        int digits, first, captures;
        std::vector<std::string> names;
    };
    // With 2 digits, 98 and 99 print as they are, then 100 does not fit and restarts at 1, giving
    // VM-01. With 1 digit, -3 was set directly and prints as --3, but -2 needs two places once
    // stored and restarts at 1.
    const Case cases[] = {
        {2, 98, 3, {"/p/VM-98.bmp", "/p/VM-99.bmp", "/p/VM-01.bmp"}},
        {8, 99999998, 3, {"/p/VM-99999998.bmp", "/p/VM-99999999.bmp", "/p/VM-00000001.bmp"}},
        {1, 1, 11, {"/p/VM-1.bmp", "/p/VM-2.bmp", "/p/VM-3.bmp", "/p/VM-4.bmp", "/p/VM-5.bmp",
                    "/p/VM-6.bmp", "/p/VM-7.bmp", "/p/VM-8.bmp", "/p/VM-9.bmp", "/p/VM-1.bmp",
                    "/p/VM-2.bmp"}},
        // The minus sign takes one of the two places.
        {2, -3, 5, {"/p/VM--3.bmp", "/p/VM--2.bmp", "/p/VM--1.bmp", "/p/VM-00.bmp", "/p/VM-01.bmp"}},
        {1, -3, 2, {"/p/VM--3.bmp", "/p/VM-1.bmp"}},
    };
    for (const Case& c : cases) {
        // Only digits and the first number change; prefix, extension and numbering mode stay at
        // their defaults.
        SaveSettings save("/p");
        save.digits = c.digits;
        save.nextNumber = c.first;
        EXPECT_EQ(NamesOfCaptures(save, c.captures), c.names) << c.digits << " digits from " << c.first;
    }
}

TEST(MakeOutputFileName, FewerDigitsRestartTheNumberWhenStored) {
    SaveSettings save("/p");
    save.nextNumber = 1234;
    save.digits = 3;
    // 1234 needs four places but digits is 3, so storing it again through SetNextNumber restarts
    // it at 1 and the name becomes VM-001.
    save.SetNextNumber(save.nextNumber);
    EXPECT_EQ(MakeOutputFileName(save, OutputFormat::Jpeg, kTime), "/p/VM-001.jpg");
}

} // namespace
} // namespace vemaris
