#pragma once
// The capture key page: which key captures, and the delay.
// Until its controls are built the page only carries its working copy, so the sheet's
// transfer of the whole record works already.
#include "dialogs/property_page.h"
#include "settings/settings.h"

namespace vemaris {

class CHotKeyPage : public CPropertyPage {
public:
    static constexpr int kTemplate = 161;
    static constexpr const char* kCaption = "キャプチャーキー";

    CaptureKeySettings work{};

    explicit CHotKeyPage(const SheetServices& services, QWidget* parent = nullptr)
        : CPropertyPage(kTemplate, kCaption, QSize(259, 229), services, parent) {}

protected:
    void CreateControls(const DialogUnits&) override {}
    void DoDataExchange(CDataExchange&) override {}
};

} // namespace vemaris
