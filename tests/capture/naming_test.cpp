#include "capture/naming.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace vemaris {
namespace {

const CaptureTime kTime{2002, 3, 5, 9, 7, 8, 2, 0};

// The save settings as a fresh installation has them, with fixed folders.
NamingOptions DefaultOptions() {
    NamingOptions o;
    o.bmpFolder = "/home/taro/pics";
    o.jpegFolder = "/home/taro/jpeg";
    o.fileMode = 1;
    o.singleName = "VM-CAPTUER";
    o.prefix = "VM-";
    o.numbering = 0;
    o.digits = 5;
    o.nextNumber = 1;
    o.bmpExt = "bmp";
    o.jpegExt = "jpg";
    return o;
}

struct NameCase {
    const char* what;
    std::function<void(NamingOptions&)> change;
    OutputFormat format;
    const char* expected;
};

TEST(MakeOutputFileName, NamesInEveryMode) {
    const auto single = [](NamingOptions& o) { o.fileMode = 0; };
    const auto dated = [](NamingOptions& o) { o.numbering = 1; };
    const std::vector<NameCase> cases = {
        {"sequence, defaults", {}, OutputFormat::Bmp, "/home/taro/pics/VM-00001.bmp"},
        {"sequence, defaults, jpeg", {}, OutputFormat::Jpeg, "/home/taro/jpeg/VM-00001.jpg"},
        {"date and time", dated, OutputFormat::Bmp, "/home/taro/pics/VM-20020305-090708.bmp"},
        {"date and time, jpeg", dated, OutputFormat::Jpeg,
         "/home/taro/jpeg/VM-20020305-090708.jpg"},
        {"single name", single, OutputFormat::Bmp, "/home/taro/pics/VM-CAPTUER.bmp"},
        {"single name, jpeg", single, OutputFormat::Jpeg, "/home/taro/jpeg/VM-CAPTUER.jpg"},
        {"single name ignores prefix and number",
         [](NamingOptions& o) { o.fileMode = 0; o.prefix = "x"; o.nextNumber = 77; o.numbering = 1; },
         OutputFormat::Bmp, "/home/taro/pics/VM-CAPTUER.bmp"},
        {"changed single name and extension",
         [](NamingOptions& o) { o.fileMode = 0; o.singleName = "画面"; o.jpegExt = "jpeg"; },
         OutputFormat::Jpeg, "/home/taro/jpeg/画面.jpeg"},
        {"prefix, 3 digits", [](NamingOptions& o) { o.prefix = "shot_"; o.digits = 3; o.nextNumber = 42; },
         OutputFormat::Bmp, "/home/taro/pics/shot_042.bmp"},
        {"Japanese prefix, date", [](NamingOptions& o) { o.prefix = "画面-"; o.numbering = 1; },
         OutputFormat::Jpeg, "/home/taro/jpeg/画面-20020305-090708.jpg"},
        {"empty prefix", [](NamingOptions& o) { o.prefix.clear(); o.digits = 1; o.nextNumber = 7; },
         OutputFormat::Bmp, "/home/taro/pics/7.bmp"},
        {"8 digits, eight nines", [](NamingOptions& o) { o.digits = 8; o.nextNumber = 99999999; },
         OutputFormat::Bmp, "/home/taro/pics/VM-99999999.bmp"},
        {"number wider than the digits is not cut", [](NamingOptions& o) { o.nextNumber = 123456; },
         OutputFormat::Bmp, "/home/taro/pics/VM-123456.bmp"},
        {"minus sign inside the padding", [](NamingOptions& o) { o.nextNumber = -5; },
         OutputFormat::Bmp, "/home/taro/pics/VM--0005.bmp"},
        {"changed extensions", [](NamingOptions& o) { o.bmpExt = "dib"; },
         OutputFormat::Bmp, "/home/taro/pics/VM-00001.dib"},
        {"empty extension keeps the dot", [](NamingOptions& o) { o.jpegExt.clear(); },
         OutputFormat::Jpeg, "/home/taro/jpeg/VM-00001."},
        {"folder ending in / gives //", [](NamingOptions& o) { o.bmpFolder = "/media/stick/"; },
         OutputFormat::Bmp, "/media/stick//VM-00001.bmp"},
        {"empty folder starts at /", [](NamingOptions& o) { o.bmpFolder.clear(); },
         OutputFormat::Bmp, "/VM-00001.bmp"},
        {"fileMode out of range names like mode 1", [](NamingOptions& o) { o.fileMode = 5; },
         OutputFormat::Bmp, "/home/taro/pics/VM-00001.bmp"},
        // Digit counts from a damaged file are held to 1..8 instead of making a huge field.
        {"digits 0 pads to 1", [](NamingOptions& o) { o.digits = 0; o.nextNumber = 3; },
         OutputFormat::Bmp, "/home/taro/pics/VM-3.bmp"},
        {"digits -4 pads to 1", [](NamingOptions& o) { o.digits = -4; o.nextNumber = 3; },
         OutputFormat::Bmp, "/home/taro/pics/VM-3.bmp"},
        {"digits 2000000000 pads to 8", [](NamingOptions& o) { o.digits = 2000000000; },
         OutputFormat::Bmp, "/home/taro/pics/VM-00000001.bmp"},
    };
    for (const NameCase& c : cases) {
        NamingOptions o = DefaultOptions();
        if (c.change) c.change(o);
        EXPECT_EQ(MakeOutputFileName(o, c.format, kTime), c.expected) << c.what;
    }
}

TEST(MakeOutputFileName, DateNamesOfOneCaptureDifferOnlyInExtension) {
    NamingOptions o = DefaultOptions();
    o.numbering = 1;
    o.bmpFolder = o.jpegFolder = "/out";
    const CaptureTime late{1999, 12, 31, 23, 59, 59, 5, 999};
    EXPECT_EQ(MakeOutputFileName(o, OutputFormat::Bmp, late), "/out/VM-19991231-235959.bmp");
    EXPECT_EQ(MakeOutputFileName(o, OutputFormat::Jpeg, late), "/out/VM-19991231-235959.jpg");
}

TEST(WrapSequenceNumber, LongerDecimalTextThanDigitsBecomesOne) {
    struct Case {
        int number, digits, stored;
    };
    const Case cases[] = {
        {99, 2, 99},   {100, 2, 1},       {999, 3, 999},         {1000, 3, 1},
        {99999999, 8, 99999999},          {100000000, 8, 1},     {9, 1, 9},
        {10, 1, 1},    {-5, 1, 1},        {-5, 2, -5},           {-10, 2, 1},
        {1234, 3, 1},  {1234, 5, 1234},   {0, 1, 0},             {5, 0, 1},
        {2147483647, 8, 1},               {-2147483647 - 1, 8, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WrapSequenceNumber(c.number, c.digits), c.stored)
            << c.number << " with " << c.digits << " digits";
}

TEST(WrapSequenceNumber, OneDigitRunsOneToNineThenStartsAgain) {
    std::vector<int> run;
    int n = 1;
    for (int i = 0; i < 11; ++i) {
        run.push_back(n);
        n = WrapSequenceNumber(n + 1, 1);
    }
    EXPECT_EQ(run, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 1, 2}));
}

} // namespace
} // namespace vemaris
