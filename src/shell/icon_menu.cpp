/*
 * Builds the tray menu tree from a binary menu template. Each CIconMenu owns a QMenu, one
 * CIconMenuItem record per action (its address kept in the action's data) and the CIconMenu
 * objects of its submenus. Popup levels are IconPopupMenu widgets sharing IconMenuStyle, which
 * hands item measuring and painting back to the owning CIconMenu and paints in a classic or a flat
 * look, chosen by comparing two palette colours. Toolbar images are cut from a bitmap and attached
 * by command id to actions that already exist, so the template must be loaded first. Typed letters
 * in a popup go through FindMnemonic.
 */
#include "shell/icon_menu.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QStyleOptionMenuItem>
#include <algorithm>

#include "shell/resources.h"
#include "shell/shell_ids.h"

namespace vemaris::shell {

namespace {

// Counts the top level too, so a template can hold the top menu plus at most 15 nested popup
// levels; one more fails the whole load.
constexpr int kMaxMenuDepth = 16;

// The system colours the drawing uses, taken from the palette.
struct SysColours {
    QColor face, menu, menuText, btnText, highlight, highlightText, grayText, shadow, btnHighlight, light3d;
    explicit SysColours(const QPalette& p)
        : face(p.color(QPalette::Active, QPalette::Button)),
          menu(p.color(QPalette::Active, QPalette::Window)),
          menuText(p.color(QPalette::Active, QPalette::WindowText)),
          btnText(p.color(QPalette::Active, QPalette::ButtonText)),
          highlight(p.color(QPalette::Active, QPalette::Highlight)),
          highlightText(p.color(QPalette::Active, QPalette::HighlightedText)),
          grayText(p.color(QPalette::Disabled, QPalette::WindowText)),
          shadow(p.color(QPalette::Active, QPalette::Dark)),
          btnHighlight(p.color(QPalette::Active, QPalette::Light)),
          light3d(p.color(QPalette::Active, QPalette::Midlight)) {}
};

// Each of red, green and blue moved the fraction f towards white.
QColor Lighten(const QColor& c, double f) {
    // Out-of-range fractions leave the colour unchanged. With f = 0.7 a channel of 100 becomes 100
    // + 0.7 * 155 = 208 after truncation.
    if (f <= 0.0 || f > 1.0) return c;
    auto up = [f](int v) { return static_cast<int>(v + f * (255 - v)); };
    return QColor(up(c.red()), up(c.green()), up(c.blue()));
}

// Rectangles as left, top, right, bottom with right and bottom outside.
QRect Box(int l, int t, int r, int b) { return QRect(l, t, r - l, b - t); }

void Frame(QPainter& p, const QRect& r, const QColor& topLeft, const QColor& bottomRight) {
    // rr and bb are the last pixels inside the rectangle, so the four one-pixel edges stay within
    // it.
    const int l = r.left(), t = r.top(), rr = r.left() + r.width() - 1, bb = r.top() + r.height() - 1;
    p.fillRect(l, t, rr - l + 1, 1, topLeft);
    p.fillRect(l, t, 1, bb - t + 1, topLeft);
    p.fillRect(l, bb, rr - l + 1, 1, bottomRight);
    p.fillRect(rr, t, 1, bb - t + 1, bottomRight);
}

void Outline(QPainter& p, const QRect& r, const QColor& c) { Frame(p, r, c, c); }

// An etched line across [l, r) along the vertical middle of [t, b).
void Etched(QPainter& p, int l, int t, int r, int b, const SysColours& c) {
    // The two lines sit on either side of the middle: for t = 0 and b = 10 they are drawn on rows
    // 4 and 5.
    const int y = t + (b - t) / 2 - 1;
    p.fillRect(l, y, r - l, 1, c.shadow);
    p.fillRect(l, y + 1, r - l, 1, c.btnHighlight);
}

void CheckMark(QPainter& p, int x, int y, const QColor& colour) {
    // Each of the seven columns is a vertical run three pixels tall, starting at the row the table
    // gives for that column.
    static constexpr int kRow[7] = {2, 3, 4, 3, 2, 1, 0};
    for (int i = 0; i < 7; ++i) p.fillRect(x + i, y + kRow[i], 1, 3, colour);
}

void RadioMark(QPainter& p, int x, int y, const QColor& colour) {
    // A filled 6 x 6 circle, drawn as rows so it has the same pixels everywhere.
    static constexpr int kInset[6] = {2, 1, 0, 0, 1, 2};
    // Each row is centred by its inset; an inset of 2 gives a row two pixels wide starting at x +
    // 2.
    for (int i = 0; i < 6; ++i) p.fillRect(x + kInset[i], y + i, 6 - 2 * kInset[i], 1, colour);
}

// The image as a one-colour silhouette: pixels of the face and button-highlight colours, and
// transparent ones, are empty.
QImage Silhouette(const QImage& image, const QColor& colour, const SysColours& c) {
    QImage out(image.size(), QImage::Format_ARGB32);
    out.fill(Qt::transparent);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb px = image.pixel(x, y);
            if (qAlpha(px) == 0) continue;
            // Forces the alpha to opaque so the comparison with QColor::rgb(), which is always
            // opaque, ignores partial transparency.
            const QRgb rgb = px | 0xff000000u;
            if (rgb == c.face.rgb() || rgb == c.btnHighlight.rgb()) continue;
            out.setPixel(x, y, colour.rgb());
        }
    }
    return out;
}

