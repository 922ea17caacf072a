/*
 * Builds a test desktop whose fakes write each request into one shared Log before handing it to
 * the base fake. CaptureRig owns the log, a scratch folder, the fake desktop with its slots
 * swapped for the logging subclasses, a TestHost that logs tray, print, save and balloon calls,
 * and a CaptureJob wired to all of them. Members are initialized in declaration order, so the
 * swaps finish before the sound player and job read the desktop, and the host gets the scratch
 * path only after the folder exists.
 */
#pragma once
// A capture desktop made of fakes that also write what they were asked into one shared log, so
// a test can read the order of a whole capture; a host with live settings; a scratch folder.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "capture/after_capture.h"
#include "capture/capture_job.h"
#include "platform/fake/fake_desktop.h"
#include "settings/settings.h"

namespace vemaris::testing {

using Log = std::vector<std::string>;
namespace fake = platform::fake;

inline bool Exists(const std::string& path) { return std::filesystem::exists(path); }

// A fresh folder under the test temp dir, removed with the object.
class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = ::testing::TempDir() + "vemaris-capture-XXXXXX";
        // mkdtemp replaces the XXXXXX in place and returns null on failure; path_ is then left
        // empty rather than holding the unexpanded pattern.
        path_ = ::mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~ScratchFolder() {
        std::error_code ec;
        // The error_code overload keeps the destructor from throwing if removal fails.
        std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

class LoggingSound : public fake::FakeSound {
public:
    explicit LoggingSound(Log& sink) : log_(sink) {}
    // Each logging override writes its entry before calling the base fake, so the log shows the
    // request even when the base call fails.
    bool play(const std::string& p) override { log_.push_back("alarm play"); return FakeSound::play(p); }
    void close() override { log_.push_back("alarm close"); FakeSound::close(); }
    void beep() override { log_.push_back("alarm beep"); FakeSound::beep(); }
private:
    Log& log_;
};

class LoggingScreen : public fake::FakeScreen {
public:
    explicit LoggingScreen(Log& sink) : log_(sink) {}
    bool outOfMemory = false;  // the picture's memory cannot be had
    Picture grab(const platform::Rect& r) override {
        // The entry is written before the outOfMemory throw, so a failed grab still appears in the
        // log; the rect {0, 0, 320, 200} is logged as "grab 0,0,320,200".
        log_.push_back("grab " + std::to_string(r.left) + "," + std::to_string(r.top) + "," +
                       std::to_string(r.right) + "," + std::to_string(r.bottom));
        if (outOfMemory) throw std::bad_alloc();
        return FakeScreen::grab(r);
    }
private:
    Log& log_;
};

class LoggingWindows : public fake::FakeWindows {
public:
    explicit LoggingWindows(Log& sink) : log_(sink) {}
    platform::WindowId foreground() override { log_.push_back("foreground"); return FakeWindows::foreground(); }
    void raise(platform::WindowId w) override { log_.push_back("raise " + std::to_string(w)); FakeWindows::raise(w); }
private:
    Log& log_;
};

class LoggingCursor : public fake::FakeCursor {
public:
    explicit LoggingCursor(Log& sink) : log_(sink) {}
    platform::Point position() override { log_.push_back("cursor position"); return FakeCursor::position(); }
    bool image(platform::CursorImage& out) override { log_.push_back("cursor image"); return FakeCursor::image(out); }
private:
    Log& log_;
};

class LoggingText : public fake::FakeText {
public:
    explicit LoggingText(Log& sink) : log_(sink) {}
    void draw(Picture& p, const LogFont& f, const std::string& t, int x, int y, std::uint32_t tc,
              std::uint32_t bc, bool opaque) override {
        log_.push_back("stamp " + t);
        FakeText::draw(p, f, t, x, y, tc, bc, opaque);
    }
private:
    Log& log_;
};

class LoggingClipboard : public fake::FakeClipboard {
public:
    explicit LoggingClipboard(Log& sink) : log_(sink) {}
    std::function<void()> whileSetting;  // a look around at the moment the clipboard is filled
    bool setPicture(const Picture& p) override {
        log_.push_back("clipboard");
        // The hook runs after the log entry but before the base stores the picture, so a test can
        // inspect files or state at exactly that point.
        if (whileSetting) whileSetting();
        return FakeClipboard::setPicture(p);
    }
private:
    Log& log_;
};

class LoggingMessages : public fake::FakeMessages {
public:
    explicit LoggingMessages(Log& sink) : log_(sink) {}
    platform::MsgAnswer show(const std::string& text, const std::string& caption, platform::MsgIcon icon,
                             platform::MsgButtons buttons) override {
        log_.push_back("message " + text);
        return FakeMessages::show(text, caption, icon, buttons);
    }
private:
    Log& log_;
};

// Records each opened path together with whether it existed at that moment.
class LoggingShell : public fake::FakeShell {
public:
    explicit LoggingShell(Log& sink) : log_(sink) {}
    bool openFile(const std::string& p) override {
        // Existence is checked when the call happens, and only the file name is logged, so entries
        // do not depend on the scratch path; a file already gone logs as "open name.bmp
        // (missing)".
        log_.push_back("open " + std::filesystem::path(p).filename().string() + (Exists(p) ? "" : " (missing)"));
        return FakeShell::openFile(p);
    }
    bool startProgram(const std::vector<std::string>& argv) override {
        // Only argv[1] is logged, as a file name; with fewer than two arguments the entry is just
        // "start ".
        log_.push_back("start " + (argv.size() > 1 ? std::filesystem::path(argv[1]).filename().string() : ""));
        return FakeShell::startProgram(argv);
    }
private:
    Log& log_;
};

class TestHost : public CaptureHost {
public:
    TestHost(Log& log, const std::string& folder) : live(folder), log_(log) {}
    AppSettings live;
    platform::WindowId main = 0x900;
    int icon = 128;
    std::vector<std::string> printed;
    std::vector<bool> printedExisted;
    int saves = 0;

    AppSettings& settings() override { return live; }
    platform::WindowId mainWindow() const override { return main; }
    // Logs first, then sets icon to 138 and returns the previous value, which a caller can later
    // pass back through setTrayIcon.
    int showCaptureIcon() override {
        log_.push_back("icon 138");
        const int before = icon;
        icon = 138;
        return before;
    }
    void setTrayIcon(int i) override {
        log_.push_back("icon " + std::to_string(i));
        icon = i;
    }
    std::vector<std::vector<char>> printedBytes;  // the file handed to the print-out, as it was
    // Path, existence and bytes are all captured during the call, so deleting the file afterwards
    // does not change what the test sees; if the file cannot be opened, the byte vector stays
    // empty.
    void printCapture(const std::string& bmp) override {
        log_.push_back("print");
        printed.push_back(bmp);
        printedExisted.push_back(Exists(bmp));
        std::ifstream in(bmp, std::ios::binary);
        printedBytes.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    void saveSettings() override {
        log_.push_back("save");
        ++saves;
    }
    std::vector<std::string> told;  // balloons
    void tell(const std::string& text) override {
        log_.push_back("tell");
        told.push_back(text);
    }

private:
    Log& log_;
};

// Everything one job needs, with a small screen so pixel checks stay cheap.
struct CaptureRig {
    Log log;
    ScratchFolder scratch;
    fake::FakeDesktop fakes;
    // These are declared after fakes and log, so each swap runs on a desktop that is already
    // constructed and binds to the live log.
    LoggingScreen* screen = swap<LoggingScreen>(fakes.desktop.screen);
    LoggingWindows* windows = swap<LoggingWindows>(fakes.desktop.windows);
    LoggingCursor* cursor = swap<LoggingCursor>(fakes.desktop.cursor);
    LoggingText* text = swap<LoggingText>(fakes.desktop.text);
    LoggingClipboard* clipboard = swap<LoggingClipboard>(fakes.desktop.clipboard);
    LoggingShell* shell = swap<LoggingShell>(fakes.desktop.shell);
    LoggingSound* sound = swap<LoggingSound>(fakes.desktop.sound);
    LoggingMessages* messages = swap<LoggingMessages>(fakes.desktop.messages);
    TestHost host{log, scratch.path()};
    // Built after the sound slot is swapped, so the player wraps the LoggingSound.
    CSoundPlayer player{*fakes.desktop.sound};
    // Declared after every swap, so whatever CaptureServices::Of reads from the desktop already
    // includes the logging fakes.
    CaptureJob job{CaptureServices::Of(fakes.desktop), host, player};
    std::string runtime = scratch.path() + "/run/";

    CaptureRig() {
        // Points the fake temp folder inside the scratch folder, so temporary files are removed
        // together with it.
        std::filesystem::create_directory(runtime);
        fakes.files->temp = runtime;
        screen->primary = {0, 0, 320, 200};
        fakes.clock->time = CaptureTime{2024, 1, 2, 3, 4, 5, 2, 0};
        // Replaces the job's pause with one that returns at once.
        job.setPause([] {});
        AppSettings& s = host.live;
        // The output folder names contain a space and a nested non-ASCII part, and nothing here
        // creates those folders.
        s.save.bmpFolder = scratch.path() + "/out bmp";
        s.save.jpegFolder = scratch.path() + "/out jpeg/サブ";
        s.captureKey.keyMode = 0;
    }

    // Names come back sorted; a missing folder yields an empty list, because the error_code
    // overload sets ec instead of throwing.
    std::vector<std::string> filesIn(const std::string& folder) const {
        std::vector<std::string> out;
        std::error_code ec;
        for (auto& e : std::filesystem::directory_iterator(folder, ec)) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }

private:
    template <class T, class Slot>
    T* swap(Slot& slot) {
        auto p = std::make_unique<T>(log);
        T* raw = p.get();
        slot = std::move(p);
        return raw;
    }
};

} // namespace vemaris::testing
