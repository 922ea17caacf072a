#pragma once
// A binary file opened for reading that knows its real size, so readers can check what a header
// claims against what is there before they allocate.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace vemaris {

class InputFile {
public:
    explicit InputFile(const std::string& path);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    bool isOpen() const { return file_ != nullptr; }
    std::uint64_t size() const { return size_; }
    std::uint64_t position() const { return position_; }
    // True when all `count` bytes were read.
    bool read(void* out, std::size_t count);
    bool seek(std::uint64_t offset);

private:
    std::FILE* file_ = nullptr;
    std::uint64_t size_ = 0;
    std::uint64_t position_ = 0;
};

} // namespace vemaris
