// The after-capture actions through the real desktop services: the alarm on the test sound
// server, files and folders opened in a registered test application or a chosen program.
#include <gtest/gtest.h>
#include "../desktop_test_support.h"
#include "sound_test_support.h"

#include <QImage>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "capture/after_capture.h"
#include "platform/qt/services.h"
#include "settings/settings.h"

namespace fs = std::filesystem;
using vemaris::AppSettings;
using vemaris::CSoundPlayer;
using vemaris::LaunchSettings;
using vemaris::OutputFormat;
using vemaris::test::spin;
using vemaris::test::SinkInputs;
using vemaris::test::SoundServer;
using vemaris::test::StreamPlaying;
using vemaris::test::WriteToneWav;

namespace {

// Permissions are set after writing, so recorder scripts become executable while desktop and
// mimeapps files stay owner read-write.
void writeFile(const std::string& path, const std::string& text, fs::perms perms = fs::perms::owner_read |
                                                                                   fs::perms::owner_write) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    fs::permissions(path, perms);
}

// One launch of a recorder script: who was started and with which arguments.
struct Launch {
    std::string who;
    std::vector<std::string> args;
    // The defaulted comparison lets EXPECT_EQ compare a whole launch, name and every argument.
    bool operator==(const Launch&) const = default;
};
// Lets gtest print a Launch in failure messages, each argument in brackets so blanks and empty
// arguments stay visible.
std::ostream& operator<<(std::ostream& o, const Launch& l) {
    o << l.who << "(";
    for (const auto& a : l.args) o << "[" << a << "]";
    return o << ")";
}

// A private XDG world for the whole process, made before GIO first reads it: a recorder
// script registered as the default application for BMP, JPEG and folders, and the same
// recorder as a "chosen program" under a path with blanks.
struct TestApps {
    std::string root, log, chosen;

    // The XDG variables are set before anything is filled in, and SetUp reaches apps() before the
    // Qt application, so GIO sees only this private registry. The desktop entry passes %f, one
    // file per start.
    TestApps() {
        std::string pattern = ::testing::TempDir() + "vemaris-after-e2e-XXXXXX";
        root = ::mkdtemp(pattern.data()) ? pattern : std::string();
        log = root + "/launches.log";
        ::setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
        fs::create_directories(root + "/data/applications");
        fs::create_directories(root + "/config");
        fs::create_directories(root + "/my tools");
        const std::string viewer = root + "/viewer.sh";
        chosen = root + "/my tools/show it.sh";
        writeRecorder(viewer, "viewer");
        writeRecorder(chosen, "chosen");
        writeFile(root + "/data/applications/vemaris-e2e-viewer.desktop",
                  "[Desktop Entry]\nType=Application\nName=Vemaris e2e viewer\nNoDisplay=true\n"
                  "Exec=" + viewer + " %f\nMimeType=image/bmp;image/jpeg;inode/directory;\n");
        writeFile(root + "/config/mimeapps.list",
                  "[Default Applications]\nimage/bmp=vemaris-e2e-viewer.desktop\n"
                  "image/jpeg=vemaris-e2e-viewer.desktop\ninode/directory=vemaris-e2e-viewer.desktop\n");
    }
    ~TestApps() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    // One line per start: who, the argument count, the arguments, all tab-separated.
    void writeRecorder(const std::string& path, const std::string& who) const {
        // IFS is a tab, so $* joins the arguments with tabs; with $# written too, launches() can
        // tell whether a path with blanks or quotes arrived as one argument or was split.
        writeFile(path, "#!/bin/sh\nIFS='\t'\nprintf '%s\\n' \"" + who + "\t$#\t$*\" >> '" + log + "'\n",
                  fs::perms::owner_all);
    }
    std::vector<Launch> launches() const {
        std::vector<Launch> out;
        std::ifstream in(log);
        for (std::string line; std::getline(in, line);) {
            std::vector<std::string> f;
            std::stringstream s(line);
            for (std::string field; std::getline(s, field, '\t');) f.push_back(field);
            // Lines without both the name and the count are skipped.
            if (f.size() < 2) continue;
            Launch l{f[0], {f.begin() + 2, f.end()}};
            // When the count the script saw differs from the fields read back, the mismatch is
            // appended to who, so the equality check fails and the message shows the count.
            if (std::to_string(l.args.size()) != f[1]) l.who += " (argument count " + f[1] + ")";
            out.push_back(l);
        }
        return out;
    }
    // The next start after `before` starts, or an empty record when none comes.
    Launch next(std::size_t before) const {
        std::vector<Launch> l;
        // Rereads the log until an entry past before appears or spin's default limit of ten
        // seconds runs out.
        spin([&] { return (l = launches()).size() > before; });
        return l.size() > before ? l[before] : Launch{};
    }
};

