#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <cstdlib>
#include <sys/resource.h>
#include <unistd.h>

#include "imaging/colour_tables.h"
#include "imaging/dib_writer.h"
#include "imaging_test_support.h"

namespace vemaris {
namespace {

using test::ScratchDir;

struct LayoutCase {
    int bits;
    std::uint32_t stride;
    std::uint32_t tableBytes;
    std::uint32_t fileBytes;
};

class DibWriterLayout : public ::testing::TestWithParam<LayoutCase> {};

// A 10 x 10 picture at each depth: sizes, offsets, every header field and the colour table.
TEST_P(DibWriterLayout, HeaderTableAndSizes) {
    const LayoutCase c = GetParam();
    ScratchDir dir;
    Picture picture = test::MakeTestPicture(10, 10);
    ASSERT_EQ(WriteDibFile(dir.file("out.bmp"), picture, c.bits), DibWrite::Written);
    const auto bytes = test::ReadBytes(dir.file("out.bmp"));
    ASSERT_EQ(bytes.size(), c.fileBytes);
    EXPECT_EQ(c.fileBytes, 54 + c.tableBytes + c.stride * 10);

    const BitmapFileHeader fh = LoadFileHeader(bytes.data());
    EXPECT_EQ(fh.type, 0x4D42);
    EXPECT_EQ(fh.size, c.fileBytes);
    EXPECT_EQ(fh.reserved1, 0);
    EXPECT_EQ(fh.reserved2, 0);
    EXPECT_EQ(fh.offBits, 54 + c.tableBytes);
    const BitmapInfoHeader ih = LoadInfoHeader(bytes.data() + 14);
    EXPECT_EQ(ih.size, 40u);
    EXPECT_EQ(ih.width, 10);
    EXPECT_EQ(ih.height, 10);
    EXPECT_EQ(ih.planes, 1);
    EXPECT_EQ(ih.bitCount, c.bits);
    EXPECT_EQ(ih.compression, 0u);
    EXPECT_EQ(ih.sizeImage, 0u);
    EXPECT_EQ(ih.xPelsPerMeter, 0);
    EXPECT_EQ(ih.yPelsPerMeter, 0);
    EXPECT_EQ(ih.clrUsed, 0u);
    EXPECT_EQ(ih.clrImportant, 0u);

    const auto table = StandardColourTable(c.bits);
    ASSERT_EQ(table.size() * 4, c.tableBytes);
    for (std::size_t i = 0; i < table.size(); ++i) {
        const std::uint8_t* e = bytes.data() + 54 + 4 * i;
        EXPECT_EQ((Rgbq{e[0], e[1], e[2], e[3]}), table[i]) << "entry " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, DibWriterLayout,
                         ::testing::Values(LayoutCase{1, 4, 8, 102}, LayoutCase{4, 8, 64, 198},
                                           LayoutCase{8, 12, 1024, 1198}, LayoutCase{16, 20, 0, 254},
                                           LayoutCase{24, 32, 0, 374}, LayoutCase{32, 40, 0, 454}),
                         [](const auto& p) { return std::to_string(p.param.bits) + "bits"; });

TEST(ColourTables, FixedEntries) {
    const auto mono = StandardColourTable(1);
    ASSERT_EQ(mono.size(), 2u);
    EXPECT_EQ(mono[0], test::Colour(0, 0, 0));
    EXPECT_EQ(mono[1], test::Colour(255, 255, 255));

    const auto vga = StandardColourTable(4);
    ASSERT_EQ(vga.size(), 16u);
    EXPECT_EQ(vga[1], test::Colour(128, 0, 0));
    EXPECT_EQ(vga[7], test::Colour(192, 192, 192));
    EXPECT_EQ(vga[8], test::Colour(128, 128, 128));
    EXPECT_EQ(vga[12], test::Colour(0, 0, 255));
    EXPECT_EQ(vga[15], test::Colour(255, 255, 255));

    const auto full = StandardColourTable(8);
    ASSERT_EQ(full.size(), 256u);
    const auto statics = StaticSystemColours();
    for (std::size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(full[i], statics[i]);
        EXPECT_EQ(full[246 + i], statics[10 + i]);
    }
    EXPECT_EQ(statics[8], test::Colour(192, 220, 192));
    EXPECT_EQ(statics[10], test::Colour(255, 251, 240));
    EXPECT_EQ(full[10 + 36 * 5 + 6 * 2 + 1], test::Colour(255, 102, 51));  // cube: red-major
    for (std::size_t i = 226; i < 246; ++i) {
        EXPECT_EQ(full[i].red, full[i].green);
        EXPECT_EQ(full[i].red, full[i].blue);
        EXPECT_NE(full[i].red % 51, 0) << "grey " << i << " repeats a cube grey";
        if (i > 226) {
            EXPECT_GT(full[i].red, full[i - 1].red);
        }
    }
    for (int bits : {16, 24, 32, 2}) EXPECT_TRUE(StandardColourTable(bits).empty());
}

// Every table colour maps to an equal entry, so reducing twice changes nothing; near colours go
// to the expected entries, with the first of equal entries winning.
TEST(ColourTables, NearestColourIsStable) {
    for (int bits : {1, 4, 8}) {
        const auto table = StandardColourTable(bits);
        const std::uint8_t* lut = NearestIndexTable(bits);
        for (const Rgbq& c : table)
            EXPECT_EQ(table[lut[NearestIndexKey(c.red, c.green, c.blue)]], c) << bits << " bits";
    }
    struct Near { int bits; std::uint8_t r, g, b; int index; };
    for (const Near& n : {Near{1, 100, 100, 100, 0}, Near{1, 200, 180, 190, 1}, Near{1, 255, 0, 0, 0},
                          Near{4, 250, 10, 10, 9}, Near{4, 120, 0, 0, 1}, Near{4, 200, 200, 190, 7},
                          Near{8, 0, 0, 0, 0}, Near{8, 255, 255, 255, 225}, Near{8, 250, 250, 250, 225},
                          Near{8, 190, 218, 190, 8}, Near{8, 60, 60, 60, 230}})
        EXPECT_EQ(NearestIndexTable(n.bits)[NearestIndexKey(n.r, n.g, n.b)], n.index)
            << n.bits << " bits: " << int(n.r) << "," << int(n.g) << "," << int(n.b);

    Picture once = test::MakeTestPicture(64, 64);
    ReduceColours(once, 8);
    Picture twice = once.clone();
    ReduceColours(twice, 8);
    EXPECT_TRUE(std::equal(once.data(), once.data() + once.stride() * 64, twice.data()));
}

TEST(DibWriter, PacksRowsBottomUpFromTheHighBits) {
    Picture picture(10, 2);
    picture.setPixel(0, 1, 0xFFFFFF);  // bottom row: white at x = 0 and x = 9
    picture.setPixel(9, 1, 0xFFFFFF);
    picture.setPixel(1, 0, 0xFF0000);  // top row: red at x = 1
    std::vector<std::uint8_t> rows(DibStride(10, 1) * 2, 0xAA);
    PackDibRows(picture, 1, rows.data());
    EXPECT_EQ(rows, (std::vector<std::uint8_t>{0x80, 0x40, 0, 0, 0, 0, 0, 0}));

    rows.assign(DibStride(10, 4) * 2, 0xAA);
    PackDibRows(picture, 4, rows.data());
    EXPECT_EQ(rows, (std::vector<std::uint8_t>{0xF0, 0, 0, 0, 0x0F, 0, 0, 0,  //
                                               0x09, 0, 0, 0, 0, 0, 0, 0}));

    rows.assign(DibStride(10, 16) * 2, 0xAA);
    PackDibRows(picture, 16, rows.data());
    EXPECT_EQ(rows[0], 0xFF);
    EXPECT_EQ(rows[1], 0x7F);  // white in 5-5-5, top bit unused
    EXPECT_EQ(rows[20 + 2], 0x00);
    EXPECT_EQ(rows[20 + 3], 0x7C);  // red
}

TEST(DibWriter, RefusesBadArgumentsWithoutTouchingAnything) {
    ScratchDir dir;
    Picture picture = test::MakeTestPicture(4, 4);
    Picture empty;
    for (int bits : {0, 2, 15, 64, -8}) {
        EXPECT_EQ(WriteDibFile(dir.file("bad.bmp"), picture, bits), DibWrite::Refused) << bits;
    }
    EXPECT_EQ(WriteDibFile("", picture, 24), DibWrite::Refused);
    EXPECT_EQ(WriteDibFile(dir.file("bad.bmp"), empty, 24), DibWrite::Refused);
    EXPECT_FALSE(std::filesystem::exists(dir.file("bad.bmp")));
    EXPECT_EQ(picture.pixel(1, 1), test::MakeTestPicture(4, 4).pixel(1, 1));
}

// The picture keeps its own colours at every depth; the caller reduces it when it wants the
// file's colours.
TEST(DibWriter, LeavesThePictureAlone) {
    ScratchDir dir;
    for (int bits : {1, 4, 8, 16, 24, 32}) {
        const Picture original = test::MakeTestPicture(33, 7);
        Picture kept = original.clone();
        ASSERT_EQ(WriteDibFile(dir.file("c.bmp"), kept, bits), DibWrite::Written);
        EXPECT_TRUE(std::equal(original.data(), original.data() + original.stride() * 7, kept.data()))
            << bits << " bits";
    }
}

TEST(DibWriter, FilesThatCannotBeWrittenFail) {
    const Picture picture = test::MakeTestPicture(8, 8);
    EXPECT_EQ(WriteDibFile("/nonexistent-folder/x.bmp", picture, 4), DibWrite::Failed);
    EXPECT_EQ(WriteDibFile("/dev/full", picture, 24), DibWrite::Failed);
}

// A picture holding every colour the depth tables tell apart (each red, green and blue at six
// bits), with the low bits varying too, on rows that are not a multiple of four bytes.
Picture EveryNearestKey() {
    Picture p(515, 515);
    for (int i = 0; i < 515 * 515; ++i) {
        const auto key = static_cast<std::uint32_t>(i) & 0x3FFFFu;
        const auto low = static_cast<std::uint32_t>(i / 0x40000 + i) & 3u;
        const std::uint32_t r = ((key >> 12) << 2) | low, g = (((key >> 6) & 63u) << 2) | (3u - low),
                            b = ((key & 63u) << 2) | low;
        p.setPixel(i % 515, i / 515, (r << 16) | (g << 8) | b);
    }
    return p;
}

// The capture writes its BMP once, from the picture it has already given the clipboard's colours,
// where it used to write the picture as grabbed to a temporary file and copy that: the files
// are the same, byte for byte, at every depth, through a writer that keeps its buffer from file
// to file and picture size to picture size.
TEST(DibWriter, BmpOfTheReducedPictureIsTheFileOfThePictureAsGrabbed) {
    ScratchDir dir;
    DibWriter writer;
    for (const Picture& grabbed : {EveryNearestKey(), test::MakeTestPicture(33, 7), test::MakeTestPicture(1, 1)}) {
        for (int bits : {1, 4, 8, 16, 24, 32}) {
            SCOPED_TRACE(std::to_string(grabbed.width()) + " wide, " + std::to_string(bits) + " bits");
            ASSERT_EQ(WriteDibFile(dir.file("VM-TEMP.bmp"), grabbed, bits), DibWrite::Written);
            std::filesystem::copy_file(dir.file("VM-TEMP.bmp"), dir.file("old.bmp"),
                                       std::filesystem::copy_options::overwrite_existing);
            Picture reduced = grabbed.clone();
            ReduceColours(reduced, bits);
            ASSERT_EQ(writer.Write(dir.file("new.bmp"), reduced, bits), DibWrite::Written);
            const std::vector<std::uint8_t> old = test::ReadBytes(dir.file("old.bmp"));
            ASSERT_EQ(old.size(), static_cast<std::size_t>(54 + DibTableEntries(bits) * 4 +
                                                            DibStride(grabbed.width(), bits) * grabbed.height()));
            EXPECT_TRUE(old == test::ReadBytes(dir.file("new.bmp")));
            ASSERT_EQ(writer.Write(dir.file("same.bmp"), grabbed, bits), DibWrite::Written);
            EXPECT_TRUE(old == test::ReadBytes(dir.file("same.bmp")));
        }
    }
}

// The writer's outcomes are WriteDibFile's, also after it has written a file.
TEST(DibWriter, KeptBufferGivesTheSameOutcomes) {
    ScratchDir dir;
    DibWriter writer;
    const Picture picture = test::MakeTestPicture(8, 8);
    ASSERT_EQ(writer.Write(dir.file("a.bmp"), picture, 24), DibWrite::Written);
    EXPECT_EQ(writer.Write("", picture, 24), DibWrite::Refused);
    EXPECT_EQ(writer.Write(dir.file("b.bmp"), Picture(), 24), DibWrite::Refused);
    EXPECT_EQ(writer.Write(dir.file("b.bmp"), picture, 7), DibWrite::Refused);
    EXPECT_FALSE(std::filesystem::exists(dir.file("b.bmp")));
    EXPECT_EQ(writer.Write("/nonexistent-folder/x.bmp", picture, 4), DibWrite::Failed);
    EXPECT_EQ(writer.Write("/dev/full", picture, 24), DibWrite::Failed);
    EXPECT_EQ(writer.Write(dir.file("a.bmp"), picture, 8), DibWrite::Written);
    EXPECT_EQ(test::ReadBytes(dir.file("a.bmp")).size(), 54u + 1024u + 64u);
}

TEST(Picture, ReshapeKeepsMemoryForTheSameOrASomewhatSmallerSize) {
    Picture p(100, 50);
    const std::uint8_t* memory = p.data();
    p.reshape(100, 50);
    EXPECT_EQ(p.data(), memory);
    p.reshape(50, 60);  // 3000 of 5000 pixels
    EXPECT_EQ(p.data(), memory);
    EXPECT_EQ(p.width(), 50);
    EXPECT_EQ(p.height(), 60);
    EXPECT_EQ(p.stride(), 200u);
    p.reshape(100, 50);
    EXPECT_EQ(p.data(), memory);
    // Far smaller: the memory goes back; larger: new memory of the size.
    p.reshape(10, 10);
    EXPECT_EQ(p.width() * p.height(), 100);
    p.setPixel(9, 9, 0x123456);
    EXPECT_EQ(p.pixel(9, 9), 0x123456u);
    p.reshape(400, 300);
    p.setPixel(399, 299, 0x654321);
    EXPECT_EQ(p.pixel(399, 299), 0x654321u);
    p.reshape(0, 5);
    EXPECT_TRUE(p.empty());
}

// Runs in a child process: files may grow to 100 bytes only, as on a full disk.
int WriteWithFullDisk(const std::string& path) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{100, 100};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    Picture picture = test::MakeTestPicture(64, 64);
    const bool failed = WriteDibFile(path, picture, 24) == DibWrite::Failed;
    return failed && ::access(path.c_str(), F_OK) != 0 ? 0 : 1;
}

// A write that stops half-way (disk full, quota) leaves no cut-off file behind.
TEST(DibWriterDeathTest, ShortWriteRemovesTheFile) {
    ScratchDir dir;
    EXPECT_EXIT(std::_Exit(WriteWithFullDisk(dir.file("short.bmp"))), ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace vemaris
