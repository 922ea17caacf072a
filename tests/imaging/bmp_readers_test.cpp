/*
 * Checks two BMP readers against WriteDibFile and against each other. CBmpFile::Read returns RGB
 * bytes from the top row down together with the width and height. CDibPicture::Load keeps the
 * file's block and draws it through a DibTarget. Pictures are written at each depth, or built byte
 * by byte from a BmpRecipe; both readers then read them and the result is compared pixel by pixel
 * with the original reduced to that depth. Broken fixture files must fail: CBmpFile zeroes its
 * sizes, and CDibPicture reports an exact error code and drops any picture it held before. A
 * recording target stands in for the device, so the order of palette and stretch calls can be
 * checked.
 */
#include <gtest/gtest.h>

#include "imaging/bmp_file.h"
#include "imaging/colour_tables.h"
#include "imaging/dib_picture.h"
#include "imaging/dib_writer.h"
#include "imaging_test_support.h"

namespace vemaris {
namespace {

using test::BmpRecipe;
using test::Colour;
using test::ScratchDir;

// Every call is recorded in order in calls, with copies kept of the palette selected and the
// picture drawn. hardwarePalette is what paletteSize reports; at 0 by default the target counts as
// a true-colour device.
class RecordingTarget : public DibTarget {
public:
    int hardwarePalette = 0;
    std::vector<std::string> calls;
    std::vector<PaletteEntry> selected;
    Picture drawn;
    int x = 0, y = 0, w = 0, h = 0;

