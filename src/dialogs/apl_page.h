#pragma once
// The external application page: which program opens a new capture.
// Until its controls are built the page only carries its working copy, so the sheet's
// transfer of the whole record works already.
#include "dialogs/property_page.h"
#include "settings/settings.h"

namespace vemaris {

class CAplPage : public CPropertyPage {
public:
    static constexpr int kTemplate = 134;
    static constexpr const char* kCaption = "外部アプリケーション";

    LaunchSettings work{};

    explicit CAplPage(const SheetServices& services, QWidget* parent = nullptr)
        : CPropertyPage(kTemplate, kCaption, QSize(259, 229), services, parent) {}

protected:
    void CreateControls(const DialogUnits&) override {}
    void DoDataExchange(CDataExchange&) override {}
};

} // namespace vemaris
