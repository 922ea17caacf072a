#pragma once
// Helpers shared by the settings tests: a byte-by-byte file builder that knows nothing of the
// reader, a sink that fails after a number of bytes, and sample values.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "settings/settings.h"
#include "settings/settings_archive.h"

namespace vemaris::test {

inline const std::string kFolder = "/opt";

class FileBuilder {
public:
    FileBuilder& U8(std::uint8_t v) {
        bytes.push_back(v);
        return *this;
    }
    FileBuilder& I16(std::int16_t v) {
        const auto u = static_cast<std::uint16_t>(v);
        return U8(static_cast<std::uint8_t>(u)).U8(static_cast<std::uint8_t>(u >> 8));
    }
    FileBuilder& I32(std::int32_t v) {
        const auto u = static_cast<std::uint32_t>(v);
        for (int shift = 0; shift < 32; shift += 8) U8(static_cast<std::uint8_t>(u >> shift));
        return *this;
    }
    // Narrow string, bytes taken as they are (ASCII in these tests), short length prefix.
    FileBuilder& Str(std::string_view s) {
        U8(static_cast<std::uint8_t>(s.size()));
        bytes.insert(bytes.end(), s.begin(), s.end());
        return *this;
    }
    FileBuilder& Ints(std::initializer_list<std::int32_t> values) {
        for (auto v : values) I32(v);
        return *this;
    }
    FileBuilder& List(const std::vector<std::string>& items) {
        I16(static_cast<std::int16_t>(items.size()));
        for (const auto& s : items) Str(s);
        return *this;
    }
    // LOGFONTA with an ASCII face name.
    FileBuilder& Font(const LogFont& f) {
        Ints({f.lfHeight, f.lfWidth, f.lfEscapement, f.lfOrientation, f.lfWeight});
        for (std::uint8_t b : {f.lfItalic, f.lfUnderline, f.lfStrikeOut, f.lfCharSet, f.lfOutPrecision,
                               f.lfClipPrecision, f.lfQuality, f.lfPitchAndFamily})
            U8(b);
        std::string face = f.lfFaceName;
        face.resize(32, '\0');
        bytes.insert(bytes.end(), face.begin(), face.end());
        return *this;
    }
    std::vector<std::uint8_t> bytes;
};

// Passes bytes on until `budget` is used up, then refuses everything.
class FailingSink final : public ByteSink {
public:
    FailingSink(ByteSink& inner, std::size_t budget) : inner_(inner), budget_(budget) {}
    bool Write(const std::uint8_t* data, std::size_t size) override {
        const std::size_t n = size < budget_ ? size : budget_;
        budget_ -= n;
        if (n > 0 && !inner_.Write(data, n)) return false;
        return n == size;
    }

private:
    ByteSink& inner_;
    std::size_t budget_;
};

// Every field away from its default; strings ASCII so FileBuilder can lay them out.
inline AppSettings Sample() {
    AppSettings s(kFolder);
    s.lastBmpFile = "/pics/a.bmp";
    s.lastJpegFile = "/pics/a.jpg";
    s.capture = {2, {10, 20, 410, 320}, 1, 0, 1, 1, 85, 24};
    s.save.bmpFolder = "/b";
    s.save.jpegFolder = "/j";
    s.save.fileMode = 0;
    s.save.singleName = "one";
    s.save.prefix = "CAP-";
    s.save.numbering = 1;
    s.save.nextNumber = 42;
    s.save.digits = 3;
    s.save.bmpExt = "dib";
    s.save.jpegExt = "jpeg";
    s.stamp.enabled = 1;
    s.stamp.text = "at $d";
    s.stamp.dateFormat = 3;
    s.stamp.hAlign = 2;
    s.stamp.vAlign = 1;
    s.stamp.textColor = 0x000000FF;
    s.stamp.backColor = 0x00123456;
    s.stamp.fillBackground = 0;
    s.stamp.font = {-20, 7, 900, 450, 700, 1, 1, 1, 128, 3, 2, 4, 49, "Sans"};
    s.schedule = {1, 1, 8, 30, 17, 45, 1, 15, {"09:05", "12:00"}};
    s.alarm = {1, "/snd/beep.wav"};
    s.launch = {1, 1, 1, 0, "/usr/bin/gimp", "/usr/bin/eog"};
    s.print = {1, 1, 250, 1, 1, 5, 6, 7, 8, 2, 1, 1};
    s.option.alwaysOnTop = 0;
    s.option.startupShortcut = 1;
    s.option.showTitle = 0;
    s.captureKey = {0, 1, 7, 0x7B, 6, 1, 10};
    return s;
}

}  // namespace vemaris::test
