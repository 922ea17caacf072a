#pragma once
// The text insert page: the stamp's text, date format, place, colours and font.
// Until its controls are built the page only carries its working copy, so the sheet's
// transfer of the whole record works already.
#include "dialogs/property_page.h"
#include "settings/settings.h"

namespace vemaris {

class CInsertPage : public CPropertyPage {
public:
    static constexpr int kTemplate = 138;
    static constexpr const char* kCaption = "文字挿入";

    StampSettings work{};

    explicit CInsertPage(const SheetServices& services, QWidget* parent = nullptr)
        : CPropertyPage(kTemplate, kCaption, QSize(259, 229), services, parent) {}

protected:
    void CreateControls(const DialogUnits&) override {}
    void DoDataExchange(CDataExchange&) override {}
};

} // namespace vemaris
