// The settings archive: the 2.22 layout byte for byte, the older layouts, and text encoding.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>

#include "settings/settings_archive.h"
#include "settings_test_support.h"

namespace vemaris {
namespace {

using test::FileBuilder;
using test::kFolder;
using Bytes = std::vector<std::uint8_t>;
using namespace std::literals;

// Copies the characters byte for byte, so literals made with the sv suffix keep their embedded
// zero bytes.
Bytes ToBytes(std::string_view s) { return Bytes(s.begin(), s.end()); }

// Copies n bytes from offset at; the caller keeps at + n within b.
Bytes Slice(const Bytes& b, std::size_t at, std::size_t n) {
    return Bytes(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(at + n));
}

// Reads file into fresh defaults for kFolder. A refused read is reported as a test failure, but
// the settings are still returned for comparison.
AppSettings Loaded(const Bytes& file) {
    AppSettings s(kFolder);
    EXPECT_TRUE(ReadSettings(s, file));
    return s;
}

TEST(SettingsArchive, DefaultsMatchTheGoldenFile) {
    std::ifstream in(VEMARIS_TEST_DATA "/settings/defaults-opt.dat", std::ios::binary);
    ASSERT_TRUE(in) << "golden file missing";
    const Bytes golden{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const Bytes written = SerializeSettings(AppSettings(kFolder));
    EXPECT_EQ(written, golden);

    // By the next test's formula, 381 = 373 + 2 × 4, so kFolder has four characters.
    ASSERT_EQ(written.size(), 381u);
    // The first 12 bytes are the top-level version as a count byte and four characters, then the
    // empty lastBmpFile and lastJpegFile as one zero count each, then the capture record's own
    // version.
    EXPECT_EQ(Slice(written, 0, 12), ToBytes("\x04" "2.22" "\x00\x00\x04" "2.22"sv));
    // After those 12 bytes and the 4-byte area, the rectangle's four int32 entries fill offsets 16
    // to 31.
    const Bytes userRect{0, 0, 0, 0, 0, 0, 0, 0, 0x90, 0x01, 0, 0, 0x2C, 0x01, 0, 0};
    EXPECT_EQ(Slice(written, 16, 16), userRect);
}

TEST(SettingsArchive, DefaultsSizeGrowsWithTwiceTheFolder) {
    // Each folder character costs two bytes, since the default folder is stored in two strings.
    // 254 is the largest length that keeps the one-byte count; 255 switches to the three-byte form
    // shown in the text test.
    for (std::size_t n : {0u, 1u, 4u, 100u, 254u}) {
        EXPECT_EQ(SerializeSettings(AppSettings(std::string(n, 'x'))).size(), 373 + 2 * n) << "folder of " << n;
    }
}

// Which optional elements a file holds; the record versions decide the record-local ones.
struct Layout {
    std::string top = "2.22";
    std::string record = "2.22";
    // Each flag puts its elements in at the place BuildFile writes them; the loader has to find
    // them from the version texts alone.
    bool cursorAndExts = true;
    bool unit = true;
    bool autoOrientation = true;
    bool legacyKey = false;
    bool legacyDelay = false;
    bool captureKey = true;
    bool reserved = true;
};

// Writes v record by record, adding only the optional elements the layout asks for, so files in
// older layouts can be produced from current settings.
Bytes BuildFile(const Layout& l, const AppSettings& v) {
    FileBuilder f;
    f.Str(l.top).Str(v.lastBmpFile).Str(v.lastJpegFile);
    const auto& c = v.capture;
    f.Str(l.record).I32(c.area).Ints({c.userRect.left, c.userRect.top, c.userRect.right, c.userRect.bottom});
    // includeCursor sits between the rectangle and the output switches; a file without it shifts
    // every later capture element by four bytes.
    if (l.cursorAndExts) f.I32(c.includeCursor);
    f.Ints({c.outputBmp, c.outputJpeg, c.outputClipboard, c.jpegQuality, c.colorBits});
    const auto& s = v.save;
    f.Str(l.record).Str(s.bmpFolder).Str(s.jpegFolder).I32(s.fileMode).Str(s.singleName).Str(s.prefix);
    f.Ints({s.numbering, s.nextNumber, s.digits});
    if (l.cursorAndExts) f.Str(s.bmpExt).Str(s.jpegExt);
    const auto& t = v.stamp;
    f.Str(l.record).I32(t.enabled).Str(t.text);
    f.Ints({t.dateFormat, t.hAlign, t.vAlign, t.textColor, t.backColor, t.fillBackground}).Font(t.font);
    const auto& h = v.schedule;
    f.Ints({h.enabled, h.mode, h.fromHour, h.fromMinute, h.toHour, h.toMinute, h.interval});
    if (l.unit) f.I32(h.unit);
    f.List(h.times);
    f.Str(l.record).I32(v.alarm.enabled).Str(v.alarm.soundFile);
    const auto& a = v.launch;
    f.Str(l.record).Ints({a.afterAutoCapture, a.afterManualCapture, a.bmpAppChoice, a.jpegAppChoice});
    f.Str(a.bmpAppPath).Str(a.jpegAppPath);
    const auto& p = v.print;
    f.Str(l.record).Ints({p.enabled, p.sizeMode, p.scalePercent});
    if (l.autoOrientation) f.I32(p.autoOrientation);
    f.Ints({p.orientation, p.marginLeft, p.marginTop, p.marginRight, p.marginBottom, p.hAlign, p.vAlign,
            p.showPrintDialog});
    const auto& o = v.option;
    f.Str(l.record).Ints({o.alwaysOnTop, o.startupShortcut, o.showTitle});
    if (l.legacyKey) f.I32(o.legacyKeyCapture);
    if (l.legacyDelay) f.Ints({o.legacyDelayed, o.legacyDelaySeconds});
    // The capture-key block closes the option record. hotKeyCode and hotKeyModifiers are the only
    // 16-bit elements in the file.
    if (l.captureKey) {
        const auto& k = v.captureKey;
        f.Ints({k.enabled, k.keyMode});
        if (l.reserved) f.I32(k.reserved);
        f.I16(k.hotKeyCode).I16(k.hotKeyModifiers).Ints({k.delayed, k.delaySeconds});
    }
    return f.bytes;
}

// With every optional element on, the builder must match SerializeSettings exactly, which ties the
// older layouts below to the real writer.
TEST(SettingsArchive, BuilderAgreesWithTheWriterOnTheCurrentLayout) {
    EXPECT_EQ(BuildFile(Layout{}, test::Sample()), SerializeSettings(test::Sample()));
}

// The sample as the old files store it: legacy switches in the option record.
AppSettings OldSample() {
    // These legacy values differ from what migration puts in their place (a 10-second delay
    // against the default 3), so a case that misreads or fails to skip them shows up.
    AppSettings v = test::Sample();
    v.option.legacyKeyCapture = 0;
    v.option.legacyDelayed = 1;
    v.option.legacyDelaySeconds = 10;
    return v;
}

struct OldVersionCase {
    Layout layout;
    std::function<void(AppSettings&)> expect;  // turns OldSample() into what must load
};

TEST(SettingsArchive, OlderVersionsLoadWithTheirMigration) {
    // Files without a capture-key block take enabled, delayed and delaySeconds from the legacy
    // option elements, with the other capture-key fields at their defaults.
    const auto noCaptureKey = [](AppSettings& e) {
        e.captureKey = CaptureKeySettings{};
        e.captureKey.enabled = e.option.legacyKeyCapture;
        e.captureKey.delayed = e.option.legacyDelayed;
        e.captureKey.delaySeconds = e.option.legacyDelaySeconds;
    };
    // Files without legacy elements load them at the type's defaults, since only the first three
    // option fields are given here.
    const auto noLegacy = [](AppSettings& e) { e.option = {e.option.alwaysOnTop, e.option.startupShortcut, e.option.showTitle}; };
    // Each layout lists top, record, cursorAndExts, unit, autoOrientation, legacyKey, legacyDelay,
    // captureKey, reserved.
    const OldVersionCase cases[] = {
        {{"2.00", "2.00", false, false, false, true, false, false, false},
         [&](AppSettings& e) {
             e.capture.includeCursor = 0;
             e.save.bmpExt = "bmp";
             e.save.jpegExt = "jpg";
             e.schedule.unit = 0;
             e.print.autoOrientation = 0;
             e.option.legacyDelayed = 0;
             e.option.legacyDelaySeconds = 3;
             noCaptureKey(e);
         }},
        {{"2.01", "2.01", true, false, false, true, false, false, false},
         [&](AppSettings& e) {
             e.schedule.unit = 0;
             e.print.autoOrientation = 0;
             e.option.legacyDelayed = 0;
             e.option.legacyDelaySeconds = 3;
             noCaptureKey(e);
         }},
        {{"2.02", "2.02", true, true, false, true, true, false, false},
         [&](AppSettings& e) {
             e.print.autoOrientation = 0;
             noCaptureKey(e);
         }},
        {{"2.20", "2.20", true, true, false, false, false, true, false},
         [&](AppSettings& e) {
             e.print.autoOrientation = 0;
             e.captureKey.reserved = 0;
             noLegacy(e);
         }},
        {{"2.21", "2.21", true, true, false, false, false, true, true},
         [&](AppSettings& e) {
             e.print.autoOrientation = 0;
             noLegacy(e);
         }},
        // The records decide on their own version, the capture-key record on the top-level one.
        {{"2.22", "2.00", false, true, false, true, false, true, true},
         [&](AppSettings& e) {
             // Record version 2.00 under a 2.22 top drops the record-local elements of later
             // versions. The capture-key block is still read, after the legacy key.
             e.capture.includeCursor = 0;
             e.save.bmpExt = "bmp";
             e.save.jpegExt = "jpg";
             e.print.autoOrientation = 0;
             e.option.legacyDelayed = 0;
             e.option.legacyDelaySeconds = 3;
         }},
        // `unit` alone is tested on the version text: "10.0" sorts before "2.02".
        {{"10.0", "2.22", true, false, true, false, false, true, true},
         [&](AppSettings& e) {
             // "10.0" is 10 as a number, so the capture key is read, yet as text it sorts before
             // "2.02", so unit is absent and loads as 0.
             e.schedule.unit = 0;
             noLegacy(e);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout.top + "/" + c.layout.record);
        // OldSample is used twice: once as written into the file, and once reshaped by the case
        // into what loading must give.
        AppSettings expected = OldSample();
        c.expect(expected);
        EXPECT_EQ(Loaded(BuildFile(c.layout, OldSample())), expected);
    }
}

TEST(SettingsArchive, OlderVersionFactsAsDocumented) {
    // 2.00: capture key from legacyKeyCapture, no delay switches yet.
    const AppSettings v200 =
        Loaded(BuildFile({"2.00", "2.00", false, false, false, true, false, false, false}, OldSample()));
    // legacyKeyCapture 0 becomes the enabled switch, while the delay comes from migration
    // defaults, 0 and 3 seconds, not from the sample's 1 and 10.
    EXPECT_EQ(v200.captureKey.enabled, 0);
    EXPECT_EQ(v200.captureKey.delayed, 0);
    EXPECT_EQ(v200.captureKey.delaySeconds, 3);
    EXPECT_EQ(v200.save.bmpExt, "bmp");
    // 2.02: delay switches carried over.
    const AppSettings v202 =
        Loaded(BuildFile({"2.02", "2.02", true, true, false, true, true, false, false}, OldSample()));
    EXPECT_EQ(v202.captureKey.delayed, 1);
    EXPECT_EQ(v202.captureKey.delaySeconds, 10);
    EXPECT_EQ(v202.captureKey.keyMode, 0);
    // 2.20: no reserved; the element after keyMode is the hot key.
    const AppSettings v220 =
        Loaded(BuildFile({"2.20", "2.20", true, true, false, false, false, true, false}, OldSample()));
    EXPECT_EQ(v220.captureKey.reserved, 0);
    // Had reserved been read in this file, hotKeyCode would have come from the wrong element and
    // missed the sample's value.
    EXPECT_EQ(v220.captureKey.hotKeyCode, 0x7B);
}

TEST(SettingsArchive, VersionBelow200OrNotANumberReadsNothingElse) {
    // VersionNumber gives 0 for "abc" and "", and "0" and "1.99" are below 2.00. Each file is
    // still reported as read, yet it changes nothing.
    for (const char* version : {"1.99", "abc", "", "0"}) {
        AppSettings s(kFolder);
        Bytes file = BuildFile(Layout{}, test::Sample());
        // Drops the 5-byte top version, a count byte and "2.22", and puts the test version with
        // its own count in its place.
        file.erase(file.begin(), file.begin() + 5);
        const Bytes head = FileBuilder().Str(version).bytes;
        file.insert(file.begin(), head.begin(), head.end());
        EXPECT_TRUE(ReadSettings(s, file)) << version;
        EXPECT_EQ(s, AppSettings(kFolder)) << version;
    }
}

TEST(SettingsArchive, VersionNumberReadsTheLeadingNumber) {
    const std::pair<const char*, double> cases[] = {
        {"2.22", 2.22}, {" 2.02", 2.02}, {"2.1x", 2.1}, {"+2.2", 2.2}, {"x2.2", 0}, {"", 0}, {".5", 0.5}};
    for (const auto& [text, number] : cases) EXPECT_EQ(VersionNumber(text), number) << text;
}

// Where lastBmpFile starts in a written file.
constexpr std::size_t kFirstString = 5;

struct TextCase {
    std::string text;
    std::string stored;  // the prefix and the first bytes of what the file holds
};

TEST(SettingsArchive, TextIsStoredAsCp932OrWideAndReadBack) {
    // CP932 text is counted in bytes, so "日本" has count 4. Under 255 bytes the count is one byte;
    // 255 through 65533 take 0xFF and a 16-bit little-endian count, as 300 gives FF 2C 01. Beyond
    // that the 16-bit count is FFFF and a 32-bit count follows. The wide form opens with FF FE FF
    // and counts UTF-16 units, so 300 letters plus an emoji (302 units) give FF 2E 01, then 'a' as
    // 61 00.
    const TextCase cases[] = {
        {"", "\x00"s},
        {"abc", "\x03" "abc"},
        {"日本", "\x04\x93\xFA\x96\x7B"},
        {"ｶﾅ", "\x02\xB6\xC5"},
        {std::string(254, 'a'), "\xFE" "aa"},
        {std::string(255, 'a'), "\xFF\xFF\x00" "aa"s},
        {std::string(300, 'a'), "\xFF\x2C\x01" "aa"},
        {std::string(65533, 'a'), "\xFF\xFD\xFF" "aa"},
        {std::string(65534, 'a'), "\xFF\xFF\xFF\xFE\xFF\x00\x00" "aa"s},
        // CP932 lacks these: the wide form, counted in UTF-16 units.
        {"😀", "\xFF\xFE\xFF\x02\x3D\xD8\x00\xDE"s},
        {"한국어", "\xFF\xFE\xFF\x03\x5C\xD5\x6D\xAD\xB4\xC5"},
        // CP932 would bring U+301C back as U+FF5E, so it goes wide too.
        {"〜", "\xFF\xFE\xFF\x01\x1C\x30"},
        {std::string(300, 'a') + "😀", "\xFF\xFE\xFF\xFF\x2E\x01\x61\x00"s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 20));
        AppSettings s(kFolder);
        s.lastBmpFile = c.text;
        const Bytes file = SerializeSettings(s);
        // Only the stored prefix and the first bytes are compared, so long texts need no full
        // expected image.
        EXPECT_EQ(Slice(file, kFirstString, c.stored.size()), ToBytes(c.stored));
        EXPECT_EQ(Loaded(file).lastBmpFile, c.text);
    }
}

TEST(SettingsArchive, DamagedTextDecodesWithReplacementCharacters) {
    const std::pair<std::string, std::string> cases[] = {
        {"\x02\x81\x20", "\xEF\xBF\xBD "},                       // lead byte without a trail byte
        {"\xFF\xFE\xFF\x01\x00\xD8"s, "\xEF\xBF\xBD"},            // unpaired surrogate
    };
    for (const auto& [stored, text] : cases) {
        Bytes file = SerializeSettings(AppSettings(kFolder));
        // Removes the single zero count of the empty lastBmpFile, so the damaged text takes its
        // place and the rest of the file stays aligned.
        file.erase(file.begin() + kFirstString);  // the empty lastBmpFile
        file.insert(file.begin() + kFirstString, stored.begin(), stored.end());
        EXPECT_EQ(Loaded(file).lastBmpFile, text);
    }
}

TEST(SettingsArchive, FaceNameIsCp932CutOnACharacterBoundary) {
    // The face name keeps at most 31 CP932 bytes and is cut only between characters. 16 full-width
    // characters need 32 bytes, so 15 remain, while a leading 'a' plus 15 fills 31 exactly.
    // Characters CP932 lacks become '?'.
    const std::pair<std::string, std::string> cases[] = {
        {"ＭＳ ゴシック", "ＭＳ ゴシック"},
        {std::string(40, 'F'), std::string(31, 'F')},
        {"ＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯＰ", "ＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯ"},  // 16 wide: 15 fit
        {"aＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯＰ", "aＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯ"},  // 31 bytes exactly
        {"맑은 고딕", "?? ??"},
    };
    for (const auto& [name, loaded] : cases) {
        AppSettings s(kFolder);
        s.stamp.font.lfFaceName = name;
        const Bytes file = SerializeSettings(s);
        // The size stays 381 for every name, so the face name fills a fixed-width field.
        EXPECT_EQ(file.size(), 381u) << name;
        EXPECT_EQ(Loaded(file).stamp.font.lfFaceName, loaded);
    }
}

TEST(SettingsArchive, StaleTailIsIgnored) {
    // 200 filler bytes after the last record must be ignored, and the read must still be accepted.
    Bytes file = SerializeSettings(test::Sample());
    file.insert(file.end(), 200, 0xA5);
    EXPECT_EQ(Loaded(file), test::Sample());
}

TEST(SettingsArchive, TimesListWithManyEntriesUsesTheLongCount) {
    AppSettings s(kFolder);
    // 65536 entries, one more than a 16-bit count can hold.
    s.schedule.times.assign(0x10000, "12:00");
    EXPECT_EQ(Loaded(SerializeSettings(s)).schedule.times, s.schedule.times);
}

TEST(SettingsArchive, WriterStopsAtAFailingSink) {
    const Bytes full = SerializeSettings(test::Sample());
    // Whether the sink fails at once, after one byte, part way or one byte short, the write must
    // report failure. inner must hold exactly the bytes accepted before the failure.
    for (std::size_t budget : {std::size_t{0}, std::size_t{1}, std::size_t{100}, full.size() - 1}) {
        BufferSink inner;
        test::FailingSink sink(inner, budget);
        EXPECT_FALSE(WriteSettings(test::Sample(), sink)) << budget;
        EXPECT_EQ(inner.bytes, Slice(full, 0, budget));
    }
}

// Random values, text in every form, through a write and a read.
AppSettings RandomSettings(std::mt19937& rng) {
    // The texts cover CP932, scripts only the wide form holds, tildes, a 300-byte string for the
    // longer count, and the empty string.
    static const std::vector<std::string> texts = {
        "", "C:\\capture", "/home/ユーザー/画像", "現在は $d です。", "😀 emoji", "한국어", "〜～",
        "ｶﾀｶﾅ", std::string(300, 'x'), "mixed 日本 and 한국", "~\\¥"};
    static const std::vector<std::string> faces = {"ＭＳ ゴシック", "IPAGothic", "Noto Sans CJK JP", ""};
    // i32 spans the whole int32 range, so the round trip must keep values no range row allows;
    // nothing may clamp on write or read.
    auto i32 = [&] { return static_cast<std::int32_t>(rng()); };
    auto u8 = [&] { return static_cast<std::uint8_t>(rng()); };
    auto text = [&] { return texts[rng() % texts.size()]; };
    AppSettings s(text());
    s.lastBmpFile = text();
    s.lastJpegFile = text();
    s.capture = {i32(), {i32(), i32(), i32(), i32()}, i32(), i32(), i32(), i32(), i32(), i32()};
    s.save.bmpFolder = text();
    s.save.jpegFolder = text();
    s.save.fileMode = i32();
    s.save.singleName = text();
    s.save.prefix = text();
    s.save.numbering = i32();
    s.save.nextNumber = i32();
    s.save.digits = i32();
    s.save.bmpExt = text();
    s.save.jpegExt = text();
    s.stamp = {i32(), text(), i32(), i32(), i32(), i32(), i32(), i32(),
               {i32(), i32(), i32(), i32(), i32(), u8(), u8(), u8(), u8(), u8(), u8(), u8(), u8(),
                faces[rng() % faces.size()]}};
    s.schedule = {i32(), i32(), i32(), i32(), i32(), i32(), i32(), i32(), {}};
    for (auto n = rng() % 4; n > 0; --n) s.schedule.times.push_back(text());
    s.alarm = {i32(), text()};
    s.launch = {i32(), i32(), i32(), i32(), text(), text()};
    s.print = {i32(), i32(), i32(), i32(), i32(), i32(), i32(), i32(), i32(), i32(), i32(), i32()};
    s.option.alwaysOnTop = i32();
    s.option.startupShortcut = i32();
    s.option.showTitle = i32();
    s.captureKey = {i32(), i32(), i32(), static_cast<std::int16_t>(rng()), static_cast<std::int16_t>(rng()), i32(), i32()};
    return s;
}

TEST(SettingsArchive, RandomSettingsSurviveARoundTrip) {
    // The fixed seed makes the 200 cases the same on every run.
    std::mt19937 rng(2022);
    for (int i = 0; i < 200; ++i) {
        const AppSettings original = RandomSettings(rng);
        AppSettings loaded(kFolder);
        ASSERT_TRUE(ReadSettings(loaded, SerializeSettings(original)));
        ASSERT_EQ(loaded, original) << "case " << i;
    }
}

TEST(SettingsArchive, ACutFileLeavesEveryDefault) {
    AppSettings source = test::Sample();
    source.stamp.text = "現在は $d です。😀";
    source.save.bmpFolder = std::string(300, 'b');
    const Bytes file = SerializeSettings(source);
    const AppSettings defaults(kFolder);
    // Every cut, from zero bytes to one short of the whole file, must be refused and leave s
    // exactly at its defaults, so no partly read record may reach s.
    for (std::size_t cut = 0; cut < file.size(); ++cut) {
        AppSettings s(kFolder);
        EXPECT_FALSE(ReadSettings(s, std::span(file.data(), cut))) << cut;
        ASSERT_EQ(s, defaults) << "cut at " << cut;
    }
}

}  // namespace
}  // namespace vemaris
