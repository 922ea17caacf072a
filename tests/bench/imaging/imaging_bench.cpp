// Writing captures: the BMP at each depth and the JPEG, next to the simplest code that does the
// same work in memory (the floors), so both are measured in the same run on the same machine.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include <jpeglib.h>

#include "imaging/colour_tables.h"
#include "imaging/dib_format.h"
#include "imaging/dib_writer.h"
#include "imaging/jpeg_file.h"

namespace {

using vemaris::Picture;

// Photo-like: smooth shading, a few hard edges and fine grain, the same every run.
Picture MakePhoto(int width, int height) {
    // Each pixel comes from its position plus a pseudo-random grain from a fixed seed, so every
    // run and every machine encodes the same picture.
    Picture p(width, height);
    std::uint32_t seed = 12345;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // One step of a 32-bit linear congruential generator; the unsigned arithmetic wraps
            // modulo 2^32 by the language's rules.
            seed = seed * 1664525u + 1013904223u;
            // The top four bits give 0..15, so the grain lies in -8..7.
            const int grain = static_cast<int>((seed >> 24) & 15) - 8;
            // Blocks of 97 by 61 pixels where x/97 + y/61 is a multiple of 3 get 60 added to red
            // and 30 taken from blue, which gives the hard edges; at 0,0 the sum is 0, so the
            // first block is one of them.
            const int edge = ((x / 97 + y / 61) % 3 == 0) ? 60 : 0;
            // Brings each channel back into 0..255 after the edge and the grain push it out: 250 +
            // 60 becomes 255, and 3 - 8 becomes 0.
            auto clamp = [](int v) { return static_cast<std::uint32_t>(v < 0 ? 0 : v > 255 ? 255 : v); };
            // Red rises from 0 toward 200 across the width, green from 40 toward 220 down the
            // height, and blue falls along the diagonal: this is the smooth shading.
            const std::uint32_t r = clamp(x * 200 / width + edge + grain);
            const std::uint32_t g = clamp(y * 180 / height + 40 + grain);
            const std::uint32_t b = clamp(255 - (x + y) * 200 / (width + height) - edge / 2 + grain);
            // Packed as 0xRRGGBB, with red in bits 16 to 23.
            p.setPixel(x, y, (r << 16) | (g << 8) | b);
        }
    return p;
}

// Only the width chooses the picture: 1920 gives the 1920 by 1080 one, and any other width gives
// the 3840 by 2160 one; the height argument is ignored.
const Picture& Photo(int width, int) {
    // Both statics are built once, on the first call, which each benchmark makes before its timed
    // loop, so MakePhoto is never timed.
    static const Picture hd = MakePhoto(1920, 1080);
    static const Picture uhd = MakePhoto(3840, 2160);
    return width == 1920 ? hd : uhd;
}

// Builds a per-process path in TMPDIR, or in /tmp when TMPDIR is unset; the process id keeps
// parallel runs from writing the same file.
std::string ScratchFile(const char* name) {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir ? dir : "/tmp") + "/vemaris-bench-" + std::to_string(::getpid()) + "-" + name;
}

void SetPixels(benchmark::State& state, const Picture& p) {
    // Called after the timing loop, when iterations() is final, so the report shows pixels per
    // second; at 1920 by 1080, each iteration counts 2,073,600 items.
    state.SetItemsProcessed(state.iterations() * p.width() * p.height());
}