void DisabledImage(QPainter& p, int x, int y, const QImage& image, const SysColours& c) {
    // The highlight copy is drawn one pixel down and right first, and the shadow copy over it, so
    // only a highlight edge shows below and right of the shape.
    p.drawImage(x + 1, y + 1, Silhouette(image, c.btnHighlight, c));
    p.drawImage(x, y, Silhouette(image, c.shadow, c));
}

void DrawSubmenuArrow(QPainter& p, const QRect& r, const QColor& colour) {
    // Columns of heights 7, 5, 3 and 1, each one pixel lower, form a triangle pointing right, ten
    // pixels in from the item's right edge.
    const int x = r.left() + r.width() - 10, y = r.top() + r.height() / 2;
    for (int i = 0; i < 4; ++i) p.fillRect(x + i, y - 3 + i, 1, 7 - 2 * i, colour);
}

std::uint16_t Word(const QByteArray& b, qsizetype at) {
    // Reads two bytes as a little-endian 16-bit value; the caller must make sure `at + 1` is
    // inside the data.
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) |
                                      (static_cast<unsigned char>(b[at + 1]) << 8));
}

// A NUL-terminated UTF-16 text at `pos`; false when the data ends first.
bool ReadText(const QByteArray& b, qsizetype& pos, QString& text) {
    text.clear();
    // A trailing odd byte is never read, and running out of data before a zero word reports
    // failure.
    while (pos + 2 <= b.size()) {
        const char16_t ch = Word(b, pos);
        pos += 2;
        if (ch == 0) return true;
        text.append(QChar(ch));
    }
    return false;
}

}  // namespace

// ---- construction and loading

CIconMenu::CIconMenu() : CIconMenu(false) {}

// Only popup levels use IconPopupMenu with the shared style, so only they are owner-drawn; the top
// level is a plain QMenu, which IconMenuStyle leaves to the base style.
CIconMenu::CIconMenu(bool popup) : popup_(popup) {
    if (popup_) {
        auto* m = new IconPopupMenu(this);
        m->setStyle(IconMenuStyle::instance());
        m->setFont(MenuFont());
        // Keeps adjacent or leading separators exactly as the template lists them.
        m->setSeparatorsCollapsible(false);
        menu_.reset(m);
    } else {
        menu_ = std::make_unique<QMenu>();
    }
}

CIconMenu::~CIconMenu() { Clear(); }

void CIconMenu::Clear() {
    subMenus_.clear();  // their widgets go first, then this level's actions
    items_.clear();
    if (menu_) menu_->clear();
}

QFont CIconMenu::MenuFont() { return QApplication::font("QMenu"); }

int CIconMenu::MenuBarHeight(const QFont& font) {
    // Example: a font height of 13 gives 17, so the floor of 19 is used.
    return std::max(19, QFontMetrics(font).height() + 4);
}

bool CIconMenu::UsesFlatStyle(const QPalette& palette) {
    const SysColours c(palette);
    return c.face != c.menu;  // the display is never palette-based here
}

