#pragma once
// A path string with the folder and file operations that outputs and the save settings need.
// The separator is "/"; a path beginning with "//" is an ordinary path.
#include <string>
#include <utility>

namespace vemaris {
namespace platform {
class Dialogs;
}

// Folder part. No "/" gives "". Otherwise everything before the last "/" when the last
// component has an extension, or when it has no dot anywhere and `stripLastWhenNoDot` is set;
// else (a dot only before the last "/", or no dot and the flag off) the whole path.
std::string FolderPart(const std::string& path, bool stripLastWhenNoDot);

// File title: the text after the last "/" ("" when the path ends with it), without the text
// from the last dot on unless `keepExtension` is set.
std::string FileTitle(const std::string& path, bool keepExtension);

bool IsFolder(const std::string& path);  // an existing folder
bool IsFile(const std::string& path);    // an existing entry that is not a folder

// Creates every folder that ends at a "/" of `path`, in order; a last component without a
// trailing "/" is left alone. Returns the outcome of the last attempt (true when none was made);
// an attempt that meets an existing folder counts as success.
bool CreateFolderTree(const std::string& path);

// Creates the folders of the path's folder part; true when there is no folder part.
bool EnsureFolder(const std::string& path);

// Removes a file at once (no trash, no question). True on success.
bool DeleteFileSilently(const std::string& path);

class CPathName {
public:
    CPathName() = default;
    explicit CPathName(std::string path) : path_(std::move(path)) {}

    const std::string& path() const { return path_; }
    void setPath(std::string path) { path_ = std::move(path); }

    std::string FolderPart(bool stripLastWhenNoDot) const {
        return vemaris::FolderPart(path_, stripLastWhenNoDot);
    }
    std::string FileTitle(bool keepExtension) const {
        return vemaris::FileTitle(path_, keepExtension);
    }
    bool IsFolder() const { return vemaris::IsFolder(path_); }
    bool IsFile() const { return vemaris::IsFile(path_); }
    bool CreateFolderTree() const { return vemaris::CreateFolderTree(path_); }
    bool EnsureFolder() const { return vemaris::EnsureFolder(path_); }

    // Lets the user pick a folder, starting at this path (its file name and trailing "/"
    // removed). Returns the chosen folder, or "" when the user cancels.
    std::string BrowseForFolder(platform::Dialogs& dialogs) const;

    // The folder the picker starts at.
    std::string BrowseStartPath() const;

private:
    std::string path_;
};

} // namespace vemaris
