// Random and mutated bytes through the reader: never a crash, and a refused file changes
// nothing. What the reader does accept must write back and read again to the same bytes.
#include <gtest/gtest.h>

#include <random>

#include "settings/settings_archive.h"
#include "settings_test_support.h"

namespace vemaris {
namespace {

using Bytes = std::vector<std::uint8_t>;

void CheckOne(const Bytes& data) {
    const AppSettings defaults(test::kFolder);
    AppSettings s(test::kFolder);
    if (!ReadSettings(s, data)) {
        ASSERT_EQ(s, defaults);
        return;
    }
    const Bytes once = SerializeSettings(s);
    AppSettings again(test::kFolder);
    ASSERT_TRUE(ReadSettings(again, once));
    ASSERT_EQ(SerializeSettings(again), once);
}

TEST(SettingsFuzz, RandomBytesNeverCrashTheReader) {
    std::mt19937 rng(1234);
    const Bytes valid = SerializeSettings(test::Sample());
    const Bytes prefixes[] = {{}, {4, '2', '.', '2', '2'}, {4, '2', '.', '0', '0'}, {4, '2', '.', '2', '0'}};
    for (int i = 0; i < 8000; ++i) {
        Bytes data;
        if (i % 2 == 0) {
            // A version the reader takes, then noise, so the deeper records get exercised.
            const Bytes& head = prefixes[rng() % std::size(prefixes)];
            data = head;
            for (auto n = rng() % 500; n > 0; --n) data.push_back(static_cast<std::uint8_t>(rng()));
        } else {
            data = valid;
            for (auto n = 1 + rng() % 8; n > 0; --n) data[rng() % data.size()] = static_cast<std::uint8_t>(rng());
            data.resize(rng() % (data.size() + 1));
        }
        SCOPED_TRACE(i);
        CheckOne(data);
        if (::testing::Test::HasFatalFailure()) return;
    }
}

}  // namespace
}  // namespace vemaris