QAction* CIconMenu::AppendItem(std::uint32_t flags, int command, const QString& text) {
    auto rec = std::make_unique<CIconMenuItem>();
    rec->text = text;
    rec->command = command;
    // The end marker only matters while parsing, so it is dropped; every record is owner-drawn,
    // and command 0 makes the entry a separator.
    rec->flags = (flags & ~kMenuFlagEnd) | kItemOwnerDraw | (command == 0 ? kItemSeparator : 0);
    QAction* a = command == 0 ? menu_->addSeparator() : menu_->addAction(text);
    // The action stores the raw address of its record; ItemOf turns it back into a pointer, which
    // is valid only while items_ still holds that record.
    a->setData(QVariant::fromValue(reinterpret_cast<quintptr>(rec.get())));
    items_.push_back(std::move(rec));
    return a;
}

void CIconMenu::AppendPopup(CIconMenu* popup, std::uint32_t flags, const QString& text) {
    auto rec = std::make_unique<CIconMenuItem>();
    rec->text = text;
    rec->popup = popup;
    rec->flags = (flags & ~kMenuFlagEnd) | kItemOwnerDraw | kItemPopup;
    // The title becomes the text of the submenu's action in the parent.
    popup->menu_->setTitle(text);
    // A caption of its own: the program's name belongs to the main window alone.
    popup->menu_->setWindowTitle(text);
    QAction* a = menu_->addMenu(popup->menu_.get());
    a->setData(QVariant::fromValue(reinterpret_cast<quintptr>(rec.get())));
    items_.push_back(std::move(rec));
    // The parent takes ownership of the popup object here.
    subMenus_.emplace_back(popup);
}

bool CIconMenu::LoadMenuResource(int id) {
    return LoadMenuTemplate(LoadResourceBytes(QStringLiteral("menu%1.bin").arg(id)));
}

bool CIconMenu::LoadMenuTemplate(const QByteArray& bytes) {
    Clear();
    if (bytes.size() < 4) return false;
    // The word at offset 2 gives the extra header length; entries start after it. A value running
    // past the data is caught by the first bounds check below.
    qsizetype pos = 4 + Word(bytes, 2);
    // A stack of open levels: entries are appended to the innermost one, and end markers close
    // levels from the inside out.
    struct Level {
        CIconMenu* menu;
        bool endsEnclosing;  // this level's end also ends the one around it
    };
    std::vector<Level> levels{{this, false}};
    while (!levels.empty()) {
        // Any truncation clears the whole menu, so a failed load never leaves a partial tree.
        if (pos + 2 > bytes.size()) {
            Clear();
            return false;
        }
        const std::uint32_t flags = Word(bytes, pos);
        pos += 2;
        QString text;
        // A popup entry carries flags and text only, no command id; its items follow as the next
        // entries.
        if (flags & kMenuFlagPopup) {
            if (!ReadText(bytes, pos, text) || levels.size() >= kMaxMenuDepth) {
                Clear();
                return false;
            }
            auto* popup = new CIconMenu(true);
            levels.back().menu->AppendPopup(popup, flags, text);
            // A popup that is itself the last entry of its parent remembers this, so closing it
            // also closes the parent.
            levels.push_back({popup, (flags & kMenuFlagEnd) != 0});
            continue;
        }
        if (pos + 2 > bytes.size()) {
            Clear();
            return false;
        }
        const int command = Word(bytes, pos);
        pos += 2;
        if (!ReadText(bytes, pos, text)) {
            Clear();
            return false;
        }
        levels.back().menu->AppendItem(flags, command, text);
        // Example: the top menu's last entry is a popup marked as ending, and that popup's last
        // item is marked too. The item closes the popup, whose endsEnclosing flag then closes the
        // top level, the stack empties and parsing stops.
        if (flags & kMenuFlagEnd) {
            bool more = true;
            while (more && !levels.empty()) {
                Level ended = levels.back();
                levels.pop_back();
                // Alignment needs the level's complete item list, so it runs only once the level
                // is closed.
                if (ended.menu->popup_) ended.menu->AlignShortcuts();
                more = ended.endsEnclosing;
            }
        }
    }
    // Bytes after the top level's end are ignored.
    return true;
}