    int paletteSize() override { return hardwarePalette; }
    void setStretchMode(int mode) override { calls.push_back("mode " + std::to_string(mode)); }
    void selectPalette(std::span<const PaletteEntry> palette) override {
        calls.push_back("select");
        selected.assign(palette.begin(), palette.end());
    }
    void restorePalette() override { calls.push_back("restore"); }
    void stretchPicture(const Picture& picture, int px, int py, int pw, int ph) override {
        calls.push_back("stretch");
        // The picture is cloned, so the copy outlives whatever CDibPicture handed over.
        drawn = picture.clone();
        x = px, y = py, w = pw, h = ph;
    }
};

// What both readers make of one file: CBmpFile's RGB rows and CDibPicture's pixels.
struct BothReads {
    std::optional<std::vector<std::uint8_t>> rgb;
    int width = -1, height = -1;
    bool loaded = false;
    Picture picture;
};

// Both readers run on the same path, each with its own state. The picture is converted from the
// DIB view even when Load failed.
BothReads ReadBoth(const std::string& path) {
    BothReads r;
    CBmpFile reader;
    r.rgb = reader.Read(path, r.width, r.height);
    RecordingTarget target;
    CDibPicture dib(target);
    r.loaded = dib.Load(path);
    r.picture = DibToPicture(dib.view());
    return r;
}

// Reads three bytes at (x, y) as 0xRRGGBB, from rows of width pixels at 3 bytes each with no
// padding. For example, width 37, x 2, y 1 gives index (37 + 2) * 3 = 117.
std::uint32_t RgbAt(const std::vector<std::uint8_t>& rgb, int width, int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
    return (std::uint32_t{rgb[i]} << 16) | (std::uint32_t{rgb[i + 1]} << 8) | rgb[i + 2];
}

// Each depth written by WriteDibFile reads back, in both readers, as the reduced picture.
TEST(BmpReaders, EveryDepthRoundTrips) {
    ScratchDir dir;
    for (int bits : {1, 4, 8, 16, 24, 32}) {
        Picture picture = test::MakeTestPicture(37, 11);
        Picture expected = picture.clone();
        // The expected picture is reduced with ReduceColours to the same depth, because the
        // paletted depths cannot hold every original colour.
        ReduceColours(expected, bits);
        const std::string path = dir.file(std::to_string(bits) + ".bmp");
        ASSERT_EQ(WriteDibFile(path, picture, bits), DibWrite::Written);

        const BothReads r = ReadBoth(path);
        ASSERT_TRUE(r.loaded) << bits;
        ASSERT_EQ(r.picture.width(), 37);
        // The raw buffers are compared over 11 rows of the expected stride, so CDibPicture's
        // picture must have the same layout, not only the same pixels.
        EXPECT_TRUE(std::equal(expected.data(), expected.data() + expected.stride() * 11, r.picture.data()))
            << bits << " bits through CDibPicture";
        // At 16 and 32 bits the stored pixels are checked against StoredColour of the unreduced
        // original, rather than through CBmpFile.
        if (bits == 16 || bits == 32) {
            EXPECT_FALSE(r.rgb) << "CBmpFile takes only 1, 4, 8 and 24 bits";
            // Read the bytes directly instead: each pixel as the original picture's colour
            // stored at this depth.
            const test::RawPixels raw = test::ReadRawPixels(path);
            ASSERT_EQ(raw.bits, bits);
            ASSERT_EQ(raw.width, 37);
            ASSERT_EQ(raw.height, 11);
            const Picture original = test::MakeTestPicture(37, 11);
            for (int y = 0; y < 11; ++y)
                for (int x = 0; x < 37; ++x)
                    ASSERT_EQ(raw.rgb[static_cast<std::size_t>(y) * 37 + static_cast<std::size_t>(x)],
                              test::StoredColour(original.pixel(x, y), bits))
                        << bits << " bits at " << x << "," << y;
            continue;
        }
        ASSERT_TRUE(r.rgb) << bits;
        ASSERT_EQ(r.width, 37);
        ASSERT_EQ(r.height, 11);
        for (int y = 0; y < 11; ++y)
            for (int x = 0; x < 37; ++x)
                ASSERT_EQ(RgbAt(*r.rgb, 37, x, y), expected.pixel(x, y)) << bits << " bits at " << x << "," << y;
    }
}

// A single red pixel at the top left must come out as the first three bytes, in R, G, B order,
// followed by a black pixel. Rows are therefore returned from the top down, whatever order the
// file keeps them in. A successful read also leaves status "OK".
TEST(BmpReaders, TopLeftRedComesFirst) {
    ScratchDir dir;
    for (int bits : {4, 8, 24}) {
        Picture picture(5, 3);
        picture.setPixel(0, 0, 0xFF0000);
        ASSERT_EQ(WriteDibFile(dir.file("red.bmp"), picture, bits), DibWrite::Written);
        int w = 0, h = 0;
        CBmpFile reader;
        const auto rgb = reader.Read(dir.file("red.bmp"), w, h);
        ASSERT_TRUE(rgb);
        EXPECT_EQ(reader.status(), "OK");
        EXPECT_EQ((std::vector<std::uint8_t>(rgb->begin(), rgb->begin() + 6)),
                  (std::vector<std::uint8_t>{255, 0, 0, 0, 0, 0}));
    }
}

// Row layouts the writer produces only at the edges, built by hand.
TEST(BmpReaders, RowLayouts) {
    ScratchDir dir;
    struct Case {
        const char* name;
        BmpRecipe recipe;
        int x, y;               // a pixel to check
        std::uint32_t colour;   // 0xRRGGBB
        int tableEntries;       // as CDibPicture keeps them
    };
    BmpRecipe oneWide = test::Recipe(1, 3, 24);  // rows of 4 bytes: 3 pixel bytes and one padding byte
    // Rows are stored bottom-up with their bytes in blue, green, red order. The first stored row
    // is y = 2, and its bytes 1, 2, 3 give 0x030201.
    oneWide.rows = {1, 2, 3, 0xEE, 4, 5, 6, 0xEE, 0x30, 0x20, 0x10, 0xEE};
    BmpRecipe wide1 = test::Recipe(33, 2, 1);  // rows of 8 bytes
    wide1.table = {Colour(0, 0, 0), Colour(9, 99, 199)};
    // 33 pixels at 1 bit need 5 bytes, padded to 8. The first stored row is y = 1: bit 7 of its
    // fifth byte (0x80) picks entry 1 for pixel 32, giving 0x0963C7, and the 0xAA bytes after it
    // are padding. The second stored row is y = 0 and all zeros.
    wide1.rows = {0, 0, 0, 0, 0x80, 0xAA, 0xAA, 0xAA, 0, 0, 0, 0, 0, 0, 0, 0};
    BmpRecipe all256 = test::Recipe(2, 1, 8);  // colours used 0: 256 entries
    for (int i = 0; i < 256; ++i)
        all256.table.push_back(Colour(static_cast<std::uint8_t>(i), 0, static_cast<std::uint8_t>(255 - i)));
    // Pixel 1 takes index 254, which is Colour(254, 0, 1) in the table, or 0xFE0001; the last two
    // bytes are padding.
    all256.rows = {0, 254, 0, 0};
    BmpRecipe few = test::Recipe(2, 1, 8);  // colours used 3 of 256
    few.clrUsed = 3;
    // Pixel 0 takes index 2, which is Colour(70, 80, 90), or 0x46505A.
    few.table = {Colour(1, 1, 1), Colour(2, 2, 2), Colour(70, 80, 90)};
    few.rows = {2, 200, 0, 0};  // 200 lies past the table: black
    BmpRecipe v4 = all256;  // a 108-byte header: the table follows all of it
    v4.headerSize = 108;

    // tableEntries is the number of colours CDibPicture keeps: none for 24 bits, the full 256 when
    // colours used is 0, and the stated count otherwise.
    for (const Case& c : {Case{"1 pixel wide, 24 bits", oneWide, 0, 2, 0x030201, 0},
                          Case{"33 wide, 1 bit", wide1, 32, 1, 0x0963C7, 2},
                          Case{"colours used 0", all256, 1, 0, 0xFE0001, 256},
                          Case{"short table", few, 0, 0, 0x46505A, 3},
                          Case{"index past the table", few, 1, 0, 0x000000, 3},
                          Case{"108-byte header", v4, 1, 0, 0xFE0001, 256}}) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file("layout.bmp");
        test::WriteBytes(path, test::BuildBmp(c.recipe));
        const BothReads r = ReadBoth(path);
        ASSERT_TRUE(r.rgb);
        ASSERT_TRUE(r.loaded);
        EXPECT_EQ(RgbAt(*r.rgb, r.width, c.x, c.y), c.colour);
        EXPECT_EQ(r.picture.pixel(c.x, c.y), c.colour);

        RecordingTarget target;
        CDibPicture dib(target);
        ASSERT_TRUE(dib.Load(path));
        EXPECT_EQ(static_cast<int>(dib.view().colours.size()), c.tableEntries);
        // The pixel bits follow the header and 4 bytes per kept table entry. For the 108-byte
        // header that is 108 + 4 * 256 = 1132.
        EXPECT_EQ(dib.bitsOffset(), static_cast<int>(c.recipe.headerSize) + 4 * c.tableEntries);
        // The kept block starts with the info header, in which clrUsed is set to the entries kept
        // and sizeImage to the stored row bytes, padding included (12 for the one-pixel-wide
        // case).
        const BitmapInfoHeader stored = LoadInfoHeader(dib.block().data());
        EXPECT_EQ(stored.clrUsed, static_cast<std::uint32_t>(c.tableEntries));
        EXPECT_EQ(stored.sizeImage, c.recipe.rows.size());
    }
    // The second row of the 33-wide file: bit 0 of each byte after the fifth.
    const std::string path = dir.file("wide.bmp");
    test::WriteBytes(path, test::BuildBmp(wide1));
    const BothReads r = ReadBoth(path);
    ASSERT_TRUE(r.rgb);
    EXPECT_EQ(RgbAt(*r.rgb, 33, 0, 1), 0x000000u);
    EXPECT_EQ(RgbAt(*r.rgb, 33, 32, 1), 0x0963C7u);
    EXPECT_EQ(RgbAt(*r.rgb, 33, 0, 0), 0x000000u);
}

// Every broken or unsupported file makes Read return nothing, set the sizes to 0 although they
// started at -1, and leave a status other than "OK". A valid fixture read at the end shows that
// the fixture paths themselves resolve.
TEST(CBmpFile, RefusesBrokenAndForeignFiles) {
    ScratchDir dir;
    BmpRecipe inside = test::Recipe(1, 1, 1);
    inside.table = {Colour(0, 0, 0), Colour(255, 255, 255)};
    inside.rows = {0x80, 0, 0, 0};
    // An offset of 58 points into the two-entry colour table, before the pixel bits begin.
    inside.offBits = 58;  // inside the colour table
    test::WriteBytes(dir.file("inside.bmp"), test::BuildBmp(inside));
    BmpRecipe sixteen = test::Recipe(2, 2, 16);
    // CBmpFile refuses 16-bit files, so this one must fail even though it is otherwise well
    // formed.
    sixteen.rows.assign(16, 0);
    test::WriteBytes(dir.file("sixteen.bmp"), test::BuildBmp(sixteen));

    for (const std::string& path :
         {dir.file("inside.bmp"), dir.file("sixteen.bmp"), dir.file("missing.bmp"), dir.file(""),
          test::FixturePath("offset-inside-table.bmp"), test::FixturePath("short-file-header.bmp"),
          test::FixturePath("not-bmp.bmp"), test::FixturePath("short-info-header.bmp"),
          test::FixturePath("core-header.bmp"), test::FixturePath("huge-dimensions.bmp"),
          test::FixturePath("wrapping-size.bmp"), test::FixturePath("truncated-pixels.bmp"),
          test::FixturePath("offset-past-end.bmp"), test::FixturePath("colours-used-huge.bmp"),
          test::FixturePath("negative-height.bmp")}) {
        int w = -1, h = -1;
        CBmpFile reader;
        EXPECT_FALSE(reader.Read(path, w, h)) << path;
        EXPECT_EQ(w, 0) << path;
        EXPECT_EQ(h, 0) << path;
        EXPECT_NE(reader.status(), "OK");
    }
    int w = 0, h = 0;
    CBmpFile reader;
    EXPECT_TRUE(reader.Read(test::FixturePath("valid-24bit-2x2.bmp"), w, h));
}

// Every failure code of CDibPicture::Load; a failure leaves nothing loaded (the print tests check
// the message each code shows).
TEST(CDibPicture, FailureCodes) {
    struct Case {
        std::string file;
        DibLoadError error;
    };
    const std::vector<Case> cases = {
        {test::FixturePath("no-such-file.bmp"), DibLoadError::Open},
        {test::FixturePath("short-file-header.bmp"), DibLoadError::FileHeader},
        {test::FixturePath("not-bmp.bmp"), DibLoadError::NotBmp},
        {test::FixturePath("short-info-header.bmp"), DibLoadError::InfoHeader},
        {test::FixturePath("core-header.bmp"), DibLoadError::Unsupported},
        {test::FixturePath("colours-used-huge.bmp"), DibLoadError::Unsupported},
        {test::FixturePath("negative-height.bmp"), DibLoadError::Unsupported},
        {test::FixturePath("huge-dimensions.bmp"), DibLoadError::TooLarge},
        {test::FixturePath("wrapping-size.bmp"), DibLoadError::TooLarge},
        {test::FixturePath("truncated-pixels.bmp"), DibLoadError::ReadError},
        {test::FixturePath("offset-past-end.bmp"), DibLoadError::ReadError},
        {test::FixturePath("image-size-too-small.bmp"), DibLoadError::ReadError},
    };
    // Each case first loads a valid file, so each check shows that a failed Load clears the
    // earlier picture and leaves nothing for Draw to send to the target.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        RecordingTarget target;
        CDibPicture dib(target);
        ASSERT_TRUE(dib.Load(test::FixturePath("valid-24bit-2x2.bmp")));
        EXPECT_EQ(dib.lastError(), DibLoadError::None);
        EXPECT_FALSE(dib.Load(c.file));
        EXPECT_EQ(dib.lastError(), c.error);
        EXPECT_EQ(dib.width(), 0);
        EXPECT_EQ(dib.height(), 0);
        EXPECT_FALSE(dib.loaded());
        dib.Draw(0, 0, 100, 100);
        EXPECT_TRUE(target.calls.empty()) << "a failed picture is never drawn";
    }
}

