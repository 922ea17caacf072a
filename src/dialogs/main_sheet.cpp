/*
 * Assembles the settings dialog: nine pages loaded from one AppSettings, a tab row, a stacked pane
 * sized to the largest page, and OK, Cancel and Help buttons. SetSettings copies record fields
 * into each page's `work`, and GetSettings copies them back over a base. A tab click, the Ctrl tab
 * keys and OK all go through the active page's Leave, which can refuse and keep that page. A new
 * page gets Activate after the stack has switched to it. No page is active until the first show,
 * when the requested page is chosen and focused.
 */
#include "dialogs/main_sheet.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QFrame>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "controls/dialog_units.h"
#include "controls/sheet_tabs.h"
#include "dialogs/alarm_page.h"
#include "dialogs/apl_page.h"
#include "dialogs/capture_page.h"
#include "dialogs/hotkey_page.h"
#include "dialogs/insert_page.h"
#include "dialogs/option_page.h"
#include "dialogs/print_page.h"
#include "dialogs/save_page.h"
#include "dialogs/schedule_page.h"
#include "platform/help.h"

namespace vemaris {

CMainSheet::CMainSheet(const QString& caption, QWidget* parent, const AppSettings& settings,
                       const SheetServices& services, int firstPage)
    : QDialog(parent), services_(services), first_(firstPage) {
    // X11 windows have no system menu a program can extend, so the About item that the
    // system menu would carry is left to the tray menu.
    Qt::WindowFlags flags = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                            Qt::WindowCloseButtonHint;
    // Only the live setting at opening decides this; a change made on the option page does not
    // affect this open sheet.
    if (settings.option.alwaysOnTop) flags |= Qt::WindowStaysOnTopHint;
    setWindowFlags(flags);
    setWindowTitle(caption);
    setWindowIcon(QApplication::windowIcon());
    setFont(DialogFont());
    setSizeGripEnabled(false);

    capture_ = new CCaptuerPage(services_);
    // The save page's callback only raises the flag; the caller reads it after the sheet closes.
    save_ = new CSavePage(services_, [this] { numberCleared_ = 1; });
    insert_ = new CInsertPage(services_);
    schedule_ = new CSchedulePage(services_);
    alarm_ = new CAlarmPage(services_);
    hotKey_ = new CHotKeyPage(services_);
    apl_ = new CAplPage(services_);
    print_ = new CPrintPage(services_);
    option_ = new COptionPage(services_);
    // This order is the tab order and the stack order, so an index means the same page in pages_,
    // tabs_ and stack_.
    pages_ = {capture_, save_, insert_, schedule_, alarm_, hotKey_, apl_, print_, option_};

    tabs_ = new CSheetTabs(this);
    tabs_->setObjectName(QString::number(kTabsId));
    stack_ = new QStackedWidget(this);
    stack_->setFrameShape(QFrame::StyledPanel);
    for (CPropertyPage* p : pages_) {
        tabs_->addTab(p->caption());
        // Each page sits at the top-left of the pane, whatever the size of the largest page.
        auto* holder = new QWidget;
        p->setParent(holder);
        p->move(0, 0);
        stack_->addWidget(holder);
    }
    // Example: pages of 259×229 and 255×159 give 259×229; with a frame width of 1, the stack is
    // fixed at 261×231.
    QSize largest;
    for (CPropertyPage* p : pages_) largest = largest.expandedTo(p->size());
    const int frame = stack_->frameWidth();
    stack_->setFixedSize(largest + QSize(2 * frame, 2 * frame));
    // The holder margins and the page moves offset each page inside the frame on its top and left
    // sides.
    for (int i = 0; i < kPageCount; ++i) stack_->widget(i)->setContentsMargins(frame, frame, 0, 0);
    for (CPropertyPage* p : pages_) p->move(frame, frame);
    // The tab row is made as wide as the pane below it.
    tabs_->setRowWidth(stack_->width());

    buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel |
                                    QDialogButtonBox::Help, this);
    buttons_->button(QDialogButtonBox::Ok)->setObjectName(QString::number(kOkId));
    buttons_->button(QDialogButtonBox::Cancel)->setObjectName(QString::number(kCancelId));
    buttons_->button(QDialogButtonBox::Help)->setObjectName(QString::number(kHelpId));
    connect(buttons_, &QDialogButtonBox::accepted, this, &CMainSheet::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &CMainSheet::reject);
    connect(buttons_, &QDialogButtonBox::helpRequested, this, &CMainSheet::OnHelp);

