// The owner-drawn tray menu: the template loader, toolbar images, mnemonics and the two looks,
// checked pixel by pixel and written to PNG files for a look by eye.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QStyleOptionMenuItem>

#include "shell/icon_menu.h"
#include "shell/resources.h"
#include "shell/shell_ids.h"
#include "shell_test_support.h"

namespace vemaris::shell {
namespace {

// Fixed colours let the pixel checks compare against known values; the two looks differ only in
// Window, which is white in the flat look and the button face in the classic one.
QPalette Palette(bool flat) {
    QPalette p;
    p.setColor(QPalette::Button, QColor(0xd4, 0xd0, 0xc8));
    p.setColor(QPalette::Window, flat ? QColor(0xff, 0xff, 0xff) : QColor(0xd4, 0xd0, 0xc8));
    p.setColor(QPalette::WindowText, Qt::black);
    p.setColor(QPalette::ButtonText, Qt::black);
    p.setColor(QPalette::Highlight, QColor(0x0a, 0x24, 0x6a));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    p.setColor(QPalette::Dark, QColor(0x80, 0x80, 0x80));
    p.setColor(QPalette::Light, Qt::white);
    p.setColor(QPalette::Midlight, QColor(0xe0, 0xe0, 0xe0));
    p.setColor(QPalette::Shadow, QColor(0x40, 0x40, 0x40));
    return p;
}

class IconMenuTest : public ::testing::Test {
protected:
    void SetUp() override { test::App(); }
};

TEST_F(IconMenuTest, TrayTemplateBuildsThePopupOfTheTable) {
    CIconMenu menu;
    ASSERT_TRUE(menu.LoadMenuResource(kMenuTray));
    // The template's top level is a single pop-up, and its submenu is the tray menu being checked.
    ASSERT_EQ(menu.menu()->actions().size(), 1);
    EXPECT_EQ(menu.menu()->actions()[0]->text(), QStringLiteral("トレイ"));
    CIconMenu* tray = menu.SubMenu(0);
    ASSERT_NE(tray, nullptr);
    struct Row {
        int command;  // 0 separator, -1 pop-up
        const char* text;
    };
    // In each row a command of 0 marks a separator and -1 a pop-up; every item, separators
    // included, must carry the owner-draw flag.
    const Row rows[] = {{kCmdCapture, "キャプチャー(&C)"}, {0, ""}, {kCmdToggleStamp, "文字挿入(&I)"},
                        {kCmdToggleSchedule, "スケジュール(&S)"}, {kCmdToggleAlarm, "アラーム(&A)"},
                        {kCmdTogglePrint, "印刷(&P)"}, {0, ""}, {-1, "最新保存ファイルの表示(&V)"},
                        {-1, "フォルダを開く(&F)"}, {0, ""}, {kCmdProperties, "プロパティ(&R)..."},
                        {-1, "ヘルプ(&H)"}, {0, ""}, {kCmdExit, "アプリケーションの終了(&X)"}};
    const QList<QAction*> actions = tray->menu()->actions();
    ASSERT_EQ(actions.size(), qsizetype(std::size(rows)));
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(i);
        const CIconMenuItem* rec = CIconMenu::ItemOf(actions[qsizetype(i)]);
        ASSERT_NE(rec, nullptr);
        EXPECT_EQ(rec->text, QString::fromUtf8(rows[i].text));
        EXPECT_TRUE(rec->flags & kItemOwnerDraw);
        if (rows[i].command == 0) EXPECT_TRUE(actions[qsizetype(i)]->isSeparator());
        else if (rows[i].command < 0) EXPECT_NE(rec->popup, nullptr);
        else EXPECT_EQ(rec->command, rows[i].command);
    }
    // Rows 7, 8 and 11 are the pop-ups in the table above, so SubMenu takes the same indices.
    const CIconMenu* latest = tray->SubMenu(7);
    ASSERT_NE(latest, nullptr);
    EXPECT_EQ(latest->items()[0]->text, QStringLiteral("ＢＭＰ(&B)..."));
    EXPECT_EQ(latest->items()[0]->command, kCmdShowLatestBmp);
    EXPECT_EQ(latest->items()[1]->command, kCmdShowLatestJpeg);
    EXPECT_EQ(tray->SubMenu(8)->items()[1]->command, kCmdOpenJpegFolder);
    EXPECT_EQ(tray->SubMenu(11)->items()[0]->text, QStringLiteral("目次とキーワード(&H)"));
    EXPECT_EQ(tray->SubMenu(11)->items()[1]->command, kCmdAbout);
}

TEST_F(IconMenuTest, DamagedTemplatesFailCleanly) {
    const QByteArray good = LoadResourceBytes(QStringLiteral("menu130.bin"));
    ASSERT_GT(good.size(), 100);
    // Every prefix of the real template that is too short must fail, and must leave no half-built
    // actions behind.
    for (qsizetype n = 0; n < good.size(); ++n) {
        CIconMenu menu;
        EXPECT_FALSE(menu.LoadMenuTemplate(good.left(n))) << n;
        EXPECT_TRUE(menu.menu()->actions().isEmpty()) << n;
    }
    // Pop-ups nested without end.
    QByteArray deep("\0\0\0\0", 4);
    for (int i = 0; i < 1000; ++i) deep.append("\x10\0A\0\0\0", 6);
    CIconMenu menu;
    EXPECT_FALSE(menu.LoadMenuTemplate(deep));
    // No template exists for id 999.
    EXPECT_FALSE(menu.LoadMenuResource(999));
}

TEST_F(IconMenuTest, ToolbarImagesGoToTheirCommandsWithSystemColours) {
    CIconMenu menu;
    // The palette is set before the images are loaded, so the recolouring sees the fixed button
    // face.
    menu.menu()->setPalette(Palette(false));
    ASSERT_TRUE(menu.LoadMenuResource(kMenuTray));
    ASSERT_TRUE(menu.LoadToolbarImages(kToolbarTray));
    // Each command listed here gets exactly one 16 x 16 image, selected by index 0; the toggles
    // and About get none.
    for (int cmd : {kCmdCapture, kCmdShowLatestBmp, kCmdShowLatestJpeg, kCmdOpenBmpFolder, kCmdOpenJpegFolder,
                    kCmdProperties, kCmdHelp, kCmdExit}) {
        const CIconMenuItem* rec = CIconMenu::ItemOf(menu.FindAction(cmd));
        ASSERT_NE(rec, nullptr) << cmd;
        ASSERT_EQ(rec->images.size(), 1u) << cmd;
        EXPECT_EQ(rec->images[0].size(), QSize(16, 16));
        EXPECT_EQ(rec->imageIndex, 0);
    }
    for (int cmd : {kCmdToggleStamp, kCmdToggleSchedule, kCmdToggleAlarm, kCmdTogglePrint, kCmdAbout})
        EXPECT_TRUE(CIconMenu::ItemOf(menu.FindAction(cmd))->images.empty()) << cmd;
    // The light grey background became the button face and with it transparent.
    const QImage capture = CIconMenu::ItemOf(menu.FindAction(kCmdCapture))->images[0];
    EXPECT_EQ(qAlpha(capture.pixel(0, 0)), 0);
    // Alpha is forced to full before comparing, so only the colour channels of the kept cyan are
    // checked.
    EXPECT_EQ(capture.pixel(3, 4) | 0xff000000u, QColor(0, 255, 255).rgb());  // cyan stays
}

TEST_F(IconMenuTest, FindMnemonicExecutesTheItemOfTheLetter) {
    CIconMenu menu;
    ASSERT_TRUE(menu.LoadMenuResource(kMenuTray));
    CIconMenu* tray = menu.SubMenu(0);
    // A match gives 0x20000 combined with the item's index (c gives 0, x 13, v 7) and matches
    // either case; an unknown letter, "&", or flags without kMenuFlagPopup give 0.
    const struct {
        QChar ch;
        std::uint32_t flags;
        std::uint32_t answer;
    } cases[] = {
        {u'c', kMenuFlagPopup, 0x20000u | 0},  {u'C', kMenuFlagPopup, 0x20000u | 0},
        {u'x', kMenuFlagPopup, 0x20000u | 13}, {u'v', kMenuFlagPopup, 0x20000u | 7},
        {u'z', kMenuFlagPopup, 0},             {u'&', kMenuFlagPopup, 0},
        {u'c', 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CIconMenu::FindMnemonic(c.ch, c.flags, tray), c.answer) << QString(c.ch).toStdString();
    EXPECT_EQ(CIconMenu::FindMnemonic(u'c', kMenuFlagPopup, nullptr), 0u);
    // Items added behind the class's back are matched up again before the search.
    tray->menu()->addAction(QStringLiteral("追加(&Z)"));
    EXPECT_EQ(CIconMenu::FindMnemonic(u'z', kMenuFlagPopup, tray), 0x20000u | 14);
    EXPECT_EQ(CIconMenu::FindMnemonic(u'c', kMenuFlagPopup, tray), 0x20000u | 0);
}

// One item drawn into a 200 x 20 picture (or the separator height) at the origin.
QImage DrawItem(const CIconMenu& owner, const CIconMenuItem& item, bool flat, QStyleOptionMenuItem::MenuItemType type,
                bool checked, bool enabled, bool selected, int height = 20) {
    QImage img(200, height, QImage::Format_RGB32);
    // Magenta marks pixels the drawing never touched.
    img.fill(Qt::magenta);
    QStyleOptionMenuItem o;
    o.palette = Palette(flat);
    o.rect = QRect(0, 0, 200, height);
    o.menuItemType = type;
    o.checkType = QStyleOptionMenuItem::NonExclusive;
    o.checked = checked;
    o.state = QStyle::State_None;
    if (enabled) o.state |= QStyle::State_Enabled;
    if (selected) o.state |= QStyle::State_Selected;
    o.text = item.text;
    QPainter p(&img);
    owner.DrawMenuItem(p, o, item);
    return img;
}

// Columns are scanned left to right from fromX, and the first column holding the exact colour
// anywhere wins; -1 means none.
int LeftmostInk(const QImage& img, int fromX, QRgb ink) {
    for (int x = fromX; x < img.width(); ++x)
        for (int y = 0; y < img.height(); ++y)
            if (img.pixel(x, y) == ink) return x;
    return -1;
}

// Leftmost column from `fromX` with a dark (text) pixel.
int LeftmostDark(const QImage& img, int fromX) {
    // Same scan as LeftmostInk, but any pixel with a grey level under 100 counts as dark.
    for (int x = fromX; x < img.width(); ++x)
        for (int y = 0; y < img.height(); ++y)
            if (qGray(img.pixel(x, y)) < 100) return x;
    return -1;
}

TEST_F(IconMenuTest, ItemGeometryAndPixelsInBothStyles) {
    CIconMenu menu;
    ASSERT_TRUE(menu.LoadMenuResource(kMenuTray));
    ASSERT_TRUE(menu.LoadToolbarImages(kToolbarTray));
    CIconMenu& tray = *menu.SubMenu(0);
    const CIconMenuItem& stamp = *CIconMenu::ItemOf(tray.FindAction(kCmdToggleStamp));
    const CIconMenuItem& props = *CIconMenu::ItemOf(tray.FindAction(kCmdProperties));
    const CIconMenuItem& exit = *CIconMenu::ItemOf(tray.FindAction(kCmdExit));
    const CIconMenuItem& separator = *tray.items()[1];
    const QRgb black = qRgb(0, 0, 0), face = qRgb(0xd4, 0xd0, 0xc8), white = qRgb(255, 255, 255),
               shadow = qRgb(0x80, 0x80, 0x80), light3d = qRgb(0xe0, 0xe0, 0xe0);
    const auto Normal = QStyleOptionMenuItem::Normal;

    // Separator: half the menu-bar height; an etched line; the flat image column runs through it.
    QStyleOptionMenuItem sepOption;
    sepOption.menuItemType = QStyleOptionMenuItem::Separator;
    const int bar = CIconMenu::MenuBarHeight(tray.menu()->font());
    // The separator's height is half the menu-bar height; with a bar of 20, sh is 10.
    EXPECT_EQ(tray.MeasureMenuItem(sepOption).height(), bar / 2);
    const int sh = bar / 2;
    QImage sep = DrawItem(tray, separator, false, QStyleOptionMenuItem::Separator, false, true, false, sh);
    // The etched line is a shadow row just above the middle and a white row at the middle: rows 4
    // and 5 when sh is 10.
    EXPECT_EQ(sep.pixel(50, sh / 2 - 1), shadow);
    EXPECT_EQ(sep.pixel(50, sh / 2), white);
    EXPECT_EQ(sep.pixel(50, 0), face);
    sep = DrawItem(tray, separator, true, QStyleOptionMenuItem::Separator, false, true, false, sh);
    // In the flat look the image column keeps the button face, the background is white, and the
    // line starts at x 25.
    EXPECT_EQ(sep.pixel(10, 0), face);   // image column
    EXPECT_EQ(sep.pixel(22, 0), white);  // menu background
    EXPECT_EQ(sep.pixel(24, sh / 2 - 1), white);
    EXPECT_EQ(sep.pixel(25, sh / 2 - 1), shadow);

    // The check mark of an item without an image: seven columns of three pixels.
    const int rows[7] = {2, 3, 4, 3, 2, 1, 0};
    for (bool flat : {false, true}) {
        SCOPED_TRACE(flat ? "flat" : "classic");
        const QImage img = DrawItem(tray, stamp, flat, Normal, true, true, false);
        // The mark's origin is (7, 6) in the flat look and (5, 6) in the classic one.
        const int mx = flat ? 2 + 5 : 1 + 4, my = 2 + 4;  // dy is 0 in a 20-pixel row
        for (int i = 0; i < 7; ++i) {
            EXPECT_NE(img.pixel(mx + i, my + rows[i] - 1), black) << i;
            for (int k = 0; k < 3; ++k) EXPECT_EQ(img.pixel(mx + i, my + rows[i] + k), black) << i;
            EXPECT_NE(img.pixel(mx + i, my + rows[i] + 3), black) << i;
        }
        if (!flat) {
            EXPECT_EQ(img.pixel(2, 3), light3d);  // the sunken box's fill
        }
        // An item without image or mark starts its text where one with an image does.
        CIconMenuItem noImage = props;
        noImage.images.clear();
        noImage.imageIndex = -1;
        const int plain = LeftmostDark(DrawItem(tray, noImage, flat, Normal, false, true, false), 20);
        const int imaged = LeftmostDark(DrawItem(tray, props, flat, Normal, false, true, false), 20);
        EXPECT_GE(plain, 25);
        EXPECT_LE(plain, 28);
        EXPECT_EQ(plain, imaged);
    }

    // A greyed item: a two-tone silhouette, embossed text (classic) and never highlighted (flat).
    const QImage greyed = DrawItem(tray, exit, false, Normal, false, false, false);
    int shadowPixels = 0;
    // Within the image area a greyed image uses only shadow, white and face, with more than 20
    // shadow pixels.
    for (int y = 2; y < 18; ++y)
        for (int x = 2; x < 19; ++x) {
            const QRgb px = greyed.pixel(x, y);
            EXPECT_TRUE(px == shadow || px == white || px == face) << x << "," << y;
            shadowPixels += px == shadow;
        }
    EXPECT_GT(shadowPixels, 20);
    // The white copy of the text sits one column right of the shadow copy, which gives the
    // embossed look.
    EXPECT_EQ(LeftmostInk(greyed, 20, white) - LeftmostInk(greyed, 20, shadow), 1);
    const QImage flatGreyedSelected = DrawItem(tray, exit, true, Normal, false, false, true);
    // In the flat look a disabled item stays white even when selected.
    EXPECT_EQ(flatGreyedSelected.pixel(100, 1), white);
    // Selected in the classic look: highlight from L + 21 when there is an image.
    const QImage sel = DrawItem(tray, props, false, Normal, false, true, true);
    EXPECT_EQ(sel.pixel(20, 1), face);
    // In the classic look with an image, x 20 stays the button face and the highlight begins at x
    // 21.
    EXPECT_EQ(sel.pixel(21, 1), qRgb(0x0a, 0x24, 0x6a));
    // Selected in the flat look: the whole row in the highlight lightened by 0.7, framed.
    const QImage flatSel = DrawItem(tray, props, true, Normal, false, true, true);
    EXPECT_EQ(flatSel.pixel(0, 0), qRgb(0x0a, 0x24, 0x6a));
    // Each channel moves 0.7 of the way to white, giving (181, 189, 210); the frame at the corner
    // keeps the plain highlight colour.
    EXPECT_EQ(flatSel.pixel(100, 5), qRgb(10 + int(0.7 * 245), 36 + int(0.7 * 219), 106 + int(0.7 * 149)));
}

// The whole popup as it shows, in each look, saved for a look by eye.
TEST_F(IconMenuTest, PopupRendersInBothStyles) {
    for (bool flat : {false, true}) {
        CIconMenu menu;
        ASSERT_TRUE(menu.LoadMenuResource(kMenuTray));
        CIconMenu& tray = *menu.SubMenu(0);
        tray.menu()->setPalette(Palette(flat));
        ASSERT_TRUE(menu.LoadToolbarImages(kToolbarTray));
        // Checked, unchecked, disabled and active items are all set, so the saved picture shows
        // every state.
        tray.CheckItem(kCmdToggleStamp, true);
        tray.CheckItem(kCmdToggleAlarm, true);
        tray.CheckItem(kCmdToggleSchedule, false);
        tray.CheckItem(kCmdTogglePrint, false);
        tray.EnableItem(kCmdExit, false);
        tray.menu()->setActiveAction(tray.FindAction(kCmdProperties));
        tray.menu()->ensurePolished();
        // Resizing to sizeHint gives the grab the menu's full laid-out size.
        tray.menu()->resize(tray.menu()->sizeHint());
        // actions()[1] is the first separator, and its height in the real layout must match what
        // MeasureMenuItem reports.
        EXPECT_EQ(tray.menu()->actionGeometry(tray.menu()->actions()[1]).height(),
                  CIconMenu::MenuBarHeight(tray.menu()->font()) / 2);
        const QImage shot = tray.menu()->grab().toImage();
        const QString file = QDir::current().filePath(flat ? QStringLiteral("shell_menu_flat.png")
                                                           : QStringLiteral("shell_menu_classic.png"));
        EXPECT_TRUE(shot.save(file));
        EXPECT_GT(shot.width(), 150);
    }
}

}  // namespace
}  // namespace vemaris::shell
