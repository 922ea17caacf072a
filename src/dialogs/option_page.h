#pragma once
// The option page: topmost, the start-up entry and the title window. The main window applies
// the three switches after OK.
#include "dialogs/property_page.h"
#include "settings/settings.h"

namespace vemaris {

class COptionPage : public CPropertyPage {
    Q_OBJECT
public:
    static constexpr int kTemplate = 136;
    static constexpr const char* kCaption = "オプション";

    OptionSettings work{};

    explicit COptionPage(const SheetServices& services, QWidget* parent = nullptr);

protected:
    void CreateControls(const DialogUnits& du) override;
    void DoDataExchange(CDataExchange& dx) override;
};

} // namespace vemaris
