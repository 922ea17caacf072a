#pragma once
// The schedule page: interval or fixed times within the active hours. The active hours are
// typed into four edits or dragged on the clock meter; each follows the other.
#include "dialogs/property_page.h"
#include "settings/settings.h"

class QListWidget;

namespace vemaris {

class ClockMeter;

class CSchedulePage : public CPropertyPage {
    Q_OBJECT
public:
    static constexpr int kTemplate = 137;
    static constexpr const char* kCaption = "スケジュール";

    // The record the sheet loads and takes back; the controls are written into it only by a
    // successful leave.
    ScheduleSettings work{};

    // What the controls show, as last filled or read.
    struct Controls {
        int enabled = 0;
        int mode = 0;
        int interval = 0;
        int unit = 0;
        int fromHour = 0, fromMinute = 0, toHour = 0, toMinute = 0;
        int addHour = 0, addMinute = 0;
    };
    const Controls& controls() const { return vars_; }

    explicit CSchedulePage(const SheetServices& services, QWidget* parent = nullptr);

    ClockMeter* meter() const { return meter_; }

protected:
    void CreateControls(const DialogUnits& du) override;
    void DoDataExchange(CDataExchange& dx) override;
    void OnInitPage() override;
    bool OnLeavePage() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void EnableGroups(bool interval);
    void UnitLabel();
    void AddTime();
    void RemoveTime();
    void EditsToMeter(int hourId, int minuteId, bool start);
    void MeterToEdits(bool onlyChanged);
    void FocusOn(int id);

    Controls vars_;
    ClockMeter* meter_ = nullptr;
    QListWidget* times_ = nullptr;
};

} // namespace vemaris