// A function-local static is built on the first call, once per process, and its destructor removes
// the temporary tree at exit.
TestApps& apps() {
    static TestApps a;
    return a;
}

// The real shell, counting what reaches it, so "nothing happens" is exact rather than a wait.
class CountingShell : public vemaris::platform::qt::GioShell {
public:
    // Each override counts before delegating, so a test can reset calls and expect 0 to prove no
    // request reached the desktop without waiting for a launch that never comes.
    int calls = 0;
    bool openFile(const std::string& p) override {
        ++calls;
        return GioShell::openFile(p);
    }
    bool openFolder(const std::string& p) override {
        ++calls;
        return GioShell::openFolder(p);
    }
    bool startProgram(const std::vector<std::string>& argv) override {
        ++calls;
        return GioShell::startProgram(argv);
    }
};

class AfterCaptureE2E : public ::testing::Test {
protected:
    void SetUp() override {
        NEED_DESKTOP();
        apps();
        vemaris::test::App();
        // Each test gets its own folder; its name carries $( ), quotes and a semicolon, so any
        // shell evaluation of a path would create a file named x that the tests look for.
        folder = apps().root + "/case " + std::to_string(++cases) + " $(touch x);'\"";
        fs::create_directories(folder);
    }
    std::string picture(const std::string& name) {
        const std::string path = folder + "/" + name;
        QImage img(8, 8, QImage::Format_RGB32);
        img.fill(0x3366cc);
        // The suffix picks the encoder, so each file holds data of the type the viewer is
        // registered for.
        img.save(QString::fromStdString(path), name.ends_with(".bmp") ? "BMP" : "JPG");
        return path;
    }
    static inline int cases = 0;
    std::string folder;
    CountingShell shell;
};

} // namespace

TEST_F(AfterCaptureE2E, AlarmPlaysOnTheSoundServerBeepsWithoutAFileAndStopsOnClose) {
    NEED_SERVICE(SoundServer(), "the sound server");
    vemaris::platform::qt::CanberraSound sound;
    CSoundPlayer player(sound);
    const std::string first = folder + "/alarm one.wav", second = folder + "/alarm two.wav";
    // Longer than any wait below, so only a stop can end a stream in time.
    WriteToneWav(first, 20);
    WriteToneWav(second, 20);

    // Opening the player on the file makes IsOpen true while the stream runs.
    vemaris::PlayAlarm(player, first);
    EXPECT_TRUE(player.IsOpen());
    EXPECT_TRUE(spin([&] { return StreamPlaying(first); })) << SinkInputs();
    // A new alarm cuts the previous one short.
    vemaris::PlayAlarm(player, second);
    EXPECT_TRUE(spin([&] { return StreamPlaying(second) && !StreamPlaying(first); }));
    player.Close();
    EXPECT_FALSE(player.IsOpen());
    // After Close the stream must leave the server within spin's limit, which the 20-second tone
    // could not do by itself.
    EXPECT_TRUE(spin([&] { return !StreamPlaying(second); })) << SinkInputs();

    // A missing file: the theme's bell (its stream stays listed while the null sink drains it).
    vemaris::PlayAlarm(player, folder + "/no such alarm.wav");
    // A missing file leaves the player closed and plays the bell event instead.
    EXPECT_FALSE(player.IsOpen());
    EXPECT_TRUE(spin([] { return StreamPlaying("event.id", "bell"); }));
    // An empty name beeps too, and the player still plays files afterwards.
    vemaris::PlayAlarm(player, "");
    EXPECT_FALSE(player.IsOpen());
    vemaris::PlayAlarm(player, first);
    EXPECT_TRUE(spin([&] { return StreamPlaying(first); }));
}

