/*
 * Builds and runs the save page. CreateControls lays out the folder, file-name and extension
 * controls and wires their handlers. DoDataExchange maps the controls onto the public `work` copy,
 * while Enabling and Example keep the enabled state and the sample name in step with work.fileMode
 * and work.numbering. Most handlers read the page first, so that work holds what the user has
 * typed before they act on it. Leaving checks the digit count and both folders, offers to create a
 * missing folder, and only then does the final read.
 */
#include "dialogs/save_page.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>

#include "capture/path_name.h"
#include "controls/dialog_units.h"
#include "controls/edit_box.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/shell.h"

namespace vemaris {
namespace {

// Dialog ids; the two radio groups are named by their first buttons, kSingle and kSequence.
enum : int {
    kBmpFolder = 1022,
    kBmpBrowse = 1003,
    kBmpOpen = 1004,
    kJpegFolder = 1023,
    kJpegBrowse = 1005,
    kJpegOpen = 1006,
    kSingle = 1038,
    kMultiple = 1039,
    kSingleName = 1009,
    kPrefix = 1011,
    kSequence = 1043,
    kDateTime = 1010,
    kDigitsText = 1042,
    kDigits = 1013,
    kNextText = 1041,
    kNext = 1040,
    kClear = 1080,
    kExampleText = 1044,
    kExample = 1045,
    kBmpExt = 1104,
    kJpegExt = 1105,
};

constexpr const char* kNoSaveFolder = "保存場所が設定されていません。";
constexpr const char* kCreateFolderQuestion = "%1\n 設定されたフォルダは存在しません。新規作成しますか。";
constexpr const char* kCreateFailed = "フォルダの作成に失敗しました。";
constexpr const char* kNoFolder = "フォルダが設定されていません。";
constexpr const char* kNotAFolder = "%1が存在しないか、またはフォルダではありません。";
constexpr const char* kDigitsOutOfRange = "桁数が範囲外です。(%1～%2)";
constexpr const char* kExampleTail = ". + 拡張子";

// Fills %1 of a message pattern with a path.
std::string Arg(const char* pattern, const std::string& value) {
    return QString::fromUtf8(pattern).arg(QString::fromStdString(value)).toStdString();
}

} // namespace

CSavePage::CSavePage(const SheetServices& services, std::function<void()> onClear, QWidget* parent)
    : CPropertyPage(kTemplate, kCaption, QSize(259, 225), services, parent),
      onClear_(std::move(onClear)) {}

void CSavePage::CreateControls(const DialogUnits&) {
    AddGroup("フォルダ", {7, 4, 245, 50});
    AddText(0, "ＢＭＰ", {14, 19, 30, 9});
    AddEdit(kBmpFolder, {46, 17, 128, 12});
    AddButton(kBmpBrowse, "参照...", {178, 16, 34, 14});
    AddButton(kBmpOpen, "開く...", {214, 16, 34, 14});
    AddText(0, "ＪＰＥＧ", {14, 37, 30, 9});
    AddEdit(kJpegFolder, {46, 35, 128, 12});
    AddButton(kJpegBrowse, "参照...", {178, 34, 34, 14});
    AddButton(kJpegOpen, "開く...", {214, 34, 34, 14});

    AddGroup("ファイル", {7, 58, 245, 118});
    AddRadio(kSingle, "単（上書）", {16, 72, 56, 10}, true);
    AddRadio(kMultiple, "複（新規)", {16, 90, 56, 10}, false);
    AddEdit(kSingleName, {76, 71, 120, 12});
    AddEdit(kPrefix, {76, 89, 120, 12});
    AddRadio(kSequence, "連番", {76, 108, 40, 10}, true);
    AddRadio(kDateTime, "日時", {76, 126, 40, 10}, false);
    AddText(kDigitsText, "桁数", {120, 109, 20, 9});
    AddEdit(kDigits, {142, 107, 16, 12}, true);
    AddText(kNextText, "次回 №", {166, 109, 30, 9});
    // The next number can only be changed by the clear button, which sets it to 1 and refills the
    // page.
    auto* next = AddEdit(kNext, {198, 107, 46, 12}, true);
    next->setReadOnly(true);
    AddButton(kClear, "クリア", {198, 123, 46, 14});
    AddText(kExampleText, "例)", {16, 152, 16, 9});
    // Empty until Example writes the sample name into it.
    AddText(kExample, "", {34, 152, 212, 9})->setWordWrap(false);

    AddGroup("拡張子", {7, 180, 245, 36});
    AddText(0, "ＢＭＰ", {16, 196, 30, 9});
    AddEdit(kBmpExt, {48, 194, 50, 12});
    AddText(0, "ＪＰＥＧ", {116, 196, 30, 9});
    AddEdit(kJpegExt, {150, 194, 50, 12});

    // Ties a push button's click to a handler, looking the button up by its dialog id.
    auto click = [this](int id, auto handler) {
        connect(ControlAs<QPushButton>(id), &QPushButton::clicked, this, handler);
    };
    click(kBmpBrowse, [this] {
        // Both folder fields come before the integer fields in DoDataExchange, so they are read
        // even when the digit text fails; a failed read shows its message and the browse still
        // goes on from the folder typed so far.
        ReadPage();
        Browse(kBmpFolder, work.bmpFolder);
    });
    click(kJpegBrowse, [this] {
        ReadPage();
        Browse(kJpegFolder, work.jpegFolder);
    });
    click(kBmpOpen, [this] {
        ReadPage();
        OpenFolderWindow(work.bmpFolder);
    });
    click(kJpegOpen, [this] {
        ReadPage();
        OpenFolderWindow(work.jpegFolder);
    });
    click(kClear, [this] {
        ReadPage();
        // The restart is stored in work, shown by the refill, and only then reported through
        // onClear_.
        work.nextNumber = 1;
        FillPage();
        if (onClear_) onClear_();
    });
    for (int id : {kSingle, kMultiple})
        connect(ControlAs<QRadioButton>(id), &QRadioButton::clicked, this, [this] {
            // The read puts the clicked mode into work.fileMode before Enabling uses it.
            ReadPage();
            Enabling();
        });
    for (int id : {kSequence, kDateTime})
        connect(ControlAs<QRadioButton>(id), &QRadioButton::clicked, this, [this] {
            ReadPage();
            Enabling();
            Example();
        });
    // Only the user's typing: the page's own filling must not read a half-filled page.
    for (int id : {kPrefix, kDigits})
        connect(ControlAs<CEditBox>(id), &QLineEdit::textEdited, this, [this] {
            ReadPage();
            Example();
        });
}

void CSavePage::DoDataExchange(CDataExchange& dx) {
    // The order matters: a failed Int read at kDigits ends the pass, so numbering, the next number
    // and both extensions are not read.
    dx.Text(kBmpFolder, work.bmpFolder);
    dx.Text(kJpegFolder, work.jpegFolder);
    dx.Radio(kSingle, work.fileMode);
    dx.Text(kSingleName, work.singleName);
    dx.Text(kPrefix, work.prefix);
    dx.Int(kDigits, work.digits);
    dx.Radio(kSequence, work.numbering);
    dx.Int(kNext, work.nextNumber);
    dx.Text(kJpegExt, work.jpegExt);
    dx.Text(kBmpExt, work.bmpExt);
}

void CSavePage::OnActivatePage() {
    // The edit only accepts as many characters as the digit range's width allows.
    if (auto* e = ControlAs<CEditBox>(kDigits)) e->setLimitText(kRanges.digits.Width());
    Enabling();
    Example();
}

bool CSavePage::OnLeavePage() {
    // A failed first read already told the user; the final read could only fail again, and
    // no folder should be made for a page that stays open anyway.
    if (!ReadPage()) return false;
    // The range is checked here because ParseInt accepts any int.
    if (!kRanges.digits.Contains(work.digits)) {
        Message(QuoteRange(kDigitsOutOfRange, kRanges.digits));
        FocusOn(kDigits);
        return false;
    }
    // The BMP folder is checked first, so a missing JPEG folder is only reported once the BMP
    // folder passes.
    if (!CheckSaveFolder(work.bmpFolder)) {
        FocusOn(kBmpFolder);
        return false;
    }
    if (!CheckSaveFolder(work.jpegFolder)) {
        FocusOn(kJpegFolder);
        return false;
    }
    // The final read is the last leave step the base class sets, and its result decides whether
    // the page is left.
    return ReadPage();
}

void CSavePage::FocusOn(int id) {
    if (QWidget* w = Control(id)) w->setFocus(Qt::OtherFocusReason);
}

void CSavePage::Enabling() {
    // A fileMode that matches neither value, such as -1 when no radio is checked, disables both
    // name edits and all the numbering controls.
    const bool single = work.fileMode == kFileSingleName;
    const bool multiple = work.fileMode == kFileNewPerCapture;
    // The numbering controls need both the multiple mode and sequence numbering.
    const bool sequence = multiple && work.numbering == kNumberSequence;
    if (QWidget* w = Control(kSingleName)) w->setEnabled(single);
    for (int id : {kPrefix, kSequence, kDateTime, kExampleText, kExample})
        if (QWidget* w = Control(id)) w->setEnabled(multiple);
    for (int id : {kDigitsText, kDigits, kNextText, kNext, kClear})
        if (QWidget* w = Control(id)) w->setEnabled(sequence);
}

QString CSavePage::ExampleText() const {
    const QString prefix = QString::fromStdString(work.prefix);
    const QString tail = QString::fromUtf8(kExampleTail);
    // Any numbering other than sequence is shown as a time stamp from the clock service: a
    // four-digit year, then two-digit month and day, a hyphen, and two-digit hour, minute and
    // second.
    if (work.numbering != kNumberSequence) {
        const CaptureTime t = services().clock->now();
        auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
        return prefix + QStringLiteral("%1").arg(t.year, 4, 10, QLatin1Char('0')) + two(t.month) +
               two(t.day) + u'-' + two(t.hour) + two(t.minute) + two(t.second) + tail;
    }
    // The number 0 padded to the digit count; a stored count outside any sensible width
    // is held to one a label can show.
    const int width = std::clamp(work.digits, 0, 32);
    // With 3 digits the sample is the prefix, "000" and the tail; a negative count gives width 0,
    // which still prints a single "0".
    return prefix + QStringLiteral("%1").arg(0, width, 10, QLatin1Char('0')) + tail;
}

void CSavePage::Example() {
    if (auto* label = ControlAs<QLabel>(kExample)) label->setText(ExampleText());
}

void CSavePage::Browse(int editId, const std::string& start) {
    if (!services().dialogs) return;
    // An empty result leaves the edit as it was.
    const std::string chosen = CPathName(start).BrowseForFolder(*services().dialogs);
    if (chosen.empty()) return;
    // Only the edit is changed; work takes the new folder at the next read.
    if (auto* e = ControlAs<CEditBox>(editId)) e->setText(QString::fromStdString(chosen));
}

bool CSavePage::CheckSaveFolder(const std::string& path) {
    // An empty path fails before any file-system test.
    if (path.empty()) {
        Message(kNoSaveFolder);
        return false;
    }
    const CPathName name(path);
    if (name.IsFolder()) return true;
    // A path on a removable drive passes without checking that it exists.
    if (services().files && services().files->isRemovable(path)) return true;
    // Any answer but Yes fails, including the No given when there is no message service.
    if (Message(Arg(kCreateFolderQuestion, path), platform::MsgIcon::Question,
                platform::MsgButtons::YesNo) != platform::MsgAnswer::Yes)
        return false;
    std::string folder = path;
    // path is not empty here, so back() is valid; "D:/shots" becomes "D:/shots/" before
    // EnsureFolder.
    if (folder.back() != '/') folder += '/';
    if (CPathName(folder).EnsureFolder()) return true;
    Message(kCreateFailed);
    return false;
}

void CSavePage::OpenFolderWindow(const std::string& path) {
    if (path.empty()) {
        Message(kNoFolder);
        return;
    }
    // Only an existing folder is opened, and nothing happens when there is no shell service;
    // anything else gets the not-a-folder message.
    if (CPathName(path).IsFolder()) {
        if (services().shell) services().shell->openFolder(path);
        return;
    }
    Message(Arg(kNotAFolder, path));
}

} // namespace vemaris
