#include "capture/path_name.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/fake/fake_dialogs.h"

namespace vemaris {
namespace {

namespace fs = std::filesystem;

TEST(FolderPart, Cases) {
    struct Case {
        const char* path;
        bool stripLastWhenNoDot;
        const char* expected;
    };
    const Case cases[] = {
        {"C:/pics/VM-00001.bmp", true, "C:/pics"},
        {"C:/pics/VM-00001.bmp", false, "C:/pics"},
        {"C:/pics.old/shot", true, "C:/pics.old/shot"},  // dot only before the last "/"
        {"C:/pics.old/shot", false, "C:/pics.old/shot"},
        {"/home/taro/pics", true, "/home/taro"},
        {"/home/taro/pics", false, "/home/taro/pics"},
        {"/home/taro/pics/", true, "/home/taro/pics"},
        {"/home/taro/pics/", false, "/home/taro/pics/"},
        {"/media/stick//VM-00001.bmp", true, "/media/stick/"},
        {"//server/share/shots/a.bmp", true, "//server/share/shots"},
        {"/home/taro/表示/ソフト.bmp", true, "/home/taro/表示"},
        {"/VM-00001.bmp", true, ""},
        {"VM-00001.bmp", true, ""},
        {"shots", true, ""},
        {"", true, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FolderPart(c.path, c.stripLastWhenNoDot), c.expected)
            << c.path << " flag " << c.stripLastWhenNoDot;
}

TEST(FileTitle, Cases) {
    struct Case {
        const char* path;
        bool keepExtension;
        const char* expected;
    };
    const Case cases[] = {
        {"C:/pics/VM-00001.bmp", true, "VM-00001.bmp"},
        {"C:/pics/VM-00001.bmp", false, "VM-00001"},
        {"/C:/WINDOWS/MSPAINT.EXE", false, "MSPAINT"},
        {"/usr/bin/gimp", false, "gimp"},
        {"/usr/bin/gimp", true, "gimp"},
        // A dot in a folder name is not the title's extension.
        {"/opt/app-2.1/BIN/VIEWER", false, "VIEWER"},
        {"/home/taro/pics/", false, ""},
        {"/home/taro/pics/", true, ""},
        {"/home/taro/表示/ソフト.bmp", false, "ソフト"},
        {"/home/taro/archive.tar.gz", false, "archive.tar"},
        {"VM-00001.bmp", false, "VM-00001"},
        {"VM-00001.bmp", true, "VM-00001.bmp"},
        {"noext", false, "noext"},
        {"/a/.hidden", false, ""},
        {"", false, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileTitle(c.path, c.keepExtension), c.expected)
            << c.path << " keep " << c.keepExtension;
    EXPECT_EQ(CPathName("/x/y.z").FileTitle(false), "y");
}

class PathOnDisk : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "vemaris-path-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    std::string at(const std::string& relative) const { return root_ + "/" + relative; }
    void writeFile(const std::string& relative) const { std::ofstream(at(relative)) << "x"; }

    std::string root_;
};

TEST_F(PathOnDisk, IsFolderAndIsFile) {
    fs::create_directory(at("dir"));
    writeFile("file.bmp");
    fs::create_symlink(at("missing"), at("dangling"));
    struct Case {
        std::string path;
        bool folder, file;
    };
    const Case cases[] = {
        {at("dir"), true, false},      {at("dir/"), true, false},
        {at("file.bmp"), false, true}, {at("missing"), false, false},
        {at("dangling"), false, false}, {"", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CPathName(c.path).IsFolder(), c.folder) << c.path;
        EXPECT_EQ(CPathName(c.path).IsFile(), c.file) << c.path;
    }
}

TEST_F(PathOnDisk, CreateFolderTreeMakesEveryFolderEndingInSlash) {
    EXPECT_TRUE(CreateFolderTree(at("a/b/c/d/e/")));
    EXPECT_TRUE(IsFolder(at("a/b/c/d/e")));

    // Japanese names (in Shift-JIS 表 and ソ end in the byte of a backslash).
    EXPECT_TRUE(CreateFolderTree(at("表示/ソフト/画像/")));
    EXPECT_TRUE(IsFolder(at("表示/ソフト/画像")));

    // The last component without a "/" is not created; the result is that of "x/".
    EXPECT_TRUE(CreateFolderTree(at("x/y")));
    EXPECT_TRUE(IsFolder(at("x")));
    EXPECT_FALSE(fs::exists(at("x/y")));

    // A leading "//" is just a path.
    EXPECT_TRUE(CreateFolderTree("/" + at("unc/like/")));
    EXPECT_TRUE(IsFolder(at("unc/like")));
}

TEST_F(PathOnDisk, CreateFolderTreeReportsTheLastAttempt) {
    writeFile("file.bmp");
    // A parent that cannot be created (a file is in the way) fails the whole tree.
    EXPECT_FALSE(CreateFolderTree(at("file.bmp/sub/deeper/")));
    EXPECT_FALSE(fs::exists(at("file.bmp/sub")));
    // A folder that is already there counts as made; a file of that name does not.
    fs::create_directories(at("have/it"));
    EXPECT_TRUE(CreateFolderTree(at("have/it/")));
    EXPECT_FALSE(CreateFolderTree(at("file.bmp/")));
    EXPECT_TRUE(CreateFolderTree("no-slash-here"));
}

TEST_F(PathOnDisk, EnsureFolderCreatesTheFolderPart) {
    EXPECT_TRUE(EnsureFolder(at("shots/2024/VM-00001.bmp")));
    EXPECT_TRUE(IsFolder(at("shots/2024")));
    EXPECT_FALSE(fs::exists(at("shots/2024/VM-00001.bmp")));

    // The settings page appends "/" to a typed folder; a dot in its name must not make the
    // doubled separator look like a failure.
    EXPECT_TRUE(EnsureFolder(at("pics.old/")));
    EXPECT_TRUE(IsFolder(at("pics.old")));

    EXPECT_TRUE(EnsureFolder("VM-00001.bmp"));  // no folder part: nothing to do
    writeFile("blocker");
    EXPECT_FALSE(EnsureFolder(at("blocker/sub/VM.bmp")));
}

TEST_F(PathOnDisk, DeleteFileSilently) {
    writeFile("VM-TEMP.bmp");
    fs::create_directory(at("dir"));
    EXPECT_TRUE(DeleteFileSilently(at("VM-TEMP.bmp")));
    EXPECT_FALSE(fs::exists(at("VM-TEMP.bmp")));
    EXPECT_FALSE(DeleteFileSilently(at("VM-TEMP.bmp")));
    EXPECT_FALSE(DeleteFileSilently(at("dir")));  // files only
    EXPECT_TRUE(IsFolder(at("dir")));
    EXPECT_FALSE(DeleteFileSilently(""));
}

TEST(BrowseForFolder, StartsAtTheFolderAndReturnsTheChoice) {
    struct Case {
        const char* path;
        const char* start;
    };
    const Case cases[] = {
        {"/home/taro/pics/VM-00001.bmp", "/home/taro/pics"},
        {"/home/taro/pics/", "/home/taro/pics"},
        {"/home/taro/pics", "/home/taro/pics"},
        {"/VM.bmp", "/VM.bmp"},  // one "/" only: nothing is taken for a file name
        {"/", "/"},
        {"", ""},
    };
    for (const Case& c : cases) {
        platform::fake::FakeDialogs dialogs;
        dialogs.answers.push_back(std::string("/media/stick"));
        EXPECT_EQ(CPathName(c.path).BrowseForFolder(dialogs), "/media/stick") << c.path;
        ASSERT_EQ(dialogs.asked.size(), 1u);
        EXPECT_EQ(dialogs.asked[0].kind, "folder");
        EXPECT_EQ(dialogs.asked[0].title, "");
        EXPECT_EQ(dialogs.asked[0].initial, c.start) << c.path;
    }
    platform::fake::FakeDialogs cancelled;
    cancelled.answers.push_back(std::nullopt);
    EXPECT_EQ(CPathName("/home/taro/pics").BrowseForFolder(cancelled), "");
}

} // namespace
} // namespace vemaris
