#pragma once
// The save page: output folders, single or numbered file names, the sequence number restart and
// the extensions. It will not be left until the digit count is valid and both folders exist.
#include <functional>
#include <string>

#include "dialogs/property_page.h"
#include "settings/settings.h"

namespace vemaris {

class CSavePage : public CPropertyPage {
    Q_OBJECT
public:
    static constexpr int kTemplate = 130;
    static constexpr const char* kCaption = "保存";

    SaveSettings work{std::string()};

    // `onClear` is told when "クリア" restarts the sequence number.
    CSavePage(const SheetServices& services, std::function<void()> onClear,
              QWidget* parent = nullptr);

    // Passes when the folder exists, is on a removable drive, or is created on the user's Yes.
    bool CheckSaveFolder(const std::string& path);
    // Shows the folder in the file manager, or says why it cannot.
    void OpenFolderWindow(const std::string& path);
    // The example of a numbered file name as the page shows it.
    QString ExampleText() const;

protected:
    void CreateControls(const DialogUnits& du) override;
    void DoDataExchange(CDataExchange& dx) override;
    void OnActivatePage() override;
    bool OnLeavePage() override;

private:
    void Enabling();
    void Example();
    void Browse(int editId, const std::string& start);
    void FocusOn(int id);

    std::function<void()> onClear_;
};

} // namespace vemaris
