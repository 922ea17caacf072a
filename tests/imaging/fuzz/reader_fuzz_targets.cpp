/*
 * Runs the two BMP readers on fuzz bytes by turning them into a file that can be opened by path.
 * MemoryFile holds the bytes in an anonymous memory file named through /proc/self/fd.
 * ReadWithCBmpFile traps when a returned RGB buffer is not width × height × 3 bytes long.
 * LoadWithCDibPicture draws any picture that loads into NullTarget, which reads every pixel byte.
 * Both targets return 0 on every path.
 */
#include "reader_fuzz_targets.h"

#include <string>
#include <sys/mman.h>
#include <unistd.h>

#include "imaging/bmp_file.h"
#include "imaging/dib_picture.h"

namespace vemaris::fuzz {
namespace {

// The readers take a path; an in-memory file keeps the disk out of the loop.
class MemoryFile {
public:
    MemoryFile(const std::uint8_t* data, std::size_t size) {
        // On failure fd_ is negative, and ok() makes both targets return without running a reader.
        fd_ = ::memfd_create("vemaris-fuzz", MFD_CLOEXEC);
        if (fd_ < 0) return;
        std::size_t done = 0;
        // write may take fewer bytes than asked, so this loops until all are in; an error or a
        // zero-byte write ends the loop and leaves a shorter file.
        while (done < size) {
            const ssize_t n = ::write(fd_, data + done, size - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
    }
    ~MemoryFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;
    // The path opens the same memory file again through this process's descriptor table, so it
    // works only while fd_ is open.
    std::string path() const { return "/proc/self/fd/" + std::to_string(fd_); }
    bool ok() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

class NullTarget : public DibTarget {
public:
    int paletteSize() override { return 256; }
    void setStretchMode(int) override {}
    void selectPalette(std::span<const PaletteEntry>) override {}
    void restorePalette() override {}
    void stretchPicture(const Picture& picture, int, int, int, int) override {
        // Touch every pixel so a short block would show up under the sanitizers.
        unsigned sum = 0;
        const std::size_t n = picture.stride() * static_cast<std::size_t>(picture.height());
        for (std::size_t i = 0; i < n; ++i) sum += picture.data()[i];
        sink = sum;
    }
    unsigned sink = 0;
};

} // namespace

int ReadWithCBmpFile(const std::uint8_t* data, std::size_t size) {
    MemoryFile file(data, size);
    if (!file.ok()) return 0;
    int width = 0, height = 0;
    CBmpFile reader;
    const auto rgb = reader.Read(file.path(), width, height);
    // Trapping makes the fuzzer record the input that gave a buffer of the wrong size.
    if (rgb && rgb->size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3) __builtin_trap();
    return 0;
}

int LoadWithCDibPicture(const std::uint8_t* data, std::size_t size) {
    MemoryFile file(data, size);
    if (!file.ok()) return 0;
    NullTarget target;
    CDibPicture picture(target);
    if (picture.Load(file.path())) picture.Draw(0, 0, 10, 10);
    return 0;
}

} // namespace vemaris::fuzz
