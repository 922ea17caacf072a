// The GIO side against a private XDG tree: association, both launch routes, autostart
// entry and the automation activation file. Each test runs in its own process, so the
// environment is set before GIO reads it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "fsys/user_folders.h"
#include "platform/qt/services.h"

namespace fs = std::filesystem;
using namespace vemaris::platform;

namespace {
// Reads the whole file as bytes; a file that can't be opened gives an empty string.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A test XDG tree with one viewer application that records its arguments.
struct XdgTree {
    fs::path root;
    fs::path out;
    XdgTree() {
        // mkdtemp fills in the XXXXXX in place, so the template must be a writable array, not a
        // string literal.
        char tmpl[] = "/tmp/vemaris-gio-XXXXXX";
        root = mkdtemp(tmpl);
        out = root / "args.txt";
        fs::create_directories(root / "data/applications");
        fs::create_directories(root / "config");
        fs::create_directories(root / "bin");
        const fs::path viewer = root / "bin/vemviewer.sh";
        // The script writes each argument on its own line to a .part file and then renames it, so
        // the record appears only once it is complete and waitArgs never reads half of it.
        std::ofstream(viewer) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" << out.string() << ".part\"\nmv \""
                              << out.string() << ".part\" \"" << out.string() << "\"\n";
        // owner_all includes the execute bit that the Exec line needs.
        fs::permissions(viewer, fs::perms::owner_all);
        // %f makes the launcher pass one local file path; the entry claims BMP and JPEG.
        std::ofstream(root / "data/applications/vemviewer.desktop")
            << "[Desktop Entry]\nType=Application\nName=VemViewer\nExec=" << viewer.string()
            << " %f\nIcon=vem-viewer-icon\nMimeType=image/bmp;image/jpeg;\n";
        std::ofstream(root / "config/mimeapps.list")
            << "[Default Applications]\nimage/bmp=vemviewer.desktop\nimage/jpeg=vemviewer.desktop\n";
        // These point GIO's lookups at the private tree; XDG_DATA_DIRS keeps /usr/share after it,
        // so the system MIME database still maps extensions to types.
        setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        setenv("XDG_DATA_DIRS", ((root / "data").string() + ":/usr/share").c_str(), 1);
        setenv("XDG_CONFIG_DIRS", (root / "config").c_str(), 1);
    }
    ~XdgTree() { fs::remove_all(root); }
    // Polls for the viewer's record (the launch is asynchronous).
    std::string waitArgs() {
        // Up to 200 waits of 50 ms, ten seconds in all; on timeout the empty record fails the
        // comparison.
        for (int i = 0; i < 200 && !fs::exists(out); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return slurp(out);
    }
};
} // namespace

TEST(GioShell, AssociatedApplicationIsTheUpperCaseTitleAndItsIcon) {
    XdgTree t;
    qt::GioShell shell;
    AssociatedApp app;
    // The file need not exist: the type comes from the .bmp extension.
    ASSERT_TRUE(shell.associatedApp((t.root / "VMTEMP.bmp").string(), app));
    EXPECT_EQ(app.name, "VEMVIEWER");
    EXPECT_EQ(app.iconName, "vem-viewer-icon");
    ASSERT_TRUE(shell.associatedApp("/tmp//VMTEMP.jpeg", app));  // a doubled slash is fine
    EXPECT_EQ(app.name, "VEMVIEWER");
    // On failure the out parameter keeps its old values.
    AssociatedApp none{"keep", "keep"};
    EXPECT_FALSE(shell.associatedApp((t.root / "file.vemnothing").string(), none));
    EXPECT_EQ(none.name, "keep");
}

TEST(GioShell, DefaultApplicationRouteKeepsBlanksAndJapanese) {
    XdgTree t;
    // The blank, the Japanese text, $HOME and the semicolon must reach the viewer unchanged, as
    // one argument.
    const fs::path file = t.root / "キャプチャ 001 $HOME;x.bmp";
    std::ofstream(file) << "BM";
    qt::GioShell shell;
    ASSERT_TRUE(shell.openFile(file.string()));
    EXPECT_EQ(t.waitArgs(), file.string() + "\n");
}

TEST(GioShell, ArgumentVectorRouteNeverUsesAShell) {
    XdgTree t;
    const fs::path file = t.root / "画像 `touch pwned` $(id).bmp";
    qt::GioShell shell;
    // Backticks and $( ) come through literally, and with no shell nothing named pwned is created.
    ASSERT_TRUE(shell.startProgram({(t.root / "bin/vemviewer.sh").string(), file.string()}));
    EXPECT_EQ(t.waitArgs(), file.string() + "\n");
    EXPECT_FALSE(fs::exists("pwned"));
    // An empty argument vector and a program that doesn't exist both fail.
    EXPECT_FALSE(shell.startProgram({}));
    EXPECT_FALSE(shell.startProgram({(t.root / "bin/missing").string()}));
}

TEST(GioShell, AutostartEntryIsWrittenAndRemoved) {
    XdgTree t;
    qt::GioShell shell;
    // A blank and double quotes in the path exercise the Exec quoting.
    const std::string exe = "/opt/my apps/\"q\"/Vemaris";
    EXPECT_FALSE(shell.autostartExists("ヴェマリス"));
    ASSERT_TRUE(shell.writeAutostart("ヴェマリス", exe));
    EXPECT_TRUE(shell.autostartExists("ヴェマリス"));
    EXPECT_FALSE(shell.autostartExists("ヴェマ"));  // the whole name, not a prefix
    const fs::path entry = t.root / "config/autostart/ヴェマリス.desktop";
    const std::string text = slurp(entry);
    EXPECT_NE(text.find("Type=Application\n"), std::string::npos);
    EXPECT_NE(text.find("Name=ヴェマリス\n"), std::string::npos);
    // The path goes in double quotes, each inner quote gets a backslash, and the desktop-entry
    // string escaping doubles that backslash.
    EXPECT_NE(text.find("Exec=\"/opt/my apps/\\\\\"q\\\\\"/Vemaris\"\n"), std::string::npos) << text;
    // Checked against the validator only where it is installed.
    if (fs::exists("/usr/bin/desktop-file-validate")) {
        EXPECT_EQ(std::system(("desktop-file-validate '" + entry.string() + "'").c_str()), 0);
    }
    EXPECT_TRUE(shell.removeAutostart("ヴェマリス"));
    EXPECT_FALSE(fs::exists(entry));
    EXPECT_FALSE(shell.autostartExists("ヴェマリス"));
    // Removing an entry that is already gone returns false.
    EXPECT_FALSE(shell.removeAutostart("ヴェマリス"));
}

TEST(GioHelp, OpensTheContextPageOrReportsItMissing) {
    XdgTree t;
    // Help pages open in the default application for HTML: the recording viewer here.
    std::ofstream(t.root / "config/mimeapps.list", std::ios::app) << "text/html=vemviewer.desktop\n";
    fs::create_directories(t.root / "help");
    std::ofstream(t.root / "help/1003.html") << "<html></html>";
    qt::GioHelp help((t.root / "help").string());
    // With only a context page in the folder the index fails, and a negative context number fails
    // too.
    EXPECT_FALSE(help.showIndex());
    EXPECT_FALSE(help.showContext(-1));
    ASSERT_TRUE(help.showContext(1003));
    EXPECT_EQ(t.waitArgs(), (t.root / "help/1003.html").string() + "\n");
}

TEST(DBusAutomation, ActivationFileStartsTheProgramWithEmbedding) {
    XdgTree t;
    qt::DBusAutomation bus;
    ASSERT_TRUE(bus.registerServer("/opt/it's here/Vemaris"));
    EXPECT_EQ(qt::DBusAutomation::activationFile(),
              (t.root / "data/dbus-1/services/Vemaris.Application.service").string());
    // The program path is single-quoted with its own quote written as '\'' and -Embedding follows
    // it as a separate argument.
    EXPECT_EQ(slurp(qt::DBusAutomation::activationFile()),
              "[D-BUS Service]\nName=Vemaris.Application\nExec='/opt/it'\\''s here/Vemaris' -Embedding\n");
}

// Without HOME the entries go where Vemclean looks for them: the passwd home, never "/".
TEST(GioShell, FoldersWithoutHomeFollowThePasswdHome) {
    // With no XDG variables and no HOME, both places come from the passwd home; with no passwd
    // home they are empty rather than paths under /.
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_DATA_HOME");
    unsetenv("HOME");
    const std::string home = vemaris::fsys::PasswdHome(geteuid());
    EXPECT_EQ(qt::GioShell::autostartFolder(), home.empty() ? "" : home + "/.config/autostart/");
    EXPECT_EQ(qt::DBusAutomation::activationFile(),
              home.empty() ? "" : home + "/.local/share/dbus-1/services/Vemaris.Application.service");
    // ConfigHome gives the same base in this case.
    EXPECT_EQ(qt::GioShell::autostartFolder(), home.empty() ? "" : vemaris::fsys::ConfigHome() + "/autostart/");
}
