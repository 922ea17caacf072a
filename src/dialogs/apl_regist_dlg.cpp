/*
 * Builds the registration dialog for an external program: a path edit, a browse button, and OK and
 * Cancel buttons, all laid out in dialog units. The path passes through path_. setPath fills both
 * path_ and the edit, and accept copies the edit back into path_ before closing. A rejected dialog
 * leaves path_ as it was set. The methods find the edit again by an object name made from its id.
 */
#include "dialogs/apl_regist_dlg.h"

#include <QLabel>
#include <QPushButton>

#include "controls/dialog_units.h"
#include "controls/edit_box.h"
#include "platform/dialogs.h"

namespace vemaris {
namespace {
constexpr const char* kCaption = "アプリケーションの登録";
}

CAplRegistDlg::CAplRegistDlg(platform::Dialogs* dialogs, QWidget* parent)
    : QDialog(parent), dialogs_(dialogs) {
    setObjectName(QStringLiteral("dialog%1").arg(kTemplate));
    setWindowTitle(QString::fromUtf8(kCaption));
    setFont(DialogFont());
    const DialogUnits du(font());
    setFixedSize(du.size(250, 52));

    auto* label = new QLabel(QStringLiteral("パス："), this);
    label->setGeometry(du.rect(7, 11, 24, 9));
    auto* edit = new CEditBox(this);
    edit->setObjectName(QString::number(kPathId));
    edit->setGeometry(du.rect(32, 9, 170, 12));
    auto* browse = new QPushButton(QStringLiteral("参照..."), this);
    browse->setObjectName(QString::number(kBrowseId));
    browse->setGeometry(du.rect(206, 8, 38, 14));
    // Browse and Cancel are not auto-default, so Enter pressed in the edit triggers OK.
    browse->setAutoDefault(false);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QString::number(kOkId));
    ok->setGeometry(du.rect(140, 31, 50, 14));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    cancel->setObjectName(QString::number(kCancelId));
    cancel->setGeometry(du.rect(194, 31, 50, 14));
    cancel->setAutoDefault(false);

    connect(browse, &QPushButton::clicked, this, &CAplRegistDlg::OnBrowse);
    connect(ok, &QPushButton::clicked, this, &CAplRegistDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CAplRegistDlg::reject);
}

void CAplRegistDlg::setPath(const std::string& path) {
    path_ = path;
    // The edit is looked up by its id-based object name; if it is not found, only path_ changes.
    if (auto* e = findChild<CEditBox*>(QString::number(kPathId))) e->setText(QString::fromStdString(path));
}

void CAplRegistDlg::accept() {
    // Taking the text here means path() also reflects anything typed after setPath.
    if (auto* e = findChild<CEditBox*>(QString::number(kPathId))) path_ = e->text().toStdString();
    QDialog::accept();
}

void CAplRegistDlg::OnBrowse() {
    auto* e = findChild<CEditBox*>(QString::number(kPathId));
    // Without a dialogs service, or without the edit, the button does nothing.
    if (!dialogs_ || !e) return;
    std::string chosen;
    // No default extension: a program here usually has none, and one appended to a chosen
    // name would point to a file that does not exist.
    if (dialogs_->openFile(kBrowseTitle, e->text().toStdString(), kBrowseFilter, std::string(), chosen))
        e->setText(QString::fromStdString(chosen));
}

} // namespace vemaris