// Floor: the plainest loop that turns the pixels into bottom-up 24-bit rows.
void BM_Floor24BitRows(benchmark::State& state) {
    const Picture& p = Photo(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    // DibStride gives the padded byte length of one row at the given depth, so out holds the whole
    // pixel array as a BMP lays it out.
    const std::size_t stride = static_cast<std::size_t>(vemaris::DibStride(p.width(), 24));
    std::vector<std::uint8_t> out(stride * static_cast<std::size_t>(p.height()));
    for (auto _ : state) {
        for (int y = 0; y < p.height(); ++y) {
            const std::uint8_t* s = p.row(y);
            // BMP rows run bottom-up, so picture row 0 goes to the last output row.
            std::uint8_t* d = out.data() + stride * static_cast<std::size_t>(p.height() - 1 - y);
            for (int x = 0; x < p.width(); ++x, s += 4, d += 3) {
                // The first three bytes of each 4-byte source pixel are copied in their own order,
                // and the fourth byte is dropped.
                d[0] = s[0];
                d[1] = s[1];
                d[2] = s[2];
            }
        }
        // Keeps the compiler from dropping the stores as unused.
        benchmark::DoNotOptimize(out.data());
    }
    SetPixels(state, p);
}

// Floor: one table lookup per pixel into an 8-bit index.
void BM_FloorLookup8Bit(benchmark::State& state) {
    const Picture& p = Photo(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    // There are 2^15 entries, one for each colour at 5 bits per channel; only the cost of the
    // lookup is measured, so the contents are filler.
    std::vector<std::uint8_t> lut(1u << 15);
    for (std::size_t i = 0; i < lut.size(); ++i) lut[i] = static_cast<std::uint8_t>(i * 2654435761u >> 24);
    const std::size_t stride = static_cast<std::size_t>(vemaris::DibStride(p.width(), 8));
    std::vector<std::uint8_t> out(stride * static_cast<std::size_t>(p.height()));
    for (auto _ : state) {
        for (int y = 0; y < p.height(); ++y) {
            const std::uint8_t* s = p.row(y);
            std::uint8_t* d = out.data() + stride * static_cast<std::size_t>(p.height() - 1 - y);
            // The index joins the top five bits of bytes 2, 1 and 0: bytes 0x10, 0x80 and 0xFF
            // give (31 << 10) | (16 << 5) | 2 = 31744 + 512 + 2 = 32258.
            for (int x = 0; x < p.width(); ++x, s += 4)
                d[x] = lut[((s[2] >> 3u) << 10) | ((s[1] >> 3u) << 5) | (s[0] >> 3u)];
        }
        benchmark::DoNotOptimize(out.data());
    }
    SetPixels(state, p);
}

// Builds tightly packed top-down 3-byte rows, swapping the first and third byte of each pixel;
// both JPEG benchmarks build these outside their timed loops.
std::vector<std::uint8_t> RgbRows(const Picture& p) {
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(p.width()) * static_cast<std::size_t>(p.height()) * 3);
    std::uint8_t* d = rgb.data();
    for (int y = 0; y < p.height(); ++y) {
        const std::uint8_t* s = p.row(y);
        for (int x = 0; x < p.width(); ++x, s += 4, d += 3) {
            d[0] = s[2];
            d[1] = s[1];
            d[2] = s[0];
        }
    }
    return rgb;
}

// Floor: libjpeg at quality 50 from RGB rows into memory.
void BM_FloorJpegInMemory(benchmark::State& state) {
    const Picture& p = Photo(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const auto rgb = RgbRows(p);
    for (auto _ : state) {
        // A fresh compressor is made in each iteration, so setup and teardown are timed along with
        // the encoding.
        jpeg_compress_struct cinfo{};
        jpeg_error_mgr err{};
        cinfo.err = jpeg_std_error(&err);
        jpeg_create_compress(&cinfo);
        unsigned char* mem = nullptr;
        unsigned long size = 0;
        // libjpeg allocates and grows the buffer behind mem and sets size when compression
        // finishes; the buffer is freed at the end of each iteration.
        jpeg_mem_dest(&cinfo, &mem, &size);
        cinfo.image_width = static_cast<JDIMENSION>(p.width());
        cinfo.image_height = static_cast<JDIMENSION>(p.height());
        cinfo.input_components = 3;
        cinfo.in_color_space = JCS_RGB;
        jpeg_set_defaults(&cinfo);
        // Quality 50, with baseline tables forced; BM_JpegFileWrite passes the same quality, so
        // the two results compare.
        jpeg_set_quality(&cinfo, 50, TRUE);
        jpeg_start_compress(&cinfo, TRUE);
        while (cinfo.next_scanline < cinfo.image_height) {
            // next_scanline counts the rows already written, so it indexes the next 3-byte row;
            // the const_cast only satisfies the non-const JSAMPROW type.
            JSAMPROW row = const_cast<JSAMPLE*>(rgb.data() + cinfo.next_scanline * static_cast<std::size_t>(p.width()) * 3);
            jpeg_write_scanlines(&cinfo, &row, 1);
        }
        jpeg_finish_compress(&cinfo);
        jpeg_destroy_compress(&cinfo);
        benchmark::DoNotOptimize(size);
        std::free(mem);
    }
    SetPixels(state, p);
}

// The writer's conversion alone, at each depth.
void BM_PackDibRows(benchmark::State& state) {
    const Picture& p = Photo(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const int bits = static_cast<int>(state.range(2));
    vemaris::NearestIndexTable(bits);  // built once per program, outside the timing
    std::vector<std::uint8_t> out(static_cast<std::size_t>(vemaris::DibStride(p.width(), bits)) *
                                  static_cast<std::size_t>(p.height()));
    for (auto _ : state) {
        vemaris::PackDibRows(p, bits, out.data());
        benchmark::DoNotOptimize(out.data());
    }
    SetPixels(state, p);
}

// The whole file write, at each depth.
void BM_WriteDibFile(benchmark::State& state) {
    // A clone, so the write works on its own Picture and not on the shared static one.
    Picture p = Photo(static_cast<int>(state.range(0)), static_cast<int>(state.range(1))).clone();
    const int bits = static_cast<int>(state.range(2));
    vemaris::NearestIndexTable(bits);
    const std::string path = ScratchFile("write.bmp");
    for (auto _ : state) {
        // A failed write marks the benchmark as errored, so no time is reported for a write that
        // did not happen.
        if (vemaris::WriteDibFile(path, p, bits) != vemaris::DibWrite::Written) state.SkipWithError("write failed");
    }
    // Each iteration overwrites the same scratch file, which is removed once, after timing.
    std::remove(path.c_str());
    SetPixels(state, p);
}

void BM_JpegFileWrite(benchmark::State& state) {
    const Picture& p = Photo(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    // The RGB conversion is done once, outside the loop, so only the writer is timed.
    const auto rgb = RgbRows(p);
    const std::string path = ScratchFile("write.jpg");
    // One writer object is reused across all iterations.
    vemaris::JpegFile writer;
    for (auto _ : state) {
        if (writer.Write(path, rgb, p.width(), p.height(), 50) != vemaris::JpegWrite::Written)
            state.SkipWithError("write failed");
    }
    std::remove(path.c_str());
    SetPixels(state, p);
}

void Sizes(benchmark::internal::Benchmark* b) {
    // Registers the two sizes as range(0), the width, and range(1), the height.
    for (auto [w, h] : {std::pair{1920, 1080}, std::pair{3840, 2160}}) b->Args({w, h});
}

void SizesAndDepths(benchmark::internal::Benchmark* b) {
    // Adds each depth in kDibDepths as range(2), so every size runs at every depth.
    for (auto [w, h] : {std::pair{1920, 1080}, std::pair{3840, 2160}})
        for (int bits : vemaris::kDibDepths) b->Args({w, h, bits});
}

// All benchmarks at one size read the same shared picture, so the floors and the real writers see
// identical pixels.
BENCHMARK(BM_Floor24BitRows)->Apply(Sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorLookup8Bit)->Apply(Sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorJpegInMemory)->Apply(Sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PackDibRows)->Apply(SizesAndDepths)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteDibFile)->Apply(SizesAndDepths)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegFileWrite)->Apply(Sizes)->Unit(benchmark::kMillisecond);

} // namespace

// Supplies main(), which parses the benchmark flags and runs every benchmark registered above.
BENCHMARK_MAIN();
