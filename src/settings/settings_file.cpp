#include "settings/settings_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "fsys/file_write.h"
#include "fsys/folders.h"
#include "fsys/user_folders.h"

namespace vemaris {
namespace {

constexpr const char* kFileName = "Vemaris.Dat";
constexpr std::size_t kBufferSize = 4096;

class FileSink final : public ByteSink {
public:
    explicit FileSink(int fd) : fd_(fd) { buffer_.reserve(kBufferSize); }
    bool Write(const std::uint8_t* data, std::size_t size) override {
        if (buffer_.size() + size > kBufferSize && !Flush()) return false;
        if (size >= kBufferSize) return fsys::WriteAll(fd_, data, size);
        buffer_.insert(buffer_.end(), data, data + size);
        return true;
    }
    bool Flush() {
        const bool ok = fsys::WriteAll(fd_, buffer_.data(), buffer_.size());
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
    const std::string dataHome = fsys::DataHome();
    // With no home at all the program folder stays: its file operations fail quietly.
    if (dataHome.empty()) return programFolder;
    const std::string folder = dataHome + "/vemaris";
    fsys::MakeFolderTree(folder, fsys::kPrivateFolderMode);  // on failure the file operations fail quietly later
    return folder;
}

std::string SettingsFilePath(const std::string& folder) { return folder + "/" + kFileName; }

bool ReplaceFile(const std::string& path, const std::function<bool(ByteSink&)>& produce) {
    return fsys::ReplaceFile(path, [&produce](int fd) {
        FileSink sink(fd);
        return produce(sink) && sink.Flush();
    });
}

bool AppSettings::LoadSettings(const std::string& path) {
    fsys::Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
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