// Pads the text before each tab with spaces until it is as wide as the widest head plus one space.
// The action text, and so the measured item width, then leaves room for the right-hand part. Items
// without a tab still count towards the widest.
void CIconMenu::AlignShortcuts() {
    const QFontMetrics fm(MenuFont());
    int widest = 0;
    for (const auto& rec : items_) {
        const QString head = rec->text.section(QLatin1Char('\t'), 0, 0) + QLatin1Char(' ');
        widest = std::max(widest, fm.horizontalAdvance(head));
    }
    for (const auto& rec : items_) {
        const qsizetype tab = rec->text.indexOf(QLatin1Char('\t'));
        if (tab < 0) continue;
        QString head = rec->text.left(tab);
        while (fm.horizontalAdvance(head) < widest) head += QLatin1Char(' ');
        rec->text = head + rec->text.mid(tab);
    }
    const QList<QAction*> actions = menu_->actions();
    // Records and actions are paired by position, which holds because both were appended together;
    // popup actions keep the title set in AppendPopup.
    for (qsizetype i = 0; i < actions.size() && i < qsizetype(items_.size()); ++i)
        if (!actions[i]->isSeparator() && !items_[i]->popup) actions[i]->setText(items_[i]->text);
}

bool CIconMenu::LoadToolbarImages(int id) {
    QImage bitmap;
    bitmap.loadFromData(LoadResourceBytes(QStringLiteral("bitmap%1.bmp").arg(id)), "BMP");
    return LoadToolbarData(LoadResourceBytes(QStringLiteral("toolbar%1.bin").arg(id)), bitmap);
}

bool CIconMenu::LoadToolbarData(const QByteArray& toolbar, QImage bitmap) {
    // The toolbar data holds width, height and count words at offsets 2, 4 and 6, then `count`
    // command words starting at offset 8.
    if (toolbar.size() < 8 || bitmap.isNull()) return false;
    const int width = Word(toolbar, 2), height = Word(toolbar, 4), count = Word(toolbar, 6);
    if (width <= 0 || height <= 0 || toolbar.size() < 8 + 2 * qsizetype(count)) return false;
    const SysColours c(menu_->palette());
    // In small palettes the classic black, dark grey, light grey and white entries are replaced by
    // the current palette's button colours, so the pictures match the menu.
    if (bitmap.format() == QImage::Format_Indexed8 && bitmap.colorCount() <= 16) {
        QList<QRgb> table = bitmap.colorTable();
        for (QRgb& e : table) {
            switch (e & 0xffffffu) {
            case 0x000000: e = c.btnText.rgb(); break;
            case 0x808080: e = c.shadow.rgb(); break;
            case 0xc0c0c0: e = c.face.rgb(); break;
            case 0xffffff: e = c.btnHighlight.rgb(); break;
            default: break;
            }
        }
        bitmap.setColorTable(table);
    }
    // The image list: 16 x 16 pictures whose button-face pixels are transparent.
    const QImage rgb = bitmap.convertToFormat(QImage::Format_ARGB32);
    std::vector<QImage> list;
    // Steps by the toolbar's width but always cuts imageWidth_ pixels. A 48-pixel-wide bitmap with
    // width 16 gives three images, at x = 0, 16 and 32.
    for (int x = 0; x + imageWidth_ <= rgb.width(); x += width) {
        QImage one = rgb.copy(x, 0, imageWidth_, std::min(imageHeight_, rgb.height()));
        for (int yy = 0; yy < one.height(); ++yy)
            for (int xx = 0; xx < one.width(); ++xx)
                if ((one.pixel(xx, yy) | 0xff000000u) == c.face.rgb()) one.setPixel(xx, yy, 0);
        list.push_back(one);
    }
    int ownIndex = 0;
    // Separators take no image. For the commands {10, 0, 11}, 10 gets image 0 and 11 gets image 1.
    // A command missing from the menu still uses up its image.
    for (int i = 0; i < count; ++i) {
        const int command = Word(toolbar, 8 + 2 * i);
        if (command == 0) continue;
        const int index = ownIndex > 0 ? ownIndex : i;
        ++ownIndex;
        if (FindAction(command)) SetItemImage(command, list, index);
    }
    return true;
}

// Walks depth-first in menu order through every submenu. Command 0 never matches, so separators
// and popups are never returned.
void CIconMenu::CollectActions(int command, std::vector<QAction*>& out) const {
    for (QAction* a : menu_->actions()) {
        const CIconMenuItem* rec = ItemOf(a);
        if (rec && rec->popup) rec->popup->CollectActions(command, out);
        else if (rec && rec->command == command && command != 0) out.push_back(a);
    }
}

void CIconMenu::SetItemImage(int command, const std::vector<QImage>& list, int index) {
    // An out-of-range index is silently ignored. Each matching item gets its own copy, which
    // replaces any earlier image.
    if (index < 0 || index >= int(list.size())) return;
    std::vector<QAction*> found;
    CollectActions(command, found);
    for (QAction* a : found) {
        CIconMenuItem* rec = ItemOf(a);
        rec->images = {list[size_t(index)].copy()};
        rec->imageIndex = 0;
        rec->sourceImageIndex = 0;
        rec->flags |= kItemOwnerDraw;
    }
}