    auto* layout = new QVBoxLayout(this);
    // A fixed size constraint keeps the dialog at its layout's size, so it cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->setSpacing(0);
    layout->addWidget(tabs_);
    layout->addWidget(stack_);
    layout->addSpacing(8);
    layout->addWidget(buttons_);

    connect(tabs_, &CSheetTabs::tabRequested, this, [this](int index) { SetActivePage(index); });
    // Loads the working copies last, after every page exists.
    SetSettings(settings);
}

CMainSheet::~CMainSheet() = default;

CPropertyPage* CMainSheet::page(int index) const {
    // Any index outside 0–8 gives nullptr, including active_'s starting −1.
    return index >= 0 && index < kPageCount ? pages_[static_cast<std::size_t>(index)] : nullptr;
}

void CMainSheet::SetSettings(const AppSettings& s) {
    auto& c = capture_->work;
    c.area = s.capture.area;
    c.userRect = s.capture.userRect;
    c.cursor = s.capture.includeCursor;
    c.bmp = s.capture.outputBmp;
    c.jpeg = s.capture.outputJpeg;
    c.clipboard = s.capture.outputClipboard;
    c.quality = s.capture.jpegQuality;
    // The colour depth is stored as bits but edited as a list index; GetSettings converts it back.
    c.colorIndex = ColorBitsToIndex(s.capture.colorBits);

    // Save, stamp, schedule, launch and print pages take whole records; the others take selected
    // fields.
    save_->work = s.save;
    insert_->work = s.stamp;
    schedule_->work = s.schedule;

    alarm_->work.enabled = s.alarm.enabled;
    alarm_->work.soundFile = s.alarm.soundFile;

    auto& k = hotKey_->work;
    k.enabled = s.captureKey.enabled;
    k.keyMode = s.captureKey.keyMode;
    k.hotKeyCode = s.captureKey.hotKeyCode;
    k.hotKeyModifiers = s.captureKey.hotKeyModifiers;
    k.delayed = s.captureKey.delayed;
    k.delaySeconds = s.captureKey.delaySeconds;

    apl_->work = s.launch;
    print_->work = s.print;

    auto& o = option_->work;
    o.alwaysOnTop = s.option.alwaysOnTop;
    o.startupShortcut = s.option.startupShortcut;
    o.showTitle = s.option.showTitle;
}

AppSettings CMainSheet::GetSettings(const AppSettings& base) const {
    // Starting from the base, every field not assigned below keeps the base's value.
    AppSettings s = base;
    const auto& c = capture_->work;
    s.capture.area = c.area;
    s.capture.userRect = c.userRect;
    s.capture.includeCursor = c.cursor;
    s.capture.outputBmp = c.bmp;
    s.capture.outputJpeg = c.jpeg;
    s.capture.outputClipboard = c.clipboard;
    s.capture.jpegQuality = c.quality;
    s.capture.colorBits = ColorIndexToBits(c.colorIndex);

    const SaveSettings& v = save_->work;
    s.save.bmpFolder = v.bmpFolder;
    s.save.jpegFolder = v.jpegFolder;
    s.save.fileMode = v.fileMode;
    s.save.singleName = v.singleName;
    s.save.prefix = v.prefix;
    s.save.numbering = v.numbering;
    s.save.digits = v.digits;
    s.save.bmpExt = v.bmpExt;
    s.save.jpegExt = v.jpegExt;
    s.save.SetNextNumber(v.nextNumber);  // after digits, which it is checked against

    s.stamp = insert_->work;
    s.schedule = schedule_->work;

    s.alarm.enabled = alarm_->work.enabled;
    s.alarm.soundFile = alarm_->work.soundFile;

    const auto& k = hotKey_->work;
    s.captureKey.enabled = k.enabled;
    s.captureKey.keyMode = k.keyMode;
    s.captureKey.hotKeyCode = k.hotKeyCode;
    s.captureKey.hotKeyModifiers = k.hotKeyModifiers;
    s.captureKey.delayed = k.delayed;
    s.captureKey.delaySeconds = k.delaySeconds;

    s.launch = apl_->work;
    s.print = print_->work;

    const auto& o = option_->work;
    s.option.alwaysOnTop = o.alwaysOnTop;
    s.option.startupShortcut = o.startupShortcut;
    s.option.showTitle = o.showTitle;
    return s;
}

