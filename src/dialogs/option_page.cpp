/*
 * The option page: CreateControls lays out three checkboxes, and DoDataExchange ties each to one
 * field of the `work` OptionSettings. The page has no enabling rules and no leave check of its
 * own.
 */
#include "dialogs/option_page.h"

namespace vemaris {
namespace {
enum : int { kAlwaysOnTop = 1012, kStartup = 1044, kShowTitle = 1045 };
}

COptionPage::COptionPage(const SheetServices& services, QWidget* parent)
    : CPropertyPage(kTemplate, kCaption, QSize(255, 159), services, parent) {}

void COptionPage::CreateControls(const DialogUnits&) {
    AddCheck(kAlwaysOnTop, "常に手前に表示する", {14, 12, 200, 10});
    AddCheck(kStartup, "スタートアップに登録する", {14, 30, 200, 10});
    AddCheck(kShowTitle, "起動時にタイトルを表示する", {14, 48, 200, 10});
}

void COptionPage::DoDataExchange(CDataExchange& dx) {
    dx.Check(kAlwaysOnTop, work.alwaysOnTop);
    dx.Check(kStartup, work.startupShortcut);
    dx.Check(kShowTitle, work.showTitle);
}

} // namespace vemaris