// The position counts every action, separators included; a plain item at that position gives null
// as well.
CIconMenu* CIconMenu::SubMenu(int position) const {
    const QList<QAction*> actions = menu_->actions();
    if (position < 0 || position >= actions.size()) return nullptr;
    const CIconMenuItem* rec = ItemOf(actions[position]);
    return rec ? rec->popup : nullptr;
}

QAction* CIconMenu::FindAction(int command) const {
    std::vector<QAction*> found;
    CollectActions(command, found);
    // With duplicates, the first action in depth-first menu order is returned.
    return found.empty() ? nullptr : found.front();
}

void CIconMenu::CheckItem(int command, bool checked) {
    std::vector<QAction*> found;
    CollectActions(command, found);
    for (QAction* a : found) {
        // Makes the action checkable so that the style option reports the checked state that
        // DrawMenuItem reads.
        a->setCheckable(true);
        a->setChecked(checked);
    }
}

void CIconMenu::EnableItem(int command, bool enabled) {
    std::vector<QAction*> found;
    CollectActions(command, found);
    for (QAction* a : found) a->setEnabled(enabled);
}

CIconMenuItem* CIconMenu::ItemOf(const QAction* action) {
    if (!action) return nullptr;
    // An action that carries no data converts to 0, which yields null.
    return reinterpret_cast<CIconMenuItem*>(action->data().value<quintptr>());
}

int CIconMenu::CommandOf(const QAction* action) {
    const CIconMenuItem* rec = ItemOf(action);
    // Popup entries report 0 even though their record exists.
    return rec && !rec->popup ? rec->command : 0;
}

// ---- mnemonics

void CIconMenu::RebuildRecords() {
    // Clearing the marks lets each existing record be claimed by at most one action below.
    for (auto& rec : items_) rec->mark = 0;
    std::vector<std::unique_ptr<CIconMenuItem>> rebuilt;
    for (QAction* a : menu_->actions()) {
        CIconMenu* popup = nullptr;
        // Finds which owned CIconMenu wraps this action's submenu, if any.
        if (a->menu())
            for (auto& sub : subMenus_)
                if (sub->menu_.get() == a->menu()) popup = sub.get();
        // Separators and submenus are keyed as command 0, the same way AppendItem and AppendPopup
        // record them.
        const int command = a->isSeparator() || a->menu() ? 0 : CommandOf(a);
        std::unique_ptr<CIconMenuItem> match;
        for (auto& rec : items_) {
            // Takes the first unclaimed record with the same popup and command, so duplicate
            // commands are paired in order and keep their images and texts.
            if (rec && !rec->mark && rec->popup == popup && rec->command == command) {
                rec->mark = 1;
                match = std::move(rec);
                break;
            }
        }
        // An action without a matching record gets a new one built from its current text.
        if (!match) {
            match = std::make_unique<CIconMenuItem>();
            match->text = a->text();
            match->command = command;
            match->popup = popup;
            match->flags = kItemOwnerDraw | (a->isSeparator() ? kItemSeparator : 0) | (popup ? kItemPopup : 0);
        }
        // Every action is re-pointed, so none keeps the address of a record dropped below.
        a->setData(QVariant::fromValue(reinterpret_cast<quintptr>(match.get())));
        rebuilt.push_back(std::move(match));
    }
    items_ = std::move(rebuilt);  // records left unmarked are deleted here
}

std::uint32_t CIconMenu::FindMnemonic(QChar character, std::uint32_t flags, CIconMenu* menu) {
    // Answers only for popup menus; anything else returns 0 for the default handling.
    if (!menu || !(flags & kMenuFlagPopup)) return 0;
    // The key is "&" plus the letter, and both sides are upper-cased, so a typed 'x' matches an
    // item marked "&x" or "&X".
    const QString key = (QStringLiteral("&") + character).toUpper();
    // Records are rebuilt only when the action count differs from the record count, so positions
    // in items_ line up with the actions again.
    if (menu->menu_->actions().size() != qsizetype(menu->items_.size())) menu->RebuildRecords();
    // The first item in menu order containing the marker wins, even if a later one has the same
    // letter.
    for (size_t pos = 0; pos < menu->items_.size(); ++pos) {
        if (menu->items_[pos]->text.toUpper().contains(key))
            return static_cast<std::uint32_t>(pos) | (kMenuCharExecute << 16);
    }
    return 0;
}

