/*
 * Tests the POSIX layer. The runtime folder comes from XDG_RUNTIME_DIR when that is an absolute,
 * existing folder with mode 0700; otherwise it is a per-user folder created under /tmp.
 * FlockInstanceLock keeps one lock file per base name in that folder, and forked children check
 * that a second process is refused while the lock is held. SystemFacts covers parsing PRETTY_NAME
 * from os-release text and live queries about the machine and the running executable.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/x11/posix.h"

namespace fs = std::filesystem;
using namespace vemaris::platform::posix;

namespace {
// A unique folder under /tmp, removed with its contents when the object goes.
struct TempDir {
    fs::path path;
    TempDir() {
        char tmpl[] = "/tmp/vemaris-posix-XXXXXX";
        path = mkdtemp(tmpl);
    }
    ~TempDir() { fs::remove_all(path); }
};
} // namespace

TEST(RuntimeFolder, UsesAPrivateXdgRuntimeDirWithTrailingSlash) {
    TempDir d;
    chmod(d.path.c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", d.path.c_str(), 1);
    EXPECT_EQ(PosixFiles().tempFolder(), d.path.string() + "/");
}

TEST(RuntimeFolder, RefusesAnOpenOrMissingXdgDirAndMakesItsOwn) {
    TempDir d;
    chmod(d.path.c_str(), 0755);
    for (std::string bad : {d.path.string(), std::string("/nonexistent/run"), std::string("relative")}) {
        setenv("XDG_RUNTIME_DIR", bad.c_str(), 1);
        const std::string got = PosixFiles().tempFolder();
        // For euid 1000 this is /tmp/vemaris-1000/, made with mode 0700.
        EXPECT_EQ(got, "/tmp/vemaris-" + std::to_string(geteuid()) + "/") << bad;
        struct stat st {};
        // lstat, so a symbolic link in its place would not pass for the folder.
        ASSERT_EQ(lstat(got.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
    }
}

TEST(InstanceLock, SecondHolderIsRefusedUntilTheFirstGoes) {
    TempDir d;
    chmod(d.path.c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", d.path.c_str(), 1);
    // Held through a pointer so the lock can be let go of mid-test by reset.
    auto first = std::make_unique<FlockInstanceLock>();
    ASSERT_TRUE(first->acquire("Vemaris"));
    EXPECT_TRUE(fs::exists(d.path / "Vemaris.lock"));
    // Another process sees the lock held.
    pid_t pid = fork();
    if (pid == 0) {
        FlockInstanceLock other;
        // The child opens its own lock and reports the outcome as its exit code; _exit skips the
        // test framework's exit handlers in the copy.
        _exit(other.acquire("Vemaris") ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    FlockInstanceLock another;
    EXPECT_TRUE(another.acquire("Vemclean")) << "another base name is another lock";
    first.reset();
    FlockInstanceLock third;
    EXPECT_TRUE(third.acquire("Vemaris"));
}

// With the shared name under /tmp taken by someone else, the lock moves to the private cache
// folder, and a second process finds it there and is refused.
TEST(InstanceLock, WorksInTheFallbackFolder) {
    TempDir d;
    // An empty first candidate, a shared folder and a private cache folder, all under the test
    // tree.
    const vemaris::fsys::RuntimeCandidates candidates{"", (d.path / "tmp-vemaris").string(),
                                                      (d.path / "home/.cache/vemaris/run").string()};
    fs::create_directory(d.path / "tmp-vemaris");
    // Mode 0777 makes the shared folder open to everyone, so ChooseRuntimeFolder passes it over
    // for the cache folder.
    fs::permissions(d.path / "tmp-vemaris", fs::perms::all);  // anyone's
    // Passing the chooser to each lock makes both processes look in the same place.
    const auto folder = [&] { return vemaris::fsys::ChooseRuntimeFolder(candidates, geteuid()); };
    ASSERT_EQ(folder(), (d.path / "home/.cache/vemaris/run/").string());

    FlockInstanceLock first(folder);
    ASSERT_TRUE(first.acquire("Vemaris"));
    EXPECT_TRUE(fs::exists(d.path / "home/.cache/vemaris/run/Vemaris.lock"));
    EXPECT_FALSE(fs::exists(d.path / "tmp-vemaris/Vemaris.lock"));
    pid_t pid = fork();
    if (pid == 0) {
        FlockInstanceLock other(folder);
        _exit(other.acquire("Vemaris") ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1) << "the second copy must see the first one's lock";
}

TEST(InstanceLock, NameCannotLeaveTheFolder) {
    TempDir d;
    chmod(d.path.c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", d.path.c_str(), 1);
    FlockInstanceLock lock;
    EXPECT_TRUE(lock.acquire("../../etc/x"));
    // Each slash in the name becomes an underscore, keeping the file inside the runtime folder.
    EXPECT_TRUE(fs::exists(d.path / ".._.._etc_x.lock"));
}

TEST(SystemFacts, PrettyNameFromOsReleaseForms) {
    struct Case { const char* text; const char* want; };
    // Double quotes, single quotes, a CRLF line end, backslash escapes inside quotes, a missing
    // key and empty text.
    for (Case c : {Case{"NAME=x\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n", "Debian GNU/Linux 12 (bookworm)"},
                   Case{"PRETTY_NAME='Fedora Linux 39'\n", "Fedora Linux 39"},
                   Case{"PRETTY_NAME=Plain\r\n", "Plain"},
                   Case{"PRETTY_NAME=\"A \\\"quoted\\\" name\"\n", "A \"quoted\" name"},
                   Case{"NAME=Only\n", ""}, Case{"", ""}}) {
        EXPECT_EQ(prettyNameFromOsRelease(c.text), c.want) << c.text;
    }
}

TEST(SystemFacts, RealMachineAnswers) {
    TempDir d;
    std::ofstream(d.path / "os-release") << "ID=x\n";
    // Without PRETTY_NAME the answer falls back to Linux.
    PosixSystemInfo missing((d.path / "os-release").string());
    EXPECT_EQ(missing.osPrettyName(), "Linux");
    PosixSystemInfo info;
    EXPECT_FALSE(info.userName().empty());
    EXPECT_FALSE(info.computerName().empty());
    EXPECT_NE(info.kernelRelease().find('.'), std::string::npos);
    PosixFiles files;
    // The test binary's own path, as the running executable.
    EXPECT_EQ(fs::path(files.executablePath()).filename(), "platform_posix_test");
    EXPECT_FALSE(files.isRemovable("/proc/nonexistent/deeper"));
}
