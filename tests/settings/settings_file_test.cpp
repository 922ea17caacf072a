// The settings file on disk: where it lives, loading whatever is there, replacing it safely.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "settings/settings_file.h"
#include "settings_test_support.h"

namespace vemaris {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Each test gets its own folder from mkdtemp, and path_ is the settings file that folder would
// hold.
class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "vemaris-settings-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        path_ = SettingsFilePath(dir_);
    }
    void TearDown() override {
        std::error_code ec;
        // Some tests take away write permission on the folder, so it is given back to the owner
        // first or remove_all could not delete the contents. Errors are dropped through ec.
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir_, ec);
    }

    static void Put(const std::string& path, const Bytes& bytes) {
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
    }
    static Bytes Get(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Counts everything in the folder, so a temporary file left by a save shows up as an extra
    // entry.
    std::size_t EntriesInFolder() const {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()));
    }

    std::string dir_;
    std::string path_;
};

TEST_F(SettingsFile, MissingFileIsCreatedEmptyAndDefaultsStay) {
    AppSettings s(test::kFolder);
    // A missing file is not a successful load, yet LoadSettings leaves an empty file behind and
    // the defaults untouched.
    EXPECT_FALSE(s.LoadSettings(path_));
    EXPECT_EQ(s, AppSettings(test::kFolder));
    ASSERT_TRUE(fs::exists(path_));
    EXPECT_EQ(fs::file_size(path_), 0u);
}

TEST_F(SettingsFile, UnreadableOrBrokenFilesGiveTheDefaults) {
    const Bytes good = SerializeSettings(test::Sample());
    // The three cases are an empty file, a file cut in the stamp record, and a long-form count far
    // beyond the seven bytes held.
    const std::pair<const char*, Bytes> cases[] = {
        {"empty", {}},
        {"cut in the stamp record", Bytes(good.begin(), good.begin() + 150)},
        {"impossible string length", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}},
    };
    for (const auto& [what, bytes] : cases) {
        Put(path_, bytes);
        AppSettings s(test::kFolder);
        EXPECT_FALSE(s.LoadSettings(path_)) << what;
        EXPECT_EQ(s, AppSettings(test::kFolder)) << what;
    }
    AppSettings s(test::kFolder);
    // A folder at the path, and a path under folders that do not exist, are refused without
    // changing s.
    EXPECT_FALSE(s.LoadSettings(dir_)) << "a folder";
    EXPECT_FALSE(s.LoadSettings(dir_ + "/no/such/folder/Vemaris.Dat"));
    EXPECT_EQ(s, AppSettings(test::kFolder));
}

TEST_F(SettingsFile, SaveThenLoadGivesBackEverything) {
    ASSERT_TRUE(test::Sample().SaveSettingsFile(path_));
    EXPECT_EQ(Get(path_), SerializeSettings(test::Sample()));
    AppSettings s(test::kFolder);
    EXPECT_TRUE(s.LoadSettings(path_));
    EXPECT_EQ(s, test::Sample());
}

TEST_F(SettingsFile, SaveReplacesALongerFileWholly) {
    Put(path_, Bytes(4000, 0x5A));
    // The 4000-byte file must end at 381 bytes, with no stale tail and no second entry left in the
    // folder.
    ASSERT_TRUE(AppSettings(test::kFolder).SaveSettingsFile(path_));
    EXPECT_EQ(fs::file_size(path_), 381u);
    EXPECT_EQ(EntriesInFolder(), 1u);
}

TEST_F(SettingsFile, FailedWriteLeavesThePreviousFile) {
    const Bytes previous = SerializeSettings(test::Sample());
    Put(path_, previous);
    AppSettings next(test::kFolder);
    next.save.bmpFolder = std::string(5000, 'n');  // more than one buffer's worth
    const std::size_t size = SerializeSettings(next).size();
    // The sink fails at the start, after one byte, at a buffer boundary and at the last byte. Each
    // case must leave the earlier file's bytes and no temporary file.
    for (std::size_t budget : {std::size_t{0}, std::size_t{1}, std::size_t{4096}, size - 1}) {
        const bool ok = ReplaceFile(path_, [&](ByteSink& sink) {
            test::FailingSink failing(sink, budget);
            return WriteSettings(next, failing);
        });
        EXPECT_FALSE(ok) << budget;
        EXPECT_EQ(Get(path_), previous) << budget;
        EXPECT_EQ(EntriesInFolder(), 1u) << "temporary file left after failing at " << budget;
    }
}

