// What a Wayland session changes without a desktop to ask: the session choice, the shortcuts
// asked for each key setting, and which portal files the program removes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/qt/portal.h"
#include "platform/session.h"
#include "settings/settings.h"
#include "shell/portal_key_hook.h"
#include "../support/qt_app.h"
#include "triggers/vk_keysym_table.h"

namespace vemaris::shell {
namespace {

using platform::SessionKind;

// A non-empty display name means Wayland whatever the type says; otherwise only a type of exactly
// lower-case "wayland" does, so an empty display counts as unset and a capitalised type gives X11.
TEST(Session, WaylandWhenEitherVariableSaysSo) {
    const struct {
        const char* display;
        const char* type;
        SessionKind expected;
    } cases[] = {
        {nullptr, nullptr, SessionKind::X11},
        {"", "x11", SessionKind::X11},
        {"wayland-0", nullptr, SessionKind::Wayland},
        {"wayland-1", "x11", SessionKind::Wayland},  // the socket is what counts
        {nullptr, "wayland", SessionKind::Wayland},
        {"", "tty", SessionKind::X11},
        {nullptr, "Wayland", SessionKind::X11},
    };
    // Unset values are printed as "(unset)" so a failure shows the case.
    for (const auto& c : cases)
        EXPECT_EQ(platform::SessionOf(c.display, c.type), c.expected)
            << (c.display ? c.display : "(unset)") << " / " << (c.type ? c.type : "(unset)");
}

// Each key mode becomes portal shortcuts. Print Screen gives one capture shortcut, and the Windows
// standard mode adds a window capture on ALT+Print. A user hot key joins CTRL, ALT and SHIFT in
// that order with the key name, a letter in lower case. The extended flag picks Home over the
// keypad name, and a key the table lacks gives no shortcut.
TEST(PortalShortcuts, TriggersForEachKeySetting) {
    test::App();
    const struct {
        const char* name;
        int mode;
        std::uint16_t vk, mods;
        std::vector<std::pair<QString, QString>> expected;  // id, trigger
    } cases[] = {
        {"Print Screen", kKeyPrintScreen, 0, 0, {{"capture", "Print"}}},
        {"Windows keys: Alt + Print for the window", kKeyWindowsStandard, 0, 0,
         {{"capture", "Print"}, {"capture-window", "ALT+Print"}}},
        {"user key Ctrl + Alt + C", kKeyUserHotKey, 'C', kHotKeyControl | kHotKeyAlt, {{"capture", "CTRL+ALT+c"}}},
        {"user key Shift + F12", kKeyUserHotKey, 0x7B, kHotKeyShift, {{"capture", "SHIFT+F12"}}},
        {"user key Ctrl + extended Home", kKeyUserHotKey, 0x24, kHotKeyControl | kHotKeyExtended,
         {{"capture", "CTRL+Home"}}},
        {"user key Home of the number pad", kKeyUserHotKey, 0x24, 0, {{"capture", "KP_Home"}}},
        {"user key the table does not know", kKeyUserHotKey, 0xFF, kHotKeyAlt, {}},
    };
    for (const auto& c : cases) {
        const QList<platform::qt::PortalShortcut> got = CaptureShortcuts(c.mode, c.vk, c.mods);
        // The size is asserted first so the index loop below cannot go past the expected list.
        ASSERT_EQ(static_cast<std::size_t>(got.size()), c.expected.size()) << c.name;
        for (qsizetype i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].id, c.expected[static_cast<std::size_t>(i)].first) << c.name;
            EXPECT_EQ(got[i].trigger, c.expected[static_cast<std::size_t>(i)].second) << c.name;
            // Every shortcut has to carry a description for the portal to show.
            EXPECT_FALSE(got[i].description.isEmpty()) << c.name;
        }
    }
    // The description text itself is checked once, on the simplest mode.
    EXPECT_EQ(CaptureShortcuts(kKeyPrintScreen, 0, 0).front().description, QStringLiteral("キャプチャー"));
}

// Only a regular file owned by the current user is removed and reported true; a link, a folder, an
// empty path or a missing file returns false and leaves everything in place.
TEST(PortalFiles, OnlyTheUsersOwnRegularFileIsRemoved) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString picture = dir.filePath(QStringLiteral("out.png"));
    const QString kept = dir.filePath(QStringLiteral("kept.png"));
    const QString link = dir.filePath(QStringLiteral("link.png"));
    for (const QString& f : {picture, kept}) {
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("png");
    }
    // The link points at kept, so kept surviving shows the link was not followed.
    ASSERT_TRUE(QFile::link(kept, link));

    EXPECT_TRUE(platform::qt::RemovePortalFile(picture));
    EXPECT_FALSE(QFile::exists(picture));
    EXPECT_FALSE(platform::qt::RemovePortalFile(link)) << "a link is never followed nor removed";
    EXPECT_TRUE(QFile::exists(kept));
    EXPECT_FALSE(platform::qt::RemovePortalFile(dir.path())) << "a folder is left alone";
    EXPECT_FALSE(platform::qt::RemovePortalFile(QString()));
    EXPECT_FALSE(platform::qt::RemovePortalFile(dir.filePath(QStringLiteral("gone.png"))));
    // Another user's file stays: one given away when the test runs as root, root's own otherwise.
    if (::geteuid() == 0) {
        // The ownership check means nothing unless the change of owner worked, so failure stops
        // the test.
        ASSERT_EQ(::chown(QFile::encodeName(kept).constData(), 65534, 65534), 0);
        EXPECT_FALSE(platform::qt::RemovePortalFile(kept));
        EXPECT_TRUE(QFile::exists(kept));
    } else {
        EXPECT_FALSE(platform::qt::RemovePortalFile(QStringLiteral("/etc/hostname")));
    }
}

}  // namespace
}  // namespace vemaris::shell
