#pragma once
// The settings dialog: nine pages, one per settings record, on copies of the settings. It saves
// nothing and changes no live state; after OK the caller takes GetSettings and numberCleared.
#include <QDialog>
#include <array>

#include "dialogs/sheet_services.h"
#include "settings/settings.h"

class QDialogButtonBox;
class QStackedWidget;

namespace vemaris {

class CPropertyPage;
class CSheetTabs;
class CCaptuerPage;
class CSavePage;
class CInsertPage;
class CSchedulePage;
class CAlarmPage;
class CHotKeyPage;
class CAplPage;
class CPrintPage;
class COptionPage;

class CMainSheet : public QDialog {
    Q_OBJECT
public:
    static constexpr int kPageCount = 9;
    enum : int { kOkId = 1, kCancelId = 2, kHelpId = 9, kTabsId = 12320 };

    // `settings` is the live configuration as the sheet opens: the pages' working copies are
    // loaded from it, and it decides whether the sheet stays on top.
    CMainSheet(const QString& caption, QWidget* parent, const AppSettings& settings,
               const SheetServices& services, int firstPage = 0);
    ~CMainSheet() override;

    // Copies the edited fields of every record into the pages' working copies.
    void SetSettings(const AppSettings& settings);
    // `base` with every edited field replaced from the working copies. Pass the live settings
    // as they stand when the sheet has closed: fields no page edits keep their live values.
    AppSettings GetSettings(const AppSettings& base) const;
    // 1 once "クリア" restarted the sequence number on the save page.
    int numberCleared() const { return numberCleared_; }

    int activeIndex() const { return active_; }
    CPropertyPage* page(int index) const;
    // Changes the tab as a click on it does; false when the active page refuses to be left.
    bool SetActivePage(int index);

    CCaptuerPage* capturePage() const { return capture_; }
    CSavePage* savePage() const { return save_; }
    CInsertPage* insertPage() const { return insert_; }
    CSchedulePage* schedulePage() const { return schedule_; }
    CAlarmPage* alarmPage() const { return alarm_; }
    CHotKeyPage* hotKeyPage() const { return hotKey_; }
    CAplPage* aplPage() const { return apl_; }
    CPrintPage* printPage() const { return print_; }
    COptionPage* optionPage() const { return option_; }

public slots:
    // OK: the active page's leave steps first; the sheet stays open when they refuse.
    void accept() override;
    void OnHelp();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Puts the keyboard focus on the page's first control that takes it from the Tab key (the
    // checked button of a radio group), so the sheet can be used without a mouse.
    static void FocusFirstControl(CPropertyPage* page);

    SheetServices services_;
    int first_;
    int active_ = -1;
    int numberCleared_ = 0;

    CCaptuerPage* capture_;
    CSavePage* save_;
    CInsertPage* insert_;
    CSchedulePage* schedule_;
    CAlarmPage* alarm_;
    CHotKeyPage* hotKey_;
    CAplPage* apl_;
    CPrintPage* print_;
    COptionPage* option_;
    std::array<CPropertyPage*, kPageCount> pages_{};

    CSheetTabs* tabs_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QDialogButtonBox* buttons_ = nullptr;
};

} // namespace vemaris
