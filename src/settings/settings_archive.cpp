#include "settings/settings_archive.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>

#include "settings/text_codec.h"

namespace vemaris {
namespace {

constexpr std::string_view kWrittenVersion = "2.22";
constexpr std::size_t kFaceNameBytes = 32;
constexpr std::uint8_t kLongLength = 0xFF;
constexpr std::uint16_t kWideMarker = 0xFFFE;
constexpr std::uint16_t kLongerLength = 0xFFFF;

struct ArchiveError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

bool IsCp932LeadByte(std::uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

std::size_t Utf8SequenceLength(std::uint8_t lead) {
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 1;
}

// The face name field: CP932, at most 31 bytes cut on a character boundary, so there is
// always room for the terminator. A character CP932 lacks becomes '?'.
std::string FaceNameBytes(std::string_view utf8) {
    std::string cp;
    if (auto all = Utf8ToCp932(utf8)) {
        cp = std::move(*all);
    } else {
        for (std::size_t i = 0; i < utf8.size();) {
            const std::size_t n = std::min(Utf8SequenceLength(static_cast<std::uint8_t>(utf8[i])),
                                           utf8.size() - i);
            cp += Utf8ToCp932(utf8.substr(i, n)).value_or("?");
            i += n;
        }
    }
    std::size_t end = 0;
    for (std::size_t i = 0; i < cp.size();) {
        const std::size_t n = IsCp932LeadByte(static_cast<std::uint8_t>(cp[i])) ? 2 : 1;
        if (i + n > kFaceNameBytes - 1 || cp[i] == '\0') break;
        i += n;
        end = std::min(i, cp.size());
    }
    cp.resize(end);
    return cp;
}

class ArchiveWriter {
public:
    explicit ArchiveWriter(ByteSink& sink) : sink_(sink) {}
    bool ok() const { return ok_; }

    void Bytes(const std::uint8_t* data, std::size_t size) {
        if (ok_ && size > 0) ok_ = sink_.Write(data, size);
    }
    void Bytes(std::string_view s) { Bytes(reinterpret_cast<const std::uint8_t*>(s.data()), s.size()); }
    void U8(std::uint8_t v) { Bytes(&v, 1); }
    void U16(std::uint16_t v) {
        const std::uint8_t b[2] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)};
        Bytes(b, 2);
    }
    void U32(std::uint32_t v) {
        const std::uint8_t b[4] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                                   static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
        Bytes(b, 4);
    }
    void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
    void I16(std::int16_t v) { U16(static_cast<std::uint16_t>(v)); }

    void Length(std::size_t n) {
        if (n > std::numeric_limits<std::uint32_t>::max()) {
            ok_ = false;
        } else if (n < kLongLength) {
            U8(static_cast<std::uint8_t>(n));
        } else if (n < kWideMarker) {
            U8(kLongLength);
            U16(static_cast<std::uint16_t>(n));
        } else {
            U8(kLongLength);
            U16(kLongerLength);
            U32(static_cast<std::uint32_t>(n));
        }
    }

    // CP932 when it holds the text exactly, else the wide form (marker, a length in UTF-16
    // units, UTF-16LE). Text that is not even UTF-8 goes out as it is.
    void String(std::string_view utf8) {
        if (auto cp = Utf8ToCp932(utf8)) {
            Length(cp->size());
            Bytes(*cp);
        } else if (auto wide = Utf8ToUtf16Le(utf8)) {
            U8(kLongLength);
            U16(kWideMarker);
            Length(wide->size() / 2);
            Bytes(*wide);
        } else {
            Length(utf8.size());
            Bytes(utf8);
        }
    }

    void StringList(const std::vector<std::string>& list) {
        if (list.size() < kLongerLength) {
            U16(static_cast<std::uint16_t>(list.size()));
        } else if (list.size() <= std::numeric_limits<std::uint32_t>::max()) {
            U16(kLongerLength);
            U32(static_cast<std::uint32_t>(list.size()));
        } else {
            ok_ = false;
        }
        for (const auto& s : list) String(s);
    }

    void Rectangle(const Rect& r) {
        I32(r.left);
        I32(r.top);
        I32(r.right);
        I32(r.bottom);
    }

    void Font(const LogFont& f) {
        I32(f.lfHeight);
        I32(f.lfWidth);
        I32(f.lfEscapement);
        I32(f.lfOrientation);
        I32(f.lfWeight);
        for (std::uint8_t b : {f.lfItalic, f.lfUnderline, f.lfStrikeOut, f.lfCharSet, f.lfOutPrecision,
                               f.lfClipPrecision, f.lfQuality, f.lfPitchAndFamily})
            U8(b);
        std::string face = FaceNameBytes(f.lfFaceName);
        face.resize(kFaceNameBytes, '\0');
        Bytes(face);
    }

private:
    ByteSink& sink_;
    bool ok_ = true;
};

class ArchiveReader {
public:
    explicit ArchiveReader(ByteSource& source) : source_(source) {}

