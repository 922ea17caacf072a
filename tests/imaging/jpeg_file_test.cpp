/*
 * Tests the JPEG writer by decoding its output with libjpeg and comparing the result with the
 * source. Decode reads the whole file and runs DecodeInto under a setjmp recovery point, so a
 * libjpeg error comes back as ok == false rather than ending the process. It also records the
 * size, the component count and whether the stream is baseline. RgbOf flattens a Picture into
 * top-row-first RGB bytes in the layout Decode produces. Death tests run under a file-size limit
 * in a child process.
 */
#include <gtest/gtest.h>

#include <csetjmp>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <unistd.h>

#include <jpeglib.h>

#include "imaging/colour_tables.h"
#include "imaging/dib_writer.h"
#include "imaging/jpeg_file.h"
#include "imaging_test_support.h"

namespace vemaris {
namespace {

using test::ScratchDir;

// ok is false for an empty file or a libjpeg error, and the other fields may then be partly
// filled.
struct Decoded {
    bool ok = false;
    int width = 0, height = 0, components = 0;
    bool baseline = false;
    std::vector<std::uint8_t> rgb;
};

// pub comes first because libjpeg hands back a pointer to it as cinfo->err, and DecodeErrorExit
// casts that pointer to the whole struct to reach jump.
struct DecodeError {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

// Replaces libjpeg's default error exit, which ends the process, with a jump back to the setjmp in
// DecodeInto.
extern "C" void DecodeErrorExit(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<DecodeError*>(cinfo->err)->jump, 1);
}

// Every value changed after setjmp sits behind a pointer argument, so a longjmp back here leaves
// no modified local of this frame indeterminate.
bool DecodeInto(jpeg_decompress_struct* cinfo, DecodeError* error, const std::vector<std::uint8_t>* bytes,
                Decoded* out) {
    if (setjmp(error->jump) != 0) return false;
    jpeg_create_decompress(cinfo);
    jpeg_mem_src(cinfo, bytes->data(), static_cast<unsigned long>(bytes->size()));
    jpeg_read_header(cinfo, TRUE);
    // Setting RGB output after the header is read and before decompression starts gives three
    // bytes per pixel whatever the file's colour space, matching the size of rgb.
    cinfo->out_color_space = JCS_RGB;
    jpeg_start_decompress(cinfo);
    out->width = static_cast<int>(cinfo->output_width);
    out->height = static_cast<int>(cinfo->output_height);
    out->components = cinfo->num_components;
    // Baseline here means sequential and 8-bit; Decode narrows it further with its marker scan.
    out->baseline = !cinfo->progressive_mode && cinfo->data_precision == 8;
    out->rgb.resize(static_cast<std::size_t>(out->width) * static_cast<std::size_t>(out->height) * 3);
    while (cinfo->output_scanline < cinfo->output_height) {
        // Each scanline goes to its own offset, width × 3 bytes per row, top row first; for
        // example, at width 64 scanline 2 starts at byte 384.
        JSAMPROW row = out->rgb.data() + cinfo->output_scanline * static_cast<std::size_t>(out->width) * 3;
        jpeg_read_scanlines(cinfo, &row, 1);
    }
    jpeg_finish_decompress(cinfo);
    return true;
}

Decoded Decode(const std::string& path) {
    const std::vector<std::uint8_t> bytes = test::ReadBytes(path);
    Decoded out;
    // An empty or unreadable file leaves ok false and never reaches libjpeg.
    if (bytes.empty()) return out;
    jpeg_decompress_struct cinfo{};
    DecodeError error{};
    cinfo.err = jpeg_std_error(&error.pub);
    error.pub.error_exit = DecodeErrorExit;
    out.ok = DecodeInto(&cinfo, &error, &bytes, &out);
    // Runs after success and after a longjmp alike, releasing whatever DecodeInto had allocated.
    jpeg_destroy_decompress(&cinfo);
    // A baseline file has a SOF0 marker.
    bool sof0 = false;
    for (std::size_t i = 0; i + 1 < bytes.size(); ++i)
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xC0) sof0 = true;
    out.baseline = out.baseline && sof0;
    return out;
}

// Takes red from bits 16–23, green from 8–15 and blue from 0–7 of each pixel, row by row from the
// top.
std::vector<std::uint8_t> RgbOf(const Picture& p) {
    std::vector<std::uint8_t> rgb;
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x) {
            const std::uint32_t c = p.pixel(x, y);
            rgb.insert(rgb.end(), {static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                                   static_cast<std::uint8_t>(c)});
        }
    return rgb;
}

TEST(JpegFile, OnePixelIsAValidBaselineJpeg) {
    ScratchDir dir;
    JpegFile writer;
    const std::vector<std::uint8_t> red = {255, 0, 0};
    ASSERT_EQ(writer.Write(dir.file("one.jpg"), red, 1, 1, 50), JpegWrite::Written);
    const Decoded d = Decode(dir.file("one.jpg"));
    ASSERT_TRUE(d.ok);
    EXPECT_TRUE(d.baseline);
    EXPECT_EQ(d.width, 1);
    EXPECT_EQ(d.height, 1);
    EXPECT_EQ(d.components, 3);
    // A tolerance of 6 per channel allows for the lossy colour conversion of pure red.
    EXPECT_NEAR(d.rgb[0], 255, 6);
    EXPECT_NEAR(d.rgb[1], 0, 6);
    EXPECT_NEAR(d.rgb[2], 0, 6);
}

