/*
 * Runs the schedule page through a second copy. OnInitPage copies `work` into vars_, which
 * DoDataExchange binds to the controls, while the fixed times live in the list widget itself. The
 * interval times and the clock meter are kept in step both ways: the meter's press and drag
 * signals write its start and end into the four time edits, and losing focus in one of those edits
 * sends that pair back to the meter. OnLeavePage reads vars_, passes the values into `work`
 * through its setters, checks the interval settings only in interval mode, and rebuilds work.times
 * from the list.
 */
#include "dialogs/schedule_page.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>

#include "controls/clock_meter.h"
#include "controls/dialog_units.h"
#include "controls/edit_box.h"
#include "triggers/schedule_rules.h"

namespace vemaris {
namespace {

enum : int {
    kIntervalMode = 1000,
    kFixedMode = 1001,
    kFromHour = 1012,
    kFromMinute = 1013,
    kToHour = 1014,
    kToMinute = 1015,
    kInterval = 1016,
    kEnabled = 1017,
    kTimes = 1019,
    kAddHour = 1020,
    kAddMinute = 1021,
    kAdd = 1022,
    kRemove = 1023,
    kFromHourText = 1025,
    kFromMinuteText = 1026,
    kTilde = 1027,
    kToHourText = 1028,
    kToMinuteText = 1029,
    kUnitLabel = 1030,
    kAddHourText = 1031,
    kAddMinuteText = 1032,
    kMeter = 1047,
    kUnit = 1109,
};

// Enabled only in interval mode; kFixedControls are enabled only in fixed-time mode.
constexpr int kIntervalControls[] = {kFromHour,     kFromMinute,     kToHour, kToMinute,
                                     kInterval,     kUnit,           kFromHourText,
                                     kFromMinuteText, kTilde,        kToHourText,
                                     kToMinuteText, kUnitLabel,      kMeter};
constexpr int kFixedControls[] = {kTimes, kAddHour, kAddMinute, kAddHourText, kAddMinuteText, kAdd, kRemove};
struct EditLimit {
    int id;
    SettingRange range;
};
// Pairs each time edit with the range whose width limits how many characters can be typed.
constexpr EditLimit kEditLimits[] = {{kFromHour, kRanges.hour},   {kFromMinute, kRanges.minute},
                                     {kToHour, kRanges.hour},     {kToMinute, kRanges.minute},
                                     {kInterval, kRanges.interval}, {kAddHour, kRanges.hour},
                                     {kAddMinute, kRanges.minute}};

constexpr const char* kUnitLabelText = "毎に実行する (%1～%2)";
constexpr const char* kBadAddHour = "指定時刻の時が無効です。";
constexpr const char* kBadAddMinute = "指定時刻の分が無効です。";
constexpr const char* kNoMode = "インターバル か 指定時刻のどちらかを選択する必要があります。";
constexpr const char* kBadStart = "インターバル 有効時間の開始時刻が無効です。";
constexpr const char* kBadEnd = "インターバル 有効時間の終了時刻が無効です。";
constexpr const char* kSecondsTooShort = "インターバル 秒間隔の場合は、３秒以下の設定はできません。";
constexpr const char* kBadInterval = "インターバル 実行間隔の設定が無効です。";
constexpr const char* kBadUnit = "インターバル 単位の設定が無効です。";

// The schedule's own messages carry no icon.
constexpr auto kPlain = platform::MsgIcon::None;

} // namespace

// The page is 259 by 229 dialog units.
CSchedulePage::CSchedulePage(const SheetServices& services, QWidget* parent)
    : CPropertyPage(kTemplate, kCaption, QSize(259, 229), services, parent) {}

void CSchedulePage::CreateControls(const DialogUnits& du) {
    AddCheck(kEnabled, "スケジュールを有効にする", {10, 8, 120, 10});
    AddGroup("", {10, 25, 125, 195});
    AddGroup("", {140, 25, 110, 195});
    // The two mode radios share one group across the two frames, so vars_.mode is 0 for interval
    // and 1 for fixed time.
    AddRadio(kIntervalMode, "インターバル", {16, 31, 70, 10}, true);
    AddRadio(kFixedMode, "指定時刻", {146, 31, 70, 10}, false);

    AddEdit(kInterval, {16, 45, 16, 12}, true);
    auto* unit = AddList(kUnit, {36, 44, 28, 13});
    // vars_.unit is the list index, 0 for minutes and 1 for seconds.
    unit->addItem(QStringLiteral("分"));
    unit->addItem(QStringLiteral("秒"));
    AddText(kUnitLabel, "毎に実行する", {16, 61, 115, 9});
    AddText(0, "有効時間", {16, 75, 60, 9});
    AddEdit(kFromHour, {16, 86, 13, 12}, true);
    AddText(kFromHourText, "時", {30, 88, 9, 9});
    AddEdit(kFromMinute, {39, 86, 13, 12}, true);
    AddText(kFromMinuteText, "分", {53, 88, 9, 9});
    AddText(kTilde, "～", {63, 88, 9, 9});
    AddEdit(kToHour, {73, 86, 13, 12}, true);
    AddText(kToHourText, "時", {87, 88, 9, 9});
    AddEdit(kToMinute, {96, 86, 13, 12}, true);
    AddText(kToMinuteText, "分", {110, 88, 9, 9});

    // The meter and the times list are made outside the Add builders but named by their ids, so
    // Control still finds them; neither takes part in DoDataExchange.
    meter_ = new ClockMeter(this);
    meter_->setObjectName(QString::number(kMeter));
    // 105 × 120 between the hour edits and the bottom of the interval frame.
    meter_->setGeometry(du.rect(20, 99, 105, 120));

    times_ = new QListWidget(this);
    times_->setObjectName(QString::number(kTimes));
    times_->setGeometry(du.rect(146, 45, 98, 124));
    // Sorting by text keeps the zero-padded times in time order.
    times_->setSortingEnabled(true);
    times_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    AddEdit(kAddHour, {146, 176, 16, 12}, true);
    AddText(kAddHourText, "時", {164, 178, 9, 9});
    AddEdit(kAddMinute, {176, 176, 16, 12}, true);
    AddText(kAddMinuteText, "分", {194, 178, 9, 9});
    AddButton(kAdd, "追加", {146, 196, 46, 15});
    AddButton(kRemove, "削除", {198, 196, 46, 15});

    connect(ControlAs<QRadioButton>(kIntervalMode), &QRadioButton::clicked, this,
            [this] { EnableGroups(true); });
    connect(ControlAs<QRadioButton>(kFixedMode), &QRadioButton::clicked, this,
            [this] { EnableGroups(false); });
    // activated fires only when the user picks an entry, not when FillPage sets the index.
    connect(unit, &QComboBox::activated, this, [this] { UnitLabel(); });
    connect(ControlAs<QPushButton>(kAdd), &QPushButton::clicked, this, [this] { AddTime(); });
    connect(ControlAs<QPushButton>(kRemove), &QPushButton::clicked, this, [this] { RemoveTime(); });
    // The page's event filter watches these four edits for FocusOut.
    for (int id : {kFromHour, kFromMinute, kToHour, kToMinute}) Control(id)->installEventFilter(this);
}

void CSchedulePage::DoDataExchange(CDataExchange& dx) {
    dx.Check(kEnabled, vars_.enabled);
    dx.Radio(kIntervalMode, vars_.mode);
    dx.Int(kInterval, vars_.interval);
    dx.List(kUnit, vars_.unit);
    dx.Int(kFromHour, vars_.fromHour);
    dx.Int(kFromMinute, vars_.fromMinute);
    dx.Int(kToHour, vars_.toHour);
    dx.Int(kToMinute, vars_.toMinute);
    dx.Int(kAddHour, vars_.addHour);
    dx.Int(kAddMinute, vars_.addMinute);
}

void CSchedulePage::OnInitPage() {
    // A press rewrites all four edits, while a drag rewrites only the edits whose text changed,
    // and only while the meter has focus.
    connect(meter_, &ClockMeter::pressed, this, [this] { MeterToEdits(false); });
    connect(meter_, &ClockMeter::moved, this, [this] {
        if (meter_->focused()) MeterToEdits(true);
    });
    for (const EditLimit& e : kEditLimits) ControlAs<CEditBox>(e.id)->setLimitText(e.range.Width());

    // The add-time fields are not copied and keep their own values.
    vars_.enabled = work.enabled;
    vars_.mode = work.mode;
    vars_.fromHour = work.fromHour;
    vars_.fromMinute = work.fromMinute;
    vars_.toHour = work.toHour;
    vars_.toMinute = work.toMinute;
    vars_.interval = work.interval;
    vars_.unit = work.unit;
    for (const std::string& t : work.times) times_->addItem(QString::fromStdString(t));
    EnableGroups(work.mode == kScheduleModeInterval);
    meter_->SetStart(work.fromHour, work.fromMinute);
    meter_->SetEnd(work.toHour, work.toMinute);
    // Activate filled the page before this hook ran, while vars_ was not yet copied; this second
    // fill shows the copied values.
    FillPage();
    // UnitLabel reads the page first, so it has to come after the fill.
    UnitLabel();
}

void CSchedulePage::EnableGroups(bool interval) {
    for (int id : kIntervalControls) Control(id)->setEnabled(interval);
    for (int id : kFixedControls) Control(id)->setEnabled(!interval);
}

void CSchedulePage::UnitLabel() {
    // The read brings the unit just chosen into vars_.unit.
    ReadPage();
    auto* label = ControlAs<QLabel>(kUnitLabel);
    if (vars_.unit == kScheduleUnitMinutes) {
        label->setText(QString::fromStdString(QuoteRange(kUnitLabelText, kRanges.interval)));
        return;
    }
    const SettingRange seconds = kRanges.secondsInterval;
    // Only the edit is raised to the seconds minimum; vars_.interval keeps the lower value until
    // the next read.
    if (vars_.interval < seconds.min) ControlAs<CEditBox>(kInterval)->setText(QString::number(seconds.min));
    label->setText(QString::fromStdString(QuoteRange(kUnitLabelText, seconds)));
}

void CSchedulePage::AddTime() {
    ReadPage();
    if (!kRanges.hour.Contains(vars_.addHour)) {
        Message(kBadAddHour, kPlain);
        return;
    }
    if (!kRanges.minute.Contains(vars_.addMinute)) {
        Message(kBadAddMinute, kPlain);
        return;
    }
    // A time already in the list, matched at the start of the line without regard to case, is not
    // added twice, and the edits keep their values.
    const QString line = QString::fromStdString(FormatScheduleTime(vars_.addHour, vars_.addMinute));
    for (int i = 0; i < times_->count(); ++i)
        if (times_->item(i)->text().startsWith(line, Qt::CaseInsensitive)) return;
    times_->addItem(line);
    // After a successful add the fields are reset to 0 in both vars_ and the edits.
    vars_.addHour = 0;
    vars_.addMinute = 0;
    ControlAs<CEditBox>(kAddHour)->setText(QStringLiteral("0"));
    ControlAs<CEditBox>(kAddMinute)->setText(QStringLiteral("0"));
}

void CSchedulePage::RemoveTime() {
    const QList<QListWidgetItem*> selected = times_->selectedItems();
    if (selected.isEmpty()) return;
    // Only the first selected item is removed.
    const int row = times_->row(selected.front());
    delete times_->takeItem(row);
    if (times_->count() == 0) return;
    // The row that moved into the gap is selected, or the new last row: removing row 2 of 3 leaves
    // 2 rows and selects row min(2, 1) = 1.
    times_->setCurrentRow(std::min(row, times_->count() - 1));
}

void CSchedulePage::EditsToMeter(int hourId, int minuteId, bool start) {
    auto value = [this](int id) {
        int v = 0;
        // Text that does not parse counts as 0 and does not show the integer message.
        return CDataExchange::ParseInt(ControlAs<CEditBox>(id)->text(), v) ? v : 0;
    };
    if (start)
        meter_->SetStart(value(hourId), value(minuteId));
    else
        meter_->SetEnd(value(hourId), value(minuteId));
}

void CSchedulePage::MeterToEdits(bool onlyChanged) {
    const std::pair<int, int> values[] = {{kFromHour, meter_->startHour()},
                                          {kFromMinute, meter_->startMinute()},
                                          {kToHour, meter_->endHour()},
                                          {kToMinute, meter_->endMinute()}};
    for (const auto& [id, v] : values) {
        auto* edit = ControlAs<CEditBox>(id);
        const QString text = QString::number(v);
        // Rewriting an unchanged edit would flicker and lose its caret while dragging.
        if (!onlyChanged || edit->text() != text) edit->setText(text);
    }
}

bool CSchedulePage::eventFilter(QObject* watched, QEvent* event) {
    // The filter acts only on FocusOut, and only once the page is built; everything else goes on
    // to the base class.
    if (event->type() == QEvent::FocusOut && created()) {
        if (watched == Control(kFromHour) || watched == Control(kFromMinute))
            EditsToMeter(kFromHour, kFromMinute, true);
        else if (watched == Control(kToHour) || watched == Control(kToMinute))
            EditsToMeter(kToHour, kToMinute, false);
    }
    return CPropertyPage::eventFilter(watched, event);
}

void CSchedulePage::mousePressEvent(QMouseEvent* event) {
    // A left press that reaches the page itself copies the meter into all four edits.
    if (created() && event->button() == Qt::LeftButton) MeterToEdits(false);
    CPropertyPage::mousePressEvent(event);
}

void CSchedulePage::FocusOn(int id) {
    if (QWidget* w = Control(id)) w->setFocus(Qt::OtherFocusReason);
}

bool CSchedulePage::OnLeavePage() {
    // vars_ is up to date only after this read; a failed read keeps the page open.
    if (!ReadPage()) return false;
    work.enabled = vars_.enabled;
    // A mode matching neither button, such as -1 when none is checked, is refused here whatever
    // the mode.
    if (!work.SetMode(vars_.mode)) {
        Message(kNoMode, kPlain);
        return false;
    }
    // All four setters run in either mode, before any of their results is checked.
    const bool startOk = work.SetFromTime(vars_.fromHour, vars_.fromMinute);
    const bool endOk = work.SetToTime(vars_.toHour, vars_.toMinute);
    const bool intervalOk = work.SetInterval(vars_.interval);
    const bool unitOk = work.SetUnit(vars_.unit);
    // In fixed-time mode none of the interval checks apply.
    if (work.mode == kScheduleModeInterval) {
        struct Check {
            bool failed;
            const char* message;
            int focus;
        };
        const Check checks[] = {
            {!startOk, kBadStart, kFromHour},
            {!endOk, kBadEnd, kToHour},
            {vars_.unit == kScheduleUnitSeconds && vars_.interval < kRanges.secondsInterval.min, kSecondsTooShort,
             kInterval},
            {!intervalOk, kBadInterval, kInterval},
            {!unitOk, kBadUnit, kUnit},
        };
        // The checks run in the order listed and only the first failure is reported: if both the
        // start and end are bad, only the start is reported and focused, and the seconds check
        // comes before the general interval check.
        for (const Check& c : checks) {
            if (!c.failed) continue;
            Message(c.message, kPlain);
            FocusOn(c.focus);
            return false;
        }
    }
    std::vector<std::string> list;
    for (int i = 0; i < times_->count(); ++i) {
        const std::string line = times_->item(i)->text().toStdString();
        // Only five-character lines with a colon at index 2, such as "09:30", are kept; any other
        // line is dropped from work.times.
        if (line.size() == 5 && line[2] == ':') list.push_back(line);
    }
    work.SetTimes(list);
    // The closing read decides whether the page is left.
    return ReadPage();
}

} // namespace vemaris
