/*
 * Builds the external application page: one check box per capture kind, and two identical blocks
 * for BMP and JPEG that each choose between the associated program and a registered path. On every
 * activation the page creates empty probe files in the temporary folder and asks the shell service
 * which program opens each one. It then shows that program's icon and name and deletes the probes.
 * A radio click reads the page and enables the controls of the chosen side. Register asks for a
 * path through a replaceable registrar or the registration dialog and writes it into the read-only
 * path edit.
 */
#include "dialogs/apl_page.h"

#include <QFile>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>

#include "capture/path_name.h"
#include "controls/edit_box.h"
#include "dialogs/apl_regist_dlg.h"
#include "platform/files.h"
#include "platform/shell.h"

namespace vemaris {
namespace {

enum : int {
    kAfterAuto = 1051,
    kAfterManual = 1050,
    kBmpAssociated = 1052,
    kBmpUser = 1053,
    kBmpIcon = 1060,
    kBmpName = 1058,
    kBmpPath = 1055,
    kBmpRegister = 1056,
    kJpegAssociated = 1054,
    kJpegUser = 1003,
    kJpegIcon = 1061,
    kJpegName = 1059,
    kJpegPath = 1049,
    kJpegRegister = 1025,
};

constexpr const char* kBmpProbe = "VMTEMP.bmp";
constexpr const char* kJpegProbe = "VMTEMP.jpeg";
constexpr int kIconPixels = 32;

// Opens the file for reading and writing, creating it when missing and never truncating it.
void TouchFile(const std::string& path) {
    QFile f(QString::fromStdString(path));
    // ReadWrite mode creates a missing file without emptying an existing one; a failed open is
    // ignored.
    if (f.open(QIODevice::ReadWrite)) f.close();
}

// The program's icon; a program whose icon cannot be found still shows a generic one, as a
// program is there.
QIcon IconNamed(const std::string& name, const QIcon& generic) {
    const QString n = QString::fromStdString(name);
    // A name with a leading slash is taken as an icon file path; anything else is taken as a theme
    // icon name.
    QIcon icon = n.startsWith(u'/') ? QIcon(n) : QIcon::fromTheme(n);
    // An icon that yields no 32-pixel pixmap also counts as not found, so a theme name that
    // resolves to nothing still shows the generic icon.
    if (icon.isNull() || icon.pixmap(kIconPixels).isNull()) return generic;
    return icon;
}

} // namespace

CAplPage::CAplPage(const SheetServices& services, QWidget* parent)
    : CPropertyPage(kTemplate, kCaption, QSize(259, 229), services, parent) {}

void CAplPage::CreateControls(const DialogUnits&) {
    AddCheck(kAfterAuto, "自動キャプチャー後に、外部アプリケーションで開く", {10, 8, 240, 10});
    AddCheck(kAfterManual, "手動キャプチャー後に、外部アプリケーションで開く", {10, 24, 240, 10});

    struct Block {
        const char* title;
        int top, associated, user, icon, name, path, reg;
    };
    // The JPEG block sits 70 units below the BMP one. Each group is 62 units tall, and both blocks
    // get the same layout relative to their top.
    for (const Block& b : {Block{"ＢＭＰ", 42, kBmpAssociated, kBmpUser, kBmpIcon, kBmpName, kBmpPath, kBmpRegister},
                           Block{"ＪＰＥＧ", 112, kJpegAssociated, kJpegUser, kJpegIcon, kJpegName, kJpegPath,
                                 kJpegRegister}}) {
        AddGroup(b.title, {7, b.top, 245, 62});
        // The associated radio opens each group, so the radio index in DoDataExchange counts from
        // it.
        AddRadio(b.associated, "関連付けアプリケーション", {16, b.top + 18, 100, 10}, true);
        AddRadio(b.user, "ユーザ指定", {16, b.top + 42, 60, 10}, false);
        auto* icon = AddText(b.icon, "", {120, b.top + 12, 22, 22});
        icon->setAlignment(Qt::AlignCenter);
        // The name and path edits are read-only; the path changes only through Register.
        AddEdit(b.name, {146, b.top + 17, 98, 12})->setReadOnly(true);
        AddEdit(b.path, {78, b.top + 41, 124, 12})->setReadOnly(true);
        AddButton(b.reg, "登録...", {206, b.top + 40, 38, 14});
    }

    connect(ControlAs<QPushButton>(kBmpRegister), &QPushButton::clicked, this, [this] {
        // Reading the page first puts the edit's current path into work, so registration starts
        // from that path.
        ReadPage();
        Register(kBmpPath, work.bmpAppPath);
    });
    connect(ControlAs<QPushButton>(kJpegRegister), &QPushButton::clicked, this, [this] {
        ReadPage();
        Register(kJpegPath, work.jpegAppPath);
    });
    for (int id : {kBmpAssociated, kBmpUser})
        connect(ControlAs<QRadioButton>(id), &QRadioButton::clicked, this, [this] {
            ReadPage();
            BmpEnabling();
        });
    for (int id : {kJpegAssociated, kJpegUser})
        connect(ControlAs<QRadioButton>(id), &QRadioButton::clicked, this, [this] {
            ReadPage();
            JpegEnabling();
        });
}

void CAplPage::DoDataExchange(CDataExchange& dx) {
    dx.Check(kAfterAuto, work.afterAutoCapture);
    dx.Check(kAfterManual, work.afterManualCapture);
    dx.Radio(kBmpAssociated, work.bmpAppChoice);
    dx.Radio(kJpegAssociated, work.jpegAppChoice);
    dx.Text(kBmpPath, work.bmpAppPath);
    dx.Text(kJpegPath, work.jpegAppPath);
}

void CAplPage::OnActivatePage() {
    // A missing files service is treated like an empty temporary folder.
    const std::string temp = services().files ? services().files->tempFolder() : std::string();
    const std::string bmp = temp + kBmpProbe;
    const std::string jpeg = temp + kJpegProbe;
    // Without a temporary folder the probes would land in the working folder: look up by
    // name only then.
    if (!temp.empty()) {
        TouchFile(bmp);
        TouchFile(jpeg);
    }
    FindAssociatedApplication(bmp, kBmpIcon, kBmpName);
    FindAssociatedApplication(jpeg, kJpegIcon, kJpegName);
    if (!temp.empty()) {
        DeleteFileSilently(bmp);
        DeleteFileSilently(jpeg);
    }
    BmpEnabling();
    JpegEnabling();
}

bool CAplPage::OnLeavePage() {
    if (!ReadPage()) return false;
    return ReadPage();
}

void CAplPage::FindAssociatedApplication(const std::string& probeFile, int iconId, int nameId) {
    platform::AssociatedApp app;
    const bool found = services().shell && services().shell->associatedApp(probeFile, app);
    // On failure app is reset, so the name edit is cleared rather than left showing an earlier
    // program.
    if (!found) app = {};
    if (auto* icon = ControlAs<QLabel>(iconId)) {
        if (found)
            icon->setPixmap(IconNamed(app.iconName, style()->standardIcon(QStyle::SP_FileIcon))
                                .pixmap(kIconPixels, kIconPixels));
        else
            icon->clear();
    }
    if (auto* name = ControlAs<CEditBox>(nameId)) name->setText(QString::fromStdString(app.name));
}

void CAplPage::BmpEnabling() {
    const int choice = work.bmpAppChoice;
    // When the choice matches neither constant, both sides of the block are disabled.
    if (QWidget* w = Control(kBmpName)) w->setEnabled(choice == kAppAssociated);
    for (int id : {kBmpPath, kBmpRegister})
        if (QWidget* w = Control(id)) w->setEnabled(choice == kAppChosen);
}

void CAplPage::JpegEnabling() {
    const int choice = work.jpegAppChoice;
    if (QWidget* w = Control(kJpegName)) w->setEnabled(choice == kAppAssociated);
    for (int id : {kJpegPath, kJpegRegister})
        if (QWidget* w = Control(id)) w->setEnabled(choice == kAppChosen);
}

void CAplPage::Register(int editId, const std::string& current) {
    std::string path = current;
    bool ok = false;
    if (registrar_) {
        // A registrar, once set, is used instead of the dialog.
        ok = registrar_(path);
    } else {
        CAplRegistDlg dlg(services().dialogs, window());
        dlg.setPath(path);
        ok = dlg.exec() == QDialog::Accepted;
        // The dialog's path is copied only on OK; after a cancel, path keeps its starting value.
        if (ok) path = dlg.path();
    }
    if (!ok) return;
    // Only the edit changes here; work picks up the new path at the next ReadPage.
    if (auto* e = ControlAs<CEditBox>(editId)) e->setText(QString::fromStdString(path));
}

} // namespace vemaris
