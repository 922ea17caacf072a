#pragma once
// Writing files whole: every byte of a buffer, and replacing a file so that readers see either
// the old content or the new, never a mixture.
#include <sys/types.h>
#include <unistd.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace vemaris::fsys {

// An open file descriptor, closed when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    // Closes now and reports whether the close went well (delayed write errors show here).
    bool close() {
        const int fd = fd_;
        fd_ = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int fd_;
};

// The write(2) call WriteAll makes; tests put in one that misbehaves.
using WriteCall = ssize_t (*)(int fd, const void* data, std::size_t size);

// Writes all `size` bytes to `fd`, going on after short writes and retrying after EINTR.
// False on any other error, and when write() makes no progress (returns 0), which would
// otherwise be asked again forever.
bool WriteAll(int fd, const void* data, std::size_t size, WriteCall write = &::write);

// The file a path names once every symbolic link on the last component is followed (a
// chain too; a relative link is taken from its own folder). The path itself when it is not
// a link or does not exist; "" for a loop or a link that cannot be read.
std::string FollowLinks(const std::string& path);

// Replaces the file at `path` with what `produce` writes into the descriptor it is given. The
// content goes to a temporary file beside the file, is flushed to the disk and renamed over
// it, so a failure at any step (including `produce` returning false) leaves the old file as it
// was and no temporary file behind.
// - A symbolic link stays: its target is replaced, in the target's own folder.
// - A file this user may not write (its owner's write bit cleared counts even for root) is
//   left alone, and the call fails.
// - The replacement keeps the permission bits of the file it replaces; a new file gets
//   0666 less the umask.
bool ReplaceFile(const std::string& path, const std::function<bool(int fd)>& produce);
bool ReplaceFile(const std::string& path, std::string_view content);

}  // namespace vemaris::fsys