// On a target without a hardware palette, Draw sets the stretch mode and stretches at once,
// passing the arguments through unchanged, a negative height included. With 256 hardware entries,
// a 24-bit picture gets a 240-entry palette that is selected before the stretch and restored after
// it. An 8-bit picture keeps its file's 256 colours as its palette. A target reporting 20 entries
// is not a palette device, so no palette is kept.
TEST(CDibPicture, DrawsWholePictureWithPaletteOnPaletteDevices) {
    ScratchDir dir;
    Picture picture = test::MakeTestPicture(6, 4);
    ASSERT_EQ(WriteDibFile(dir.file("24.bmp"), picture, 24), DibWrite::Written);
    ASSERT_EQ(WriteDibFile(dir.file("8.bmp"), picture, 8), DibWrite::Written);

    RecordingTarget trueColour;
    CDibPicture plain(trueColour);
    ASSERT_TRUE(plain.Load(dir.file("24.bmp")));
    EXPECT_EQ(plain.width(), 6);
    EXPECT_EQ(plain.height(), 4);
    EXPECT_FALSE(plain.paletteDevice());
    plain.Draw(10, 20, 300, -200);
    EXPECT_EQ(trueColour.calls, (std::vector<std::string>{"mode 3", "stretch"}));
    EXPECT_EQ((std::vector<int>{trueColour.x, trueColour.y, trueColour.w, trueColour.h}),
              (std::vector<int>{10, 20, 300, -200}));
    EXPECT_EQ(trueColour.drawn.pixel(5, 3), picture.pixel(5, 3));

    RecordingTarget paletted;
    paletted.hardwarePalette = 256;
    CDibPicture cube(paletted);
    ASSERT_TRUE(cube.Load(dir.file("24.bmp")));
    cube.Draw(0, 0, 6, 4);
    EXPECT_EQ(paletted.calls, (std::vector<std::string>{"mode 3", "select", "stretch", "restore"}));
    ASSERT_EQ(paletted.selected.size(), 240u);
    EXPECT_EQ(paletted.selected[0], (PaletteEntry{255, 255, 255, 0}));
    EXPECT_EQ(paletted.selected[6], (PaletteEntry{255, 219, 255, 0}));        // g = 1
    EXPECT_EQ(paletted.selected[48 * 2 + 6 * 3 + 4], (PaletteEntry{51, 146, 128, 0}));
    EXPECT_EQ(paletted.selected[239], (PaletteEntry{0, 0, 0, 0}));

    CDibPicture indexed(paletted);
    ASSERT_TRUE(indexed.Load(dir.file("8.bmp")));
    ASSERT_EQ(indexed.palette().size(), 256u);
    const auto table = StandardColourTable(8);
    // Entry 246 matches StandardColourTable(8) at the same index, with the fourth field 0.
    EXPECT_EQ(indexed.palette()[246], (PaletteEntry{table[246].red, table[246].green, table[246].blue, 0}));

    RecordingTarget twenty;
    twenty.hardwarePalette = 20;  // only the static colours: not a palette device
    CDibPicture notPaletted(twenty);
    ASSERT_TRUE(notPaletted.Load(dir.file("8.bmp")));
    EXPECT_TRUE(notPaletted.palette().empty());
}

} // namespace
} // namespace vemaris
