// The About box and its link label, drawn offscreen and saved for a look by eye.
#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "controls/link_label.h"
#include "dialogs/about_box.h"
#include "shell_test_support.h"

namespace vemaris {
namespace {

TEST(AboutBoxTest, ShowsNameNoticeAndABlueUnderlinedLink) {
    shell::test::App();
    CAboutDlg about;
    EXPECT_EQ(about.windowTitle(), QStringLiteral("バージョン情報"));
    QStringList texts;
    for (QLabel* l : about.findChildren<QLabel*>()) texts << l->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("ヴェマリス Version 2.24")));
    // The link is looked up by object name 1016 and the OK button by 1, both through findChild.
    auto* link = about.findChild<CLinkLabel*>(QStringLiteral("1016"));
    ASSERT_NE(link, nullptr);
    EXPECT_TRUE(link->font().underline());
    for (QLabel* l : about.findChildren<QLabel*>()) {
        if (l == link) continue;
        EXPECT_FALSE(l->font().underline());
    }
    EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(about.cursor().shape(), Qt::ArrowCursor);
    auto* ok = about.findChild<QPushButton*>(QStringLiteral("1"));
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(ok->isDefault());

    std::vector<std::string> opened;
    // The opener is replaced so that clicks are recorded instead of opening anything; returning
    // false checks that a failed open is not reported.
    link->setOpener([&](const std::string& a) {
        opened.push_back(a);
        return false;  // a failure is not reported
    });
    // Only the left click calls the opener, so opened holds exactly one address.
    QTest::mouseClick(link, Qt::LeftButton);
    QTest::mouseClick(link, Qt::RightButton);
    EXPECT_EQ(opened, std::vector<std::string>{kAboutAddress});

    const QImage shot = about.grab().toImage();
    EXPECT_TRUE(shot.save(QDir::current().filePath(QStringLiteral("shell_about.png"))));
    // The link text is drawn in pure blue.
    const QImage linkShot = link->grab().toImage();
    // Only exact qRgb(0, 0, 255) pixels are counted, so more than 20 of them means the text really
    // is drawn in pure blue and not anti-aliased into other shades.
    int blue = 0;
    for (int y = 0; y < linkShot.height(); ++y)
        for (int x = 0; x < linkShot.width(); ++x) blue += linkShot.pixel(x, y) == qRgb(0, 0, 255);
    EXPECT_GT(blue, 20);
}

}  // namespace
}  // namespace vemaris
