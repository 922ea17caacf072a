/*
 * Implements the field exchange and the page base. Controls are made on the first activation as
 * direct children whose object name is their decimal dialog id, which is how Control and ControlAs
 * find them again. Radio buttons are collected into button groups keyed by their first button's
 * id. A CDataExchange pass walks a page's DoDataExchange in one direction; once an integer read
 * fails, failed_ turns every later field call into a no-op, so ReadPage returns false with the
 * later fields unchanged. Activate sets the order of building, filling, initialising and
 * activating, and Leave runs the page's leave steps only once the page is built.
 */
#include "dialogs/property_page.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <charconv>

#include "controls/dialog_units.h"
#include "controls/edit_box.h"

namespace vemaris {

using platform::MsgAnswer;
using platform::MsgButtons;
using platform::MsgIcon;

// ---- exchange

bool CDataExchange::ParseInt(const QString& text, int& value) {
    // toStdString gives UTF-8, so any non-ASCII character, full-width digits included, becomes
    // bytes outside '0'..'9' and is rejected by the digit loop.
    const std::string s = text.toStdString();
    std::size_t b = 0;
    std::size_t e = s.size();
    // Only spaces and tabs are trimmed; a newline or other whitespace fails the digit check.
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (b < e && blank(s[b])) ++b;
    while (e > b && blank(s[e - 1])) --e;
    // d steps over at most one sign so that the digit check starts after it, while b still points
    // at the sign.
    std::size_t d = b;
    if (d < e && (s[d] == '+' || s[d] == '-')) ++d;
    // Empty text, blanks only, or a lone sign fail here: "  +" trims to "+", d becomes 1, which
    // equals e.
    if (d == e) return false;
    for (std::size_t i = d; i < e; ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    // " +42 " leaves b on '+', which is skipped so from_chars sees "42"; "-7" keeps the minus and
    // parses as -7.
    if (s[b] == '+') ++b;  // from_chars takes a minus sign only
    int v = 0;
    const auto [end, ec] = std::from_chars(s.data() + b, s.data() + e, v);
    // "99999999999" gives result_out_of_range and returns false instead of being clamped; value is
    // left untouched on every failure path.
    if (ec != std::errc() || end != s.data() + e) return false;  // out of range counts as bad
    value = v;
    return true;
}

// Every field method returns at once after an earlier failure in the same pass, so the failed
// field keeps the focus and the later fields keep their values.
void CDataExchange::Check(int id, int& value) {
    if (failed_) return;
    auto* box = page_.ControlAs<QCheckBox>(id);
    if (!box) return;
    if (reading_) {
        // Only a fully checked box reads as 1, so an indeterminate box that was never clicked
        // turns the stored 2 into 0 on the next read.
        value = box->checkState() == Qt::Checked ? 1 : 0;
        return;
    }
    // value is a reference, so a value outside 0..2 is reset to 0 in the working copy itself, not
    // only on screen; 5 becomes 0 and the box shows unchecked.
    if (value < 0 || value > 2) value = 0;
    // The indeterminate look only for the value 2; a click then moves on to checked.
    box->setTristate(value == 2);
    box->setCheckState(value == 2 ? Qt::PartiallyChecked : value == 1 ? Qt::Checked : Qt::Unchecked);
}

void CDataExchange::Radio(int firstId, int& index) {
    if (failed_) return;
    QButtonGroup* group = page_.RadioGroup(firstId);
    if (!group) return;
    if (reading_) {
        // checkedId is the button's position in the group as given by AddRadio, or -1 when no
        // button is checked.
        index = group->checkedId();
        return;
    }
    // button(index) is null for -1 or for a position past the end, such as 3 in a two-button
    // group; both fall through to clearing the group.
    if (QAbstractButton* b = group->button(index)) {
        b->setChecked(true);
        return;
    }
    // No position of the group: none checked, which an exclusive group does not allow.
    group->setExclusive(false);
    for (QAbstractButton* b2 : group->buttons()) b2->setChecked(false);
    // Exclusivity is restored so that later clicks again uncheck the other buttons.
    group->setExclusive(true);
}

void CDataExchange::Int(int id, int& value) {
    if (failed_) return;
    auto* edit = page_.ControlAs<QLineEdit>(id);
    if (!edit) return;
    if (!reading_) {
        edit->setText(QString::number(value));
        return;
    }
    int v = 0;
    if (ParseInt(edit->text(), v)) {
        value = v;
        return;
    }
    // value keeps its old content, and the flag stops the rest of the pass before the user is
    // told.
    failed_ = true;
    page_.Message(kIntegerMessage);
    // The bad text is focused and selected so that typing replaces it.
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
}

// The control's type chooses the branch; a missing control or one of another type leaves both the
// value and the control as they are.
void CDataExchange::Text(int id, std::string& value) {
    if (failed_) return;
    QWidget* w = page_.Control(id);
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        if (reading_)
            value = edit->text().toStdString();
        else
            edit->setText(QString::fromStdString(value));
    } else if (auto* label = qobject_cast<QLabel*>(w)) {
        if (reading_)
            value = label->text().toStdString();
        else
            label->setText(QString::fromStdString(value));
    }
}

void CDataExchange::List(int id, int& index) {
    if (failed_) return;
    auto* list = page_.ControlAs<QComboBox>(id);
    if (!list) return;
    if (reading_)
        index = list->currentIndex();
    else
        list->setCurrentIndex(index >= 0 && index < list->count() ? index : -1);
}

// ---- page

CPropertyPage::CPropertyPage(int templateId, const char* caption, QSize sizeDu,
                             const SheetServices& services, QWidget* parent)
    : QWidget(parent),
      templateId_(templateId),
      caption_(QString::fromUtf8(caption)),
      sizeDu_(sizeDu),
      services_(services) {
    setObjectName(QStringLiteral("page%1").arg(templateId));
    setFont(DialogFont());
    // units_ is owned here and deleted in the destructor; it is built from the page's own font, so
    // dialog units follow that font.
    units_ = new DialogUnits(font());
    setFixedSize(units_->size(sizeDu.width(), sizeDu.height()));
}

CPropertyPage::~CPropertyPage() { delete units_; }

QWidget* CPropertyPage::Control(int id) const {
    // Only direct children are searched, matching the names the Add builders set; labels made with
    // id 0 get no name and are never found.
    return findChild<QWidget*>(QString::number(id), Qt::FindDirectChildrenOnly);
}

QButtonGroup* CPropertyPage::RadioGroup(int firstId) const {
    auto it = groups_.find(firstId);
    return it == groups_.end() ? nullptr : it->second;
}

std::string QuoteRange(const char* pattern, SettingRange range) {
    return QString::fromUtf8(pattern).arg(range.min).arg(range.max).toStdString();
}

MsgAnswer CPropertyPage::Message(const std::string& text, MsgIcon icon, MsgButtons buttons) {
    // With no message service, a yes/no question answers No and anything else answers Ok, so no
    // caller goes down its Yes branch.
    if (!services_.messages) return buttons == MsgButtons::YesNo ? MsgAnswer::No : MsgAnswer::Ok;
    return services_.messages->show(text, kAppTitle, icon, buttons);
}

bool CPropertyPage::ReadPage() {
    // An unbuilt page has nothing to read, so its working copy stands and the read counts as
    // successful.
    if (!created_) return true;
    CDataExchange dx(*this, true);
    DoDataExchange(dx);
    return !dx.failed();
}

void CPropertyPage::FillPage() {
    if (!created_) return;
    CDataExchange dx(*this, false);
    DoDataExchange(dx);
}

void CPropertyPage::Activate() {
    if (!created_) {
        CreateControls(*units_);
        // Children made after the page is on screen stay hidden until shown.
        for (QWidget* c : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (!c->testAttribute(Qt::WA_WState_ExplicitShowHide)) c->show();
        // created_ must be set before FillPage, which returns at once on an unbuilt page.
        created_ = true;
        FillPage();
        OnInitPage();
        OnActivatePage();
        return;
    }
    // On later activations the activation steps run first, so values they put into the working
    // copy reach the controls through the FillPage that follows.
    OnActivatePage();
    FillPage();
}

bool CPropertyPage::Leave() {
    // A page that was never built was never edited, so leaving it always succeeds.
    if (!created_) return true;
    return OnLeavePage();
}

QRect CPropertyPage::Px(const QRect& du) const {
    return units_->rect(du.x(), du.y(), du.width(), du.height());
}

QGroupBox* CPropertyPage::AddGroup(const char* text, const QRect& r) {
    auto* g = new QGroupBox(QString::fromUtf8(text), this);
    g->setGeometry(Px(r));
    g->lower();  // a frame behind the controls it surrounds, which stay its siblings
    return g;
}

QLabel* CPropertyPage::AddText(int id, const char* text, const QRect& r) {
    auto* l = new QLabel(QString::fromUtf8(text), this);
    if (id) l->setObjectName(QString::number(id));
    l->setGeometry(Px(r));
    return l;
}

QRadioButton* CPropertyPage::AddRadio(int id, const char* text, const QRect& r, bool startsGroup) {
    auto* b = new QRadioButton(QString::fromUtf8(text), this);
    b->setObjectName(QString::number(id));
    b->setGeometry(Px(r));
    // The first radio button of a page starts a group even when startsGroup is false, because
    // lastGroup_ is still null.
    if (startsGroup || !lastGroup_) {
        lastGroup_ = new QButtonGroup(this);
        // Keyed by the first button's id, which is the id Radio is given.
        groups_[id] = lastGroup_;
    }
    // A button's id is its position in its group, 0, 1 and so on, which is the index Radio reads
    // and writes; the second button added to a group gets 1.
    lastGroup_->addButton(b, static_cast<int>(lastGroup_->buttons().size()));
    return b;
}

QCheckBox* CPropertyPage::AddCheck(int id, const char* text, const QRect& r) {
    auto* c = new QCheckBox(QString::fromUtf8(text), this);
    c->setObjectName(QString::number(id));
    c->setGeometry(Px(r));
    // An indeterminate box becomes a plain two-state box as soon as it is clicked.
    connect(c, &QCheckBox::stateChanged, c, [c](int state) {
        if (state != Qt::PartiallyChecked) c->setTristate(false);
    });
    return c;
}

CEditBox* CPropertyPage::AddEdit(int id, const QRect& r, bool digitsOnly) {
    auto* e = new CEditBox(this);
    e->setObjectName(QString::number(id));
    e->setGeometry(Px(r));
    e->setDigitsOnly(digitsOnly);
    return e;
}

QPushButton* CPropertyPage::AddButton(int id, const char* text, const QRect& r) {
    auto* b = new QPushButton(QString::fromUtf8(text), this);
    b->setObjectName(QString::number(id));
    b->setGeometry(Px(r));
    // Without this a focused push button becomes the default button, and Enter would press it.
    b->setAutoDefault(false);
    return b;
}

QComboBox* CPropertyPage::AddList(int id, const QRect& r) {
    auto* c = new QComboBox(this);
    c->setObjectName(QString::number(id));
    c->setGeometry(Px(r));
    return c;
}

} // namespace vemaris