TEST(JpegFile, QualityZeroIsQualityOne) {
    ScratchDir dir;
    const auto rgb = RgbOf(test::MakeTestPicture(40, 30));
    JpegFile writer;
    ASSERT_EQ(writer.Write(dir.file("q0.jpg"), rgb, 40, 30, 0), JpegWrite::Written);
    ASSERT_EQ(writer.Write(dir.file("q1.jpg"), rgb, 40, 30, 1), JpegWrite::Written);
    ASSERT_EQ(writer.Write(dir.file("q50.jpg"), rgb, 40, 30, 50), JpegWrite::Written);
    // Quality 0 gives the same bytes as quality 1 but not those of quality 50, so 0 is raised to 1
    // and not ignored.
    EXPECT_EQ(test::ReadBytes(dir.file("q0.jpg")), test::ReadBytes(dir.file("q1.jpg")));
    EXPECT_NE(test::ReadBytes(dir.file("q0.jpg")), test::ReadBytes(dir.file("q50.jpg")));
}

// Through the whole road: picture, 24-bit BMP, CBmpFile, JPEG; decodes to the same size and
// nearly the same colours, top row first.
TEST(JpegFile, DecodesBackToThePicture) {
    ScratchDir dir;
    Picture picture(64, 48);  // smooth, as photographs mostly are
    // Red rises 4 per column and green 5 per row, so column 63 has red 252 and row 47 has green
    // 235, both within a byte.
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            picture.setPixel(x, y, (static_cast<std::uint32_t>(x * 4) << 16) |
                                       (static_cast<std::uint32_t>(y * 5) << 8) | 0x60u);
    ASSERT_EQ(WriteDibFile(dir.file("src.bmp"), picture, 24), DibWrite::Written);
    ASSERT_EQ(SaveBmpAsJpeg(dir.file("src.bmp"), dir.file("out.jpg"), 90), JpegWrite::Written);
    const Decoded d = Decode(dir.file("out.jpg"));
    ASSERT_TRUE(d.ok);
    ASSERT_EQ(d.width, 64);
    ASSERT_EQ(d.height, 48);
    const auto expected = RgbOf(picture);
    double error = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) error += std::abs(int(expected[i]) - int(d.rgb[i]));
    // The mean absolute error per channel byte must stay under 3 at quality 90.
    EXPECT_LT(error / static_cast<double>(expected.size()), 3.0);
    // Byte (47 × 64) × 3 + 1 is the green of the bottom-left pixel, 235 in the source; byte 1 is
    // the top-left green, 0. A vertical flip would swap them.
    EXPECT_GT(d.rgb[(47 * 64) * 3 + 1], 200) << "the bottom row is green-heavy; rows are not flipped";
    EXPECT_LT(d.rgb[1], 20);
}

// An 8-bit capture's JPEG carries the colours of the 8-bit table.
TEST(JpegFile, EightBitSourceGivesTableColours) {
    ScratchDir dir;
    Picture picture(32, 16);
    const std::uint32_t left = 0x3A7FC4, right = 0xE05A10;  // neither is a table colour
    // Each half is a flat 16 × 16 block, so the samples at columns 4 and 27 sit away from the edge
    // where compression blends the two colours.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) picture.setPixel(x, y, x < 16 ? left : right);
    ASSERT_EQ(WriteDibFile(dir.file("src8.bmp"), picture, 8), DibWrite::Written);
    ASSERT_EQ(SaveBmpAsJpeg(dir.file("src8.bmp"), dir.file("out8.jpg"), 100), JpegWrite::Written);
    const Decoded d = Decode(dir.file("out8.jpg"));
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.components, 3);
    const auto table = StandardColourTable(8);
    const std::uint8_t* lut = NearestIndexTable(8);
    for (auto [x, colour] : {std::pair{4, left}, std::pair{27, right}}) {
        // The expected colour is the table entry that the nearest-index lookup picks for the
        // colour's red, green and blue bytes.
        const Rgbq want = table[lut[NearestIndexKey(static_cast<std::uint8_t>(colour >> 16),
                                                    static_cast<std::uint8_t>(colour >> 8),
                                                    static_cast<std::uint8_t>(colour))]];
        // Row 8 of 16, column x, three bytes per pixel.
        const std::uint8_t* got = d.rgb.data() + (8 * 32 + x) * 3;
        EXPECT_NEAR(got[0], want.red, 3);
        EXPECT_NEAR(got[1], want.green, 3);
        EXPECT_NEAR(got[2], want.blue, 3);
    }
}

