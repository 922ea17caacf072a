/*
 * Builds the image settings page. It converts the user rectangle, stored as left, top, right and
 * bottom, to and from four edits that show position and size. DoDataExchange moves the check
 * boxes, radios and edits into work. userRect and quality lie outside that exchange and are
 * updated by EditsToRect, the region picker and the slider. The slider is rebuilt from
 * work.quality on each activation, screen geometry signals refresh the desktop size label, and
 * leaving the page folds the edits and slider into work.
 */
#include "dialogs/capture_page.h"

#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QToolTip>
#include <algorithm>
#include <cstdint>
#include <limits>

#include "controls/dialog_units.h"
#include "controls/edit_box.h"
#include "controls/region_dlg.h"
#include "platform/screen.h"

namespace vemaris {
namespace {

// Index i of this table corresponds to the i-th colour radio, from 2 colours at 0 to 32 bits at 5.
constexpr int kBits[] = {1, 4, 8, 16, 24, 32};

enum : int {
    kDesktopRadio = 1000,
    kActiveRadio = 1001,
    kUserRadio = 1030,
    kScreenSize = 1021,
    kPosText = 1031,
    kSizeText = 1032,
    kXText = 1033,
    kX = 1027,
    kYText = 1034,
    kY = 1028,
    kWText = 1035,
    kW = 1012,
    kHText = 1036,
    kH = 1014,
    kSetOnScreen = 1017,
    kCursor = 1026,
    kBmp = 1004,
    kJpeg = 1005,
    kClipboard = 1042,
    kSlider = 1063,
    kColor1 = 1058,
};

// Sums and differences of stored coordinates, kept inside the int range.
int Clamp32(std::int64_t v) {
    return static_cast<int>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                     std::numeric_limits<std::int32_t>::max()));
}

} // namespace

// For example, 24 bits gives index 4. A count not in the table, such as 15, gives 2, the 8-bit
// radio.
int ColorBitsToIndex(int bits) {
    for (int i = 0; i < 6; ++i)
        if (kBits[i] == bits) return i;
    return 2;
}

// Indexes outside 0 to 5 map to 8 bits, which matches the fallback in ColorBitsToIndex.
int ColorIndexToBits(int index) { return index >= 0 && index < 6 ? kBits[index] : 8; }

CCaptuerPage::CCaptuerPage(const SheetServices& services, QWidget* parent)
    : CPropertyPage(kTemplate, kCaption, QSize(259, 229), services, parent) {}

