// Folder trees, private folders and the choice of the runtime folder among hostile ones.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "fsys/folders.h"
#include "fsys/runtime_folder.h"
#include "fsys/user_folders.h"
#include "fsys_test_support.h"

namespace vemaris::fsys {
namespace {

using test::IsLink;
using test::ModeOf;
using test::Put;

// Each case gives the path to make, the mode for its kind, the folder that should exist once
// slashes are cleaned up, and the bits expected on it. The trailing and doubled slash cases check
// that empty names between slashes are skipped rather than made.
TEST(MakeFolderTree, MakesEveryLevelWithTheModeOfItsKind) {
    test::Scratch dir;
    // A 022 umask is in force for this test only and is restored by the Umask destructor, so the
    // result does not depend on the umask the runner inherited.
    test::Umask mask(022);
    struct Case {
        const char* name;
        std::string folder;
        mode_t mode;
        std::string deepest;
        mode_t want;
    };
    const Case cases[] = {
        {"private", dir.at("data/vemaris"), kPrivateFolderMode, dir.at("data/vemaris"), 0700},
        {"output", dir.at("shots/2024/05"), kOutputFolderMode, dir.at("shots/2024/05"), 0755},
        {"trailing slash", dir.at("t/"), kOutputFolderMode, dir.at("t"), 0755},
        {"doubled slashes", dir.at("d//e//"), kPrivateFolderMode, dir.at("d/e"), 0700},
    };
    // The cases share one scratch folder, but each makes its own tree, so no case relies on
    // another.
    for (const Case& c : cases) {
        EXPECT_TRUE(MakeFolderTree(c.folder, c.mode)) << c.name;
        EXPECT_EQ(ModeOf(c.deepest), c.want) << c.name;
    }
    // "data" came from the private case and "shots/2024" from the output case. Each intermediate
    // level therefore carries the mode passed for its own tree, not one fixed mode.
    EXPECT_EQ(ModeOf(dir.at("data")), 0700u) << "the levels above are made the same way";
    EXPECT_EQ(ModeOf(dir.at("shots/2024")), 0755u);
}

// MakeFolderTree succeeds on a folder that already exists and on the root, and leaves their modes
// alone. It fails when a regular file sits at the path or anywhere along it, and on an empty path.
TEST(MakeFolderTree, LeavesWhatIsThereAndFailsOnAFileInTheWay) {
    test::Scratch dir;
    ASSERT_EQ(::mkdir(dir.at("open").c_str(), 0755), 0);
    EXPECT_TRUE(MakeFolderTree(dir.at("open"), kPrivateFolderMode));
    EXPECT_EQ(ModeOf(dir.at("open")), 0755u) << "an existing folder keeps its mode";
    // "/" has no level left to make, so it counts as already present.
    EXPECT_TRUE(MakeFolderTree("/", kPrivateFolderMode));

    Put(dir.at("file"), "x");
    EXPECT_FALSE(MakeFolderTree(dir.at("file"), kPrivateFolderMode));
    // A file partway along the path must stop the walk, not only a file at its end.
    EXPECT_FALSE(MakeFolderTree(dir.at("file/sub/deeper"), kPrivateFolderMode));
    EXPECT_FALSE(MakeFolderTree("", kPrivateFolderMode));
}

// IsPrivateFolder needs a real folder (not a link, even when the path has a trailing slash), owned
// by the given uid, with mode 0700. Both a wider mode (0755) and a narrower one (0500) are
// refused.
TEST(IsPrivateFolder, OnlyAFolderOfTheOwnerWithMode0700) {
    test::Scratch dir;
    const uid_t me = ::geteuid();
    ASSERT_EQ(::mkdir(dir.at("mine").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(dir.at("open").c_str(), 0700), 0);
    ASSERT_EQ(::chmod(dir.at("open").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(dir.at("shut").c_str(), 0700), 0);
    ASSERT_EQ(::chmod(dir.at("shut").c_str(), 0500), 0);
    // "link" points at the private folder "mine", so a true result for it would mean the link had
    // been followed.
    ASSERT_EQ(::symlink(dir.at("mine").c_str(), dir.at("link").c_str()), 0);
    Put(dir.at("file"), "x");
    // A regular file with the same 0700 bits checks that the kind of entry is tested, not only its
    // mode.
    ASSERT_EQ(::chmod(dir.at("file").c_str(), 0700), 0);
    struct Case {
        std::string path;
        uid_t owner;
        bool want;
    };
    const Case cases[] = {
        {dir.at("mine"), me, true},
        {dir.at("mine/"), me, true},
        {dir.at("mine"), me + 1, false},  // someone else's
        {dir.at("open"), me, false},
        {dir.at("shut"), me, false},
        {dir.at("link"), me, false},
        {dir.at("link/"), me, false},
        {dir.at("file"), me, false},
        {dir.at("missing"), me, false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsPrivateFolder(c.path, c.owner), c.want) << c.path << " " << c.owner;
}

// SetUp makes a private folder for the XDG candidate and a world-writable 0777 "tmp" folder.
// Neither the shared temp path nor the cache path exists yet, so ChooseRuntimeFolder has to create
// whichever one it picks.
class RuntimeChoice : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(::mkdir(dir.at("xdg").c_str(), 0700), 0);
        ASSERT_EQ(::mkdir(dir.at("tmp").c_str(), 0777), 0);
        // The tests read these three paths back as xdgRuntimeDir, sharedTemp and cacheRun.
        candidates = {dir.at("xdg"), dir.at("tmp/vemaris-1000"), dir.at("home/.cache/vemaris/run")};
    }
    test::Scratch dir;
    RuntimeCandidates candidates;
    // This is the effective uid, which must own any folder the choice returns.
    const uid_t me = ::geteuid();
};

// A usable XDG folder is returned with a trailing slash added. Each bad value (empty, relative,
// missing, or the 0777 "tmp" folder) moves the choice to the shared temp path. That path is made
// 0700 on the first pass and found again on later ones.
TEST_F(RuntimeChoice, XdgRuntimeDirFirstThenTheSharedTempFolder) {
    EXPECT_EQ(ChooseRuntimeFolder(candidates, me), dir.at("xdg/"));
    for (const std::string& bad : {std::string(), std::string("relative/run"), dir.at("no-such"), dir.at("tmp")}) {
        candidates.xdgRuntimeDir = bad;
        EXPECT_EQ(ChooseRuntimeFolder(candidates, me), dir.at("tmp/vemaris-1000/")) << bad;
        EXPECT_EQ(ModeOf(dir.at("tmp/vemaris-1000")), 0700u);
    }
    EXPECT_FALSE(test::stdfs::exists(dir.at("home"))) << "the cache folder is made only when needed";
    EXPECT_FALSE(test::stdfs::exists(dir.at("no-such"))) << "$XDG_RUNTIME_DIR is never made";
}

// Someone got to the shared name first: the choice moves to the cache folder, leaves the
// planted thing as it is, and a second look finds the same folder again.
TEST_F(RuntimeChoice, TakenSharedTempFolderFallsBackToThePrivateCacheFolder) {
    // With no XDG value, the shared temp path is the first candidate tried, so each planted thing
    // there is met at once.
    candidates.xdgRuntimeDir.clear();
    ASSERT_EQ(::mkdir(dir.at("elsewhere").c_str(), 0700), 0);
    const std::string shared = candidates.sharedTemp;
    struct Case {
        const char* name;
        // plant puts something at the shared path and reports whether that worked. The second
        // argument is a private folder that a planted link can point to.
        bool (*plant)(const std::string& shared, const std::string& elsewhere);
        bool link;
        mode_t mode;
    };
    const Case cases[] = {
        {"folder open to others",
         [](const std::string& s, const std::string&) {
             // The folder is made 0700 and then widened with chmod, so it ends up 0777 whatever
             // the umask is.
             return ::mkdir(s.c_str(), 0700) == 0 && ::chmod(s.c_str(), 0777) == 0;
         },
         false, 0777},
        {"link to a private folder",
         [](const std::string& s, const std::string& e) { return ::symlink(e.c_str(), s.c_str()) == 0; }, true, 0777},
        {"file",
         [](const std::string& s, const std::string&) {
             Put(s, "");
             // A regular file with mode 0600 sits at the shared path.
             return ::chmod(s.c_str(), 0600) == 0;
         },
         false, 0600},
    };
    // Each case plants something, checks the choice twice, and checks that the planted thing kept
    // its kind and mode and that nothing was written into "elsewhere". It then removes the plant
    // so the next case starts clean. The cache folder made by the first case is reused by the
    // later ones.
    for (const Case& c : cases) {
        ASSERT_TRUE(c.plant(shared, dir.at("elsewhere"))) << c.name;
        const std::string got = ChooseRuntimeFolder(candidates, me);
        EXPECT_EQ(got, dir.at("home/.cache/vemaris/run/")) << c.name;
        EXPECT_TRUE(IsPrivateFolder(got, me)) << c.name;
        // The cache folder's parent is made 0700 as well, not only the last level.
        EXPECT_EQ(ModeOf(dir.at("home/.cache/vemaris")), 0700u) << c.name;
        EXPECT_EQ(ChooseRuntimeFolder(candidates, me), got) << c.name << ": found again";
        EXPECT_EQ(IsLink(shared), c.link) << c.name;
        // For the link case, ModeOf reads the link itself through lstat, and on Linux a link
        // reports 0777.
        EXPECT_EQ(ModeOf(shared), c.mode) << c.name;
        // An empty "elsewhere" shows the choice did not make its folder through the planted link.
        EXPECT_EQ(test::EntriesIn(dir.at("elsewhere")), 0u) << c.name;
        test::stdfs::remove_all(shared);
    }
}

// Each candidate is blocked in turn, and a choice with nothing usable left returns an empty
// string.
TEST_F(RuntimeChoice, NothingUsableGivesEmpty) {
    candidates.xdgRuntimeDir.clear();
    // A regular file at the shared path blocks that candidate.
    Put(candidates.sharedTemp, "");
    ASSERT_EQ(::mkdir(dir.at("home").c_str(), 0700), 0);
    // A file named ".cache" stops the cache tree being made beneath it.
    Put(dir.at("home/.cache"), "");  // no cache folder can be made
    EXPECT_EQ(ChooseRuntimeFolder(candidates, me), "");
    candidates.cacheRun.clear();  // no home at all
    EXPECT_EQ(ChooseRuntimeFolder(candidates, me), "");
    // A cache folder that is there but open to others is not taken either.
    ASSERT_EQ(::unlink(dir.at("home/.cache").c_str()), 0);
    // The cache folder now exists, but with 0755 it fails the private-folder test and is not taken
    // as it stands.
    ASSERT_TRUE(MakeFolderTree(dir.at("home/.cache/vemaris/run"), 0700));
    ASSERT_EQ(::chmod(dir.at("home/.cache/vemaris/run").c_str(), 0755), 0);
    candidates.cacheRun = dir.at("home/.cache/vemaris/run");
    EXPECT_EQ(ChooseRuntimeFolder(candidates, me), "");
    EXPECT_EQ(ChooseRuntimeFolder(candidates, me + 1), "") << "nothing of ours is someone else's";
}

// DefaultRuntimeCandidates reads the environment when it is called. The shared temp name comes
// from the effective uid, the XDG value is copied as it is (empty when unset), and the cache path
// goes under CacheHome, or stays empty when CacheHome is empty.
TEST(RuntimeFolder, DefaultCandidatesFollowTheEnvironment) {
    const RuntimeCandidates c = DefaultRuntimeCandidates();
    EXPECT_EQ(c.sharedTemp, "/tmp/vemaris-" + std::to_string(::geteuid()));
    const char* xdg = std::getenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(c.xdgRuntimeDir, xdg ? xdg : "");
    const std::string cache = CacheHome();
    EXPECT_EQ(c.cacheRun, cache.empty() ? std::string() : cache + "/vemaris/run");
}

}  // namespace
}  // namespace vemaris::fsys