// The capture writes its JPEG from the picture in memory, reduced to the depth; it must be the
// very file the conversion of the BMP at that depth gives.
TEST(JpegFile, PictureInMemoryGivesTheFileOfItsBmpAtEachDepth) {
    ScratchDir dir;
    Picture picture(37, 23);  // odd sizes: padded BMP rows
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 37; ++x)
            picture.setPixel(x, y, (static_cast<std::uint32_t>(x * 7) << 16) |
                                       (static_cast<std::uint32_t>(y * 11) << 8) | static_cast<std::uint32_t>((x * y) & 0xff));
    for (int bits : {1, 4, 8, 24}) {
        SCOPED_TRACE(bits);
        ASSERT_EQ(WriteDibFile(dir.file("p.bmp"), picture, bits), DibWrite::Written);
        ASSERT_EQ(SaveBmpAsJpeg(dir.file("p.bmp"), dir.file("from-bmp.jpg"), 75), JpegWrite::Written);
        Picture reduced = picture.clone();
        ReduceColours(reduced, bits);
        // The reduced picture written straight from memory must give the very bytes that the
        // conversion of the BMP gives, at 1, 4, 8 and 24 bits alike.
        ASSERT_EQ(JpegFile().WritePicture(dir.file("from-memory.jpg"), reduced, 75), JpegWrite::Written);
        EXPECT_EQ(test::ReadBytes(dir.file("from-memory.jpg")), test::ReadBytes(dir.file("from-bmp.jpg")));
    }
    // An empty picture is refused.
    EXPECT_EQ(JpegFile().WritePicture(dir.file("empty.jpg"), Picture(), 75), JpegWrite::Refused);
}

TEST(JpegFile, FailuresAndTheirOutcomes) {
    ScratchDir dir;
    JpegFile writer;
    const std::vector<std::uint8_t> rgb(3 * 4 * 4, 128);

    // The scratch folder exists but its no-folder subfolder is never made, so opening fails.
    const std::string unreachable = dir.file("no-folder/out.jpg");
    EXPECT_EQ(writer.Write(unreachable, rgb, 4, 4, 50), JpegWrite::CannotOpen);
    EXPECT_EQ(writer.WritePicture(unreachable, test::MakeTestPicture(4, 4), 50), JpegWrite::CannotOpen);
    // The message is a fixed first line, then the path, then a newline.
    EXPECT_EQ(JpegCannotOpenMessage(unreachable), "JpegFile :\nCan't open " + unreachable + "\n");

    // Nothing to write, or a buffer too short for the size: refused before any file exists.
    EXPECT_EQ(writer.Write(dir.file("a.jpg"), {}, 4, 4, 50), JpegWrite::Refused);
    EXPECT_EQ(writer.Write(dir.file("a.jpg"), rgb, 0, 4, 50), JpegWrite::Refused);
    EXPECT_EQ(writer.Write(dir.file("a.jpg"), rgb, 4, 0, 50), JpegWrite::Refused);
    // 4 × 5 × 3 = 60 bytes are needed but rgb holds 48.
    EXPECT_EQ(writer.Write(dir.file("a.jpg"), rgb, 4, 5, 50), JpegWrite::Refused);
    EXPECT_FALSE(std::filesystem::exists(dir.file("a.jpg")));

    // A library error comes back as its own outcome, with no half-written file.
    const std::vector<std::uint8_t> wide(3 * 70000, 0);
    // Width 70000 is above the largest dimension libjpeg accepts (65500), so the library reports
    // an error.
    EXPECT_EQ(writer.Write(dir.file("wide.jpg"), wide, 70000, 1, 50), JpegWrite::LibraryError);
    EXPECT_FALSE(writer.libraryMessage().empty());
    EXPECT_FALSE(std::filesystem::exists(dir.file("wide.jpg")));

    // An unreadable source gives nothing to write.
    EXPECT_EQ(SaveBmpAsJpeg(test::FixturePath("truncated-pixels.bmp"), dir.file("b.jpg"), 50), JpegWrite::Refused);
    EXPECT_FALSE(std::filesystem::exists(dir.file("b.jpg")));
}

// The disk fills up during compression: the library's write error returns through the recovery
// point, and the cut-off file is removed.
int CompressWithFullDisk(const std::string& path) {
    // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of killing the
    // child.
    std::signal(SIGXFSZ, SIG_IGN);
    // The pixels are built before the limit is set, and the JPEG of 256 × 256 pixels at quality
    // 100 must outgrow 2000 bytes for the test to hold.
    const auto rgb = RgbOf(test::MakeTestPicture(256, 256));
    const rlimit limit{2000, 2000};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    JpegFile writer;
    const bool ok = writer.Write(path, rgb, 256, 256, 100) == JpegWrite::LibraryError;
    // Exits with 0 only when the outcome is LibraryError and no file remains at the path.
    return ok && ::access(path.c_str(), F_OK) != 0 ? 0 : 1;
}

TEST(JpegFileDeathTest, ShortWriteRemovesTheFile) {
    ScratchDir dir;
    // The child process keeps the file-size limit and the signal setting out of the test process;
    // _Exit skips the child's static destructors and atexit handlers.
    EXPECT_EXIT(std::_Exit(CompressWithFullDisk(dir.file("short.jpg"))), ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace vemaris
