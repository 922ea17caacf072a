// The help pages in the program folder: every context number the program asks for has its page,
// and every link, anchor and picture in the pages leads somewhere that exists.
// GCC 12 at -O2 sees a null dereference in std::vector::insert inlined into the fake windows.
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <memory>
#include <set>

#include "dialogs/alarm_page.h"
#include "dialogs/apl_page.h"
#include "dialogs/capture_page.h"
#include "dialogs/hotkey_page.h"
#include "dialogs/insert_page.h"
#include "dialogs/main_sheet.h"
#include "dialogs/option_page.h"
#include "dialogs/print_page.h"
#include "dialogs/property_page.h"
#include "dialogs/save_page.h"
#include "dialogs/schedule_page.h"
#include "platform/fake/fake_desktop.h"
#include "platform/fake/fake_dialogs.h"
#include "platform/fake/fake_files.h"
#include "platform/fake/fake_messages.h"
#include "platform/fake/fake_screen.h"
#include "platform/fake/fake_shell.h"
#include "platform/fake/fake_sound.h"
#include "platform/help.h"
#include "shell/icon_menu.h"
#include "shell/shell_ids.h"
#include "shell/vemaris_dlg.h"
#include "../support/qt_app.h"

namespace vemaris {
namespace {

// Both tests read the pages from the build's bin folder, so the help pages must be copied there
// before either test runs.
const QString kHelpFolder = QStringLiteral(VEMARIS_BIN_DIR "/VEMARIS_HELP");

// Every topic the program can open: the tray menu's help command (the main window's dialog) and
// the sheet's Help button on each of its nine pages.
std::set<int> ListedContexts() {
    // Each sheet page asks for the sheet base plus its template id. The main window asks for the
    // same base plus its dialog id, so two ids that are equal collapse into one set entry.
    const int sheet = platform::kHelpContextBase;
    return {platform::kHelpContextBase + shell::kDialogMain,
            sheet + CCaptuerPage::kTemplate, sheet + CSavePage::kTemplate,
            sheet + CInsertPage::kTemplate,  sheet + CSchedulePage::kTemplate,
            sheet + CAlarmPage::kTemplate,   sheet + CHotKeyPage::kTemplate,
            sheet + CAplPage::kTemplate,     sheet + CPrintPage::kTemplate,
            sheet + COptionPage::kTemplate};
}

// Walks the menu and its submenus depth first and returns the first action whose command matches,
// or nullptr. An action that opens a submenu is searched through, not matched itself.
QAction* FindCommand(QMenu* menu, int command) {
    for (QAction* a : menu->actions()) {
        if (a->menu()) {
            if (QAction* inner = FindCommand(a->menu(), command)) return inner;
        } else if (shell::CIconMenu::CommandOf(a) == command) {
            return a;
        }
    }
    return nullptr;
}

// What the tray menu's "目次とキーワード" asks for, chosen from the real menu.
std::vector<int> ContextsFromTheTrayMenu() {
    // A fresh temporary folder gives the dialog its own working folder and data file. It is
    // removed when the function returns.
    QTemporaryDir dir;
    platform::fake::FakeDesktop fake;
    auto dlg = std::make_unique<shell::CVemarisDlg>(dir.path().toStdString(),
                                                    dir.filePath(QStringLiteral("Vemaris.Dat")).toStdString());
    shell::ShellServices sv;
    sv.desktop = &fake.desktop;
    bool found = false;
    // This stands in for the user: instead of showing the menu, it returns the help action as if
    // it were chosen. `found` records whether the item was there at all.
    sv.popupMenu = [&found](QMenu* m, QPoint) -> QAction* {
        QAction* help = FindCommand(m, shell::kCmdHelp);
        found = help != nullptr;
        return help;
    };
    fake.clock->time.second = 0;
    dlg->attach(std::move(sv));
    dlg->initDialog();
    // A right-button release on the fake tray opens the menu through popupMenu. processEvents then
    // runs whatever the click posted to the event loop before the asked contexts are copied.
    fake.tray->click(platform::kMouseRightButtonUp);
    QCoreApplication::processEvents();
    EXPECT_TRUE(found) << "the tray menu has no help item";
    // The contexts are copied before shutdown, while the dialog and its fakes are still in place.
    std::vector<int> asked = fake.help->contexts;
    dlg->shutdown();
    return asked;
}

// What the sheet's Help button asks for on each page.
std::vector<int> ContextsFromTheSheet() {
    platform::fake::FakeMessages messages;
    platform::fake::FakeDialogs dialogs;
    platform::fake::FakeShell shellFake;
    platform::fake::FakeFiles files;
    platform::fake::FakeScreen screen;
    platform::fake::FakeSound sound;
    std::vector<int> asked;
    SheetServices s;
    s.messages = &messages;
    s.dialogs = &dialogs;
    s.shell = &shellFake;
    s.files = &files;
    s.screen = &screen;
    s.sound = &sound;
    // Every Help click appends its context in order, so one entry per page is expected (checked
    // against kPageCount in the test).
    s.help = [&asked](int c) { asked.push_back(c); };
    platform::fake::FakeClock clock;
    s.clock = &clock;
    const AppSettings settings(QDir::tempPath().toStdString());
    // One sheet is made per page. The last constructor argument is the page the sheet opens on, so
    // each Help click asks for that page's topic.
    for (int i = 0; i < CMainSheet::kPageCount; ++i) {
        CMainSheet sheet(QStringLiteral("ヴェマリス"), nullptr, settings, s, i);
        sheet.show();
        // The Help button is found by an object name equal to its id in decimal. EXPECT plus `if`
        // is used because gtest's ASSERT can only return from a void function.
        auto* help = sheet.findChild<QPushButton*>(QString::number(CMainSheet::kHelpId));
        EXPECT_NE(help, nullptr);
        if (help) help->click();
    }
    return asked;
}

TEST(HelpPages, EveryContextTheProgramAsksForIsListedAndHasItsPage) {
    test::App();
    const std::set<int> listed = ListedContexts();
    // Ten means one main-window topic plus nine sheet pages. A smaller set means two templates
    // produce the same context.
    ASSERT_EQ(listed.size(), 10u);

    std::vector<int> asked = ContextsFromTheTrayMenu();
    const std::vector<int> fromSheet = ContextsFromTheSheet();
    EXPECT_EQ(fromSheet.size(), static_cast<size_t>(CMainSheet::kPageCount));
    asked.insert(asked.end(), fromSheet.begin(), fromSheet.end());
    // Set equality ignores order and repeats: every asked context must be listed and every listed
    // one asked. The size check above is what catches a page asking twice.
    EXPECT_EQ(std::set<int>(asked.begin(), asked.end()), listed);

    for (int context : listed) {
        // A topic's page is the context in decimal followed by ".html", directly inside the help
        // folder.
        const QString page = kHelpFolder + u'/' + QString::number(context) + QStringLiteral(".html");
        EXPECT_TRUE(QFileInfo(page).isFile()) << page.toStdString();
    }
    EXPECT_TRUE(QFileInfo(kHelpFolder + QStringLiteral("/index.html")).isFile());
}

// One href, src or url() found in a page, kept unresolved. It is resolved later against the folder
// of the page it came from.
struct Reference {
    QString from;    // the page, relative to the help folder
    QString target;  // as written
};

// `valid` is false if the file cannot be opened or its bytes are not valid UTF-8. The decoded text
// is still returned in the second case, so the page's links are checked anyway.
QString ReadUtf8(const QString& path, bool& valid) {
    QFile f(path);
    valid = f.open(QIODevice::ReadOnly);
    if (!valid) return {};
    const QByteArray bytes = f.readAll();
    QStringDecoder decode(QStringDecoder::Utf8);
    const QString text = decode(bytes);
    valid = !decode.hasError();
    return text;
}

// The ids a page defines, for "#anchor" links.
QSet<QString> Ids(const QString& html) {
    // Only double-quoted ids preceded by whitespace match, so "data-id" and "userid" are not taken
    // as anchors.
    QSet<QString> ids;
    static const QRegularExpression id(QStringLiteral(R"(\sid\s*=\s*"([^"]*)\")"));
    for (auto it = id.globalMatch(html); it.hasNext();) ids.insert(it.next().captured(1));
    return ids;
}

TEST(HelpPages, EveryLinkAnchorAndPictureResolvesInsideTheHelpFolder) {
    test::App();
    const QDir root(kHelpFolder);
    ASSERT_TRUE(root.exists()) << kHelpFolder.toStdString();

    // htmlRef takes double-quoted href and src values. cssRef takes url() with single, double or
    // no quotes. external marks web and mail links, which are not followed.
    static const QRegularExpression htmlRef(QStringLiteral(R"((?:href|src)\s*=\s*"([^"]*)\")"));
    static const QRegularExpression cssRef(QStringLiteral(R"(url\(\s*['"]?([^'")]*)['"]?\s*\))"));
    static const QRegularExpression external(QStringLiteral(R"(^(?:https?|mailto):)"));

    std::vector<Reference> refs;
    // Keyed by absolute path, so a link's resolved target (absoluteFilePath below) finds the same
    // entry from any page.
    QHash<QString, QSet<QString>> idsOf;  // by absolute path
    int pages = 0;
    // Walks the folder and all its subfolders, reading .html and .css files.
    for (QDirIterator it(kHelpFolder, {QStringLiteral("*.html"), QStringLiteral("*.css")}, QDir::Files,
                         QDirIterator::Subdirectories);
         it.hasNext();) {
        const QString path = it.next();
        bool valid = false;
        const QString text = ReadUtf8(path, valid);
        const QString rel = root.relativeFilePath(path);
        EXPECT_TRUE(valid) << rel.toStdString() << " is not UTF-8";
        const bool html = path.endsWith(QStringLiteral(".html"));
        if (html) {
            ++pages;
            EXPECT_TRUE(text.contains(QStringLiteral("<meta charset=\"utf-8\">"))) << rel.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("<title>"))) << rel.toStdString();
            // Only HTML pages record ids. An anchor into a CSS file therefore finds an empty set
            // and fails.
            idsOf.insert(QFileInfo(path).absoluteFilePath(), Ids(text));
        }
        // Commented-out markup (a picture not made yet) is no link.
        static const QRegularExpression comment(QStringLiteral("<!--.*?-->"),
                                                QRegularExpression::DotMatchesEverythingOption);
        // Comments are stripped only from HTML. CSS comments stay, so a url() inside one is still
        // checked.
        const QString live = html ? QString(text).remove(comment) : text;
        for (auto m = (html ? htmlRef : cssRef).globalMatch(live); m.hasNext();)
            refs.push_back({rel, m.next().captured(1)});
    }
    // At least 11 pages; extra pages such as ones only linked from others are allowed.
    EXPECT_GE(pages, 11);  // index, the main window's topic and the sheet's nine pages
    // Without this, an empty scan would make the loop below pass vacuously.
    ASSERT_FALSE(refs.empty());

    for (const Reference& r : refs) {
        SCOPED_TRACE(r.from.toStdString() + " -> " + r.target.toStdString());
        if (external.match(r.target).hasMatch()) continue;
        // Offline reading from any folder: no absolute paths, no file: addresses.
        EXPECT_FALSE(r.target.isEmpty());
        EXPECT_FALSE(r.target.startsWith(u'/'));
        // Rejecting every colon also rejects drive letters and schemes such as file:.
        EXPECT_FALSE(r.target.contains(u':'));
        // The target is split at the first '#'. For example, "a.html#top" gives file "a.html" and
        // anchor "top", and "#top" gives an empty file, which means the same page.
        const qsizetype hash = r.target.indexOf(u'#');
        const QString file = hash < 0 ? r.target : r.target.left(hash);
        const QString anchor = hash < 0 ? QString() : r.target.mid(hash + 1);
        const QFileInfo from(root.filePath(r.from));
        // Relative targets resolve against the referring page's own folder, as a browser reading
        // the files offline would.
        const QFileInfo target(file.isEmpty() ? from.absoluteFilePath()
                                              : QDir(from.absolutePath()).filePath(file));
        if (!target.isFile()) {
            ADD_FAILURE() << "missing " << target.absoluteFilePath().toStdString();
            continue;
        }
        // The canonical path resolves ".." and symbolic links, so an existing file reached outside
        // the folder fails here. The trailing '/' stops a sibling folder whose name merely starts
        // with the help folder's name from passing.
        EXPECT_TRUE(target.canonicalFilePath().startsWith(QDir(kHelpFolder).canonicalPath() + u'/'))
            << "leaves the help folder";
        if (!anchor.isEmpty()) {
            // value() gives an empty set for a path not in idsOf, so an anchor into a non-HTML
            // target fails rather than being skipped.
            EXPECT_TRUE(idsOf.value(target.absoluteFilePath()).contains(anchor)) << "no id " << anchor.toStdString();
        }
    }
}

} // namespace
} // namespace vemaris
