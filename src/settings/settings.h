#pragma once
// The whole persistent configuration: the two most recent output files and one record per
// page of the settings sheet. Plain value types: copying copies every field.
#include <cstdint>
#include <string>
#include <vector>

#include "settings/geometry.h"
#include "settings/log_font.h"

namespace vemaris {

// The stored values of the settings' choices. The fields stay plain 32-bit integers, as the
// file holds them (a damaged file may hold any number); these name the values the program knows.
enum CaptureAreaMode : std::int32_t { kAreaDesktop = 0, kAreaActiveWindow = 1, kAreaUserRect = 2 };
enum CaptureKeyMode : std::int32_t { kKeyPrintScreen = 0, kKeyUserHotKey = 1, kKeyWindowsStandard = 2 };
enum SaveFileMode : std::int32_t { kFileSingleName = 0, kFileNewPerCapture = 1 };
enum SaveNumbering : std::int32_t { kNumberSequence = 0, kNumberDateTime = 1 };
enum PrintSizeMode : std::int32_t { kPrintSizeScale = 0, kPrintSizeFit = 1 };
enum AppChoice : std::int32_t { kAppAssociated = 0, kAppChosen = 1 };
enum ScheduleMode : std::int32_t { kScheduleModeInterval = 0, kScheduleModeFixedTimes = 1 };
enum ScheduleUnit : std::int32_t { kScheduleUnitMinutes = 0, kScheduleUnitSeconds = 1 };

struct CaptureSettings {
    std::int32_t area = kAreaDesktop;  // CaptureAreaMode
    Rect userRect{0, 0, 400, 300};
    std::int32_t includeCursor = 0;
    std::int32_t outputBmp = 1;
    std::int32_t outputJpeg = 0;
    std::int32_t outputClipboard = 0;
    std::int32_t jpegQuality = 50;
    std::int32_t colorBits = 8;
    bool operator==(const CaptureSettings&) const = default;
};

struct SaveSettings {
    explicit SaveSettings(const std::string& programFolder)
        : bmpFolder(programFolder), jpegFolder(programFolder) {}

    std::string bmpFolder;
    std::string jpegFolder;
    std::int32_t fileMode = kFileNewPerCapture;  // SaveFileMode
    std::string singleName = "VM-CAPTUER";
    std::string prefix = "VM-";
    std::int32_t numbering = kNumberSequence;  // SaveNumbering
    std::int32_t nextNumber = 1;
    std::int32_t digits = 5;
    std::string bmpExt = "bmp";
    std::string jpegExt = "jpg";

    // The only way the sequence number moves: a number whose decimal text (minus sign
    // included) no longer fits in `digits` characters starts again at 1.
    void SetNextNumber(std::int32_t n);

    bool operator==(const SaveSettings&) const = default;
};

struct StampSettings {
    std::int32_t enabled = 0;
    std::string text = "現在は $d です。";
    std::int32_t dateFormat = 0;
    std::int32_t hAlign = 0;
    std::int32_t vAlign = 0;
    std::int32_t textColor = 0x00000000;
    std::int32_t backColor = 0x00FFFFFF;
    std::int32_t fillBackground = 1;
    LogFont font;
    bool operator==(const StampSettings&) const = default;
};

struct ScheduleSettings {
    std::int32_t enabled = 0;
    std::int32_t mode = kScheduleModeInterval;  // ScheduleMode: interval within the active hours, or listed times
    std::int32_t fromHour = 0;
    std::int32_t fromMinute = 0;
    std::int32_t toHour = 24;
    std::int32_t toMinute = 0;
    std::int32_t unit = kScheduleUnitMinutes;  // ScheduleUnit
    std::int32_t interval = 60;
    std::vector<std::string> times;  // "HH:MM"

    // Each stores its value(s) and returns true when valid; otherwise changes nothing.
    bool SetMode(std::int32_t value);
    bool SetFromTime(std::int32_t hour, std::int32_t minute);
    bool SetToTime(std::int32_t hour, std::int32_t minute);
    bool SetInterval(std::int32_t value);
    bool SetUnit(std::int32_t value);
    void SetTimes(const std::vector<std::string>& list);

    bool operator==(const ScheduleSettings&) const = default;
};

struct AlarmSettings {
    std::int32_t enabled = 0;
    std::string soundFile;  // empty: a beep
    bool operator==(const AlarmSettings&) const = default;
};

struct LaunchSettings {
    std::int32_t afterAutoCapture = 0;
    std::int32_t afterManualCapture = 0;
    std::int32_t bmpAppChoice = kAppAssociated;  // AppChoice; kAppChosen starts bmpAppPath
    std::int32_t jpegAppChoice = kAppAssociated;
    std::string bmpAppPath;
    std::string jpegAppPath;
    bool operator==(const LaunchSettings&) const = default;
};

struct PrintSettings {
    std::int32_t enabled = 0;
    std::int32_t sizeMode = kPrintSizeScale;  // PrintSizeMode
    std::int32_t scalePercent = 100;
    std::int32_t autoOrientation = 0;
    std::int32_t orientation = 0;  // 0 portrait, 1 landscape
    std::int32_t marginLeft = 10;
    std::int32_t marginTop = 10;
    std::int32_t marginRight = 10;
    std::int32_t marginBottom = 10;
    std::int32_t hAlign = 0;
    std::int32_t vAlign = 0;
    std::int32_t showPrintDialog = 0;
    bool operator==(const PrintSettings&) const = default;
};

struct OptionSettings {
    std::int32_t alwaysOnTop = 1;
    std::int32_t startupShortcut = 0;
    std::int32_t showTitle = 1;
    // Only files older than 2.20 hold these; loading such a file moves them into
    // CaptureKeySettings. Nothing else reads them and they are never written.
    std::int32_t legacyKeyCapture = 1;
    std::int32_t legacyDelayed = 0;
    std::int32_t legacyDelaySeconds = 3;
    bool operator==(const OptionSettings&) const = default;
};

struct CaptureKeySettings {
    std::int32_t enabled = 1;
    std::int32_t keyMode = kKeyPrintScreen;  // CaptureKeyMode
    std::int32_t reserved = 0;
    std::int16_t hotKeyCode = 0;       // Windows virtual-key code
    std::int16_t hotKeyModifiers = 0;  // 1 Shift, 2 Ctrl, 4 Alt, 8 extended
    std::int32_t delayed = 0;
    std::int32_t delaySeconds = 3;
    bool operator==(const CaptureKeySettings&) const = default;
};

class AppSettings {
public:
    // programFolder is where output files go by default (see SettingsFolder).
    explicit AppSettings(const std::string& programFolder) : save(programFolder) {}

    std::string lastBmpFile;
    std::string lastJpegFile;
    CaptureSettings capture;
    SaveSettings save;
    StampSettings stamp;
    ScheduleSettings schedule;
    AlarmSettings alarm;
    LaunchSettings launch;
    PrintSettings print;
    OptionSettings option;
    CaptureKeySettings captureKey;

    // Fills the settings from the file. A missing file is created empty. Any damage leaves
    // the settings as they were before the call (the defaults, at start-up) and gives false.
    bool LoadSettings(const std::string& path);
    // Replaces the file as a whole; on any failure the previous file stays untouched.
    bool SaveSettingsFile(const std::string& path) const;

    bool operator==(const AppSettings&) const = default;
};

}  // namespace vemaris