// A file-size limit makes write() fail part way, as a full disk does.
TEST_F(SettingsFile, FullDiskLeavesThePreviousFile) {
    const Bytes previous = SerializeSettings(AppSettings(test::kFolder));
    Put(path_, previous);
    AppSettings next = test::Sample();
    next.lastBmpFile = std::string(10000, 'x');

    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Past the limit, SIGXFSZ would end the process; with it ignored, the write fails instead.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // The new file is over 10000 bytes, so the 1000-byte limit stops it part way.
    small.rlim_cur = 1000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool ok = next.SaveSettingsFile(path_);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(ok);
    EXPECT_EQ(Get(path_), previous);
    EXPECT_EQ(EntriesInFolder(), 1u);
}

// Root writes into read-only folders: as root, the folder and the file are handed to an
// ordinary user and the save is made by a child process running as that user.
constexpr uid_t kOrdinaryUser = 65534;  // nobody

bool SaveAsOrdinaryUser(const AppSettings& s, const std::string& path) {
    // When not root, the save runs in this process, and the folder's permissions already apply to
    // it.
    if (::geteuid() != 0) return s.SaveSettingsFile(path);
    const pid_t child = ::fork();
    if (child == 0) {
        // The group is changed first, because once the user is no longer root, setresgid would be
        // refused. The child exits with 2 if it could not drop root, 1 if the save worked and 0 if
        // it failed. _exit skips the child's copy of the test framework's exit handlers.
        const bool dropped = ::setresgid(kOrdinaryUser, kOrdinaryUser, kOrdinaryUser) == 0 &&
                             ::setresuid(kOrdinaryUser, kOrdinaryUser, kOrdinaryUser) == 0;
        ::_exit(!dropped ? 2 : s.SaveSettingsFile(path) ? 1 : 0);
    }
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 2) << "could not become an ordinary user";
    // A child that was killed, or that could not drop root, counts as a failed save.
    return WIFEXITED(status) && WEXITSTATUS(status) == 1;
}

TEST_F(SettingsFile, ReadOnlyFolderLeavesThePreviousFile) {
    const Bytes previous = SerializeSettings(AppSettings(test::kFolder));
    Put(path_, previous);
    if (::geteuid() == 0) {
        // As root, the folder and file go to the ordinary user, so the child can save there until
        // the folder is made read-only.
        ASSERT_EQ(::chown(dir_.c_str(), kOrdinaryUser, kOrdinaryUser), 0);
        ASSERT_EQ(::chown(path_.c_str(), kOrdinaryUser, kOrdinaryUser), 0);
    }
    // The same user saves into the folder while it may write there.
    ASSERT_TRUE(SaveAsOrdinaryUser(AppSettings(test::kFolder), path_));
    // Defaults saved over defaults give the same bytes; this step shows only that the user could
    // save here.
    ASSERT_EQ(Get(path_), previous);

    // With the folder's write bit gone, the save must fail and leave the earlier bytes.
    fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_FALSE(SaveAsOrdinaryUser(test::Sample(), path_));
    EXPECT_EQ(Get(path_), previous);
}

TEST_F(SettingsFile, SaveKeepsTheModeOfTheFileItReplaces) {
    // umask 027 gives a newly created file 0666 & ~027 = 0640.
    const mode_t oldMask = ::umask(027);
    ASSERT_TRUE(AppSettings(test::kFolder).SaveSettingsFile(path_));
    EXPECT_EQ(fs::status(path_).permissions(), static_cast<fs::perms>(0640));
    ::umask(oldMask);

    // An existing file keeps its own mode, here 0604, rather than one taken from the umask.
    fs::permissions(path_, static_cast<fs::perms>(0604));
    ASSERT_TRUE(test::Sample().SaveSettingsFile(path_));
    EXPECT_EQ(fs::status(path_).permissions(), static_cast<fs::perms>(0604));
}