TEST_F(AfterCaptureE2E, NewFilesOpenInTheDefaultApplicationOrTheChosenProgramAsOneArgument) {
    const std::string bmp = picture("VM-00001.bmp"), jpeg = picture("VM-00001.jpg");
    const std::string oddBmp = picture("shot $(touch x); 'q\" `id`.bmp");
    const std::string oddJpeg = picture("shot $(touch x); 'q\" `id`.jpg");
    const std::string chosen = apps().chosen;
    struct Case {
        OutputFormat format;
        int mode;
        std::string file;
        std::string who;
    };
    // Mode 0 goes to the registered default application and mode 1 to the chosen program under a
    // folder with a blank; each must receive the file as exactly one argument, shell characters
    // included.
    for (const Case& c : {Case{OutputFormat::Bmp, 0, bmp, "viewer"}, Case{OutputFormat::Jpeg, 0, jpeg, "viewer"},
                          Case{OutputFormat::Jpeg, 0, oddJpeg, "viewer"},
                          Case{OutputFormat::Bmp, 1, oddBmp, "chosen"}, Case{OutputFormat::Jpeg, 1, oddJpeg, "chosen"},
                          Case{OutputFormat::Bmp, 1, bmp, "chosen"}}) {
        SCOPED_TRACE(c.file + " mode " + std::to_string(c.mode));
        LaunchSettings launch;
        launch.bmpAppChoice = launch.jpegAppChoice = c.mode;
        launch.bmpAppPath = launch.jpegAppPath = chosen;
        const std::size_t before = apps().launches().size();
        vemaris::OpenInApplication(launch, c.format, c.file, shell);
        EXPECT_EQ(apps().next(before), (Launch{c.who, {c.file}}));
    }
    // No command substitution ran, either in the case folder or in the working directory.
    EXPECT_FALSE(fs::exists(folder + "/x"));
    EXPECT_FALSE(fs::exists("x"));

    // Any other mode starts nothing.
    shell.calls = 0;
    LaunchSettings other;
    // Choice 2 is neither default nor chosen, and the shell must see no call for either format.
    other.bmpAppChoice = other.jpegAppChoice = 2;
    other.bmpAppPath = other.jpegAppPath = chosen;
    vemaris::OpenInApplication(other, OutputFormat::Bmp, bmp, shell);
    vemaris::OpenInApplication(other, OutputFormat::Jpeg, jpeg, shell);
    EXPECT_EQ(shell.calls, 0);
}

TEST_F(AfterCaptureE2E, FolderCommandsOpenExistingOutputFoldersOnly) {
    vemaris::SaveSettings save("/");
    save.bmpFolder = folder + "/bmp out";
    save.jpegFolder = folder + "/jpeg out";
    fs::create_directories(save.bmpFolder);
    fs::create_directories(save.jpegFolder);
    for (OutputFormat format : {OutputFormat::Bmp, OutputFormat::Jpeg}) {
        const std::string& dir = format == OutputFormat::Bmp ? save.bmpFolder : save.jpegFolder;
        SCOPED_TRACE(dir);
        const std::size_t before = apps().launches().size();
        vemaris::OpenOutputFolder(save, format, shell);
        // Folders open through the inode/directory default, the viewer script, with the folder
        // path as its only argument.
        EXPECT_EQ(apps().next(before), (Launch{"viewer", {dir}}));
    }
    shell.calls = 0;
    vemaris::SaveSettings missing("/");
    missing.bmpFolder = folder + "/never made";
    missing.jpegFolder = "";
    // A folder that was never made and an empty folder name both stop before the shell.
    vemaris::OpenOutputFolder(missing, OutputFormat::Bmp, shell);
    vemaris::OpenOutputFolder(missing, OutputFormat::Jpeg, shell);
    EXPECT_EQ(shell.calls, 0);
}

TEST_F(AfterCaptureE2E, LatestFileOpensWhileItExistsAndADeletedOneDoesNothing) {
    AppSettings settings("/");
    settings.lastBmpFile = picture("VM-00007.bmp");
    settings.lastJpegFile = picture("VM-00007.jpg");
    // The BMP is removed after saving, so its last-file entry points at nothing.
    fs::remove(settings.lastBmpFile);
    settings.launch.jpegAppChoice = 1;
    settings.launch.jpegAppPath = apps().chosen;

    const std::size_t before = apps().launches().size();
    vemaris::ShowLatestFile(settings, OutputFormat::Bmp, shell);
    // The vanished BMP is caught before any shell call.
    EXPECT_EQ(shell.calls, 0);
    vemaris::ShowLatestFile(settings, OutputFormat::Jpeg, shell);
    // jpegAppChoice 1 sends the latest JPEG to the chosen program.
    EXPECT_EQ(apps().next(before), (Launch{"chosen", {settings.lastJpegFile}}));
    // Only the existing file was opened.
    EXPECT_EQ(apps().launches().size(), before + 1);

    settings.launch.jpegAppChoice = 0;
    vemaris::ShowLatestFile(settings, OutputFormat::Jpeg, shell);
    // With choice 0 the same file goes to the default application, as the entry after the earlier
    // one.
    EXPECT_EQ(apps().next(before + 1), (Launch{"viewer", {settings.lastJpegFile}}));
    settings.lastJpegFile.clear();
    shell.calls = 0;
    vemaris::ShowLatestFile(settings, OutputFormat::Jpeg, shell);
    // An empty last-file name makes no call either.
    EXPECT_EQ(shell.calls, 0);
}
