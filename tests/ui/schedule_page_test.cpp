// The schedule page: filling from the record, the unit label, enabling by mode, fixed times,
// the edits and the meter following each other, and the checks made when the page is left.
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include "controls/clock_meter.h"
#include "controls/edit_box.h"
#include "dialogs/main_sheet.h"
#include "dialogs/schedule_page.h"
#include "sheet_test_support.h"

namespace vemaris {
namespace {

using test::Find;

// The sheet is opened straight on this tab, so SetUp runs no leave of another page.
constexpr int kSchedule = 3;  // tab index

// Live schedule from 9:00 to 17:30 every 15, with two fixed times given out of order; every test
// opens a new sheet on the schedule tab.
class SchedulePageTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::JapaneseApp();
        live.schedule.fromHour = 9;
        live.schedule.fromMinute = 0;
        live.schedule.toHour = 17;
        live.schedule.toMinute = 30;
        live.schedule.interval = 15;
        // Given unsorted, so the first display can show that the list sorts them.
        live.schedule.times = {"12:00", "08:30"};
        Open();
    }
    // The last constructor argument opens the sheet on the schedule tab, which is why Open does
    // not call SetActivePage.
    void Open() {
        sheet = std::make_unique<CMainSheet>(QStringLiteral("ヴェマリス"), nullptr, live,
                                             fakes.services(), kSchedule);
        page = sheet->schedulePage();
        sheet->show();
    }
    QString Edit(int id) const { return Find<QLineEdit>(page, id)->text(); }
    // setText bypasses key handling, so the page sees only a change of text, not keystrokes.
    void Type(int id, const char* text) { Find<QLineEdit>(page, id)->setText(QString::fromUtf8(text)); }
    // setCurrentIndex alone does not emit activated, so the signal is emitted by hand whenever the
    // page's reaction to a user choice is wanted.
    void Unit(int index) {
        auto* unit = Find<QComboBox>(page, 1109);
        unit->setCurrentIndex(index);
        emit unit->activated(index);  // as a choice made by the user
    }
    QString UnitLabel() const { return Find<QLabel>(page, 1030)->text(); }
    QListWidget* List() const { return Find<QListWidget>(page, 1019); }
    QStringList Lines() const {
        QStringList l;
        for (int i = 0; i < List()->count(); ++i) l << List()->item(i)->text();
        return l;
    }
    bool Leave() { return sheet->SetActivePage(0); }
    // A synthetic focus-out with a Tab reason sets off the page's focus-lost handling without
    // moving the real focus.
    void FocusLost(int id) {
        QFocusEvent e(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(Find(page, id), &e);
    }

    test::FakeServices fakes;
    AppSettings live{"/tmp"};
    std::unique_ptr<CMainSheet> sheet;
    CSchedulePage* page = nullptr;
};

// The record must reach every edit, the unit combo, the unit label, the sorted list, the mode
// radio and the meter.
TEST_F(SchedulePageTest, FirstDisplayShowsTheRecord) {
    EXPECT_EQ(Edit(1012), "9");
    EXPECT_EQ(Edit(1013), "0");
    EXPECT_EQ(Edit(1014), "17");
    EXPECT_EQ(Edit(1015), "30");
    EXPECT_EQ(Edit(1016), "15");
    EXPECT_EQ(Edit(1020), "0");
    EXPECT_EQ(Find<QComboBox>(page, 1109)->currentText(), "分");
    EXPECT_EQ(UnitLabel(), "毎に実行する (1～60)");
    EXPECT_EQ(Lines(), (QStringList{"08:30", "12:00"}));  // the list sorts
    EXPECT_TRUE(Find<QRadioButton>(page, 1000)->isChecked());
    // The expected angles fit 450, minus 15 per hour, minus a quarter per minute with the fraction
    // dropped, taken modulo 360: 9:00 gives 315, and 17:30 gives 450 - 255 - 7 = 188.
    EXPECT_EQ(page->meter()->startAngle(), 315);
    EXPECT_EQ(page->meter()->endAngle(), 450 - 255 - 7);
    // Every time and interval edit takes at most two characters.
    for (int id : {1012, 1013, 1014, 1015, 1016, 1020, 1021})
        EXPECT_EQ(Find<CEditBox>(page, id)->limitText(), 2) << id;
    // Writes a picture of the sheet; the result is not checked in this test.
    test::RenderPng(sheet.get(), QStringLiteral("schedule-page"));
}

// Radios 1000 and 1001 swap which of the two groups is enabled, and 1017 stays enabled in
// fixed-time mode.
TEST_F(SchedulePageTest, ModeRadiosEnableOneGroupAndDisableTheOther) {
    const int interval[] = {1012, 1013, 1014, 1015, 1016, 1109, 1025, 1026, 1027, 1028, 1029, 1030, 1047};
    const int fixed[] = {1019, 1020, 1021, 1031, 1032, 1022, 1023};
    for (int id : interval) EXPECT_TRUE(Find(page, id)->isEnabled()) << id;
    for (int id : fixed) EXPECT_FALSE(Find(page, id)->isEnabled()) << id;
    Find<QRadioButton>(page, 1001)->click();
    for (int id : interval) EXPECT_FALSE(Find(page, id)->isEnabled()) << id;
    for (int id : fixed) EXPECT_TRUE(Find(page, id)->isEnabled()) << id;
    EXPECT_TRUE(Find(page, 1017)->isEnabled());
    test::RenderPng(sheet.get(), QStringLiteral("schedule-page-fixed-times"));
    Find<QRadioButton>(page, 1000)->click();
    for (int id : interval) EXPECT_TRUE(Find(page, id)->isEnabled()) << id;
}

// Choosing unit index 1 raises an interval below 3 to 3 and changes the range in the label; going
// back changes the label but does not lower the interval.
TEST_F(SchedulePageTest, SecondsRaiseTheIntervalToThreeAndChangeTheLabel) {
    Type(1016, "1");
    Unit(1);
    EXPECT_EQ(Edit(1016), "3");
    EXPECT_EQ(UnitLabel(), "毎に実行する (3～60)");
    Unit(0);
    EXPECT_EQ(UnitLabel(), "毎に実行する (1～60)");
    EXPECT_EQ(Edit(1016), "3");
    // An interval of 3 or more is left alone.
    Type(1016, "45");
    // An interval of 45 is already above the seconds minimum, so it stays 45.
    Unit(1);
    EXPECT_EQ(Edit(1016), "45");
}

// Each case fills all five edits and the unit, then leaves: the start is checked before the end
// and the end before the interval, and unit index -1 fails on its own; hour 24 passes only with
// minute 0.
TEST_F(SchedulePageTest, LeavingChecksInOrderWithMessageAndFocus) {
    struct Case {
        const char* name;
        const char *fromH, *fromM, *toH, *toM, *interval;
        int unit;
        const char* message;  // "" when the page may be left
        int focus;
    };
    const Case cases[] = {
        {"start 25:00", "25", "0", "17", "0", "15", 0, "インターバル 有効時間の開始時刻が無効です。", 1012},
        {"start 24:00", "24", "0", "17", "0", "15", 0, "", 0},
        {"start 24:01", "24", "1", "17", "0", "15", 0, "インターバル 有効時間の開始時刻が無効です。", 1012},
        {"start 9:60", "9", "60", "17", "0", "15", 0, "インターバル 有効時間の開始時刻が無効です。", 1012},
        {"both bad: start first", "25", "0", "25", "0", "99", 0, "インターバル 有効時間の開始時刻が無効です。", 1012},
        {"end 24:01", "0", "0", "24", "1", "15", 0, "インターバル 有効時間の終了時刻が無効です。", 1014},
        {"seconds 2", "0", "0", "24", "0", "2", 1, "インターバル 秒間隔の場合は、３秒以下の設定はできません。", 1016},
        {"seconds 0", "0", "0", "24", "0", "0", 1, "インターバル 秒間隔の場合は、３秒以下の設定はできません。", 1016},
        {"seconds 3", "0", "0", "24", "0", "3", 1, "", 0},
        {"seconds 61", "0", "0", "24", "0", "61", 1, "インターバル 実行間隔の設定が無効です。", 1016},
        {"minutes 0", "0", "0", "24", "0", "0", 0, "インターバル 実行間隔の設定が無効です。", 1016},
        {"minutes 1", "0", "0", "24", "0", "1", 0, "", 0},
        {"no unit", "0", "0", "24", "0", "5", -1, "インターバル 単位の設定が無効です。", 1109},
    };
    for (const Case& c : cases) {
        fakes.messages.shown.clear();
        // A passing case leaves the tab, so each case starts by returning to it.
        ASSERT_TRUE(sheet->SetActivePage(kSchedule));
        Type(1012, c.fromH);
        Type(1013, c.fromM);
        Type(1014, c.toH);
        Type(1015, c.toM);
        Type(1016, c.interval);
        // Only the index is set, with no activated signal, so the rule that raises the interval to
        // 3 does not run and the leave sees 0 or 2 as typed; -1 clears the choice.
        Find<QComboBox>(page, 1109)->setCurrentIndex(c.unit);
        const bool left = Leave();
        // An empty message means the case must leave without any message.
        if (*c.message == '\0') {
            EXPECT_TRUE(left) << c.name;
            EXPECT_TRUE(fakes.messages.shown.empty()) << c.name;
            continue;
        }
        EXPECT_FALSE(left) << c.name;
        ASSERT_EQ(fakes.messages.shown.size(), 1u) << c.name;
        EXPECT_EQ(fakes.messages.shown[0].text, c.message) << c.name;
        EXPECT_EQ(fakes.messages.shown[0].caption, "ヴェマリス");
        EXPECT_EQ(fakes.messages.shown[0].icon, platform::MsgIcon::None) << c.name;
        EXPECT_EQ(fakes.messages.shown[0].buttons, platform::MsgButtons::Ok) << c.name;
        // On a refusal the focus must be on the edit or combo named in the case, and the tab must
        // stay active.
        EXPECT_EQ(sheet->focusWidget(), Find(page, c.focus)) << c.name;
        EXPECT_EQ(sheet->activeIndex(), kSchedule) << c.name;
    }
}

// A start of 24:00 with an end of 6:15 is stored as typed, so the start is not required to come
// before the end.
TEST_F(SchedulePageTest, ValidValuesReachTheRecordAndInvalidOnesKeepTheOldValues) {
    Type(1012, "24");
    Type(1013, "0");
    Type(1014, "6");
    Type(1015, "15");
    Type(1016, "10");
    Find<QComboBox>(page, 1109)->setCurrentIndex(1);
    Find<QCheckBox>(page, 1017)->setChecked(true);
    ASSERT_TRUE(Leave());
    ScheduleSettings s = sheet->GetSettings(live).schedule;
    EXPECT_EQ(s.enabled, 1);
    EXPECT_EQ(s.mode, 0);
    EXPECT_EQ(std::tie(s.fromHour, s.fromMinute, s.toHour, s.toMinute), std::make_tuple(24, 0, 6, 15));
    EXPECT_EQ(std::tie(s.interval, s.unit), std::make_tuple(10, 1));

    // Fixed times: bad interval fields give no message and leave the record's values.
    ASSERT_TRUE(sheet->SetActivePage(kSchedule));
    // In fixed-time mode the interval fields are not checked: each valid value, such as end hour
    // 7, is stored, and each invalid one, such as start hour 30 or interval 99, keeps the record's
    // previous value.
    Find<QRadioButton>(page, 1001)->click();
    Type(1012, "30");
    Type(1014, "7");
    Type(1016, "99");
    ASSERT_TRUE(Leave());
    EXPECT_TRUE(fakes.messages.shown.empty());
    s = sheet->GetSettings(live).schedule;
    EXPECT_EQ(s.mode, 1);
    EXPECT_EQ(std::tie(s.fromHour, s.toHour, s.toMinute, s.interval), std::make_tuple(24, 7, 15, 10));
}

// Making the group non-exclusive is what allows both radios to be unchecked; the leave then asks
// for one of the two modes.
TEST_F(SchedulePageTest, NoModeChosenKeepsThePage) {
    auto* a = Find<QRadioButton>(page, 1000);
    auto* b = Find<QRadioButton>(page, 1001);
    a->group()->setExclusive(false);
    a->setChecked(false);
    b->setChecked(false);
    EXPECT_FALSE(Leave());
    EXPECT_EQ(fakes.texts(), std::vector<std::string>{"インターバル か 指定時刻のどちらかを選択する必要があります。"});
    EXPECT_EQ(sheet->activeIndex(), kSchedule);
}

// An empty minute edit fails the integer read, and the focus goes to that edit.
TEST_F(SchedulePageTest, BadNumberStopsTheLeaveWithTheIntegerMessage) {
    Type(1013, "");
    EXPECT_FALSE(Leave());
    EXPECT_EQ(fakes.texts(), std::vector<std::string>{"整数を入力してください。"});
    EXPECT_EQ(sheet->focusWidget(), Find(page, 1013));
}

// An added time goes into the sorted list as HH:MM and both edits reset to 0; a duplicate is
// ignored without a message and the edits keep what was typed.
TEST_F(SchedulePageTest, AddingFixedTimes) {
    Find<QRadioButton>(page, 1001)->click();
    auto add = [this] { Find<QPushButton>(page, 1022)->click(); };
    Type(1020, "9");
    Type(1021, "5");
    add();
    EXPECT_EQ(Lines(), (QStringList{"08:30", "09:05", "12:00"}));
    EXPECT_EQ(Edit(1020), "0");
    EXPECT_EQ(Edit(1021), "0");
    // The same time again: nothing is added and the edits keep their values.
    Type(1020, "9");
    Type(1021, "5");
    add();
    EXPECT_EQ(Lines(), (QStringList{"08:30", "09:05", "12:00"}));
    EXPECT_EQ(Edit(1020), "9");
    EXPECT_EQ(Edit(1021), "5");
    EXPECT_TRUE(fakes.messages.shown.empty());

    struct Case {
        const char *hour, *minute, *message;
    };
    // Hour 24 is refused here even though the interval start accepts it; with both fields bad, as
    // in 99:99, the hour message comes first.
    for (const Case& c : {Case{"24", "0", "指定時刻の時が無効です。"}, Case{"23", "60", "指定時刻の分が無効です。"},
                          Case{"99", "99", "指定時刻の時が無効です。"}}) {
        fakes.messages.shown.clear();
        Type(1020, c.hour);
        Type(1021, c.minute);
        add();
        ASSERT_EQ(fakes.messages.shown.size(), 1u) << c.hour << ":" << c.minute;
        EXPECT_EQ(fakes.messages.shown[0].text, c.message);
        EXPECT_EQ(fakes.messages.shown[0].icon, platform::MsgIcon::None);
        EXPECT_EQ(List()->count(), 3);
    }
    // 00:00 sorts first, and the leave stores the list in the order shown.
    Type(1020, "0");
    Type(1021, "0");
    add();
    ASSERT_TRUE(Leave());
    EXPECT_EQ(sheet->GetSettings(live).schedule.times,
              (std::vector<std::string>{"00:00", "08:30", "09:05", "12:00"}));
}

// After a removal the same row index is selected again, or the new last row if the removed row was
// last; removing with nothing selected does nothing.
TEST_F(SchedulePageTest, RemovingSelectsTheLineNowInThatPlace) {
    Find<QRadioButton>(page, 1001)->click();
    auto remove = [this] { Find<QPushButton>(page, 1023)->click(); };
    Type(1020, "10");
    Type(1021, "0");
    Find<QPushButton>(page, 1022)->click();
    ASSERT_EQ(Lines(), (QStringList{"08:30", "10:00", "12:00"}));

    remove();  // nothing selected: nothing happens
    EXPECT_EQ(List()->count(), 3);
    // Row 2 is the last row, so after it is removed row 1 becomes current.
    List()->setCurrentRow(2);
    remove();
    EXPECT_EQ(Lines(), (QStringList{"08:30", "10:00"}));
    EXPECT_EQ(List()->currentRow(), 1);
    EXPECT_TRUE(List()->item(1)->isSelected());
    List()->setCurrentRow(0);
    remove();
    EXPECT_EQ(Lines(), (QStringList{"10:00"}));
    EXPECT_TRUE(List()->item(0)->isSelected());
    remove();
    EXPECT_EQ(List()->count(), 0);
    EXPECT_TRUE(List()->selectedItems().isEmpty());
}

// Lines added straight to the list skip the add checks; on leave, 7:00 and 07-00 are dropped while
// 23:59 is kept.
TEST_F(SchedulePageTest, LeavingKeepsOnlyWellFormedLines) {
    List()->addItem(QStringLiteral("7:00"));
    List()->addItem(QStringLiteral("07-00"));
    List()->addItem(QStringLiteral("23:59"));
    ASSERT_TRUE(Leave());
    EXPECT_EQ(sheet->GetSettings(live).schedule.times, (std::vector<std::string>{"08:30", "12:00", "23:59"}));
}

TEST_F(SchedulePageTest, EditsMoveTheMeterWhenTheyLoseFocus) {
    Type(1014, "7");
    Type(1015, "30");
    EXPECT_EQ(page->meter()->endAngle(), 450 - 255 - 7);  // not yet
    FocusLost(1015);
    // 7:30 gives 450 - 105 - 7 = 338.
    EXPECT_EQ(page->meter()->endAngle(), 338);
    EXPECT_EQ(page->meter()->endHour(), 7);
    EXPECT_EQ(page->meter()->endMinute(), 30);
    // Text that is no number counts as 0.
    Type(1012, "");
    Type(1013, "20");
    FocusLost(1012);
    EXPECT_EQ(page->meter()->startHour(), 0);
    EXPECT_EQ(page->meter()->startMinute(), 20);
    // 0:20 gives 450 - 0 - 5 = 445, which modulo 360 is 85.
    EXPECT_EQ(page->meter()->startAngle(), 85);
}

// The window must be active and the meter painted once before the knobs have positions that a
// press can hit.
TEST_F(SchedulePageTest, DraggingTheMeterWritesTheEdits) {
    sheet->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(sheet.get()));
    ClockMeter* meter = page->meter();
    meter->grab();  // painted: the knobs are placed
    Type(1012, "5");  // overwritten from the meter by the press
    // A press on the start knob focuses the meter and copies its 9:00 back into the edit,
    // replacing the typed 5.
    QTest::mousePress(meter, Qt::LeftButton, {}, meter->startKnob().center());
    EXPECT_TRUE(meter->focused());
    EXPECT_EQ(Edit(1012), "9");
    // A point 40 pixels straight above the centre, which the expectations below treat as 0:00.
    const QPoint top(meter->width() / 2, meter->height() / 2 - 40);
    // The move event carries the left button in its button state, so the meter treats it as a drag
    // of the start knob; the end edit is not touched.
    QMouseEvent drag(QEvent::MouseMove, top, meter->mapToGlobal(top), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(meter, &drag);
    EXPECT_EQ(Edit(1012), "0");
    EXPECT_EQ(Edit(1013), "0");
    EXPECT_EQ(Edit(1014), "17");
    QTest::mouseRelease(meter, Qt::LeftButton, {}, top);
    ASSERT_TRUE(Leave());
    const ScheduleSettings s = sheet->GetSettings(live).schedule;
    EXPECT_EQ(std::tie(s.fromHour, s.fromMinute), std::make_tuple(0, 0));

    // A click on the page itself also copies the meter into the edits.
    ASSERT_TRUE(sheet->SetActivePage(kSchedule));
    Type(1014, "3");
    // A click near the page's bottom-left corner, away from the meter, copies the meter's 17 back
    // over the typed 3.
    QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(3, page->height() - 3));
    EXPECT_EQ(Edit(1014), "17");
}

} // namespace
} // namespace vemaris
