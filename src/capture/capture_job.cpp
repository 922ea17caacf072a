#include "capture/capture_job.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <future>
#include <new>
#include <system_error>
#include <thread>

#include "capture/after_capture.h"
#include "capture/naming.h"
#include "capture/path_name.h"
#include "capture/stamp.h"
#include "imaging/colour_tables.h"
#include "imaging/dib_writer.h"
#include "imaging/jpeg_file.h"
#include "platform/app_identity.h"
#include "platform/clipboard.h"
#include "platform/cursor.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "platform/screen.h"
#include "platform/sysinfo.h"
#include "platform/text.h"
#include "settings/settings.h"

namespace vemaris {

namespace {

using platform::Point;
using platform::WindowId;

// The JPEG shows what the BMP shows: the colours of the chosen depth, except at 16 and 32 bits,
// whose JPEG has always come from a 24-bit copy of the picture as it stands.
void TakeJpegColours(Picture& picture, int bits) {
    if (bits != 16 && bits != 32) ReduceColours(picture, bits);
}

} // namespace

const char* const kNoWindowNoCursorText =
    "このデスクトップでは、ほかのプログラムのウィンドウとマウスカーソルを読み取れません。"
    "アクティブウィンドウの代わりにデスクトップ全体を、マウスカーソルなしでキャプチャーします。";

std::string NoPictureText(platform::GrabRefusal refusal) {
    using platform::GrabRefusal;
    switch (refusal) {
    case GrabRefusal::Cancelled: return "画面の取り込みが取り消されたため、キャプチャーしませんでした。";
    case GrabRefusal::Unavailable:
        return "画面を取り込むサービス（xdg-desktop-portal）が見つからないため、キャプチャーできませんでした。";
    case GrabRefusal::NoAnswer:
        return "画面を取り込むサービスから応答がないため、キャプチャーできませんでした。";
    case GrabRefusal::Failed:
    case GrabRefusal::None: break;
    }
    return "画面を取り込むサービスが画像を返さなかったため、キャプチャーできませんでした。";
}

platform::Rect MonitorHolding(const platform::Rect& window, const std::vector<platform::Rect>& monitors) {
    if (monitors.empty()) return {};
    auto overlap = [&window](const platform::Rect& m) {
        const std::int64_t w = std::int64_t{std::min(window.right, m.right)} - std::max(window.left, m.left);
        const std::int64_t h = std::int64_t{std::min(window.bottom, m.bottom)} - std::max(window.top, m.top);
        return w > 0 && h > 0 ? w * h : std::int64_t{0};
    };
    // The monitor with the largest part of the window (a maximised window's frame reaches into
    // its neighbour); the primary on a tie or when none holds any, as a single screen always was.
    const auto best = std::max_element(monitors.begin(), monitors.end(),
                                       [&](const platform::Rect& x, const platform::Rect& y) { return overlap(x) < overlap(y); });
    return overlap(*best) > 0 ? *best : monitors.front();
}

bool CanGrab(const platform::Rect& copied, const platform::Rect& primary) {
    const bool overlaps = copied.left < primary.right && primary.left < copied.right &&
                          copied.top < primary.bottom && primary.top < copied.bottom;
    return overlaps && PictureSizeAllowed(std::int64_t{copied.right} - copied.left,
                                          std::int64_t{copied.bottom} - copied.top);
}

CaptureJob::CaptureJob(const CaptureServices& services, CaptureHost& host, CSoundPlayer& alarmPlayer)
    : services_(services), host_(host), alarm_(alarmPlayer),
      pause_([] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }) {}

void CaptureJob::RaisePreviousWindow() {
    platform::Windows& windows = services_.windows;
    // The tray menu made the program the foreground; the user's window is the topmost
    // ordinary one that is not the program's own.
    const std::string ownCaption = windows.caption(host_.mainWindow());
    for (WindowId w : windows.zOrder()) {
        if (!windows.isVisible(w) || windows.isMinimised(w)) continue;
        const std::string caption = windows.caption(w);
        if (caption.empty()) continue;
        if (caption == ownCaption && windows.parent(w) != platform::kNoWindow) continue;
        windows.raise(w);
        return;
    }
}

