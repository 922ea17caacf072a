// The records: defaults not visible in the file, copies, the sequence number, the schedule setters.
#include <gtest/gtest.h>

#include "settings/settings.h"
#include "settings_test_support.h"

namespace vemaris {
namespace {

// The constructor's folder argument seeds both save folders, while the legacy option fields start
// at fixed values of their own that do not depend on that argument.
TEST(Settings, DefaultsOutsideTheWrittenLayout) {
    const AppSettings s("/opt/vemaris");
    EXPECT_EQ(s.save.bmpFolder, "/opt/vemaris");
    EXPECT_EQ(s.save.jpegFolder, "/opt/vemaris");
    EXPECT_TRUE(s.schedule.times.empty());
    EXPECT_EQ(s.option.legacyKeyCapture, 1);
    EXPECT_EQ(s.option.legacyDelayed, 0);
    EXPECT_EQ(s.option.legacyDelaySeconds, 3);
}

// The legacy fields are moved away from their defaults before the assignment, so equality shows
// that the copy took them too.
TEST(Settings, CopyKeepsFieldsNoPageEdits) {
    AppSettings live = test::Sample();
    live.option.legacyKeyCapture = 0;
    live.option.legacyDelaySeconds = 99;
    AppSettings copy(test::kFolder);
    copy = live;
    EXPECT_EQ(copy, live);
    // The 7 is the third value of Sample's captureKey.
    EXPECT_EQ(copy.captureKey.reserved, 7);
    // The schedule times belong to each copy: growing the copy's list leaves the live record with
    // Sample's two entries.
    copy.schedule.times.push_back("23:59");
    EXPECT_EQ(live.schedule.times.size(), 2u);
}

// The number is kept only if its text fits in the digit count, minus sign included, and otherwise
// becomes 1. For example, 100 needs three characters, so with 2 digits it is stored as 1; "-5"
// needs two, so it is kept with 2 digits and becomes 1 with 1 digit; with 0 digits even 7 becomes
// 1.
TEST(Settings, SetNextNumberStartsAgainWhenTheTextOutgrowsTheDigits) {
    struct Case {
        std::int32_t digits, number, stored;
    };
    const Case cases[] = {
        {2, 99, 99},      {2, 100, 1},      {3, 999, 999},  {3, 1000, 1},  {8, 99999999, 99999999},
        {8, 100000000, 1}, {1, -5, 1},       {2, -5, -5},    {1, 0, 0},     {0, 7, 1},
    };
    for (const auto& c : cases) {
        SaveSettings save("/x");
        // 12345 is a value that no case expects, so each row proves that the setter wrote its
        // result.
        save.nextNumber = 12345;
        save.digits = c.digits;
        save.SetNextNumber(c.number);
        EXPECT_EQ(save.nextNumber, c.stored) << c.digits << " digits, " << c.number;
    }
}

// Each setter returns whether it accepted the value, and a refused call must leave the whole
// record unchanged. Hours run from 0 to 24, with 24 allowed only together with minute 0; minutes
// run from 0 to 59; the interval runs from 1 to 60; mode and unit take 1 but refuse 2 and -1.
TEST(Settings, ScheduleSettersTakeOnlyValidValues) {
    struct Case {
        const char* what;
        std::function<bool(ScheduleSettings&)> set;
        bool valid;
    };
    const Case cases[] = {
        {"from 24:00", [](ScheduleSettings& s) { return s.SetFromTime(24, 0); }, true},
        {"from 24:01", [](ScheduleSettings& s) { return s.SetFromTime(24, 1); }, false},
        {"from 23:59", [](ScheduleSettings& s) { return s.SetFromTime(23, 59); }, true},
        {"from 25:00", [](ScheduleSettings& s) { return s.SetFromTime(25, 0); }, false},
        {"from 10:60", [](ScheduleSettings& s) { return s.SetFromTime(10, 60); }, false},
        {"from -1:00", [](ScheduleSettings& s) { return s.SetFromTime(-1, 0); }, false},
        {"to 24:00", [](ScheduleSettings& s) { return s.SetToTime(24, 0); }, true},
        {"to 24:30", [](ScheduleSettings& s) { return s.SetToTime(24, 30); }, false},
        {"to 7:05", [](ScheduleSettings& s) { return s.SetToTime(7, 5); }, true},
        {"to 9:-1", [](ScheduleSettings& s) { return s.SetToTime(9, -1); }, false},
        {"interval 0", [](ScheduleSettings& s) { return s.SetInterval(0); }, false},
        {"interval 1", [](ScheduleSettings& s) { return s.SetInterval(1); }, true},
        {"interval 60", [](ScheduleSettings& s) { return s.SetInterval(60); }, true},
        {"interval 61", [](ScheduleSettings& s) { return s.SetInterval(61); }, false},
        {"mode 1", [](ScheduleSettings& s) { return s.SetMode(1); }, true},
        {"mode 2", [](ScheduleSettings& s) { return s.SetMode(2); }, false},
        {"mode -1", [](ScheduleSettings& s) { return s.SetMode(-1); }, false},
        {"unit 1", [](ScheduleSettings& s) { return s.SetUnit(1); }, true},
        {"unit 2", [](ScheduleSettings& s) { return s.SetUnit(2); }, false},
    };
    for (const auto& c : cases) {
        // Start away from every value a case sets, so both outcomes are visible.
        ScheduleSettings s;
        s.mode = 0;
        s.fromHour = 3;
        s.fromMinute = 3;
        s.toHour = 4;
        s.toMinute = 4;
        s.interval = 30;
        s.unit = 0;
        // For a valid case the record must differ from this snapshot afterwards, which is why
        // every starting value differs from each value the cases set.
        const ScheduleSettings before = s;
        EXPECT_EQ(c.set(s), c.valid) << c.what;
        EXPECT_EQ(s == before, !c.valid) << c.what;
    }
}

TEST(Settings, ScheduleSettersStoreTheirValues) {
    ScheduleSettings s;
    ASSERT_TRUE(s.SetFromTime(8, 30));
    ASSERT_TRUE(s.SetToTime(24, 0));
    ASSERT_TRUE(s.SetInterval(15));
    ASSERT_TRUE(s.SetUnit(1));
    ASSERT_TRUE(s.SetMode(1));
    std::vector<std::string> times{"09:05", "12:00"};
    // SetTimes stores its own copy of the list, so clearing the caller's vector afterwards must
    // not empty s.times.
    s.SetTimes(times);
    times.clear();
    EXPECT_EQ(s.fromHour, 8);
    EXPECT_EQ(s.fromMinute, 30);
    EXPECT_EQ(s.toHour, 24);
    EXPECT_EQ(s.toMinute, 0);
    EXPECT_EQ(s.interval, 15);
    EXPECT_EQ(s.unit, 1);
    EXPECT_EQ(s.mode, 1);
    EXPECT_EQ(s.times, (std::vector<std::string>{"09:05", "12:00"}));
}

}  // namespace
}  // namespace vemaris
