#pragma once
// The base of every page of the settings sheet: the working copy lives in the page object, the
// controls are only its view. Filling and reading go through CDataExchange, field by field in
// the order the page lists them; activation and leave steps are the page's hooks.
#include <QSize>
#include <QString>
#include <QWidget>
#include <map>
#include <string>

#include "dialogs/sheet_services.h"
#include "platform/app_identity.h"
#include "platform/messages.h"
#include "settings/setting_ranges.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace vemaris {

class CEditBox;
class CPropertyPage;
class DialogUnits;

// Shown when an integer edit holds anything but an integer.
inline constexpr const char* kIntegerMessage = "整数を入力してください。";

// `pattern` with %1 and %2 replaced by the ends of `range`, the way the pages quote their limits.
std::string QuoteRange(const char* pattern, SettingRange range);

// One pass of filling (controls from the working copy) or reading (working copy from the
// controls). A failed integer read ends the pass: later fields keep their values.
class CDataExchange {
public:
    CDataExchange(CPropertyPage& page, bool reading) : page_(page), reading_(reading) {}

    bool reading() const { return reading_; }
    bool failed() const { return failed_; }

    // Check box: 1 checked, 2 indeterminate; outside 0..2 the value is set to 0 first.
    // Reading stores 0 or 1.
    void Check(int id, int& value);
    // Radio group named by its first button: the position of the checked button, -1 for none.
    void Radio(int firstId, int& index);
    // Integer edit: decimal text, optional sign and blanks or tabs around it.
    void Int(int id, int& value);
    // Text edit or text label.
    void Text(int id, std::string& value);
    // Drop-down list: the selected entry's index, -1 for none.
    void List(int id, int& index);

    // The integer rule of the integer edits: true and the value, or false.
    static bool ParseInt(const QString& text, int& value);

private:
    CPropertyPage& page_;
    bool reading_;
    bool failed_ = false;
};

class CPropertyPage : public QWidget {
    Q_OBJECT
public:
    // `sizeDu` is the page's template size in dialog units.
    CPropertyPage(int templateId, const char* caption, QSize sizeDu, const SheetServices& services,
                  QWidget* parent = nullptr);
    ~CPropertyPage() override;

    int templateId() const { return templateId_; }
    QString caption() const { return caption_; }
    QSize sizeDu() const { return sizeDu_; }
    bool created() const { return created_; }

    // Called by the sheet when the page becomes the active one. The first time builds the
    // controls, fills them, runs the page's initialisation, then its activation steps; later
    // times run the activation steps and fill the controls after them.
    void Activate();
    // Called by the sheet when the page is left (tab change or OK); false keeps it active.
    bool Leave();

    // The control with this dialog id, or null before the page is built.
    QWidget* Control(int id) const;
    template <class T>
    T* ControlAs(int id) const { return qobject_cast<T*>(Control(id)); }

    // Shows a message box captioned with the application title.
    platform::MsgAnswer Message(const std::string& text,
                                platform::MsgIcon icon = platform::MsgIcon::Exclamation,
                                platform::MsgButtons buttons = platform::MsgButtons::Ok);

    // Reading and filling of the whole page; ReadPage reports the integer message on failure.
    bool ReadPage();
    void FillPage();

protected:
    virtual void CreateControls(const DialogUnits& du) = 0;
    virtual void DoDataExchange(CDataExchange& dx) = 0;
    virtual void OnInitPage() {}
    virtual void OnActivatePage() {}
    // The page's leave steps; the last of them reads the page.
    virtual bool OnLeavePage() { return ReadPage(); }

    // Control builders; positions in dialog units. Creation order is the tab order.
    QGroupBox* AddGroup(const char* text, const QRect& r);
    QLabel* AddText(int id, const char* text, const QRect& r);
    QRadioButton* AddRadio(int id, const char* text, const QRect& r, bool startsGroup);
    QCheckBox* AddCheck(int id, const char* text, const QRect& r);
    CEditBox* AddEdit(int id, const QRect& r, bool digitsOnly = false);
    QPushButton* AddButton(int id, const char* text, const QRect& r);
    QComboBox* AddList(int id, const QRect& r);

    const SheetServices& services() const { return services_; }

private:
    friend class CDataExchange;
    QButtonGroup* RadioGroup(int firstId) const;
    QRect Px(const QRect& du) const;

    int templateId_;
    QString caption_;
    QSize sizeDu_;
    SheetServices services_;
    bool created_ = false;
    DialogUnits* units_ = nullptr;
    std::map<int, QButtonGroup*> groups_;  // by the id of the group's first button
    QButtonGroup* lastGroup_ = nullptr;
};

} // namespace vemaris