CaptureArea CaptureJob::ChooseArea(bool automatic, bool altKey) {
    const AppSettings& s = host_.settings();
    CaptureArea a;
    a.area = s.capture.area;
    // Windows-standard keys: Print Screen takes the desktop, Alt + Print Screen the active
    // window; a tray capture follows the last key pressed.
    if (!automatic && s.captureKey.enabled && s.captureKey.keyMode == kKeyWindowsStandard)
        a.area = altKey ? kAreaActiveWindow : kAreaDesktop;

    const platform::Rect primary = services_.screen.primaryRect();
    const bool hidden = services_.screen.hidesWindows();
    if (a.area == kAreaActiveWindow && hidden) {
        // The windows cannot be read here: the compositor pictures the active window, or the
        // desktop is taken in its place.
        a.fromCompositor = services_.screen.picturesActiveWindow();
        a.capture = a.copied = primary;
        a.grabbable = CanGrab(a.copied, primary);
    } else if (a.area == kAreaActiveWindow) {
        pause_();
        platform::Windows& windows = services_.windows;
        const WindowId w = windows.foreground();
        platform::Rect r;
        // The program's own window, no active window or one that vanished: the whole screen.
        if (w == platform::kNoWindow || w == host_.mainWindow() || !windows.outerRect(w, r)) r = primary;
        a.capture = r;
        // Only the part on the window's monitor is copied (a maximised window's frame sticks out).
        const platform::Rect m = MonitorHolding(r, services_.screen.monitors());
        a.copied = {std::max(r.left, m.left), std::max(r.top, m.top), std::min(r.right, m.right),
                    std::min(r.bottom, m.bottom)};
        a.grabbable = CanGrab(a.copied, m);
    } else if (a.area == kAreaUserRect) {
        const Rect& u = s.capture.userRect;
        a.capture = a.copied = {u.left, u.top, u.right, u.bottom};
        // Any monitor may hold it, or a part of it each.
        const std::vector<platform::Rect> monitors = services_.screen.monitors();
        a.grabbable = std::any_of(monitors.begin(), monitors.end(),
                                  [&a](const platform::Rect& m) { return CanGrab(a.copied, m); });
    } else {
        a.capture = a.copied = primary;
        a.grabbable = CanGrab(a.copied, primary);
    }
    return a;
}

void CaptureJob::TellLimits(const CaptureArea& area) {
    if (limitsTold_ || !services_.screen.hidesWindows()) return;
    const bool windowLost = area.area == kAreaActiveWindow && !area.fromCompositor;
    const bool cursorLost = host_.settings().capture.includeCursor && !area.fromCompositor;
    if (!windowLost && !cursorLost) return;
    host_.tell(kNoWindowNoCursorText);
    limitsTold_ = true;
}

void CaptureJob::Grab(const CaptureArea& area, bool withCursor, Picture& picture) {
    if (!area.grabbable) {
        picture = Picture();
        return;
    }
    try {
        if (area.fromCompositor) picture = services_.screen.grabActiveWindow(withCursor);
        else services_.screen.grabInto(area.copied, picture);
    } catch (const std::bad_alloc&) {
        picture = Picture();
    }
}

void CaptureJob::DrawCursor(Picture& picture, const CaptureArea& area, Point first) {
    // Where the pointer cannot be read, the compositor draws it (into its window pictures) or
    // nobody does.
    if (services_.screen.hidesWindows()) return;
    if (!host_.settings().capture.includeCursor || !area.capture.contains(first)) return;
    // X11 reports the pointer image the screen shows, whichever program set it, so one
    // reading serves where Windows had to borrow the other program's input state.
    platform::CursorImage image;
    if (!services_.cursor.image(image)) return;
    platform::blendCursor(picture, image, first.x - area.copied.left - image.hotX,
                          first.y - area.copied.top - image.hotY);
}

void CaptureJob::DrawStamp(Picture& picture, const CaptureTime& time) {
    const StampSettings& st = host_.settings().stamp;
    if (picture.empty()) return;
    const LogFont& font = st.font;
    const std::string text = ExpandStamp(st.text, st.dateFormat, time, services_.sysinfo);
    const platform::TextExtent e = services_.text.measure(font, text);
    const int w = picture.width(), h = picture.height();
    const int x = st.hAlign == 1 ? w / 2 - e.cx / 2 : st.hAlign == 2 ? w - e.cx : 0;
    const int y = st.vAlign == 1 ? h / 2 - e.cy / 2 : st.vAlign == 2 ? h - e.cy : 0;
    services_.text.draw(picture, font, text, x, y, static_cast<std::uint32_t>(st.textColor),
                        static_cast<std::uint32_t>(st.backColor), st.fillBackground != 0);
}

