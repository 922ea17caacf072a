/*
 * Gives each fsys test its own folder under the system temp folder, made with mkdtemp and removed
 * with everything in it when the Scratch object goes. Tests build paths inside it with at(), fill
 * them with Put, and inspect them with ModeOf and IsLink. Those two use lstat, so a link is judged
 * as itself and never by its target.
 */
#pragma once
// A scratch folder per test, removed with everything in it (read-only parts included).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace vemaris::fsys::test {

namespace stdfs = std::filesystem;

class Scratch {
public:
    Scratch() {
        std::string tmpl = (stdfs::temp_directory_path() / "vemaris-fsys-XXXXXX").string();
        // root_ stays empty when mkdtemp fails.
        if (::mkdtemp(tmpl.data()) != nullptr) root_ = tmpl;
    }
    ~Scratch() {
        std::error_code ec;
        // Owner rwx is added to every real folder before removal, so folders a test left at 0500
        // or another mode without the write bit can still have their entries deleted. Links are
        // skipped, so nothing they point to outside the scratch folder is changed. Every error
        // goes into ec, so the destructor never throws.
        for (auto it = stdfs::recursive_directory_iterator(root_, ec); !ec && it != stdfs::recursive_directory_iterator();
             it.increment(ec)) {
            if (it->is_directory(ec) && !it->is_symlink(ec))
                stdfs::permissions(it->path(), stdfs::perms::owner_all, stdfs::perm_options::add, ec);
        }
        stdfs::remove_all(root_, ec);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    std::string at(const std::string& relative) const { return root_ + "/" + relative; }
    const std::string& root() const { return root_; }

private:
    std::string root_;
};

inline void Put(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

inline std::string Get(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline mode_t ModeOf(const std::string& path) {
    struct stat st {};
    // The mask keeps the setuid, setgid and sticky bits as well as rwx for all three classes. A
    // path that does not exist gives 0.
    return ::lstat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : mode_t{0};
}

inline bool IsLink(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

inline std::size_t EntriesIn(const std::string& folder) {
    // This uses the directory_iterator constructor without an error_code, so a folder that cannot
    // be opened throws instead of counting as empty.
    return static_cast<std::size_t>(
        std::distance(stdfs::directory_iterator(folder), stdfs::directory_iterator()));
}

// Sets the umask for the life of the object.
class Umask {
public:
    // umask returns the previous mask, which is kept and put back by the destructor.
    explicit Umask(mode_t mask) : old_(::umask(mask)) {}
    ~Umask() { ::umask(old_); }
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;

private:
    mode_t old_;
};

}  // namespace vemaris::fsys::test