void IconPopupMenu::keyPressEvent(QKeyEvent* event) {
    const QString typed = event->text();
    // Only one printable character without Ctrl or Meta is treated as a mnemonic; Shift and Alt
    // still pass.
    if (typed.size() == 1 && typed[0].isPrint() &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) {
        const std::uint32_t answer = CIconMenu::FindMnemonic(typed[0], kMenuFlagPopup, owner_);
        if ((answer >> 16) == kMenuCharExecute) {
            const QList<QAction*> list = actions();
            const qsizetype pos = answer & 0xffff;
            // A disabled or out-of-range match is swallowed too: the key does nothing.
            if (pos < list.size() && list[pos]->isEnabled()) {
                setActiveAction(list[pos]);
                // A synthetic Return goes through QMenu's own handling, which triggers the action
                // or opens its submenu as Return would.
                QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                QMenu::keyPressEvent(&enter);
            }
            return;
        }
        event->accept();  // no item has this letter: the key does nothing
        return;
    }
    // Arrows, Escape and modified keys keep the default menu handling.
    QMenu::keyPressEvent(event);
}

// ---- owner draw

QSize CIconMenu::MeasureMenuItem(const QStyleOptionMenuItem& o) const {
    const QFont font = menu_->font();
    const int bar = MenuBarHeight(font);
    // A zero width would make the menu drop the item; the column width is the widest item's.
    if (o.menuItemType == QStyleOptionMenuItem::Separator) return QSize(1, bar / 2);
    // Leaves room for the image column on both sides. Text 60 pixels wide gives 60 + 32 + 1 = 93;
    // the height is the larger of the bar height and 20.
    const int width = QFontMetrics(font).horizontalAdvance(o.text) + 2 * imageWidth_ + 1;
    return QSize(width, std::max(bar, imageHeight_ + 4));
}

