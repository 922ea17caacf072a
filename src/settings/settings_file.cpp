#include "settings/settings_file.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <vector>

namespace vemaris {
namespace {

constexpr const char* kFileName = "Vemaris.Dat";
constexpr std::size_t kBufferSize = 4096;

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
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

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

class FileSink final : public ByteSink {
public:
    explicit FileSink(int fd) : fd_(fd) { buffer_.reserve(kBufferSize); }
    bool Write(const std::uint8_t* data, std::size_t size) override {
        if (buffer_.size() + size > kBufferSize && !Flush()) return false;
        if (size >= kBufferSize) return WriteAll(fd_, data, size);
        buffer_.insert(buffer_.end(), data, data + size);
        return true;
    }
    bool Flush() {
        const bool ok = WriteAll(fd_, buffer_.data(), buffer_.size());
        buffer_.clear();
        return ok;
    }

private:
    int fd_;
    std::vector<std::uint8_t> buffer_;
};

class FileSource final : public ByteSource {
public:
    explicit FileSource(int fd) : fd_(fd) {}
    std::size_t Read(std::uint8_t* dst, std::size_t size) override {
        for (;;) {
            const ssize_t n = ::read(fd_, dst, size);
            if (n < 0 && errno == EINTR) continue;
            return n > 0 ? static_cast<std::size_t>(n) : 0;
        }
    }

private:
    int fd_;
};

class BufferedSource final : public ByteSource {
public:
    explicit BufferedSource(ByteSource& inner) : inner_(inner), buffer_(kBufferSize) {}
    std::size_t Read(std::uint8_t* dst, std::size_t size) override {
        if (pos_ == end_) {
            if (size >= buffer_.size()) return inner_.Read(dst, size);
            pos_ = 0;
            end_ = inner_.Read(buffer_.data(), buffer_.size());
        }
        const std::size_t n = std::min(size, end_ - pos_);
        std::copy_n(buffer_.begin() + static_cast<std::ptrdiff_t>(pos_), n, dst);
        pos_ += n;
        return n;
    }

private:
    ByteSource& inner_;
    std::vector<std::uint8_t> buffer_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
};

std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

mode_t CurrentUmask() {
    // Read, not set: calling umask() to look would race with other threads creating files.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) == 0) return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
    }
    return 022;
}

bool MakeFolders(const std::string& folder) {
    for (std::size_t at = folder.find('/', 1);; at = folder.find('/', at + 1)) {
        const std::string part = folder.substr(0, at);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
        if (at == std::string::npos) return true;
    }
}

std::string DataHome() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return xdg;  // relative values are to be ignored
    const char* home = std::getenv("HOME");
    std::string base = home && home[0] ? home : "";
    if (base.empty()) {
        if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_dir) base = pw->pw_dir;
    }
    return base + "/.local/share";
}

}  // namespace

std::string ProgramFolder() {
    std::vector<char> buf(4096);
    for (;;) {
        const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
        if (n < 0) return {};
        if (static_cast<std::size_t>(n) < buf.size()) {
            const std::string exe(buf.data(), static_cast<std::size_t>(n));
            const auto slash = exe.rfind('/');
            return slash == std::string::npos ? std::string() : exe.substr(0, slash);
        }
        buf.resize(buf.size() * 2);
    }
}

std::string SettingsFolder(const std::string& programFolder) {
    if (!programFolder.empty() && ::access(programFolder.c_str(), W_OK) == 0) return programFolder;
    const std::string folder = DataHome() + "/vemaris";
    MakeFolders(folder);  // on failure the file operations fail quietly later
    return folder;
}

std::string SettingsFilePath(const std::string& folder) { return folder + "/" + kFileName; }

bool ReplaceFile(const std::string& path, const std::function<bool(ByteSink&)>& produce) {
    std::string temp = path + ".XXXXXX";
    FileDescriptor fd(::mkostemp(temp.data(), O_CLOEXEC));
    if (fd.get() < 0) return false;

    struct stat old {};
    const mode_t mode = ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : (0666 & ~CurrentUmask());
    FileSink sink(fd.get());
    const bool ok = ::fchmod(fd.get(), mode) == 0 && produce(sink) && sink.Flush() && ::fsync(fd.get()) == 0 &&
                    fd.close() && ::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) {
        fd.close();
        ::unlink(temp.c_str());
        return false;
    }
    // Make the rename itself durable; the content already is.
    FileDescriptor dir(::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0) ::fsync(dir.get());
    return true;
}

bool AppSettings::LoadSettings(const std::string& path) {
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        // A missing file is created empty (the next save fills it); nothing to read.
        if (errno == ENOENT) {
            const int created = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (created >= 0) ::close(created);
        }
        return false;
    }
    FileSource file(fd.get());
    BufferedSource source(file);
    return ReadSettings(*this, source);
}

bool AppSettings::SaveSettingsFile(const std::string& path) const {
    return ReplaceFile(path, [this](ByteSink& sink) { return WriteSettings(*this, sink); });
}

}  // namespace vemaris
