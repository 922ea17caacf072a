#pragma once
// The external application page: whether a new capture is opened in another program, and for
// BMP and JPEG separately whether that is the program the desktop associates with the type
// (shown with its icon and name) or one the user registered.
#include <functional>
#include <string>

#include "dialogs/property_page.h"
#include "settings/settings.h"

namespace vemaris {

class CAplPage : public CPropertyPage {
    Q_OBJECT
public:
    static constexpr int kTemplate = 134;
    static constexpr const char* kCaption = "外部アプリケーション";

    LaunchSettings work{};

    // Asks the user for a program path, starting from `path`; true and the new path on OK.
    // The default runs the registration dialog modally.
    using Registrar = std::function<bool(std::string& path)>;

    explicit CAplPage(const SheetServices& services, QWidget* parent = nullptr);

    void SetRegistrar(Registrar registrar) { registrar_ = std::move(registrar); }

    // Shows the icon and name of the program associated with the type of `probeFile`; both
    // empty when there is none.
    void FindAssociatedApplication(const std::string& probeFile, int iconId, int nameId);

protected:
    void CreateControls(const DialogUnits& du) override;
    void DoDataExchange(CDataExchange& dx) override;
    void OnActivatePage() override;
    bool OnLeavePage() override;

private:
    void BmpEnabling();
    void JpegEnabling();
    void Register(int editId, const std::string& current);

    Registrar registrar_;
};

} // namespace vemaris
