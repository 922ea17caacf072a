#pragma once
// The print page: printing after a capture, size, orientation, margins and position.
// Until its controls are built the page only carries its working copy, so the sheet's
// transfer of the whole record works already.
#include "dialogs/property_page.h"
#include "settings/settings.h"

namespace vemaris {

class CPrintPage : public CPropertyPage {
public:
    static constexpr int kTemplate = 135;
    static constexpr const char* kCaption = "印刷";

    PrintSettings work{};

    explicit CPrintPage(const SheetServices& services, QWidget* parent = nullptr)
        : CPropertyPage(kTemplate, kCaption, QSize(259, 229), services, parent) {}

protected:
    void CreateControls(const DialogUnits&) override {}
    void DoDataExchange(CDataExchange&) override {}
};

} // namespace vemaris
