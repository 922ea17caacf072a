#pragma once
// The option page: topmost, the start-up shortcut and the title window.
// Until its controls are built the page only carries its working copy, so the sheet's
// transfer of the whole record works already.
#include "dialogs/property_page.h"
#include "settings/settings.h"

namespace vemaris {

class COptionPage : public CPropertyPage {
public:
    static constexpr int kTemplate = 136;
    static constexpr const char* kCaption = "オプション";

    OptionSettings work{};

    explicit COptionPage(const SheetServices& services, QWidget* parent = nullptr)
        : CPropertyPage(kTemplate, kCaption, QSize(255, 159), services, parent) {}

protected:
    void CreateControls(const DialogUnits&) override {}
    void DoDataExchange(CDataExchange&) override {}
};

} // namespace vemaris
