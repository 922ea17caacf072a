#pragma once
// One capture from its timer to its outputs: the window the user worked in raised again, the
// alarm, the capture icon, the grab with cursor and stamp, the temporary BMP with the clipboard,
// the BMP and JPEG outputs, the number, the launch, the print-out and the settings file.
#include <functional>
#include <string>

#include "capture/capture_time.h"
#include "imaging/picture.h"
#include "platform/geometry.h"
#include "platform/windows.h"

namespace vemaris {

class AppSettings;
class CSoundPlayer;

namespace platform {
struct Desktop;
}

// The main window's side of a capture: the live settings and the state it owns.
class CaptureHost {
public:
    virtual ~CaptureHost() = default;
    virtual AppSettings& settings() = 0;
    // The last capture-key notification came with Alt.
    virtual bool altKeyCapture() const = 0;
    // The program's own main window (never captured as "the active window").
    virtual platform::WindowId mainWindow() const = 0;
    // Shows the capture icon in the tray and returns the icon shown before it.
    virtual int showCaptureIcon() = 0;
    virtual void setTrayIcon(int icon) = 0;
    // Prints the BMP file at `bmpPath` with the print settings.
    virtual void printCapture(const std::string& bmpPath) = 0;
    // Writes the settings file.
    virtual void saveSettings() = 0;
};

// Names of the temporary files, inside the user's private temporary folder.
inline constexpr const char* kTempBmpName = "VM-TEMP.bmp";
// The 24-bit copy earlier versions made for the JPEG; only removed now, if one was left.
inline constexpr const char* kTempBmp24Name = "VM-TEMP2.bmp";

// What the grab is made of, decided before any pixel is read.
struct CaptureArea {
    int area = 0;             // 0 desktop, 1 active window, 2 user rectangle
    platform::Rect capture;   // decides whether the cursor is drawn
    platform::Rect copied;    // screen region copied; its top-left is the picture origin
};

// Larger user rectangles (a damaged settings file) give no picture instead of exhausting memory.
inline constexpr int kMaxPictureSide = 32767;

class CaptureJob {
public:
    using Pause = std::function<void()>;

    // The desktop, the host and the player must outlive the job.
    CaptureJob(platform::Desktop& desktop, CaptureHost& host, CSoundPlayer& alarmPlayer);

    // Injectable for tests: the short pause before the foreground window is read. The capture
    // time comes from the desktop's clock.
    void setPause(Pause pause) { pause_ = std::move(pause); }

    // One capture. Returns when everything is done; failures are handled inside.
    void Run(bool automatic);

    // Raises the topmost ordinary window other than the program's own back to the top.
    void RaisePreviousWindow();

    // The area of a job: the chosen mode (with the Windows-standard key mode's override), the
    // capture rectangle and the copied region.
    CaptureArea ChooseArea(bool automatic);

private:
    void DrawCursor(Picture& picture, const CaptureArea& area, platform::Point firstReading);
    void DrawStamp(Picture& picture, const CaptureTime& time);
    void WriteOutputs(Picture& picture, bool automatic, const CaptureTime& time,
                      const std::string& tempBmp);

    platform::Desktop& desktop_;
    CaptureHost& host_;
    CSoundPlayer& alarm_;
    Pause pause_;
};

} // namespace vemaris
