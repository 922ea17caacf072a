#pragma once
// The schedule page: interval or fixed times within the active hours.
// Until its controls are built the page only carries its working copy, so the sheet's
// transfer of the whole record works already.
#include "dialogs/property_page.h"
#include "settings/settings.h"

namespace vemaris {

class CSchedulePage : public CPropertyPage {
public:
    static constexpr int kTemplate = 137;
    static constexpr const char* kCaption = "スケジュール";

    ScheduleSettings work{};

    explicit CSchedulePage(const SheetServices& services, QWidget* parent = nullptr)
        : CPropertyPage(kTemplate, kCaption, QSize(259, 229), services, parent) {}

protected:
    void CreateControls(const DialogUnits&) override {}
    void DoDataExchange(CDataExchange&) override {}
};

} // namespace vemaris