void CCaptuerPage::CreateControls(const DialogUnits& du) {
    AddGroup("領域", {7, 4, 245, 108});
    AddRadio(kDesktopRadio, "デスクトップ全体", {16, 16, 90, 10}, true);
    AddRadio(kActiveRadio, "アクティブウィンドウ", {16, 29, 90, 10}, false);
    AddRadio(kUserRadio, "ユーザ任意", {16, 42, 90, 10}, false);
    AddText(kScreenSize, "(1280 × 1024)", {110, 17, 130, 9});
    AddText(kPosText, "位置", {28, 59, 24, 9});
    AddText(kSizeText, "サイズ", {28, 76, 24, 9});
    AddText(kXText, "Ｘ =", {56, 59, 16, 9});
    AddEdit(kX, {74, 57, 32, 12}, true);
    AddText(kYText, "Ｙ =", {114, 59, 16, 9});
    AddEdit(kY, {132, 57, 32, 12}, true);
    AddText(kWText, "Ｘ =", {56, 76, 16, 9});
    AddEdit(kW, {74, 74, 32, 12}, true);
    AddText(kHText, "Ｙ =", {114, 76, 16, 9});
    AddEdit(kH, {132, 74, 32, 12}, true);
    AddButton(kSetOnScreen, "画面上で設定...", {174, 64, 70, 15});
    AddCheck(kCursor, "マウスカーソルもキャプチャーする", {16, 94, 160, 10});

    AddGroup("出力形式", {7, 115, 245, 26});
    AddCheck(kBmp, "ＢＭＰ", {16, 126, 55, 10});
    AddCheck(kJpeg, "ＪＰＥＧ", {80, 126, 55, 10});
    AddCheck(kClipboard, "クリップボード", {144, 126, 80, 10});

    AddGroup("ＪＰＥＧ形式の画質指定", {7, 144, 120, 80});
    auto* low = AddText(1052, "1", {14, 157, 20, 9});
    auto* mid = AddText(1053, "50", {57, 157, 20, 9});
    auto* high = AddText(1054, "100", {100, 157, 20, 9});
    low->setAlignment(Qt::AlignLeft);
    mid->setAlignment(Qt::AlignHCenter);
    high->setAlignment(Qt::AlignRight);
    // The slider itself is made anew at each activation in this place.
    sliderRect_ = du.rect(12, 167, 110, 20);
    AddText(1055, "画質 低", {14, 192, 40, 9});
    AddText(1056, "画質 高", {80, 192, 40, 9})->setAlignment(Qt::AlignRight);

    AddGroup("カラービット", {132, 144, 120, 80});
    // kColor1 starts the group, so colorIndex 0 to 5 lines up with kBits.
    AddRadio(kColor1, "2色(1bit)", {140, 155, 105, 10}, true);
    AddRadio(1059, "16色(4bit)", {140, 166, 105, 10}, false);
    AddRadio(1007, "256色(8bit)", {140, 177, 105, 10}, false);
    AddRadio(1008, "65536色(16bit)", {140, 188, 105, 10}, false);
    AddRadio(1009, "16777216色(24bit)", {140, 199, 105, 10}, false);
    AddRadio(1010, "4294967296色(32bit)", {140, 210, 105, 10}, false);

    for (int id : {kDesktopRadio, kActiveRadio, kUserRadio})
        connect(ControlAs<QRadioButton>(id), &QRadioButton::clicked, this, [this] { OnArea(); });
    connect(ControlAs<QPushButton>(kSetOnScreen), &QPushButton::clicked, this,
            [this] { OnSetOnScreen(); });
}

void CCaptuerPage::DoDataExchange(CDataExchange& dx) {
    dx.Check(kBmp, work.bmp);
    dx.Check(kJpeg, work.jpeg);
    dx.Check(kClipboard, work.clipboard);
    dx.Radio(kColor1, work.colorIndex);
    dx.Radio(kDesktopRadio, work.area);
    dx.Int(kX, work.x);
    dx.Int(kY, work.y);
    dx.Int(kW, work.w);
    dx.Int(kH, work.h);
    dx.Check(kCursor, work.cursor);
}

void CCaptuerPage::OnInitPage() {
    // A monitor resized, added, removed or made primary changes what "desktop" captures.
    auto watch = [this](QScreen* screen) {
        // Each existing screen is watched here, and the screenAdded handler extends this to
        // screens added later.
        if (screen) connect(screen, &QScreen::geometryChanged, this, [this] { DisplayChanged(); });
    };
    for (QScreen* screen : QGuiApplication::screens()) watch(screen);
    // watch is captured by value, and it captures this in turn, so it stays usable after
    // OnInitPage returns.
    connect(qApp, &QGuiApplication::screenAdded, this, [this, watch](QScreen* screen) {
        watch(screen);
        DisplayChanged();
    });
    connect(qApp, &QGuiApplication::screenRemoved, this, [this] { DisplayChanged(); });
    connect(qApp, &QGuiApplication::primaryScreenChanged, this, [this] { DisplayChanged(); });
}

void CCaptuerPage::OnActivatePage() {
    // The slider is rebuilt here so that it shows the current work.quality each time the page is
    // shown.
    CreateSlider();
    WriteScreenSize();
    Enabling();
    for (int id : {kX, kY, kW, kH})
        if (auto* e = ControlAs<CEditBox>(id)) e->setLimitText(kRanges.userRectEntry.Width());
    RectToEdits();
}

bool CCaptuerPage::OnLeavePage() {
    // A failed first read already told the user; the final read could only fail again.
    if (!ReadPage()) return false;
    // userRect and quality are not part of DoDataExchange, so they are set between the two reads
    // and the final read leaves them alone.
    EditsToRect();
    if (slider_) work.quality = slider_->value();
    return ReadPage();
}

