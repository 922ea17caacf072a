#pragma once
// The capture key page: keyboard capture on or off, which key (Print Screen, a user hot key, or
// Print Screen / Alt + Print Screen), and the delay of manual captures.
#include "dialogs/property_page.h"
#include "settings/settings.h"

namespace vemaris {

class CHotKeyPage : public CPropertyPage {
    Q_OBJECT
public:
    static constexpr int kTemplate = 161;
    static constexpr const char* kCaption = "キャプチャーキー";

    CaptureKeySettings work{};

    explicit CHotKeyPage(const SheetServices& services, QWidget* parent = nullptr);

protected:
    void CreateControls(const DialogUnits& du) override;
    void DoDataExchange(CDataExchange& dx) override;
    void OnInitPage() override;
    void OnActivatePage() override;
    bool OnLeavePage() override;

private:
    void DelayEnabling();
    void HotKeyEnabling();
};

} // namespace vemaris