bool CMainSheet::SetActivePage(int index) {
    CPropertyPage* next = page(index);
    if (!next) return false;
    // Choosing the current tab again neither leaves nor reactivates the page.
    if (index == active_) return true;
    // On the first selection active_ is −1, so there is no page to leave.
    if (CPropertyPage* current = page(active_); current && !current->Leave()) return false;
    active_ = index;
    tabs_->setCurrentIndex(index);
    stack_->setCurrentIndex(index);
    // Activate comes after both the tabs and the stack point at the new page.
    next->Activate();
    return true;
}

void CMainSheet::showEvent(QShowEvent* event) {
    // Only the first show picks a page; later shows keep whatever page was active.
    if (active_ < 0) {
        // An out-of-range firstPage falls back to the first page.
        SetActivePage(page(first_) ? first_ : 0);
        FocusFirstControl(page(active_));
    }
    QDialog::showEvent(event);
}

void CMainSheet::FocusFirstControl(CPropertyPage* p) {
    if (!p) return;
    // Children come in the order the page made its controls, which is the template's tab order.
    for (QWidget* w : p->findChildren<QWidget*>()) {
        // Skips controls that are disabled, hidden within the page, or not reachable by the Tab
        // key.
        if (!w->isEnabled() || !w->isVisibleTo(p) || !(w->focusPolicy() & Qt::TabFocus)) continue;
        // An unchecked radio in a group hands the focus to the group's checked button, when that
        // button exists and is enabled.
        if (auto* radio = qobject_cast<QRadioButton*>(w); radio && radio->group() && !radio->isChecked()) {
            if (QAbstractButton* checked = radio->group()->checkedButton(); checked && checked->isEnabled()) w = checked;
        }
        w->setFocus(Qt::TabFocusReason);
        return;
    }
}

void CMainSheet::accept() {
    // A refusal returns without closing, so the user stays on the offending page.
    if (CPropertyPage* current = page(active_); current && !current->Leave()) return;
    QDialog::accept();
}

void CMainSheet::OnHelp() {
    // The context is the base plus the page's template id, for example the base + 136 for the
    // option page. Without a help service nothing happens.
    if (CPropertyPage* current = page(active_); current && services_.help)
        services_.help(platform::kHelpContextBase + current->templateId());
}

void CMainSheet::keyPressEvent(QKeyEvent* event) {
    // The tab keys of a property sheet: Ctrl+Tab and Ctrl+PageDown forward, with Shift or
    // PageUp backward.
    if (event->modifiers() & Qt::ControlModifier) {
        int step = 0;
        if (event->key() == Qt::Key_Tab || event->key() == Qt::Key_PageDown) step = 1;
        if (event->key() == Qt::Key_Backtab || event->key() == Qt::Key_PageUp) step = -1;
        // Ctrl+Shift+Tab also counts as backward when it arrives as Key_Tab with Shift held.
        if (event->key() == Qt::Key_Tab && (event->modifiers() & Qt::ShiftModifier)) step = -1;
        if (step != 0) {
            // The index wraps around. For example, from page 0 with step −1: (0 − 1 + 9) % 9 = 8,
            // the last page. Focus moves only if the change was accepted.
            if (SetActivePage((active_ + step + kPageCount) % kPageCount)) FocusFirstControl(page(active_));
            // The key is consumed even when the page refuses to be left.
            return;
        }
    }
    // All other keys, such as Enter and Esc, keep QDialog's handling.
    QDialog::keyPressEvent(event);
}

} // namespace vemaris