void CIconMenu::DrawMenuItem(QPainter& p, const QStyleOptionMenuItem& o, const CIconMenuItem& item) const {
    const SysColours c(o.palette);
    const QColor background = c.face;  // the newer window look
    // The same test as UsesFlatStyle, so the items match the panel that drawPrimitive paints.
    const bool flat = c.face != c.menu;
    const QRect& r = o.rect;
    // R and B are one past the last pixel, as Box expects.
    const int L = r.left(), T = r.top(), R = r.left() + r.width(), B = r.top() + r.height();
    // Centres the 16-pixel image with its 4-pixel margin: an item 24 pixels high gives dy = 2.
    // Shorter items clamp to 0.
    const int dy = std::max(0, (B - T - imageHeight_ - 4) / 2);
    // An 18 x 18 frame surrounding the image drawn at L + 2.
    const QRect imageFrame = Box(L + 1, T + dy + 1, L + 19, T + dy + 19);
    const bool enabled = o.state & QStyle::State_Enabled;
    const bool checked = o.checked;
    const bool radio = o.checkType == QStyleOptionMenuItem::Exclusive;
    const bool hasImage = !item.images.empty() && item.imageIndex >= 0;
    const bool isSeparator = o.menuItemType == QStyleOptionMenuItem::Separator;
    const bool isSubMenu = o.menuItemType == QStyleOptionMenuItem::SubMenu;
    bool selected = o.state & QStyle::State_Selected;
    const QImage image = hasImage ? item.images.front() : QImage();

    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setFont(menu_->font());
    QColor textColour;

    // Classic look: raised and sunken frames, and the selection bar in the highlight colour.
    if (!flat) {
        if (isSeparator) {
            p.fillRect(r, background);
            Etched(p, L, T, R, B, c);
            p.restore();
            return;
        }
        if (selected) {
            // When there is an image or a check, the highlight starts at L + 21, leaving the icon
            // column in the face colour.
            p.fillRect(Box(hasImage || checked ? L + 21 : L, T, R, B), c.highlight);
            p.fillRect(Box(L, T, hasImage || checked ? L + 21 : L, B), background);
            textColour = c.highlightText;
        } else {
            p.fillRect(r, background);
            textColour = c.menuText;
        }
        if (hasImage) {
            // Disabled images are drawn as an embossed silhouette with no frame, whether selected
            // or not.
            if (!enabled) {
                DisabledImage(p, L + 2, T + dy + 2, image, c);
            } else if (selected) {
                p.fillRect(imageFrame, background);
                // Checked images look pressed (sunken frame); unchecked selected ones look raised.
                if (checked) Frame(p, imageFrame, c.shadow, c.btnHighlight);
                else Frame(p, imageFrame, c.btnHighlight, c.shadow);
                p.drawImage(L + 2, T + dy + 2, image);
            } else {
                if (checked) {
                    p.fillRect(imageFrame, c.light3d);
                    Frame(p, imageFrame, c.shadow, c.btnHighlight);
                } else {
                    p.fillRect(imageFrame, background);
                }
                p.drawImage(L + 2, T + dy + 2, image);
            }
        } else if (checked) {
            // A check without an image gets its own 16 x 16 sunken box with the mark inside.
            const QRect box = Box(L + 1, T + dy + 2, L + 17, T + dy + 18);
            p.fillRect(box, selected ? c.menu : c.light3d);
            Frame(p, box, c.shadow, c.btnHighlight);
            if (radio) RadioMark(p, box.left() + 5, box.top() + 4, c.menuText);
            else CheckMark(p, box.left() + 4, box.top() + 4, c.menuText);
        }
    } else {
        // Flat look: a 21-pixel icon column in the face colour, a light selection fill and
        // one-pixel highlight outlines.
        const QColor column = background;
        // With the factor 0.7, a highlight channel of 0 becomes 178.
        const QColor selection = Lighten(c.highlight, 0.7);
        const QColor checkFill = Lighten(c.highlight, 0.85);
        // Disabled items never draw as selected in the flat look, even when keyboard-highlighted.
        if (!enabled) selected = false;
        if (isSeparator) {
            p.fillRect(r, c.menu);
            p.fillRect(Box(L, T, L + 21, B), column);
            Etched(p, L + 25, T, R, B, c);
            p.restore();
            return;
        }
        if (selected) {
            p.fillRect(r, selection);
            Outline(p, r, c.highlight);
        } else {
            p.fillRect(r, c.menu);
            p.fillRect(Box(L, T, L + 21, B), column);
        }
        textColour = enabled ? c.menuText : c.grayText;
        if (hasImage) {
            if (!enabled) {
                DisabledImage(p, L + 2, T + dy + 2, image, c);
            } else if (selected) {
                p.fillRect(imageFrame, selection);
                // A checked, selected item also outlines the icon column, so its checked state
                // stays visible.
                if (checked) Outline(p, Box(L, T, L + 20, B), c.highlight);
                p.drawImage(L + 3, T + dy + 2, image);
            } else {
                if (checked) {
                    const QRect box = Box(L + 1, T, L + 20, B - 1);
                    p.fillRect(box, checkFill);
                    Outline(p, box, c.highlight);
                }
                p.drawImage(L + 3, T + dy + 2, image);
            }
        } else if (checked) {
            const QRect box = Box(L + 2, T + dy + 2, L + 18, T + dy + 19);
            p.fillRect(box, checkFill);
            Outline(p, box, c.highlight);
            if (radio) RadioMark(p, box.left() + 5, box.top() + 4, c.menuText);
            else CheckMark(p, box.left() + 5, box.top() + 4, c.menuText);
        }
    }

    // The text, from L + 25, one line, vertically centred; a tab splits it in two.
    const QRect textBox = Box(L + 16 + 9, T - 1, R, B - 1);
    // TextShowMnemonic turns the "&" marker into an underlined letter instead of drawing it.
    const int flags = Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic;
    const QString head = item.text.section(QLatin1Char('\t'), 0, 0);
    const qsizetype tab = item.text.indexOf(QLatin1Char('\t'));
    // The part after the first tab is right-aligned 16 pixels short of the edge, leaving room for
    // the submenu arrow.
    const QString tail = tab >= 0 ? item.text.mid(tab + 1) : QString();
    auto text = [&](const QRect& box, const QColor& colour) {
        p.setPen(colour);
        p.drawText(box, flags | Qt::AlignLeft, head);
        if (!tail.isEmpty()) p.drawText(box.adjusted(0, 0, -16, 0), flags | Qt::AlignRight, tail);
    };
    // Disabled classic items are embossed, a highlight copy one pixel down and right under grey
    // text, unless selected, where they are drawn in the face colour on the highlight.
    if (!flat && !enabled) {
        if (selected) {
            text(textBox, background);
        } else {
            text(textBox.translated(1, 1), c.btnHighlight);
            text(textBox, c.grayText);
        }
    } else {
        text(textBox, textColour);
    }
    // Classic selected items get the highlighted-text colour; otherwise the arrow follows the
    // enabled state.
    if (isSubMenu) DrawSubmenuArrow(p, r, flat || !selected ? (enabled ? c.menuText : c.grayText) : c.highlightText);
    p.restore();
}

