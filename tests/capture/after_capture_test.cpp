// Alarm, opening files in other programs, and the folder and latest-file commands.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "capture_test_support.h"

namespace vemaris::testing {
namespace {

// One alarm setting and the exact calls the fake sound device must record for it.
struct AlarmCase {
    const char* name;
    std::string file;  // relative to the scratch folder; "" = empty setting
    // What the fake player answers when it is asked to play.
    bool playable;
    std::vector<std::string> expected;  // "$" stands for the full path
};

TEST(PlayAlarm, PlaysAnExistingFileElseBeeps) {
    const std::vector<AlarmCase> cases = {
        {"existing file", "ding.wav", true, {"play $"}},
        {"file with blanks and Japanese", "音 1.wav", true, {"play $"}},
        {"empty setting", "", true, {"beep"}},
        {"missing file", "gone.wav", true, {"beep"}},
        {"a folder", "folder", true, {"beep"}},
        {"a file the player refuses stays silent", "ding.wav", false, {"play $"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh folder holding ding.wav, the Japanese-named file and a subfolder,
        // so the missing-file and folder cases differ only by path.
        ScratchFolder scratch;
        std::ofstream(scratch.path() + "/ding.wav") << "RIFF";
        std::ofstream(scratch.path() + "/音 1.wav") << "RIFF";
        std::filesystem::create_directory(scratch.path() + "/folder");
        fake::FakeSound sound;
        sound.result = c.playable;
        CSoundPlayer player(sound);
        // The empty setting passes an empty path, not the scratch folder itself.
        const std::string path = c.file.empty() ? std::string() : scratch.path() + "/" + c.file;
        PlayAlarm(player, path);
        std::vector<std::string> expected;
        for (std::string e : c.expected) {
            // Replaces the first $ with the full path.
            if (auto at = e.find('$'); at != std::string::npos) e.replace(at, 1, path);
            expected.push_back(e);
        }
        EXPECT_EQ(sound.log, expected);
        // The player stays open only when a play was sent and accepted; a refused file logs its
        // play but leaves nothing open.
        EXPECT_EQ(player.IsOpen(), c.expected[0] != "beep" && c.playable);
    }
}

// Close goes out at most once per opened file: the second Close is silent, and the destructor
// closes b.wav.
TEST(CSoundPlayer, ClosesWhatItOpenedOnceAndOnDestruction) {
    fake::FakeSound sound;
    {
        CSoundPlayer player(sound);
        player.Close();  // nothing open: nothing sent
        EXPECT_TRUE(player.Play("/a.wav"));
        player.Close();
        player.Close();
        player.Play("/b.wav");
    }
    EXPECT_EQ(sound.log, (std::vector<std::string>{"play /a.wav", "close", "play /b.wav", "close"}));
}

TEST(OpenInApplication, ModesPerFormat) {
    LaunchSettings launch;
    // Choice 1 starts the named program with the file as its own argument; choice 0 hands the file
    // to the desktop's default opener.
    launch.bmpAppChoice = 1;
    launch.bmpAppPath = "/opt/My Viewer/bin/view er";
    launch.jpegAppChoice = 0;
    const std::string file = "/home/u/キャプチャ 1/VM-00001.bmp";
    fake::FakeShell shell;
    OpenInApplication(launch, OutputFormat::Bmp, file, shell);
    OpenInApplication(launch, OutputFormat::Jpeg, "/x/a \"b\".jpg", shell);
    // Each path stays one argument, whatever blanks or quotes it holds; no shell reads them.
    ASSERT_EQ(shell.started.size(), 1u);
    EXPECT_EQ(shell.started[0], (std::vector<std::string>{launch.bmpAppPath, file}));
    EXPECT_EQ(shell.openedFiles, (std::vector<std::string>{"/x/a \"b\".jpg"}));

    launch.bmpAppChoice = 2;  // neither mode
    launch.jpegAppChoice = -1;
    fake::FakeShell none;
    OpenInApplication(launch, OutputFormat::Bmp, file, none);
    OpenInApplication(launch, OutputFormat::Jpeg, file, none);
    // Values other than 0 and 1 start nothing and open nothing.
    EXPECT_TRUE(none.started.empty());
    EXPECT_TRUE(none.openedFiles.empty());
}

// The JPEG goes to its configured program, and the BMP, whose choice is left as the settings give
// it, goes to the default opener.
TEST(ShowLatestFile, OpensOnlyAFileThatStillExists) {
    ScratchFolder scratch;
    AppSettings s(scratch.path());
    s.lastBmpFile = scratch.path() + "/VM-00001.bmp";
    s.lastJpegFile = scratch.path() + "/VM-00001.jpg";
    s.launch.jpegAppChoice = 1;
    s.launch.jpegAppPath = "/usr/bin/viewer";
    std::ofstream(s.lastBmpFile) << "BM";
    std::ofstream(s.lastJpegFile) << "JPG";
    fake::FakeShell shell;
    ShowLatestFile(s, OutputFormat::Bmp, shell);
    ShowLatestFile(s, OutputFormat::Jpeg, shell);
    EXPECT_EQ(shell.openedFiles, (std::vector<std::string>{s.lastBmpFile}));
    EXPECT_EQ(shell.started, (std::vector<std::vector<std::string>>{{"/usr/bin/viewer", s.lastJpegFile}}));

    // A deleted file and an emptied name both make the command do nothing.
    std::filesystem::remove(s.lastBmpFile);
    s.lastJpegFile.clear();
    fake::FakeShell after;
    ShowLatestFile(s, OutputFormat::Bmp, after);
    ShowLatestFile(s, OutputFormat::Jpeg, after);
    EXPECT_TRUE(after.openedFiles.empty());
    EXPECT_TRUE(after.started.empty());
}

TEST(OpenOutputFolder, OpensAnExistingFolderAsStored) {
    ScratchFolder scratch;
    // The folder name holds a blank and non-ASCII characters and must reach the shell exactly as
    // stored.
    SaveSettings save(scratch.path() + "/出力 フォルダ");
    std::filesystem::create_directory(save.bmpFolder);
    save.jpegFolder = scratch.path() + "/missing";
    fake::FakeShell shell;
    OpenOutputFolder(save, OutputFormat::Bmp, shell);
    OpenOutputFolder(save, OutputFormat::Jpeg, shell);
    EXPECT_EQ(shell.openedFolders, (std::vector<std::string>{save.bmpFolder}));
    // An empty folder setting opens nothing, so the count stays at the one BMP folder.
    save.jpegFolder.clear();
    OpenOutputFolder(save, OutputFormat::Jpeg, shell);
    EXPECT_EQ(shell.openedFolders.size(), 1u);
}

} // namespace
} // namespace vemaris::testing
