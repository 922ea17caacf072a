#pragma once
// The registration dialog of the external application page: a path edit and a file browser.
// The path is taken as typed; nothing checks that it names a program.
#include <QDialog>
#include <string>

namespace vemaris {

namespace platform {
class Dialogs;
}

class CAplRegistDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplate = 140;
    enum : int { kOkId = 1, kCancelId = 2, kPathId = 1049, kBrowseId = 1062 };

    explicit CAplRegistDlg(platform::Dialogs* dialogs, QWidget* parent = nullptr);

    void setPath(const std::string& path);
    const std::string& path() const { return path_; }

    // The file dialog's settings; the filter's patterns take programs without an extension.
    static constexpr const char* kBrowseTitle = "外部アプリケーションの設定";
    static constexpr const char* kBrowseFilter = "ｱﾌﾟﾘｹｰｼｮﾝ (*)|*|All Files (*)|*||";

public slots:
    void accept() override;

private:
    void OnBrowse();

    platform::Dialogs* dialogs_;
    std::string path_;
};

} // namespace vemaris