void CCaptuerPage::CreateSlider() {
    // Deleting the previous slider keeps only one on the page; on the first call slider_ is null
    // and the delete does nothing.
    delete slider_;
    slider_ = new QSlider(Qt::Horizontal, this);
    slider_->setObjectName(QString::number(kSlider));
    slider_->setGeometry(sliderRect_);
    slider_->setRange(kRanges.jpegQuality.min, kRanges.jpegQuality.max);
    slider_->setTickPosition(QSlider::TicksAbove);
    slider_->setTickInterval(10);
    slider_->setPageStep(10);
    slider_->setValue(work.quality);
    slider_->setFocusPolicy(Qt::StrongFocus);
    // The value follows the thumb while it is dragged.
    connect(slider_, &QSlider::sliderMoved, slider_, [s = slider_](int value) {
        QToolTip::showText(QCursor::pos(), QString::number(value), s);
    });
    // Placing the slider right after the clipboard check box keeps it in layout order in the tab
    // chain, rather than where the new widget would otherwise fall.
    if (QWidget* before = Control(kClipboard)) QWidget::setTabOrder(before, slider_);
    slider_->show();
}

void CCaptuerPage::WriteScreenSize() {
    int w = 0, h = 0;
    // The screen service takes precedence. Without it, Qt's primary screen is used, and with
    // neither the label reads 0 × 0.
    if (services().screen) {
        const platform::Rect r = services().screen->primaryRect();
        w = r.width();
        h = r.height();
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        w = screen->geometry().width();
        h = screen->geometry().height();
    }
    if (auto* label = ControlAs<QLabel>(kScreenSize))
        label->setText(QStringLiteral("(W) %1 × (H) %2").arg(w).arg(h));
}

void CCaptuerPage::DisplayChanged() {
    // The change is ignored until the page's controls are created.
    if (created()) WriteScreenSize();
}

void CCaptuerPage::Enabling() {
    // The size label belongs to the desktop choice, and the position and size controls belong to
    // the user rectangle; any other choice disables both.
    if (QWidget* w = Control(kScreenSize)) w->setEnabled(work.area == kAreaDesktop);
    for (int id : {kPosText, kXText, kYText, kSizeText, kWText, kHText, kX, kY, kW, kH, kSetOnScreen})
        if (QWidget* w = Control(id)) w->setEnabled(work.area == kAreaUserRect);
}

void CCaptuerPage::RectToEdits() {
    const Rect& r = work.userRect;
    // Widths are computed in 64 bits and then clamped. Left -2147483648 and right 2147483647 give
    // 4294967295, which is shown as 2147483647.
    const std::pair<int, std::int64_t> values[] = {
        {kX, r.left},
        {kY, r.top},
        {kW, std::int64_t{r.right} - r.left},
        {kH, std::int64_t{r.bottom} - r.top},
    };
    for (const auto& [id, v] : values)
        if (auto* e = ControlAs<CEditBox>(id)) e->setText(QString::number(Clamp32(v)));
}

void CCaptuerPage::EditsToRect() {
    // x 2147483000 with w 1000 would give a right edge of 2147484000; Clamp32 caps it at
    // 2147483647.
    work.userRect = {work.x, work.y, Clamp32(std::int64_t{work.x} + work.w),
                     Clamp32(std::int64_t{work.y} + work.h)};
}

void CCaptuerPage::OnArea() {
    // Reading the page puts the clicked radio into work.area before the enabling follows it.
    ReadPage();
    Enabling();
}

void CCaptuerPage::OnSetOnScreen() {
    // Reading the edits first makes the picker start from what is typed, not from the stored
    // rectangle.
    ReadPage();
    EditsToRect();
    Rect r = work.userRect;
    // A cancelled pick leaves the rectangle taken from the edits in work and the edits untouched.
    if (!PickRegion(r)) return;
    work.userRect = r;
    RectToEdits();
}

bool CCaptuerPage::PickRegion(Rect& rect) {
    if (picker_) return picker_(rect);
    // The region window is told whether this page's top-level window is flagged to stay on top.
    CRegionDlg dlg(window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    dlg.SetRect(rect);
    if (dlg.exec() != QDialog::Accepted) return false;
    rect = dlg.GetRect();
    return true;
}

} // namespace vemaris
