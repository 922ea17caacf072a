/*
 * Builds the fixed-size version dialog by hand, placing every child in dialog units that are
 * converted to pixels from the dialog font. Dlu derives that conversion from the font's metrics,
 * and AppIcon loads the icon from the resource file. The constructor lays out the icon, the
 * product text, the notice, an underlined link label and a default OK button that accepts.
 */
#include "dialogs/about_box.h"

#include <QFile>
#include <algorithm>
#include <QFontMetrics>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

#include "controls/link_label.h"

namespace vemaris {

namespace {
// Dialog units of the template font to pixels.
struct Dlu {
    int baseX, baseY;
    explicit Dlu(const QFont& font) {
        const QFontMetrics m(font);
        // The horizontal base is the average advance of the 52 letters, never below 1 pixel, so a
        // font reporting zero width still gives nonzero sizes.
        baseX = std::max(1, m.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 52);
        baseY = std::max(1, m.height());
    }
    QRect rect(int x, int y, int w, int h) const {
        // There are four horizontal and eight vertical units per base. With baseX 7 and baseY 16,
        // the 199 by 59 dialog comes out at 348 by 118 pixels, because integer division truncates
        // 348.25.
        return QRect(x * baseX / 4, y * baseY / 8, w * baseX / 4, h * baseY / 8);
    }
};

QPixmap AppIcon() {
    QFile f(QStringLiteral(":/vemaris/icon128-32.png"));
    QImage img;
    // A missing or unreadable resource leaves the image null, which gives an empty pixmap and a
    // blank icon label.
    if (f.open(QIODevice::ReadOnly)) img.loadFromData(f.readAll(), "PNG");
    return QPixmap::fromImage(img);
}
}  // namespace

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("100"));
    setWindowTitle(QStringLiteral("バージョン情報"));
    QFont font(QStringLiteral("ＭＳ Ｐゴシック"));
    // The substitution lets the font resolve to IPAPGothic where the named face is not installed.
    QFont::insertSubstitution(QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic"));
    font.setPointSize(9);
    setFont(font);
    const Dlu dlu(font);
    setFixedSize(dlu.rect(0, 0, 199, 59).size());

    auto* icon = new QLabel(this);
    icon->setPixmap(AppIcon());
    // Only the top-left corner comes from dialog units; the icon label stays 32 by 32 pixels at
    // any font size.
    icon->setGeometry(QRect(dlu.rect(11, 19, 0, 0).topLeft(), QSize(32, 32)));

    auto* product = new QLabel(QString::fromUtf8(kAboutProduct), this);
    product->setTextFormat(Qt::PlainText);  // no prefix processing
    product->setGeometry(dlu.rect(54, 10, 90, 8));

    auto* notice = new QLabel(QString::fromUtf8(kAboutNotice), this);
    notice->setTextFormat(Qt::PlainText);
    notice->setGeometry(dlu.rect(54, 25, 90, 8));

    link_ = new CLinkLabel(this);
    link_->setObjectName(QString::number(kAboutLinkId));
    link_->setText(QString::fromUtf8(kAboutAddress));
    link_->setGeometry(dlu.rect(54, 40, 90, 10));
    // The label's own font, underlined, kept as long as the dialog.
    linkFont_ = link_->font();
    linkFont_.setUnderline(true);
    // The underline is set on a copy of the label's inherited font and applied back, so only the
    // link label is underlined.
    link_->setFont(linkFont_);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    ok->setGeometry(dlu.rect(155, 10, 32, 14));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace vemaris
