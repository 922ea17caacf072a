// Whole writes and the atomic replacement of a file: links followed, read-only files left
// alone, modes kept, nothing half-written or left behind.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <ios>
#include <string>
#include <utility>
#include <vector>

#include "fsys/file_write.h"
#include "fsys_test_support.h"

namespace vemaris::fsys {
namespace {

using test::Get;
using test::IsLink;
using test::ModeOf;
using test::Put;

// What the fake write() answers, one step per call: n > 0 takes up to n bytes, 0 takes none,
// a negative value fails with errno = -value. Past the script it takes everything.
struct WriteScript {
    std::vector<int> steps;
    std::size_t calls = 0;
    // taken collects the accepted bytes in order, so they can be compared with what the writer
    // meant to send.
    std::string taken;
};
// The script is global because WriteAll takes a plain function pointer, which carries no context.
WriteScript g_script;
constexpr std::size_t kCallLimit = 100;  // a writer still asking by then would ask forever

// The descriptor is ignored, and size is what WriteAll still has left to send on this call.
ssize_t ScriptedWrite(int, const void* data, std::size_t size) {
    const std::size_t call = g_script.calls++;
    if (call >= kCallLimit) {
        errno = EIO;
        return -1;
    }
    // Past the script, the step equals size, so the rest is taken in a single call.
    const int step = call < g_script.steps.size() ? g_script.steps[call] : static_cast<int>(size);
    if (step < 0) {
        errno = -step;
        return -1;
    }
    // For example, a request for 10 bytes with step 3 takes "012" and returns 3.
    const std::size_t n = std::min(size, static_cast<std::size_t>(step));
    g_script.taken.append(static_cast<const char*>(data), n);
    return static_cast<ssize_t>(n);
}

// WriteAll keeps calling after a short write, retries on EINTR, and stops at any other error or at
// the first call that takes nothing.
TEST(WriteAll, AnswersOfWrite) {
    const std::string data = "0123456789";
    struct Case {
        const char* name;
        std::vector<int> steps;
        bool ok;
        std::size_t calls;
        std::string taken;
    };
    // Traced call counts: {3,1,4} takes 3, 1 and 4 bytes, then a fourth call beyond the script
    // takes the last 2. {-EINTR,-EINTR,5} retries twice, takes 5, then takes the last 5 on a
    // fourth call. {4,0,0,0} stops at the first 0, after 2 calls. A run of zeros from the start
    // fails on the first call, long before kCallLimit.
    const Case cases[] = {
        {"all at once", {}, true, 1, data},
        {"short writes go on", {3, 1, 4}, true, 4, data},
        {"interrupted, then retried", {-EINTR, -EINTR, 5}, true, 4, data},
        {"no progress is a failure", {4, 0, 0, 0}, false, 2, "0123"},
        {"no progress from the start", std::vector<int>(kCallLimit, 0), false, 1, ""},
        {"an error ends it", {2, -EIO}, false, 2, "01"},
        {"a full disk ends it", {-ENOSPC}, false, 1, ""},
    };
    for (const Case& c : cases) {
        g_script = WriteScript{c.steps, 0, {}};
        EXPECT_EQ(WriteAll(7, data.data(), data.size(), &ScriptedWrite), c.ok) << c.name;
        EXPECT_EQ(g_script.calls, c.calls) << c.name;
        EXPECT_EQ(g_script.taken, c.taken) << c.name;
    }
    // The script would have the first call take nothing, so zero calls shows that write is never
    // called for an empty buffer.
    g_script = WriteScript{{0}, 0, {}};
    EXPECT_TRUE(WriteAll(7, data.data(), 0, &ScriptedWrite)) << "nothing to write";
    EXPECT_EQ(g_script.calls, 0u);
}

TEST(WriteAll, RealDescriptors) {
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    const std::string data(100000, 'x');
    // /dev/full fails every write with ENOSPC. This call also uses WriteAll's default writer, with
    // no function passed in.
    EXPECT_FALSE(WriteAll(full, data.data(), data.size()));
    ::close(full);

    test::Scratch dir;
    const std::string path = dir.at("out");
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(WriteAll(fd, data.data(), data.size()));
    ::close(fd);
    EXPECT_EQ(Get(path), data);
}

class Replace : public ::testing::Test {
protected:
    test::Scratch dir;
    // file is initialised after dir because members initialise in declaration order. Swapping the
    // two lines would call at() on a Scratch that has not been built yet.
    std::string file = dir.at("Vemaris.Dat");
};

// FollowLinks resolves a chain of links to the final path, reading relative link text against the
// link's own folder. It returns a dangling link's target, returns a missing path unchanged, and
// returns an empty string for a loop. Results are compared after lexical normalisation, so
// spellings with ".." still match.
TEST_F(Replace, FollowLinksFindsTheFileAtTheEnd) {
    ASSERT_EQ(::mkdir(dir.at("real").c_str(), 0700), 0);
    Put(dir.at("real/target"), "t");
    ASSERT_EQ(::symlink(dir.at("real/target").c_str(), dir.at("absolute").c_str()), 0);
    ASSERT_EQ(::symlink("real/target", dir.at("relative").c_str()), 0);
    ASSERT_EQ(::symlink("relative", dir.at("chain").c_str()), 0);
    // "../absolute" is read against "real", which leads to the top-level "absolute" link and on to
    // the target.
    ASSERT_EQ(::symlink("../absolute", dir.at("real/up").c_str()), 0);
    ASSERT_EQ(::symlink("gone", dir.at("dangling").c_str()), 0);
    ASSERT_EQ(::symlink("loop-b", dir.at("loop-a").c_str()), 0);
    ASSERT_EQ(::symlink("loop-a", dir.at("loop-b").c_str()), 0);
    struct Case {
        std::string path;
        std::string want;
    };
    const Case cases[] = {
        {dir.at("real/target"), dir.at("real/target")},
        {dir.at("missing"), dir.at("missing")},
        {dir.at("absolute"), dir.at("real/target")},
        {dir.at("relative"), dir.at("real/target")},
        {dir.at("chain"), dir.at("real/target")},
        {dir.at("real/up"), dir.at("real/target")},
        {dir.at("dangling"), dir.at("gone")},
        {dir.at("loop-a"), ""},
    };
    for (const Case& c : cases) {
        const std::string got = FollowLinks(c.path);
        EXPECT_EQ(std::filesystem::path(got).lexically_normal(), std::filesystem::path(c.want).lexically_normal())
            << c.path;
    }
}

TEST_F(Replace, WritesANewFileWithTheUsualMode) {
    // The expected 0640 shows the umask is applied to the new file, with group write and every bit
    // for others masked off.
    test::Umask mask(027);
    ASSERT_TRUE(ReplaceFile(file, std::string_view("new content")));
    EXPECT_EQ(Get(file), "new content");
    EXPECT_EQ(ModeOf(file), 0640u);
    // A single entry means no temporary was left beside the file.
    EXPECT_EQ(test::EntriesIn(dir.root()), 1u);
}

TEST_F(Replace, ReplacesWhollyAndKeepsTheMode) {
    // The old content is far longer than the new, so a rewrite in place without truncating would
    // leave old bytes behind.
    Put(file, std::string(5000, 'o'));
    ASSERT_EQ(::chmod(file.c_str(), 0604), 0);
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    ASSERT_TRUE(ReplaceFile(file, std::string_view("short")));
    EXPECT_EQ(Get(file), "short");
    EXPECT_EQ(ModeOf(file), 0604u);
    struct stat after {};
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino) << "a new file renamed in, not the old one rewritten";
    EXPECT_EQ(test::EntriesIn(dir.root()), 1u);
}

// The producer writes part of the data and then reports failure. A seen descriptor of 0 or more
// shows a temporary was opened and handed over; the old file is kept and the temporary is removed.
TEST_F(Replace, FailedProduceLeavesTheOldFileAndNoTemporary) {
    Put(file, "old");
    int seen = -1;
    EXPECT_FALSE(ReplaceFile(file, [&seen](int fd) {
        seen = fd;
        return WriteAll(fd, "partial", 7) && false;
    }));
    EXPECT_GE(seen, 0);
    EXPECT_EQ(Get(file), "old");
    EXPECT_EQ(test::EntriesIn(dir.root()), 1u);
}

// Made read-only by its owner: left as it is, for root as well (the owner's write bit is
// what counts, not what root could force).
TEST_F(Replace, ReadOnlyFileIsLeftAlone) {
    // 0466 gives write to group and others but not to the owner, and it is refused like the other
    // two modes.
    for (const mode_t mode : {mode_t{0444}, mode_t{0400}, mode_t{0466}}) {
        Put(file, "kept");
        ASSERT_EQ(::chmod(file.c_str(), mode), 0);
        EXPECT_FALSE(ReplaceFile(file, std::string_view("lost"))) << std::oct << mode;
        EXPECT_EQ(Get(file), "kept") << std::oct << mode;
        EXPECT_EQ(ModeOf(file), mode);
        EXPECT_EQ(test::EntriesIn(dir.root()), 1u) << std::oct << mode;
        // Each mode is tried on a freshly made file.
        ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
        ASSERT_EQ(::unlink(file.c_str()), 0);
    }
}

// Through each kind of link, the target's content is replaced and its 0640 mode kept, while the
// link itself stays a link. The temporary is made in the target's own folder, and the single entry
// there shows it was renamed in, not left behind.
TEST_F(Replace, LinkStaysAndItsTargetIsReplacedInItsOwnFolder) {
    ASSERT_EQ(::mkdir(dir.at("dotfiles").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(dir.at("dotfiles/more").c_str(), 0700), 0);
    const std::string target = dir.at("dotfiles/more/Vemaris.Dat");
    Put(target, "old");
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> links;  // link path, what it holds
    };
    const Case cases[] = {
        {"absolute", {{file, target}}},
        {"relative", {{file, "dotfiles/more/Vemaris.Dat"}}},
        {"chain", {{file, "dotfiles/hop"}, {dir.at("dotfiles/hop"), "more/Vemaris.Dat"}}},
    };
    for (const Case& c : cases) {
        // The links are made for this case only and removed at its end, so the next case can
        // create the link at the same path.
        for (const auto& [link, value] : c.links) ASSERT_EQ(::symlink(value.c_str(), link.c_str()), 0) << c.name;
        const std::string text = std::string("through ") + c.name;
        ASSERT_TRUE(ReplaceFile(file, text)) << c.name;
        EXPECT_TRUE(IsLink(file)) << c.name;
        EXPECT_EQ(Get(target), text) << c.name;
        EXPECT_FALSE(IsLink(target)) << c.name;
        EXPECT_EQ(ModeOf(target), 0640u) << c.name;
        EXPECT_EQ(test::EntriesIn(dir.at("dotfiles/more")), 1u) << c.name << ": temporary left beside the target";
        for (const auto& link : c.links) ASSERT_EQ(::unlink(link.first.c_str()), 0);
    }
    // Only "dotfiles" is left in the root, so no temporary was left beside the link either.
    EXPECT_EQ(test::EntriesIn(dir.root()), 1u);
}

TEST_F(Replace, DanglingLinkGetsItsTargetCreated) {
    // The link text is relative, so the new file is created in the link's own folder.
    ASSERT_EQ(::symlink("elsewhere.dat", file.c_str()), 0);
    ASSERT_TRUE(ReplaceFile(file, std::string_view("made")));
    EXPECT_TRUE(IsLink(file));
    EXPECT_EQ(Get(dir.at("elsewhere.dat")), "made");
}

TEST_F(Replace, LinkToAReadOnlyFileOrALoopWritesNothing) {
    const std::string target = dir.at("target");
    Put(target, "kept");
    ASSERT_EQ(::chmod(target.c_str(), 0444), 0);
    ASSERT_EQ(::symlink("target", file.c_str()), 0);
    EXPECT_FALSE(ReplaceFile(file, std::string_view("lost")));
    EXPECT_EQ(Get(target), "kept");
    EXPECT_TRUE(IsLink(file));

    // A link that points at itself counts as a loop.
    ASSERT_EQ(::symlink("loop", dir.at("loop").c_str()), 0);
    EXPECT_FALSE(ReplaceFile(dir.at("loop"), std::string_view("lost")));
    EXPECT_TRUE(IsLink(dir.at("loop")));
    // Three entries (target, the link to it, and the loop) show that no temporary was left behind
    // by either failure.
    EXPECT_EQ(test::EntriesIn(dir.root()), 3u);
}

}  // namespace
}  // namespace vemaris::fsys