void CaptureJob::WriteOutputs(Picture& picture, bool automatic, const CaptureTime& time,
                              const std::string& tempBmp) {
    AppSettings& s = host_.settings();
    const CaptureSettings& c = s.capture;

    // The print-out reads the picture back from a file; nothing else needs one.
    if (s.print.enabled) bmpWriter_.Write(tempBmp, picture, c.colorBits);
    // The clipboard takes the picture in the file's colours. Packing a picture of table colours
    // gives the same file as packing the picture before, so the BMP below is written from it.
    if (c.outputClipboard && !picture.empty() && IsDibDepth(c.colorBits)) {
        ReduceColours(picture, c.colorBits);
        services_.clipboard.setPicture(picture);
    }

    const bool launch = automatic ? s.launch.afterAutoCapture != 0 : s.launch.afterManualCapture != 0;
    // The JPEG is compressed on a second thread while the BMP is written: from here on both only
    // read the picture. What the user is shown keeps its order: the BMP's application opens
    // before the JPEG's outcome is told and its application opens.
    std::string jpegName;
    std::future<JpegWrite> jpeg;
    if (c.outputJpeg) {
        jpegName = MakeOutputFileName(s.save, OutputFormat::Jpeg, time);
        EnsureFolder(jpegName);
        // From the picture in memory: the same colours as the BMP, without reading a file back.
        // A damaged depth writes no BMP, and so no JPEG either.
        if (IsDibDepth(c.colorBits)) {
            TakeJpegColours(picture, c.colorBits);
            const auto compress = [&picture, jpegName, quality = c.jpegQuality] {
                return JpegFile().WritePicture(jpegName, picture, quality);
            };
            try {
                jpeg = std::async(std::launch::async, compress);
            } catch (const std::system_error&) {
                jpeg = std::async(std::launch::deferred, compress);  // no thread to be had: in turn
            }
        }
    }

    bool wrote = false;
    if (c.outputBmp) {
        const std::string name = MakeOutputFileName(s.save, OutputFormat::Bmp, time);
        EnsureFolder(name);
        // Told as a JPEG that cannot be created is; a picture that gives no file at all (none
        // was taken, or the depth is damaged) has nothing to tell.
        if (bmpWriter_.Write(name, picture, c.colorBits) == DibWrite::Failed)
            services_.messages.show(DibCannotWriteMessage(name), kAppTitle, platform::MsgIcon::None,
                                    platform::MsgButtons::Ok);
        s.lastBmpFile = name;
        if (launch) OpenInApplication(s.launch, OutputFormat::Bmp, name, services_.shell);
        wrote = true;
    }
    if (c.outputJpeg) {
        if (jpeg.valid() && jpeg.get() == JpegWrite::CannotOpen)
            services_.messages.show(JpegCannotOpenMessage(jpegName), kAppTitle, platform::MsgIcon::None,
                                    platform::MsgButtons::Ok);
        s.lastJpegFile = jpegName;
        if (launch) OpenInApplication(s.launch, OutputFormat::Jpeg, jpegName, services_.shell);
        wrote = true;
    }
    // Once per job, so a BMP and a JPEG of one capture share their number.
    if (wrote && s.save.fileMode == kFileNewPerCapture && s.save.numbering == kNumberSequence) {
        // Past the largest int the number turns negative, which no digit count holds: back to 1.
        const auto next = static_cast<std::uint32_t>(s.save.nextNumber) + 1u;
        s.save.SetNextNumber(static_cast<std::int32_t>(next));
    }
}

void CaptureJob::Run(bool automatic, bool altKey) {
    // A job started while this one waits in a message box brings a picture of its own.
    if (running_) {
        Picture own;
        RunWith(automatic, altKey, own);
        return;
    }
    running_ = true;
    struct Done {
        bool& running;
        ~Done() { running = false; }
    } done{running_};
    RunWith(automatic, altKey, picture_);
}

void CaptureJob::RunWith(bool automatic, bool altKey, Picture& picture) {
    AppSettings& s = host_.settings();
    if (!automatic && s.capture.area == kAreaActiveWindow) RaisePreviousWindow();
    if (s.alarm.enabled) PlayAlarm(alarm_, s.alarm.soundFile);
    const int previousIcon = host_.showCaptureIcon();

    const Point firstReading = services_.cursor.position();
    const CaptureArea area = ChooseArea(automatic, altKey);
    TellLimits(area);
    Grab(area, s.capture.includeCursor != 0, picture);
    // A desktop that refused the picture: nothing is written and the number stays.
    if (const platform::GrabRefusal refusal = services_.screen.lastRefusal();
        picture.empty() && refusal != platform::GrabRefusal::None) {
        host_.setTrayIcon(previousIcon);
        host_.tell(NoPictureText(refusal));
        return;
    }
    DrawCursor(picture, area, firstReading);

    const CaptureTime time = services_.clock.now();
    if (s.stamp.enabled) DrawStamp(picture, time);

    // The user's private runtime folder: no other user can plant a link under these names.
    const std::string folder = services_.files.tempFolder();
    const std::string tempBmp = folder.empty() ? std::string() : folder + kTempBmpName;
    // A file left by an interrupted run must never pass for this capture (the second name is
    // an older version's 24-bit copy).
    DeleteFileSilently(tempBmp);
    if (!folder.empty()) DeleteFileSilently(folder + kTempBmp24Name);
    WriteOutputs(picture, automatic, time, tempBmp);

    host_.setTrayIcon(previousIcon);
    if (s.print.enabled) host_.printCapture(tempBmp);
    DeleteFileSilently(tempBmp);
    host_.saveSettings();
}

} // namespace vemaris