// The user made the file read-only: it stays as it is (root included), and saving says no.
TEST_F(SettingsFile, ReadOnlyFileIsNotRewritten) {
    const Bytes previous = SerializeSettings(AppSettings(test::kFolder));
    Put(path_, previous);
    // Root passes permission checks, so when run as root this passes only if the save itself
    // refuses a file with no write bits.
    fs::permissions(path_, static_cast<fs::perms>(0444));
    const AppSettings sample = test::Sample();
    EXPECT_FALSE(sample.SaveSettingsFile(path_));
    EXPECT_EQ(Get(path_), previous);
    EXPECT_EQ(fs::status(path_).permissions(), static_cast<fs::perms>(0444));
    // The settings object that was saved is not altered by the refusal.
    EXPECT_EQ(sample, test::Sample());
    EXPECT_EQ(EntriesInFolder(), 1u);
}

// A settings file kept elsewhere through a link: the link stays, the file it names is saved.
TEST_F(SettingsFile, LinkedFileStaysALinkAndItsTargetIsSaved) {
    const std::string real = dir_ + "/kept/Vemaris.Dat";
    fs::create_directory(dir_ + "/kept");
    Put(real, SerializeSettings(AppSettings(test::kFolder)));
    fs::permissions(real, static_cast<fs::perms>(0600));
    // The link target is relative, so it is resolved from the link's folder to kept/Vemaris.Dat
    // under dir_.
    fs::create_symlink("kept/Vemaris.Dat", path_);
    ASSERT_TRUE(test::Sample().SaveSettingsFile(path_));
    EXPECT_TRUE(fs::is_symlink(path_));
    EXPECT_EQ(Get(real), SerializeSettings(test::Sample()));
    EXPECT_EQ(fs::status(real).permissions(), static_cast<fs::perms>(0600));
    // No temporary file may be left beside the target either.
    EXPECT_EQ(static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_ + "/kept"), fs::directory_iterator())),
              1u);
}

TEST_F(SettingsFile, SettingsFolderFallsBackToTheDataFolder) {
    // A folder that exists and can be written to is used as it is.
    EXPECT_EQ(SettingsFolder(dir_), dir_);
    EXPECT_EQ(SettingsFilePath("/opt"), "/opt/Vemaris.Dat");

    // The values are copied into strings now, because setenv may invalidate the pointers getenv
    // returned.
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    const char* oldHome = std::getenv("HOME");
    const std::string keepXdg = oldXdg ? oldXdg : "";
    const std::string keepHome = oldHome ? oldHome : "";
    // A folder that does not exist forces the fallback.
    const std::string unwritable = dir_ + "/not-there";

    ::setenv("XDG_DATA_HOME", (dir_ + "/data").c_str(), 1);
    // The fallback is $XDG_DATA_HOME/vemaris, created if it is missing.
    EXPECT_EQ(SettingsFolder(unwritable), dir_ + "/data/vemaris");
    EXPECT_TRUE(fs::is_directory(dir_ + "/data/vemaris"));

    ::setenv("XDG_DATA_HOME", "relative/is/ignored", 1);
    ::setenv("HOME", (dir_ + "/home").c_str(), 1);
    // A relative XDG_DATA_HOME is passed over for $HOME/.local/share/vemaris.
    EXPECT_EQ(SettingsFolder(unwritable), dir_ + "/home/.local/share/vemaris");
    EXPECT_TRUE(fs::is_directory(dir_ + "/home/.local/share/vemaris"));

    // Each variable is put back as it was, or removed if it was unset, so later tests see the
    // original environment.
    oldXdg ? ::setenv("XDG_DATA_HOME", keepXdg.c_str(), 1) : ::unsetenv("XDG_DATA_HOME");
    oldHome ? ::setenv("HOME", keepHome.c_str(), 1) : ::unsetenv("HOME");
}

TEST(SettingsFolders, ProgramFolderIsTheExecutablesFolder) {
    const std::string folder = ProgramFolder();
    ASSERT_FALSE(folder.empty());
    // The folder has no trailing slash and holds the running test executable, settings_test.
    EXPECT_NE(folder.back(), '/');
    EXPECT_TRUE(fs::exists(fs::path(folder) / "settings_test"));
}

}  // namespace
}  // namespace vemaris
