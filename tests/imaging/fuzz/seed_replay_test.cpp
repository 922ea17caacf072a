// Every seed of the readers' fuzz targets goes through both readers in the ordinary test run, so
// the sanitizer build keeps checking them without a fuzzer.
#include <gtest/gtest.h>

#include <filesystem>

#include "../imaging_test_support.h"
#include "reader_fuzz_targets.h"

namespace vemaris {
namespace {

TEST(ReaderFuzzSeeds, BothReadersSurviveEverySeed) {
    int seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(VEMARIS_TEST_DATA) + "/imaging")) {
        if (entry.path().extension() != ".bmp") continue;
        const auto bytes = test::ReadBytes(entry.path().string());
        SCOPED_TRACE(entry.path().string());
        fuzz::ReadWithCBmpFile(bytes.data(), bytes.size());
        fuzz::LoadWithCDibPicture(bytes.data(), bytes.size());
        // Every cut of the file, too: the shortest broken files are the likeliest.
        for (std::size_t cut = 0; cut < bytes.size(); cut += 7) {
            fuzz::ReadWithCBmpFile(bytes.data(), cut);
            fuzz::LoadWithCDibPicture(bytes.data(), cut);
        }
        ++seeds;
    }
    EXPECT_GE(seeds, 15);
}

} // namespace
} // namespace vemaris
