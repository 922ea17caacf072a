#pragma once
// The tray menu: built from a standard menu template, its popup items drawn by the class with
// 16 x 16 images from a toolbar bitmap, in a classic (raised/sunken) or a flat look.
#include <QByteArray>
#include <QFont>
#include <QImage>
#include <QMenu>
#include <QProxyStyle>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class QAction;
class QPainter;
class QStyleOptionMenuItem;

namespace vemaris::shell {

class CIconMenu;

// Menu item flags as the platform's menus know them.
constexpr std::uint32_t kItemSeparator = 0x800;
constexpr std::uint32_t kItemOwnerDraw = 0x100;
constexpr std::uint32_t kItemPopup = 0x10;

struct CIconMenuItem {
    QString text;                 // as in the template, "&" marker and an optional tab included
    int imageIndex = -1;          // -1: no image; else 0, the index in `images`
    int sourceImageIndex = -1;    // -1: no image; else the index it had in the toolbar bitmap
    std::uint32_t flags = 0;
    int command = 0;              // command id; 0 for separators and pop-ups
    CIconMenu* popup = nullptr;   // the pop-up's menu object
    int mark = 0;                 // scratch flag while records are matched to items
    std::vector<QImage> images;   // the item's own image list: at most one 16 x 16 image, alpha = mask
};

// The popup widget of one menu level; typed letters go through FindMnemonic.
class IconPopupMenu : public QMenu {
public:
    explicit IconPopupMenu(CIconMenu* owner) : owner_(owner) {}
    CIconMenu* owner() const { return owner_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    CIconMenu* owner_;
};

class CIconMenu {
public:
    CIconMenu();
    ~CIconMenu();
    CIconMenu(const CIconMenu&) = delete;
    CIconMenu& operator=(const CIconMenu&) = delete;

    // From the template of resource `id`; false when missing or damaged (the menu stays empty).
    bool LoadMenuResource(int id);
    bool LoadMenuTemplate(const QByteArray& bytes);
    // Images of toolbar resource `id` for the items whose commands appear in the toolbar.
    bool LoadToolbarImages(int id);
    bool LoadToolbarData(const QByteArray& toolbar, QImage bitmap);
    // Every item with `command`, at any depth, gets a copy of image `index` of `list`.
    void SetItemImage(int command, const std::vector<QImage>& list, int index);

    CIconMenu* SubMenu(int position) const;
    QMenu* menu() const { return menu_.get(); }
    const std::vector<std::unique_ptr<CIconMenuItem>>& items() const { return items_; }

    QAction* FindAction(int command) const;
    void CheckItem(int command, bool checked);
    void EnableItem(int command, bool enabled);

    // The owner-draw answers.
    QSize MeasureMenuItem(const QStyleOptionMenuItem& option) const;
    void DrawMenuItem(QPainter& painter, const QStyleOptionMenuItem& option, const CIconMenuItem& item) const;

    // Answer to a typed character while a popup is open: the position in the low 16 bits and
    // 2 (execute) in the high ones, or 0 for the default handling.
    static std::uint32_t FindMnemonic(QChar character, std::uint32_t flags, CIconMenu* menu);

    static CIconMenuItem* ItemOf(const QAction* action);
    static int CommandOf(const QAction* action);
    static QFont MenuFont();
    // The system menu-bar height the item sizes are made of.
    static int MenuBarHeight(const QFont& font);
    // The two looks: flat when the three-dimensional face colour differs from the menu colour.
    static bool UsesFlatStyle(const QPalette& palette);

private:
    explicit CIconMenu(bool popup);
    void Clear();
    QAction* AppendItem(std::uint32_t flags, int command, const QString& text);
    void AppendPopup(CIconMenu* popup, std::uint32_t flags, const QString& text);
    void AlignShortcuts();
    void RebuildRecords();
    void CollectActions(int command, std::vector<QAction*>& out) const;

    std::unique_ptr<QMenu> menu_;
    std::vector<std::unique_ptr<CIconMenuItem>> items_;
    std::vector<std::unique_ptr<CIconMenu>> subMenus_;
    int imageWidth_ = 16;
    int imageHeight_ = 16;
    bool popup_ = false;
};

// Paints and measures the items of the pop-up levels through their CIconMenu.
class IconMenuStyle : public QProxyStyle {
public:
    static IconMenuStyle* instance();
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override;
};

}  // namespace vemaris::shell
