/*
 * Builds the alarm settings page: a check box, a sound file edit, a browse button and an icon-only
 * test button, all exchanged with work through DoDataExchange. The browse and test handlers first
 * read the page into work and then act on work.soundFile. Browse writes a chosen file back to the
 * page with FillPage. The test sound goes through player_, which exists only when a sound service
 * is supplied, and leaving the page closes it.
 */
#include "dialogs/alarm_page.h"

#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>

#include "capture/after_capture.h"
#include "capture/path_name.h"
#include "platform/dialogs.h"

namespace vemaris {
namespace {

enum : int {
    kEnabled = 1071,
    kSoundFile = 1008,
    kBrowse = 1009,
    kTest = 1101,
};

constexpr const char* kNoAlarmFile = "アラームファイルが見つかりません。";
constexpr const char* kBrowseTitle = "サウンドファイルの設定";
constexpr const char* kBrowseFilter = "ｻｳﾝﾄﾞ (*.wav)|*.wav||";
constexpr const char* kBrowseExt = "wav";
constexpr int kIconPixels = 16;

} // namespace

CAlarmPage::CAlarmPage(const SheetServices& services, QWidget* parent)
    : CPropertyPage(kTemplate, kCaption, QSize(259, 225), services, parent) {
    // Without services.sound no player is made, and the test button then plays nothing.
    if (services.sound) player_ = std::make_unique<CSoundPlayer>(*services.sound);
}

CAlarmPage::~CAlarmPage() = default;

QPixmap CAlarmPage::SpeakerIcon(int size) {
    QPixmap px(size, size);
    px.fill(Qt::transparent);
    QPainter p(&px);
    p.setRenderHint(QPainter::Antialiasing);
    // The shape is drawn on a 16-unit grid and then scaled, so every size shows the same picture.
    p.scale(size / 16.0, size / 16.0);
    QPainterPath body;
    body.moveTo(1.5, 5.5);
    body.lineTo(4.5, 5.5);
    body.lineTo(8.5, 2);
    body.lineTo(8.5, 14);
    body.lineTo(4.5, 10.5);
    body.lineTo(1.5, 10.5);
    body.closeSubpath();
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(96, 96, 96));
    p.drawPath(body);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0, 0, 160), 1.2));
    // Qt arc angles are in sixteenths of a degree. Each arc starts 50 or 55 degrees below the
    // right-hand axis and sweeps to the same angle above it, drawing two waves to the right of the
    // cone.
    p.drawArc(QRectF(6, 5, 6, 6), -50 * 16, 100 * 16);
    p.drawArc(QRectF(5, 2.5, 10, 11), -55 * 16, 110 * 16);
    return px;
}

void CAlarmPage::CreateControls(const DialogUnits&) {
    AddCheck(kEnabled, "キャプチャー時にアラームを鳴らす ", {10, 8, 240, 10});
    AddGroup("ファイル", {7, 26, 245, 54});
    AddEdit(kSoundFile, {16, 42, 162, 12});
    AddButton(kBrowse, "参照...", {182, 41, 38, 14});
    // The caption is empty because OnInitPage gives this button the speaker icon instead.
    AddButton(kTest, "", {224, 41, 20, 14});
    AddText(0, "※ ファイルが指定されていない場合はビープ音が鳴ります", {16, 62, 230, 9});

    connect(ControlAs<QPushButton>(kBrowse), &QPushButton::clicked, this, &CAlarmPage::OnBrowse);
    connect(ControlAs<QPushButton>(kTest), &QPushButton::clicked, this, &CAlarmPage::OnTest);
}

void CAlarmPage::DoDataExchange(CDataExchange& dx) {
    dx.Check(kEnabled, work.enabled);
    dx.Text(kSoundFile, work.soundFile);
}

void CAlarmPage::OnInitPage() {
    if (auto* b = ControlAs<QPushButton>(kTest)) {
        b->setIcon(QIcon(SpeakerIcon(kIconPixels)));
        b->setIconSize(QSize(kIconPixels, kIconPixels));
    }
}

bool CAlarmPage::OnLeavePage() {
    ReadPage();  // a text edit and a check box: reading cannot fail
    if (player_) player_->Close();
    return ReadPage();
}

void CAlarmPage::OnBrowse() {
    ReadPage();
    if (!services().dialogs) return;
    std::string chosen;
    // The file dialog opens on the current file; cancelling leaves both work and the edit
    // unchanged.
    if (!services().dialogs->openFile(kBrowseTitle, work.soundFile, kBrowseFilter, kBrowseExt, chosen)) return;
    work.soundFile = chosen;
    FillPage();
}

void CAlarmPage::OnTest() {
    ReadPage();
    // An empty path gives no test sound at all.
    if (work.soundFile.empty()) return;
    // A named file that does not exist gets a message rather than a silent test.
    if (!IsFile(work.soundFile)) {
        Message(kNoAlarmFile);
        return;
    }
    if (!player_) return;
    // Pressing again starts the sound over.
    player_->Close();
    player_->Play(work.soundFile);
}

} // namespace vemaris
