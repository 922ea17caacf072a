/*
 * Builds the print page and draws its small pictures. OrientationPicture and PositionPicture paint
 * paper sheets into pixmaps, which CreateControls places in labels beside the orientation radios
 * and the position groups. The scale and the four margins are edits, each paired with a spin
 * button; their ranges and text limits are set from kRanges on every activation. DoDataExchange
 * ties the controls to `work`, and the enabling steps decide from `work`, so each click handler
 * reads the page first. Leaving is refused while the scale is below its range's low end.
 */
#include "dialogs/print_page.h"

#include <QCheckBox>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRadioButton>
#include <algorithm>
#include <iterator>

#include "controls/dialog_units.h"
#include "controls/edit_box.h"
#include "controls/spin_button.h"

namespace vemaris {
namespace {

enum : int {
    kEnabled = 1079,
    kScaleMode = 1076,
    kFitMode = 1077,
    kScale = 1081,
    kScaleSpin = 1088,
    kScaleText = 1089,
    kAutoOrientation = 1026,
    kPortraitPicture = 1118,
    kPortrait = 1102,
    kLandscape = 1103,
    kLandscapePicture = 1119,
    kMarginTop = 1073,
    kMarginTopSpin = 1084,
    kMarginBottom = 1075,
    kMarginBottomSpin = 1085,
    kMarginLeft = 1071,
    kMarginLeftSpin = 1086,
    kMarginRight = 1074,
    kMarginRightSpin = 1087,
    kLeft = 1096,
    kHCenter = 1097,
    kRight = 1098,
    kTop = 1003,
    kVCenter = 1099,
    kBottom = 1100,
    kShowDialog = 1082,
    kHPositionPicture = 143,  // decorative, no dialog id: named after their bitmaps
    kVPositionPicture = 144,
};

constexpr const char* kZeroScale = "拡大・縮小に 0% は設定できません。";
constexpr const char* kScaleLabel = "%　(%1～%2%)";

struct Margin {
    int edit, spin;
};
// Top, bottom, left, right: the same order as the marginEdits rectangles in CreateControls.
constexpr Margin kMargins[] = {{kMarginTop, kMarginTopSpin},
                               {kMarginBottom, kMarginBottomSpin},
                               {kMarginLeft, kMarginLeftSpin},
                               {kMarginRight, kMarginRightSpin}};

// A sheet of paper with a folded corner, `r` inside a picture.
void DrawSheet(QPainter& p, const QRectF& r) {
    // The fold is 28% of the shorter side; a 20×30 sheet gets a 5.6-pixel corner.
    const qreal fold = std::min(r.width(), r.height()) * 0.28;
    QPainterPath sheet;
    sheet.moveTo(r.topLeft());
    sheet.lineTo(r.right() - fold, r.top());
    sheet.lineTo(r.right(), r.top() + fold);
    sheet.lineTo(r.bottomRight());
    sheet.lineTo(r.bottomLeft());
    sheet.closeSubpath();
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawPath(sheet);
    // The triangle is drawn over the cut corner in grey to show the folded flap.
    QPainterPath corner;
    corner.moveTo(r.right() - fold, r.top());
    corner.lineTo(r.right() - fold, r.top() + fold);
    corner.lineTo(r.right(), r.top() + fold);
    p.setBrush(QColor(192, 192, 192));
    p.drawPath(corner);
}

} // namespace

QPixmap CPrintPage::OrientationPicture(bool landscape, int size) {
    QPixmap px(size, size);
    px.fill(Qt::transparent);
    QPainter p(&px);
    // Antialiasing is switched off here for crisp edges; PositionPicture leaves the painter's
    // default.
    p.setRenderHint(QPainter::Antialiasing, false);
    // For a 40-pixel picture the sheet is 34.4 by 26.4, with the long side vertical for portrait.
    const qreal longSide = size * 0.86;
    const qreal shortSide = size * 0.66;
    const QSizeF s = landscape ? QSizeF(longSide, shortSide) : QSizeF(shortSide, longSide);
    // The sheet is centred, and one pixel is taken off each side so the 1-pixel outline stays
    // inside the pixmap.
    const QRectF r((size - s.width()) / 2, (size - s.height()) / 2, s.width() - 1, s.height() - 1);
    DrawSheet(p, r);
    QFont f(QStringLiteral("Sans Serif"));
    f.setBold(true);
    // The letter's pixel size is 42% of the picture, for example 16 pixels in a 40-pixel picture.
    f.setPixelSize(static_cast<int>(size * 0.42));
    p.setFont(f);
    p.setPen(Qt::black);
    p.drawText(r, Qt::AlignCenter, QStringLiteral("A"));
    return px;
}

QPixmap CPrintPage::PositionPicture(bool vertical, int size) {
    QPixmap px(size, size);
    px.fill(Qt::transparent);
    QPainter p(&px);
    const qreal w = size * (vertical ? 0.62 : 0.86);
    const qreal h = size * (vertical ? 0.86 : 0.62);
    const QRectF r((size - w) / 2, (size - h) / 2, w - 1, h - 1);
    DrawSheet(p, r);
    // The picture on the sheet and the way it moves.
    p.setPen(QPen(QColor(0, 0, 160), 1));
    const QPointF c = r.center();
    // Each arrow reaches 32% of the sheet's length out from the centre, and its heads are 12% of
    // the picture size.
    const qreal a = (vertical ? r.height() : r.width()) * 0.32;
    const qreal head = size * 0.12;
    if (vertical) {
        p.drawLine(QPointF(c.x(), c.y() - a), QPointF(c.x(), c.y() + a));
        // Each pass draws one tip, with two strokes slanting back toward the centre.
        for (int sgn : {-1, 1}) {
            const QPointF tip(c.x(), c.y() + sgn * a);
            p.drawLine(tip, tip + QPointF(-head, -sgn * head));
            p.drawLine(tip, tip + QPointF(head, -sgn * head));
        }
    } else {
        p.drawLine(QPointF(c.x() - a, c.y()), QPointF(c.x() + a, c.y()));
        for (int sgn : {-1, 1}) {
            const QPointF tip(c.x() + sgn * a, c.y());
            p.drawLine(tip, tip + QPointF(-sgn * head, -head));
            p.drawLine(tip, tip + QPointF(-sgn * head, head));
        }
    }
    return px;
}

CPrintPage::CPrintPage(const SheetServices& services, QWidget* parent)
    : CPropertyPage(kTemplate, kCaption, QSize(259, 229), services, parent) {}

void CPrintPage::CreateControls(const DialogUnits& du) {
    // The spin button takes its edit by id, so the edit must already be added when this runs.
    auto spin = [this, &du](int id, int editId, const QRect& r) {
        auto* s = new CSpinButton(ControlAs<CEditBox>(editId), this);
        s->setObjectName(QString::number(id));
        s->setGeometry(du.rect(r.x(), r.y(), r.width(), r.height()));
    };
    auto picture = [this](int id, const QPixmap& px, const QRect& r) {
        // A label with no text carries the pixmap; its id is what the enabling code looks up.
        QLabel* l = AddText(id, "", r);
        l->setPixmap(px);
        l->setAlignment(Qt::AlignCenter);
    };

    AddCheck(kEnabled, "キャプチャー時に印刷する", {10, 6, 240, 10});

    AddGroup("印刷サイズ", {7, 20, 122, 74});
    AddRadio(kScaleMode, "拡大・縮小", {14, 33, 100, 10}, true);
    AddRadio(kFitMode, "用紙サイズに収める", {14, 63, 110, 10}, false);
    AddEdit(kScale, {26, 46, 28, 12}, true);
    spin(kScaleSpin, kScale, {54, 46, 9, 12});
    AddText(kScaleText, QuoteRange(kScaleLabel, kRanges.printScale).c_str(), {66, 48, 60, 9});
    AddCheck(kAutoOrientation, "印刷方向を自動調整する", {26, 77, 100, 10});

    AddGroup("印刷方向", {133, 20, 119, 74});
    // The pictures are square pixmaps, 28 dialog units tall when converted to pixels.
    const int pic = du.y(28);
    picture(kPortraitPicture, OrientationPicture(false, pic), {144, 32, 38, 30});
    AddRadio(kPortrait, "縦", {154, 68, 26, 10}, true);
    AddRadio(kLandscape, "横", {206, 68, 26, 10}, false);
    picture(kLandscapePicture, OrientationPicture(true, pic), {196, 32, 38, 30});

    AddGroup("余白", {7, 98, 245, 46});
    AddText(0, "上", {20, 113, 12, 9});
    AddText(0, "下", {134, 113, 12, 9});
    AddText(0, "左", {20, 129, 12, 9});
    AddText(0, "右", {134, 129, 12, 9});
    const QRect marginEdits[] = {{34, 111, 24, 12}, {148, 111, 24, 12}, {34, 127, 24, 12}, {148, 127, 24, 12}};
    for (std::size_t i = 0; i < std::size(kMargins); ++i) {
        const QRect& r = marginEdits[i];
        AddEdit(kMargins[i].edit, r, true);
        // QRect::right() is x + width − 1, so the spin starts right after the edit. For example,
        // {34,111,24,12} has right 57, so the spin sits at 58.
        spin(kMargins[i].spin, kMargins[i].edit, {r.right() + 1, r.y(), 9, 12});
    }
    // Each unit label sits 13 units past the edit's right edge, clear of the 9-unit spin.
    for (const QRect& r : marginEdits) AddText(0, "㎜", {r.right() + 13, r.y() + 2, 14, 9});

    AddGroup("印刷位置", {7, 148, 245, 50});
    AddText(0, "水平：", {16, 163, 28, 9});
    AddRadio(kLeft, "左", {48, 162, 34, 10}, true);
    AddRadio(kHCenter, "中央", {86, 162, 40, 10}, false);
    AddRadio(kRight, "右", {130, 162, 34, 10}, false);
    AddText(0, "垂直：", {16, 181, 28, 9});
    AddRadio(kTop, "上", {48, 180, 34, 10}, true);
    AddRadio(kVCenter, "中央", {86, 180, 40, 10}, false);
    AddRadio(kBottom, "下", {130, 180, 34, 10}, false);
    const int mark = du.y(14);
    picture(kHPositionPicture, PositionPicture(false, mark), {196, 158, 18, 16});
    picture(kVPositionPicture, PositionPicture(true, mark), {196, 176, 18, 16});

    AddCheck(kShowDialog, "印刷時に印刷ダイアログを表示する", {10, 206, 240, 10});

    // A size mode click changes both the scale controls and the orientation rules.
    for (int id : {kScaleMode, kFitMode})
        connect(ControlAs<QRadioButton>(id), &QRadioButton::clicked, this, [this] {
            ReadPage();
            SizeEnabling();
            OrientationEnabling();
        });
    // The auto check matters only for orientation, so only that enabling is redone.
    connect(ControlAs<QCheckBox>(kAutoOrientation), &QCheckBox::clicked, this, [this] {
        ReadPage();
        OrientationEnabling();
    });
}

void CPrintPage::DoDataExchange(CDataExchange& dx) {
    dx.Check(kEnabled, work.enabled);
    dx.Int(kMarginTop, work.marginTop);
    dx.Int(kMarginBottom, work.marginBottom);
    dx.Int(kMarginLeft, work.marginLeft);
    dx.Int(kMarginRight, work.marginRight);
    dx.Check(kShowDialog, work.showPrintDialog);
    // The scale is exchanged in both modes, so its value survives a switch to fit mode.
    dx.Int(kScale, work.scalePercent);
    dx.Radio(kScaleMode, work.sizeMode);
    dx.Radio(kLeft, work.hAlign);
    dx.Radio(kTop, work.vAlign);
    dx.Radio(kPortrait, work.orientation);
    dx.Check(kAutoOrientation, work.autoOrientation);
}

void CPrintPage::OnActivatePage() {
    const SettingRange scale = kRanges.printScale, margin = kRanges.margin;
    // Limits and ranges are set again on every activation, from copies of kRanges.
    if (auto* e = ControlAs<CEditBox>(kScale)) e->setLimitText(scale.Width());
    if (auto* s = ControlAs<CSpinButton>(kScaleSpin)) s->setRange(scale.min, scale.max);
    for (const Margin& m : kMargins) {
        if (auto* e = ControlAs<CEditBox>(m.edit)) e->setLimitText(margin.Width());
        if (auto* s = ControlAs<CSpinButton>(m.spin)) s->setRange(margin.min, margin.max);
    }
    SizeEnabling();
    OrientationEnabling();
}

bool CPrintPage::OnLeavePage() {
    if (!ReadPage()) return false;
    // Checked in fit mode too: the value is kept for when scaling is chosen again. Only the
    // low end is refused: the edit's width is the high end's, and a wider number from the file
    // is printed as it stands.
    if (work.scalePercent < kRanges.printScale.min) {
        Message(kZeroScale);
        // Focus goes back to the scale edit so the user can correct it there.
        if (QWidget* w = Control(kScale)) w->setFocus(Qt::OtherFocusReason);
        return false;
    }
    // The second read gives the final verdict on leaving.
    return ReadPage();
}

void CPrintPage::SizeEnabling() {
    // In scale mode the scale controls are usable and the auto orientation check is not; fit mode
    // reverses both.
    const bool scale = work.sizeMode == kPrintSizeScale;
    for (int id : {kScale, kScaleSpin, kScaleText})
        if (QWidget* w = Control(id)) w->setEnabled(scale);
    if (QWidget* w = Control(kAutoOrientation)) w->setEnabled(!scale);
}

void CPrintPage::OrientationEnabling() {
    // Orientation is locked only in fit mode with auto orientation on. In scale mode the radios
    // stay enabled even if autoOrientation is 1, because the greyed check is ignored there.
    const bool fixed = !(work.sizeMode == kPrintSizeFit && work.autoOrientation == 1);
    for (int id : {kPortrait, kLandscape, kPortraitPicture, kLandscapePicture})
        if (QWidget* w = Control(id)) w->setEnabled(fixed);
}

} // namespace vemaris
