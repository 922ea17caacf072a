#pragma once
// One capture from its timer to its outputs: the window the user worked in raised again, the
// alarm, the capture icon, the grab with cursor and stamp, the clipboard, the BMP and JPEG
// outputs written from memory (the JPEG on a second thread beside the BMP), the number, the
// launch, the print-out (from a temporary BMP) and the settings file.
#include <functional>
#include <string>
#include <vector>

#include "platform/capture_time.h"
#include "imaging/dib_writer.h"
#include "imaging/picture.h"
#include "platform/desktop.h"
#include "platform/geometry.h"
#include "platform/windows.h"

namespace vemaris {

class AppSettings;
class CSoundPlayer;

// The desktop services a capture uses.
struct CaptureServices {
    platform::Screen& screen;
    platform::Windows& windows;
    platform::Cursor& cursor;
    platform::TextRenderer& text;
    platform::SystemInfo& sysinfo;
    platform::Clipboard& clipboard;
    platform::Shell& shell;
    platform::Files& files;
    platform::Messages& messages;
    platform::Clock& clock;

    // The ones of the whole bundle; the bundle must outlive the job.
    static CaptureServices Of(platform::Desktop& d) {
        return {.screen = *d.screen, .windows = *d.windows, .cursor = *d.cursor, .text = *d.text,
                .sysinfo = *d.sysinfo, .clipboard = *d.clipboard, .shell = *d.shell,
                .files = *d.files, .messages = *d.messages, .clock = *d.clock};
    }
};

// The main window's side of a capture: the live settings and the state it owns.
class CaptureHost {
public:
    virtual ~CaptureHost() = default;
    virtual AppSettings& settings() = 0;
    // The program's own main window (never captured as "the active window").
    virtual platform::WindowId mainWindow() const = 0;
    // Shows the capture icon in the tray and returns the icon shown before it.
    virtual int showCaptureIcon() = 0;
    virtual void setTrayIcon(int icon) = 0;
    // Prints the BMP file at `bmpPath` with the print settings.
    virtual void printCapture(const std::string& bmpPath) = 0;
    // Writes the settings file.
    virtual void saveSettings() = 0;
    // A word to the user from the tray icon's balloon.
    virtual void tell(const std::string& text) = 0;
};

// The balloon when the desktop gave no picture: nothing was written, and why.
std::string NoPictureText(platform::GrabRefusal refusal);
// The balloon, once per start, on desktops that show the program neither the active window nor
// the pointer: what it captures instead.
extern const char* const kNoWindowNoCursorText;

// Names of the temporary files, inside the user's private temporary folder. The BMP is written
// only for the print-out, which reads its picture from a file.
inline constexpr const char* kTempBmpName = "VM-TEMP.bmp";
// The 24-bit copy earlier versions made for the JPEG; only removed now, if one was left.
inline constexpr const char* kTempBmp24Name = "VM-TEMP2.bmp";

// What the grab is made of, decided before any pixel is read.
struct CaptureArea {
    int area = 0;             // 0 desktop, 1 active window, 2 user rectangle
    platform::Rect capture;   // decides whether the cursor is drawn
    platform::Rect copied;    // screen region copied; its top-left is the picture origin
    bool grabbable = false;   // CanGrab(copied, the primary screen)
    bool fromCompositor = false;  // the active window, pictured by the compositor itself
};

// Whether the copied region gives a picture at all. A user rectangle comes from the settings file
// and may be anything: one that lies wholly off the primary screen would show nothing of it, and
// one larger than kMaxPixels would exhaust memory (and could not be read back for printing).
// Both give no picture, as a failed grab does.
bool CanGrab(const platform::Rect& copied, const platform::Rect& primary);

// The monitor an active window is captured from: the one holding the largest part of it, the
// primary on a tie or when none holds any. `monitors` has the primary first.
platform::Rect MonitorHolding(const platform::Rect& window, const std::vector<platform::Rect>& monitors);

class CaptureJob {
public:
    using Pause = std::function<void()>;

    // The services, the host and the player must outlive the job.
    CaptureJob(const CaptureServices& services, CaptureHost& host, CSoundPlayer& alarmPlayer);

    // Injectable for tests: the short pause before the foreground window is read. The capture
    // time comes from the desktop's clock.
    void setPause(Pause pause) { pause_ = std::move(pause); }

    // One capture, scheduled (`automatic`) or asked for by key or menu. `altKey`: the capture
    // key came with Alt (it matters only to the Windows-standard key mode). Returns when
    // everything is done; failures are handled inside.
    void Run(bool automatic, bool altKey);

    // Raises the topmost ordinary window other than the program's own back to the top.
    void RaisePreviousWindow();

    // The area of a job: the chosen mode (with the Windows-standard key mode's override), the
    // capture rectangle, the copied region and whether it gives a picture.
    CaptureArea ChooseArea(bool automatic, bool altKey);

private:
    void RunWith(bool automatic, bool altKey, Picture& picture);
    // The screen's pixels into `picture`, or no picture when the area cannot give one or memory
    // runs out.
    void Grab(const CaptureArea& area, bool withCursor, Picture& picture);
    void DrawCursor(Picture& picture, const CaptureArea& area, platform::Point firstReading);
    // Once per start: what a desktop that hides windows and the pointer cannot give this job.
    void TellLimits(const CaptureArea& area);
    void DrawStamp(Picture& picture, const CaptureTime& time);
    void WriteOutputs(Picture& picture, bool automatic, const CaptureTime& time,
                      const std::string& tempBmp);

    CaptureServices services_;
    CaptureHost& host_;
    CSoundPlayer& alarm_;
    Pause pause_;
    bool limitsTold_ = false;
    // Kept from capture to capture, so one of the same area as the last allocates nothing large.
    Picture picture_;
    // A job is running: one started from inside it (a message box serves events) brings its own.
    bool running_ = false;
    DibWriter bmpWriter_;
};

} // namespace vemaris
