#pragma once
// The version dialog "バージョン情報": the icon, the product name with its version, the maker's
// notice and the maker's address as a link.
#include <QDialog>
#include <QFont>

namespace vemaris {

class CLinkLabel;

inline constexpr int kAboutLinkId = 1016;
inline constexpr const char* kAboutProduct = "ヴェマリス Version 2.24";
inline constexpr const char* kAboutNotice = "Copyright (C) Vemaris Project";
inline constexpr const char* kAboutAddress = "https://vemaris.example.org/";

class CAboutDlg : public QDialog {
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
    CLinkLabel* link() const { return link_; }

private:
    CLinkLabel* link_ = nullptr;
    QFont linkFont_;
};

}  // namespace vemaris
