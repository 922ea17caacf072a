#pragma once
// The settings archive: the byte layout of "Vemaris.Dat". Every version from 2.00 on is read,
// 2.22 is written. The reader and writer work over small byte interfaces so that files,
// memory buffers and failing streams all fit.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "settings/settings.h"

namespace vemaris {

class ByteSink {
public:
    virtual ~ByteSink() = default;
    // False when not all bytes could be written.
    virtual bool Write(const std::uint8_t* data, std::size_t size) = 0;
};

class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Up to size bytes into dst; 0 at the end of the data or on an error.
    virtual std::size_t Read(std::uint8_t* dst, std::size_t size) = 0;
};

class BufferSink final : public ByteSink {
public:
    bool Write(const std::uint8_t* data, std::size_t size) override {
        bytes.insert(bytes.end(), data, data + size);
        return true;
    }
    std::vector<std::uint8_t> bytes;
};

class MemorySource final : public ByteSource {
public:
    explicit MemorySource(std::span<const std::uint8_t> data) : data_(data) {}
    std::size_t Read(std::uint8_t* dst, std::size_t size) override;

private:
    std::span<const std::uint8_t> data_;
};

// The number a version string starts with ("2.02" -> 2.02; no number -> 0), read the same
// way whatever the process locale is.
double VersionNumber(std::string_view version);

// Writes the 2.22 layout; false as soon as the sink refuses a byte.
bool WriteSettings(const AppSettings& settings, ByteSink& sink);
std::vector<std::uint8_t> SerializeSettings(const AppSettings& settings);

// Reads any layout from 2.00 on over the current values. On damaged data (cut short, a length
// that cannot be satisfied, memory exhausted) settings stays exactly as it was and the result
// is false. Bytes after the last element are never read.
bool ReadSettings(AppSettings& settings, ByteSource& source);
bool ReadSettings(AppSettings& settings, std::span<const std::uint8_t> data);

}  // namespace vemaris
