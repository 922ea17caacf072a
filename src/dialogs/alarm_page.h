#pragma once
// The alarm page: a sound before each capture.
// Until its controls are built the page only carries its working copy, so the sheet's
// transfer of the whole record works already.
#include "dialogs/property_page.h"
#include "settings/settings.h"

namespace vemaris {

class CAlarmPage : public CPropertyPage {
public:
    static constexpr int kTemplate = 147;
    static constexpr const char* kCaption = "アラーム";

    AlarmSettings work{};

    explicit CAlarmPage(const SheetServices& services, QWidget* parent = nullptr)
        : CPropertyPage(kTemplate, kCaption, QSize(259, 225), services, parent) {}

protected:
    void CreateControls(const DialogUnits&) override {}
    void DoDataExchange(CDataExchange&) override {}
};

} // namespace vemaris
