// The schedule tick of the main window with the fake desktop and a scripted clock: the order of
// kill, capture and re-arming, the enabled flag read at each tick, and whole days of ticks in
// minute, second and fixed-times operation.
// GCC 12 at -O2 sees a null dereference in std::vector::insert inlined into the fake windows.
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/fake/fake_desktop.h"
#include "shell/shell_ids.h"
#include "shell/vemaris_dlg.h"
#include "shell_test_support.h"

namespace vemaris::shell {
namespace {

using platform::fake::FakeDesktop;

// Timers that also write into the test's event log, so the order against captures shows.
class LoggingTimers : public platform::fake::FakeTimers {
public:
    explicit LoggingTimers(std::vector<std::string>& log) : log_(log) {}
    void set(int id, int ms) override {
        if (id == kScheduleTimerId) log_.push_back("set " + std::to_string(ms));
        FakeTimers::set(id, ms);
    }
    void kill(int id) override {
        if (id == kScheduleTimerId) log_.push_back("kill");
        FakeTimers::kill(id);
    }

private:
    std::vector<std::string>& log_;
};

// A clock reading on an ordinary day at this time of day.
CaptureTime At(int hour, int minute, int second) { return {2024, 3, 9, hour, minute, second, 6, 0}; }
int MinuteOfDay(const CaptureTime& t) { return t.hour * 60 + t.minute; }
int SecondOfDay(const CaptureTime& t) { return MinuteOfDay(t) * 60 + t.second; }
CaptureTime FromSecondOfDay(int s) { return At(s / 3600, s / 60 % 60, s % 60); }

class ScheduleTickTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::App();
        ASSERT_TRUE(dir.isValid());
        folder = dir.path().toStdString();
        path = folder + "/Vemaris.Dat";
        auto t = std::make_unique<LoggingTimers>(log);
        timers = t.get();
        fake.desktop.timers = std::move(t);
    }

    void Start(const std::function<void(ScheduleSettings&)>& prepare) {
        AppSettings s(folder);
        s.schedule.enabled = 1;
        prepare(s.schedule);
        ASSERT_TRUE(s.SaveSettingsFile(path));
        dlg = std::make_unique<CVemarisDlg>(folder, path);
        clock->time = At(12, 0, 15);
        ShellServices sv;
        sv.desktop = &fake.desktop;
        sv.keyHook = &hook;
        sv.sheet = &sheet;
        sv.capture.captureJob = [this](bool automatic, bool) {
            log.push_back(automatic ? "capture auto" : "capture manual");
            captured.push_back(clock->time);
            if (duringCapture) duringCapture();
        };
        dlg->attach(std::move(sv));
        dlg->initDialog();
        log.clear();
    }

    // One tick at `at`, as the timer would deliver it.
    bool TickAt(CaptureTime at) {
        clock->time = at;
        return timers->fire(kScheduleTimerId);
    }

    // Follows the timer through a whole day from midnight: after each tick the clock moves on by
    // the period the tick armed, so a chain that stops re-arming stops the day early.
    void RunDay() {
        int second = 0;
        while (second < 86400) {
            clock->time = FromSecondOfDay(second);
            ASSERT_TRUE(timers->fire(kScheduleTimerId)) << "timer not armed at second " << second;
            const int period = timers->running.at(kScheduleTimerId);
            ASSERT_GT(period, 0);
            second += period / 1000;
        }
    }

    // Outlives the timers and the window, which log until they are gone.
    std::vector<std::string> log;
    QTemporaryDir dir;
    std::string folder, path;
    FakeDesktop fake;
    platform::fake::FakeClock* clock = fake.clock;
    LoggingTimers* timers = nullptr;
    test::RecordingHook hook;
    test::ScriptedSheet sheet;
    std::unique_ptr<CVemarisDlg> dlg;
    std::vector<CaptureTime> captured;
    std::function<void()> duringCapture;
};

TEST_F(ScheduleTickTest, MinuteTickKillsCapturesThenArmsFromTheTimeAfterTheCapture) {
    Start([](ScheduleSettings& s) { s.interval = 60; });
    // The capture runs 42 seconds: the next tick still falls at the start of the next minute.
    duringCapture = [this] { clock->time.second = 42; };
    ASSERT_TRUE(TickAt(At(10, 0, 0)));
    EXPECT_EQ(log, (std::vector<std::string>{"kill", "capture auto", "set 18000"}));

    // Not due: no capture, the chain goes on.
    log.clear();
    duringCapture = nullptr;
    ASSERT_TRUE(TickAt(At(10, 1, 3)));
    EXPECT_EQ(log, (std::vector<std::string>{"kill", "set 57000"}));
}

TEST_F(ScheduleTickTest, SecondsTimerStaysPeriodicAndFiresOnDueSecondsOnly) {
    Start([](ScheduleSettings& s) {
        s.unit = kScheduleUnitSeconds;
        s.interval = 10;
        s.fromHour = 9;
    });
    for (int s = 9 * 3600 - 5; s < 9 * 3600 + 35; ++s) ASSERT_TRUE(TickAt(FromSecondOfDay(s)));
    // Neither killed nor re-armed by its ticks.
    EXPECT_EQ(log, (std::vector<std::string>{"capture auto", "capture auto", "capture auto", "capture auto"}));
    std::vector<int> seconds;
    for (const auto& t : captured) seconds.push_back(SecondOfDay(t) - 9 * 3600);
    EXPECT_EQ(seconds, (std::vector<int>{0, 10, 20, 30}));
    EXPECT_EQ(timers->running.at(kScheduleTimerId), 1000);
}

