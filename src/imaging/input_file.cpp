/*
 * Wraps a stdio file opened for binary reading, keeping only regular files and recording their
 * size from fstat.
 */
#include "imaging/input_file.h"

#include <sys/stat.h>

namespace vemaris {

InputFile::InputFile(const std::string& path) {
    file_ = std::fopen(path.c_str(), "rbe");
    if (!file_) return;
    struct stat st {};
    if (::fstat(::fileno(file_), &st) != 0 || !S_ISREG(st.st_mode)) {
        // Folders, pipes and devices are not picture files.
        std::fclose(file_);
        file_ = nullptr;
        return;
    }
    // size_ stays 0 when the file did not open or is not a regular file.
    size_ = static_cast<std::uint64_t>(st.st_size);
}

InputFile::~InputFile() {
    if (file_) std::fclose(file_);
}

bool InputFile::read(void* out, std::size_t count) {
    if (!file_) return false;
    const std::size_t got = std::fread(out, 1, count, file_);
    // The position advances by the bytes actually read, even when a short read returns false.
    position_ += got;
    return got == count;
}

bool InputFile::seek(std::uint64_t offset) {
    // Offsets above INT64_MAX are refused because fseeko takes a signed off_t.
    if (!file_ || offset > static_cast<std::uint64_t>(INT64_MAX)) return false;
    if (::fseeko(file_, static_cast<off_t>(offset), SEEK_SET) != 0) return false;
    position_ = offset;
    return true;
}

} // namespace vemaris