// ---- the style of the popups

IconMenuStyle* IconMenuStyle::instance() {
    // QPointer becomes null if the style is destroyed, for example with its parent application,
    // and a new one is then made on the next call.
    static QPointer<IconMenuStyle> style;
    if (!style) {
        style = new IconMenuStyle;
        style->setParent(qApp);
    }
    return style;
}

namespace {
const CIconMenu* OwnerOf(const QWidget* widget) {
    // Only IconPopupMenu widgets get the custom handling; every other widget gets the base style
    // unchanged.
    auto* m = dynamic_cast<const IconPopupMenu*>(widget);
    return m ? m->owner() : nullptr;
}
}  // namespace

void IconMenuStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                const QWidget* widget) const {
    const CIconMenu* owner = OwnerOf(widget);
    if (owner && element == CE_MenuItem) {
        auto* o = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        auto* menu = static_cast<const QMenu*>(widget);
        // The option carries no action, so the item is found by the action under the centre of its
        // rectangle.
        QAction* a = o ? menu->actionAt(o->rect.center()) : nullptr;
        // An action without a record falls through to the default drawing.
        if (const CIconMenuItem* rec = CIconMenu::ItemOf(a)) {
            owner->DrawMenuItem(*painter, *o, *rec);
            return;
        }
    }
    if (owner && element == CE_MenuEmptyArea) {
        const SysColours c(option->palette);
        // Fills the area below the items in the colour the current look uses for the menu
        // background.
        painter->fillRect(option->rect, CIconMenu::UsesFlatStyle(option->palette) ? c.menu : c.face);
        return;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void IconMenuStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                  const QWidget* widget) const {
    if (OwnerOf(widget) && (element == PE_PanelMenu || element == PE_FrameMenu)) {
        const SysColours c(option->palette);
        const QRect r = option->rect;
        // Flat panels get a one-pixel shadow outline; classic ones get two nested raised rings.
        if (CIconMenu::UsesFlatStyle(option->palette)) {
            if (element == PE_PanelMenu) painter->fillRect(r, c.menu);
            Outline(*painter, r, c.shadow);
        } else {
            if (element == PE_PanelMenu) painter->fillRect(r, c.face);
            Frame(*painter, r, c.light3d, option->palette.color(QPalette::Shadow));
            Frame(*painter, r.adjusted(1, 1, -1, -1), c.btnHighlight, c.shadow);
        }
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

QSize IconMenuStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                      const QWidget* widget) const {
    const CIconMenu* owner = OwnerOf(widget);
    if (owner && type == CT_MenuItem) {
        if (auto* o = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) return owner->MeasureMenuItem(*o);
    }
    return QProxyStyle::sizeFromContents(type, option, size, widget);
}

int IconMenuStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
    if (OwnerOf(widget)) {
        switch (metric) {
        // The menu's margins are set to zero, so only the panel width separates the items from the
        // drawn border.
        case PM_MenuPanelWidth: return 3;
        case PM_MenuHMargin:
        case PM_MenuVMargin:
        case PM_MenuDesktopFrameWidth:
        case PM_MenuTearoffHeight: return 0;
        case PM_SubMenuOverlap: return -3;
        default: break;
        }
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
}

int IconMenuStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                             QStyleHintReturn* data) const {
    if (OwnerOf(widget)) {
        switch (hint) {
        // Keyboard search is switched off so that typed letters reach keyPressEvent and
        // FindMnemonic; disabled items can still be highlighted.
        case SH_Menu_AllowActiveAndDisabled: return 1;
        case SH_UnderlineShortcut: return 1;
        case SH_Menu_FlashTriggeredItem: return 0;
        case SH_Menu_SupportsSections: return 0;
        case SH_Menu_KeyboardSearch: return 0;
        case SH_Menu_Scrollable: return 0;
        default: break;
        }
    }
    return QProxyStyle::styleHint(hint, option, widget, data);
}

}  // namespace vemaris::shell