TEST_F(ScheduleTickTest, EnabledFlagIsReadAtEachTick) {
    Start([](ScheduleSettings& s) {
        s.enabled = 0;
        s.interval = 1;
    });
    ASSERT_TRUE(TickAt(At(8, 0, 0)));
    EXPECT_TRUE(captured.empty());
    EXPECT_TRUE(timers->isRunning(kScheduleTimerId));  // armed whatever the flag says

    // The tray toggle needs no re-arming: the next tick already captures.
    log.clear();
    dlg->onCommand(kCmdToggleSchedule);
    EXPECT_TRUE(log.empty());
    ASSERT_TRUE(TickAt(At(8, 1, 0)));
    EXPECT_EQ(captured.size(), 1u);

    dlg->onCommand(kCmdToggleSchedule);
    ASSERT_TRUE(TickAt(At(8, 2, 0)));
    EXPECT_EQ(captured.size(), 1u);
}

TEST_F(ScheduleTickTest, RearmingPeriodFollowsTheSecondAfterTheTick) {
    Start([](ScheduleSettings& s) { s.mode = kScheduleModeFixedTimes; });
    struct Case {
        int second;
        int periodMs;
    };
    // 60 is a leap second: treated as 59, never a 0 ms burst.
    for (const Case c : {Case{0, 60000}, Case{1, 59000}, Case{30, 30000}, Case{59, 1000}, Case{60, 1000}}) {
        ASSERT_TRUE(TickAt(At(14, 7, c.second)));
        EXPECT_EQ(timers->running.at(kScheduleTimerId), c.periodMs) << "second " << c.second;
    }
}

TEST_F(ScheduleTickTest, SheetOkDuringACaptureKeepsTheTimerItArmed) {
    // While a capture shows a modal window, the user switches to seconds in the sheet: the tick
    // that was running must not replace the new periodic timer with a minute shot.
    Start([](ScheduleSettings& s) { s.interval = 1; });
    sheet.edit = [](AppSettings& s) {
        s.schedule.unit = kScheduleUnitSeconds;
        s.schedule.interval = 5;
    };
    duringCapture = [this] { dlg->onCommand(kCmdProperties); };
    ASSERT_TRUE(TickAt(At(9, 30, 0)));
    EXPECT_EQ(timers->running.at(kScheduleTimerId), 1000);
    EXPECT_EQ(log.back(), "set 1000");
}

struct DayCase {
    const char* name;
    std::function<void(ScheduleSettings&)> prepare;
    std::vector<int> minutes;  // minutes of the day with a capture, in order
};

std::vector<int> Every(int from, int to, int step) {
    std::vector<int> out;
    for (int m = from; m < to; m += step) out.push_back(m);
    return out;
}

TEST_F(ScheduleTickTest, WholeDayOfMinuteTicks) {
    const std::vector<DayCase> cases = {
        {"defaults, every full hour", [](ScheduleSettings&) {}, Every(0, 1440, 60)},
        {"every 7 minutes", [](ScheduleSettings& s) { s.interval = 7; }, Every(0, 1440, 7)},
        {"09:00-17:00 every 30",
         [](ScheduleSettings& s) {
             s.SetFromTime(9, 0);
             s.SetToTime(17, 0);
             s.interval = 30;
         },
         Every(540, 1020, 30)},
        {"22:00-02:00 every 45, across midnight",
         [](ScheduleSettings& s) {
             s.SetFromTime(22, 0);
             s.SetToTime(2, 0);
             s.interval = 45;
         },
         {15, 60, 105, 1320, 1365, 1410}},
        {"start equals end",
         [](ScheduleSettings& s) {
             s.SetFromTime(6, 0);
             s.SetToTime(6, 0);
             s.interval = 1;
         },
         {}},
        {"fixed times ignore the window",
         [](ScheduleSettings& s) {
             s.mode = kScheduleModeFixedTimes;
             s.SetFromTime(3, 0);
             s.SetToTime(3, 0);
             s.times = {"12:00", "08:30", "8:30", "25:00"};
         },
         {510, 720}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dlg.reset();
        captured.clear();
        Start(c.prepare);
        RunDay();
        std::vector<int> minutes;
        for (const auto& t : captured) {
            EXPECT_EQ(t.second, 0);
            minutes.push_back(MinuteOfDay(t));
        }
        EXPECT_EQ(minutes, c.minutes);
    }
}

TEST_F(ScheduleTickTest, WholeDayOfSecondTicksInAShortWindow) {
    Start([](ScheduleSettings& s) {
        s.unit = kScheduleUnitSeconds;
        s.interval = 7;
        s.SetFromTime(23, 58);
        s.SetToTime(0, 1);
    });
    RunDay();
    // The count runs on across midnight; the end minute itself is outside.
    std::vector<int> expected;
    for (int c = 0; c < 86400; ++c) {
        const bool inWindow = c >= (23 * 60 + 58) * 60 || c < 60;
        const int sinceStart = (c - (23 * 60 + 58) * 60 + 86400) % 86400;
        if (inWindow && sinceStart % 7 == 0) expected.push_back(c);
    }
    std::vector<int> seconds;
    for (const auto& t : captured) seconds.push_back(SecondOfDay(t));
    EXPECT_EQ(seconds, expected);
}

}  // namespace
}  // namespace vemaris::shell
