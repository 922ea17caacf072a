/*
 * Builds the text insert page and keeps its preview current. CreateControls lays out the stamp
 * text, a date format list, two radio groups for placement, a font name panel with its button, a
 * fill check with a colour button, and a preview label. DoDataExchange moves StampSettings to and
 * from the controls, except the background colour: it goes through the colour button and also
 * arrives by that button's colourChosen signal. One clock reading, taken at construction, feeds
 * both the date list and the preview, so both show the same moment. Font and text colour change
 * only through the dialogs service's chooseFont.
 */
#include "dialogs/insert_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include "capture/stamp.h"
#include "controls/colour_button.h"
#include "controls/dialog_units.h"
#include "controls/edit_box.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/sysinfo.h"

namespace vemaris {
namespace {

enum : int {
    kEnabled = 1065,
    kText = 1048,
    kDateFormat = 1068,
    kLeft = 1096,
    kHCentre = 1097,
    kRight = 1098,
    kTop = 1003,
    kVCentre = 1099,
    kBottom = 1100,
    kFontName = 1067,
    kFont = 1024,
    kFill = 1066,
    kColour = 1064,
    kPreview = 1069,
};

// Stands in when no system facts are given: the names expand to nothing.
class NoSystemInfo : public platform::SystemInfo {
public:
    std::string userName() const override { return {}; }
    std::string computerName() const override { return {}; }
    std::string osPrettyName() const override { return {}; }
    std::string kernelRelease() const override { return {}; }
};

} // namespace

CInsertPage::CInsertPage(const SheetServices& services, QWidget* parent)
    : CPropertyPage(kTemplate, kCaption, QSize(259, 229), services, parent),
      snapshot_(services.clock->now()) {}

void CInsertPage::CreateControls(const DialogUnits& du) {
    AddCheck(kEnabled, "キャプチャー画像に文字を挿入する", {10, 6, 160, 10});

    AddGroup("文字", {7, 20, 245, 68});
    auto* text = AddEdit(kText, {14, 32, 231, 12});
    AddText(0, "特殊文字：", {14, 50, 42, 9});
    AddText(0, "日時：", {14, 72, 42, 9});
    // The list stays empty until OnActivatePage fills it.
    auto* dates = AddList(kDateFormat, {58, 70, 130, 13});

    AddGroup("挿入位置", {7, 92, 245, 40});
    AddText(0, "水平：", {14, 104, 28, 9});
    AddRadio(kLeft, "左", {44, 103, 30, 10}, true);
    AddRadio(kHCentre, "中央", {78, 103, 34, 10}, false);
    AddRadio(kRight, "右", {116, 103, 30, 10}, false);
    AddText(0, "垂直：", {14, 118, 28, 9});
    AddRadio(kTop, "上", {44, 117, 30, 10}, true);
    AddRadio(kVCentre, "中央", {78, 117, 34, 10}, false);
    AddRadio(kBottom, "下", {116, 117, 30, 10}, false);

    AddGroup("フォント", {7, 136, 245, 32});
    // The panel is exchanged through fontName_, not through work.font.
    auto* name = AddText(kFontName, "フォント名", {14, 149, 178, 12});
    name->setTextFormat(Qt::PlainText);
    name->setAlignment(Qt::AlignCenter);
    name->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    AddButton(kFont, "設定...", {198, 148, 47, 14});

    AddGroup("", {7, 172, 245, 52});
    AddCheck(kFill, "背景色で塗り潰す", {14, 182, 90, 10});
    colour_ = new CColorButton(this);
    colour_->setObjectName(QString::number(kColour));
    colour_->setGeometry(du.rect(108, 180, 40, 14));
    colour_->setColour(static_cast<std::uint32_t>(work.backColor));
    colour_->setDialogs(services().dialogs);
    auto* preview = AddText(kPreview, "Static", {14, 200, 231, 16});
    preview->setTextFormat(Qt::PlainText);  // typed text is shown as typed, never as markup
    preview->setFrameStyle(QFrame::Panel | QFrame::Sunken);

    AddText(0, "$d 日時", {58, 50, 60, 9});
    AddText(0, "$c コンピュータ名", {130, 50, 90, 9});
    AddText(0, "$o ＯＳバージョン", {58, 59, 70, 9});
    AddText(0, "$u ユーザ名", {130, 59, 90, 9});

    connect(ControlAs<QPushButton>(kFont), &QPushButton::clicked, this, [this] { OnFont(); });
    // Reading first puts the chosen index into work.dateFormat, which Preview uses.
    connect(dates, &QComboBox::activated, this, [this] {
        ReadPage();
        Preview();
    });
    // No ReadPage is needed here: Preview takes the text straight from the edit, so the preview
    // follows every keystroke.
    connect(text, &QLineEdit::textChanged, this, [this] { Preview(); });
    connect(ControlAs<QCheckBox>(kFill), &QCheckBox::clicked, this, [this] {
        ReadPage();
        EnableColourButton();
    });
    // The picked colour goes straight into work.backColor without a page read.
    connect(colour_, &CColorButton::colourChosen, this,
            [this](std::uint32_t c) { work.backColor = static_cast<std::int32_t>(c); });
}

void CInsertPage::DoDataExchange(CDataExchange& dx) {
    // Writing shows fontName_ in the panel; reading copies the panel text back into fontName_.
    dx.Text(kFontName, fontName_);
    dx.List(kDateFormat, work.dateFormat);
    dx.Check(kEnabled, work.enabled);
    dx.Text(kText, work.text);
    dx.Radio(kLeft, work.hAlign);
    dx.Radio(kTop, work.vAlign);
    dx.Check(kFill, work.fillBackground);
    // With a failed exchange or no button yet, the background colour is left as it is.
    if (dx.failed() || !colour_) return;
    // The background colour lives in the button while the page is built.
    if (dx.reading())
        work.backColor = static_cast<std::int32_t>(colour_->colour());
    else
        colour_->setColour(static_cast<std::uint32_t>(work.backColor));
}

void CInsertPage::OnActivatePage() {
    // fontName_ must be set before FillPage writes it into the panel.
    fontName_ = work.font.lfFaceName;
    auto* dates = ControlAs<QComboBox>(kDateFormat);
    // Clearing first keeps repeated activations from adding the formats twice. Entry i is format i
    // applied to snapshot_, for i from 0 to kStampDateFormats − 1.
    dates->clear();
    for (int i = 0; i < kStampDateFormats; ++i)
        dates->addItem(QString::fromStdString(FormatStampDate(i, snapshot_)));
    // FillPage puts the text and the date format into the controls before Preview reads the edit.
    FillPage();
    Preview();
    ReadPage();
    // Decides from work.fillBackground, so the button's state follows the fill check as just
    // filled and read.
    EnableColourButton();
}

bool CInsertPage::OnLeavePage() {
    if (!ReadPage()) return false;
    return ReadPage();
}

void CInsertPage::Preview() {
    // A function-local static outlives each call, so its address can be used below.
    static const NoSystemInfo kNoSystem;
    const platform::SystemInfo* system = services().system;
    if (!system) system = &kNoSystem;
    const std::string typed = ControlAs<CEditBox>(kText)->text().toStdString();
    // For example, typed "$d" is replaced by snapshot_ formatted in the chosen date format.
    ControlAs<QLabel>(kPreview)->setText(
        QString::fromStdString(ExpandStamp(typed, work.dateFormat, snapshot_, *system)));
}

void CInsertPage::EnableColourButton() { colour_->setEnabled(work.fillBackground == 1); }

void CInsertPage::OnFont() {
    // FillPage at the end writes `work` back into every control, so unread edits would be lost
    // without this read.
    ReadPage();
    if (services().dialogs) {
        auto colour = static_cast<std::uint32_t>(work.textColor);
        // work.font is handed over for the dialog to edit. The text colour changes only when
        // chooseFont returns true.
        if (services().dialogs->chooseFont(work.font, colour)) work.textColor = static_cast<std::int32_t>(colour);
    }
    // The name is refreshed even when there is no dialogs service or the dialog was cancelled.
    fontName_ = work.font.lfFaceName;
    FillPage();
}

} // namespace vemaris