    void Exactly(std::uint8_t* dst, std::size_t size) {
        while (size > 0) {
            const std::size_t n = source_.Read(dst, size);
            if (n == 0) throw ArchiveError("settings data ends early");
            dst += n;
            size -= n;
        }
    }
    // Grows with the data actually there, so a huge length in a short file costs nothing.
    std::string Bytes(std::uint64_t size) {
        std::string out;
        constexpr std::uint64_t kChunk = 64 * 1024;
        while (size > 0) {
            const auto n = static_cast<std::size_t>(std::min(size, kChunk));
            const std::size_t at = out.size();
            out.resize(at + n);
            Exactly(reinterpret_cast<std::uint8_t*>(out.data() + at), n);
            size -= n;
        }
        return out;
    }
    std::uint8_t U8() {
        std::uint8_t b = 0;
        Exactly(&b, 1);
        return b;
    }
    std::uint16_t U16() {
        std::uint8_t b[2];
        Exactly(b, 2);
        return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
    }
    std::uint32_t U32() {
        std::uint8_t b[4];
        Exactly(b, 4);
        return static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
               (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
    }
    std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
    std::int16_t I16() { return static_cast<std::int16_t>(U16()); }

    // The length and whether the wide marker came first.
    std::uint32_t Length(bool& wide) {
        const std::uint8_t b = U8();
        if (b < kLongLength) return b;
        const std::uint16_t w = U16();
        if (w == kWideMarker) {
            if (wide) throw ArchiveError("repeated wide-string marker");
            wide = true;
            return Length(wide);
        }
        if (w < kLongerLength) return w;
        return U32();
    }

    // The bytes as stored: CP932 for the narrow form, the wide form turned into CP932 where
    // it fits (version strings are compared byte for byte).
    std::string RawString() {
        bool wide = false;
        const std::uint32_t n = Length(wide);
        if (!wide) return Bytes(n);
        std::string utf8 = Utf16LeToUtf8(Bytes(std::uint64_t{n} * 2));
        return Utf8ToCp932(utf8).value_or(utf8);
    }

    std::string String() {
        bool wide = false;
        const std::uint32_t n = Length(wide);
        return wide ? Utf16LeToUtf8(Bytes(std::uint64_t{n} * 2)) : Cp932ToUtf8(Bytes(n));
    }

    std::vector<std::string> StringList() {
        std::uint32_t count = U16();
        if (count == kLongerLength) count = U32();
        std::vector<std::string> list;
        for (std::uint32_t i = 0; i < count; ++i) list.push_back(String());
        return list;
    }

    Rect Rectangle() {
        Rect r;
        r.left = I32();
        r.top = I32();
        r.right = I32();
        r.bottom = I32();
        return r;
    }

    LogFont Font() {
        LogFont f;
        f.lfHeight = I32();
        f.lfWidth = I32();
        f.lfEscapement = I32();
        f.lfOrientation = I32();
        f.lfWeight = I32();
        f.lfItalic = U8();
        f.lfUnderline = U8();
        f.lfStrikeOut = U8();
        f.lfCharSet = U8();
        f.lfOutPrecision = U8();
        f.lfClipPrecision = U8();
        f.lfQuality = U8();
        f.lfPitchAndFamily = U8();
        std::string face = Bytes(kFaceNameBytes);
        face.resize(std::min(face.find('\0'), face.size()));
        f.lfFaceName = Cp932ToUtf8(face);
        return f;
    }

private:
    ByteSource& source_;
};

// ---- writing, 2.22 -------------------------------------------------------------------------

void Write(ArchiveWriter& ar, const CaptureSettings& s) {
    ar.String(kWrittenVersion);
    ar.I32(s.area);
    ar.Rectangle(s.userRect);
    for (std::int32_t v : {s.includeCursor, s.outputBmp, s.outputJpeg, s.outputClipboard, s.jpegQuality, s.colorBits})
        ar.I32(v);
}

void Write(ArchiveWriter& ar, const SaveSettings& s) {
    ar.String(kWrittenVersion);
    ar.String(s.bmpFolder);
    ar.String(s.jpegFolder);
    ar.I32(s.fileMode);
    ar.String(s.singleName);
    ar.String(s.prefix);
    ar.I32(s.numbering);
    ar.I32(s.nextNumber);
    ar.I32(s.digits);
    ar.String(s.bmpExt);
    ar.String(s.jpegExt);
}

void Write(ArchiveWriter& ar, const StampSettings& s) {
    ar.String(kWrittenVersion);
    ar.I32(s.enabled);
    ar.String(s.text);
    for (std::int32_t v : {s.dateFormat, s.hAlign, s.vAlign, s.textColor, s.backColor, s.fillBackground}) ar.I32(v);
    ar.Font(s.font);
}

// No version string of its own; interval comes before unit in the file.
void Write(ArchiveWriter& ar, const ScheduleSettings& s) {
    for (std::int32_t v : {s.enabled, s.mode, s.fromHour, s.fromMinute, s.toHour, s.toMinute, s.interval, s.unit})
        ar.I32(v);
    ar.StringList(s.times);
}

void Write(ArchiveWriter& ar, const AlarmSettings& s) {
    ar.String(kWrittenVersion);
    ar.I32(s.enabled);
    ar.String(s.soundFile);
}

void Write(ArchiveWriter& ar, const LaunchSettings& s) {
    ar.String(kWrittenVersion);
    for (std::int32_t v : {s.afterAutoCapture, s.afterManualCapture, s.bmpAppChoice, s.jpegAppChoice}) ar.I32(v);
    ar.String(s.bmpAppPath);
    ar.String(s.jpegAppPath);
}

void Write(ArchiveWriter& ar, const PrintSettings& s) {
    ar.String(kWrittenVersion);
    for (std::int32_t v : {s.enabled, s.sizeMode, s.scalePercent, s.autoOrientation, s.orientation}) ar.I32(v);
    ar.Rectangle(Rect{s.marginLeft, s.marginTop, s.marginRight, s.marginBottom});
    for (std::int32_t v : {s.hAlign, s.vAlign, s.showPrintDialog}) ar.I32(v);
}

// The legacy fields are never written.
void Write(ArchiveWriter& ar, const OptionSettings& s) {
    ar.String(kWrittenVersion);
    for (std::int32_t v : {s.alwaysOnTop, s.startupShortcut, s.showTitle}) ar.I32(v);
}

void Write(ArchiveWriter& ar, const CaptureKeySettings& s) {
    for (std::int32_t v : {s.enabled, s.keyMode, s.reserved}) ar.I32(v);
    ar.I16(s.hotKeyCode);
    ar.I16(s.hotKeyModifiers);
    ar.I32(s.delayed);
    ar.I32(s.delaySeconds);
}

// ---- reading, 2.00 to 2.22 -----------------------------------------------------------------
// Fields a version lacks keep the value they had. Records with a version string of their own
// decide on it; the rest decide on the file's top-level version.

double RecordVersion(ArchiveReader& ar) { return VersionNumber(ar.RawString()); }

void Read(ArchiveReader& ar, CaptureSettings& s) {
    const double r = RecordVersion(ar);
    s.area = ar.I32();
    s.userRect = ar.Rectangle();
    if (r >= 2.01) s.includeCursor = ar.I32();
    s.outputBmp = ar.I32();
    s.outputJpeg = ar.I32();
    s.outputClipboard = ar.I32();
    s.jpegQuality = ar.I32();
    s.colorBits = ar.I32();
}

void Read(ArchiveReader& ar, SaveSettings& s) {
    const double r = RecordVersion(ar);
    s.bmpFolder = ar.String();
    s.jpegFolder = ar.String();
    s.fileMode = ar.I32();
    s.singleName = ar.String();
    s.prefix = ar.String();
    s.numbering = ar.I32();
    s.nextNumber = ar.I32();
    s.digits = ar.I32();
    if (r >= 2.01) {
        s.bmpExt = ar.String();
        s.jpegExt = ar.String();
    } else {
        s.bmpExt = "bmp";
        s.jpegExt = "jpg";
    }
}

void Read(ArchiveReader& ar, StampSettings& s) {
    ar.RawString();
    s.enabled = ar.I32();
    s.text = ar.String();
    s.dateFormat = ar.I32();
    s.hAlign = ar.I32();
    s.vAlign = ar.I32();
    s.textColor = ar.I32();
    s.backColor = ar.I32();
    s.fillBackground = ar.I32();
    s.font = ar.Font();
}

// `unit` came with 2.02; this one test compares the version text byte by byte, as files of
// that time were checked.
void Read(ArchiveReader& ar, ScheduleSettings& s, const std::string& topVersion) {
    s.enabled = ar.I32();
    s.mode = ar.I32();
    s.fromHour = ar.I32();
    s.fromMinute = ar.I32();
    s.toHour = ar.I32();
    s.toMinute = ar.I32();
    s.interval = ar.I32();
    if (topVersion >= std::string_view("2.02")) s.unit = ar.I32();
    s.times = ar.StringList();
}

void Read(ArchiveReader& ar, AlarmSettings& s) {
    ar.RawString();
    s.enabled = ar.I32();
    s.soundFile = ar.String();
}

void Read(ArchiveReader& ar, LaunchSettings& s) {
    ar.RawString();
    s.afterAutoCapture = ar.I32();
    s.afterManualCapture = ar.I32();
    s.bmpAppChoice = ar.I32();
    s.jpegAppChoice = ar.I32();
    s.bmpAppPath = ar.String();
    s.jpegAppPath = ar.String();
}

void Read(ArchiveReader& ar, PrintSettings& s) {
    const double r = RecordVersion(ar);
    s.enabled = ar.I32();
    s.sizeMode = ar.I32();
    s.scalePercent = ar.I32();
    if (r >= 2.22) s.autoOrientation = ar.I32();
    s.orientation = ar.I32();
    const Rect m = ar.Rectangle();
    s.marginLeft = m.left;
    s.marginTop = m.top;
    s.marginRight = m.right;
    s.marginBottom = m.bottom;
    s.hAlign = ar.I32();
    s.vAlign = ar.I32();
    s.showPrintDialog = ar.I32();
}

void Read(ArchiveReader& ar, OptionSettings& s) {
    const double r = RecordVersion(ar);
    s.alwaysOnTop = ar.I32();
    s.startupShortcut = ar.I32();
    s.showTitle = ar.I32();
    if (r < 2.20) {
        s.legacyKeyCapture = ar.I32();
        if (r >= 2.02) {
            s.legacyDelayed = ar.I32();
            s.legacyDelaySeconds = ar.I32();
        }
    }
}

void Read(ArchiveReader& ar, CaptureKeySettings& s, double topVersion) {
    s.enabled = ar.I32();
    s.keyMode = ar.I32();
    if (topVersion >= 2.21) s.reserved = ar.I32();
    s.hotKeyCode = ar.I16();
    s.hotKeyModifiers = ar.I16();
    s.delayed = ar.I32();
    s.delaySeconds = ar.I32();
}

void Read(ArchiveReader& ar, AppSettings& s) {
    const std::string version = ar.RawString();
    const double v = VersionNumber(version);
    if (v >= 2.00) {
        s.lastBmpFile = ar.String();
        s.lastJpegFile = ar.String();
        Read(ar, s.capture);
        Read(ar, s.save);
        Read(ar, s.stamp);
        Read(ar, s.schedule, version);
        Read(ar, s.alarm);
        Read(ar, s.launch);
        Read(ar, s.print);
        Read(ar, s.option);
    }
    if (v >= 2.20) {
        Read(ar, s.captureKey, v);
    } else {
        // Before 2.20 the option record held the capture-key switches.
        s.captureKey.enabled = s.option.legacyKeyCapture;
        s.captureKey.delayed = s.option.legacyDelayed;
        s.captureKey.delaySeconds = s.option.legacyDelaySeconds;
    }
}

}  // namespace

std::size_t MemorySource::Read(std::uint8_t* dst, std::size_t size) {
    const std::size_t n = std::min(size, data_.size());
    std::copy_n(data_.begin(), n, dst);
    data_ = data_.subspan(n);
    return n;
}

double VersionNumber(std::string_view version) {
    std::size_t i = 0;
    while (i < version.size() && (version[i] == ' ' || (version[i] >= '\t' && version[i] <= '\r'))) ++i;
    if (i < version.size() && version[i] == '+') ++i;
    double value = 0;
    const auto [end, ec] = std::from_chars(version.data() + i, version.data() + version.size(), value);
    (void)end;
    return ec == std::errc() ? value : 0.0;
}

bool WriteSettings(const AppSettings& s, ByteSink& sink) {
    ArchiveWriter ar(sink);
    ar.String(kWrittenVersion);
    ar.String(s.lastBmpFile);
    ar.String(s.lastJpegFile);
    Write(ar, s.capture);
    Write(ar, s.save);
    Write(ar, s.stamp);
    Write(ar, s.schedule);
    Write(ar, s.alarm);
    Write(ar, s.launch);
    Write(ar, s.print);
    Write(ar, s.option);
    Write(ar, s.captureKey);
    return ar.ok();
}

std::vector<std::uint8_t> SerializeSettings(const AppSettings& settings) {
    BufferSink sink;
    WriteSettings(settings, sink);
    return std::move(sink.bytes);
}

bool ReadSettings(AppSettings& settings, ByteSource& source) {
    try {
        AppSettings loaded = settings;
        ArchiveReader ar(source);
        Read(ar, loaded);
        settings = std::move(loaded);
        return true;
    } catch (const ArchiveError&) {
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    return false;
}

bool ReadSettings(AppSettings& settings, std::span<const std::uint8_t> data) {
    MemorySource source(data);
    return ReadSettings(settings, source);
}

}  // namespace vemaris
