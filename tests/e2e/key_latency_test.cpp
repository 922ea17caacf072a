// Measurements, not tests, run by scripts/measure --latency inside the test desktop at the size
// it was started with: the capture key pressed through XTEST to the running program, until every
// output file is closed; the least any program could do in its place (one SHM grab, one 24-bit
// BMP, one JPEG), started by a key of this process's own in the same run; scrot and ImageMagick's
// import writing a JPEG as fresh processes; the program's page faults per capture against the
// least's; and the program's resident memory over many captures. Figures are printed; nothing is
// asserted about speed.
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "imaging/dib_writer.h"
#include "imaging/jpeg_file.h"
#include "platform/x11/connection.h"
#include "platform/x11/x11_screen.h"
#include "program_fixture.h"

extern char** environ;

namespace {

using namespace vemaris::test;
using Clock = std::chrono::steady_clock;

constexpr xcb_keysym_t kPrintSym = 0xff61;
constexpr xcb_keysym_t kF9Sym = 0xffc6;  // the floor's own key

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

int Setting(const char* name, int otherwise) {
    const char* v = std::getenv(name);
    return v && std::atoi(v) > 0 ? std::atoi(v) : otherwise;
}

struct Spread {
    double median = 0, min = 0, max = 0;
};
Spread SpreadOf(std::vector<double> v) {
    if (v.empty()) return {};
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v.front(), v.back()};
}
std::string Figures(const Spread& s) {
    char out[64];
    std::snprintf(out, sizeof out, "%.2f,%.2f,%.2f", s.median, s.min, s.max);
    return out;
}

// Keys pressed through XTEST, and the presses of a key this connection grabs for itself.
class Keyboard {
public:
    Keyboard() : c_(xcb_connect(nullptr, nullptr)) {}
    ~Keyboard() { xcb_disconnect(c_); }
    Keyboard(const Keyboard&) = delete;
    Keyboard& operator=(const Keyboard&) = delete;

    bool ok() const { return xcb_connection_has_error(c_) == 0; }
    xcb_keycode_t code(xcb_keysym_t sym) const {
        const xcb_setup_t* setup = xcb_get_setup(c_);
        const auto count = static_cast<std::uint8_t>(setup->max_keycode - setup->min_keycode + 1);
        auto* map = xcb_get_keyboard_mapping_reply(c_, xcb_get_keyboard_mapping(c_, setup->min_keycode, count), nullptr);
        if (!map) return 0;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
        xcb_keycode_t found = 0;
        for (int i = 0; i < count && !found; ++i)
            for (int col = 0; col < map->keysyms_per_keycode; ++col)
                if (syms[i * map->keysyms_per_keycode + col] == sym) {
                    found = static_cast<xcb_keycode_t>(setup->min_keycode + i);
                    break;
                }
        std::free(map);
        return found;
    }
    void press(xcb_keycode_t key) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
        xcb_test_fake_input(c_, XCB_KEY_PRESS, key, XCB_CURRENT_TIME, root, 0, 0, 0);
        xcb_test_fake_input(c_, XCB_KEY_RELEASE, key, XCB_CURRENT_TIME, root, 0, 0, 0);
        xcb_flush(c_);
    }
    bool grab(xcb_keycode_t key) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
        xcb_generic_error_t* err = xcb_request_check(
            c_, xcb_grab_key_checked(c_, 0, root, XCB_MOD_MASK_ANY, key, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        std::free(err);
        return err == nullptr;
    }
    // Waits for the next press of a grabbed key.
    bool waitPress() {
        while (xcb_generic_event_t* e = xcb_wait_for_event(c_)) {
            const int type = e->response_type & 0x7f;
            std::free(e);
            if (type == XCB_KEY_PRESS) return true;
        }
        return false;
    }

private:
    xcb_connection_t* c_;
};

// Names closed after writing, or renamed into place, in the watched folders.
class FileEvents {
public:
    FileEvents() : fd_(inotify_init1(IN_CLOEXEC | IN_NONBLOCK)) {}
    ~FileEvents() { ::close(fd_); }
    FileEvents(const FileEvents&) = delete;
    FileEvents& operator=(const FileEvents&) = delete;
    bool watch(const QString& folder) {
        return inotify_add_watch(fd_, folder.toLocal8Bit().constData(), IN_CLOSE_WRITE | IN_MOVED_TO) >= 0;
    }
    // Forgets every name seen so far.
    void forget() {
        read();
        seen_.clear();
    }
    // Waits until each name has been seen since the last forget(); false after `limitMs`
    // without any event (a hang guard, not a speed check).
    bool waitFor(const std::set<std::string>& names, int limitMs = 10000) {
        for (;;) {
            if (std::all_of(names.begin(), names.end(), [this](const std::string& n) { return seen_.count(n) > 0; }))
                return true;
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, limitMs) <= 0) return false;
            read();
        }
    }

private:
    void read() {
        alignas(inotify_event) char buffer[8192];
        for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                if (e->len > 0) seen_.insert(e->name);
                at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            }
        }
    }

    int fd_;
    std::set<std::string> seen_;
};

// Fields of /proc/<pid>/stat after the command's closing parenthesis.
long StatField(qint64 pid, int field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string all;
    std::getline(in, all);
    std::istringstream rest(all.substr(all.rfind(')') + 2));
    std::string value;
    for (int f = 3; f <= field && rest >> value; ++f) {
    }
    return std::atol(value.c_str());
}
long MinorFaults(qint64 pid) { return StatField(pid, 10); }
long OwnMinorFaults() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt;
}
long ResidentKb(qint64 pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/statm");
    long pages = 0, rss = 0;
    in >> pages >> rss;
    return rss * (sysconf(_SC_PAGESIZE) / 1024);
}

// Runs a program from its argument vector and waits for it; its exit status, or -1.
int RunProgram(std::vector<std::string> argv) {
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return -1;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class KeyLatency : public ProgramTest {
protected:
    // The program with its capture key on Print, writing a 24-bit BMP and a JPEG of quality 50
    // of the whole screen under one name, into out/.
    QProcess* StartCapturing() {
        out = dir.filePath(QStringLiteral("out"));
        EXPECT_TRUE(QDir().mkpath(out));
        QProcess* vm = StartReady([this](vemaris::AppSettings& s) {
            s.capture.area = vemaris::kAreaDesktop;
            s.capture.colorBits = 24;
            s.capture.outputBmp = s.capture.outputJpeg = 1;
            s.capture.outputClipboard = 0;
            s.capture.jpegQuality = 50;
            s.captureKey.enabled = 1;
            s.captureKey.keyMode = vemaris::kKeyPrintScreen;
            s.captureKey.delayed = 0;
            s.save.fileMode = vemaris::kFileSingleName;
            s.save.bmpFolder = s.save.jpegFolder = out.toStdString();
        });
        EXPECT_TRUE(events.watch(out));
        EXPECT_TRUE(events.watch(dir.path()));
        print = keys.code(kPrintSym);
        EXPECT_NE(print, 0);
        return vm;
    }
    // The first capture, which finds the key grabbed and the buffers made; false when it never came.
    bool FirstCapture() {
        for (int i = 0; i < 20; ++i)
            if (Capture() >= 0) return true;
        return false;
    }
    // One capture by key: the time until both outputs are closed; the job is over (the settings
    // file saved) on return. Negative when the files never came.
    double Capture() {
        events.forget();
        const auto t0 = Clock::now();
        keys.press(print);
        if (!events.waitFor({"VM-CAPTUER.bmp", "VM-CAPTUER.jpg"})) return -1;
        const double ms = Ms(Clock::now() - t0);
        if (!events.waitFor({"Vemaris.Dat"})) return -1;
        return ms;
    }

    Keyboard keys;
    FileEvents events;
    QString out;
    xcb_keycode_t print = 0;
};

TEST_F(KeyLatency, DISABLED_KeyPressToEveryFileClosed) {
    const int runs = Setting("VEMARIS_LATENCY_RUNS", 15);
    ASSERT_TRUE(keys.ok());
    QProcess* vm = StartCapturing();
    ASSERT_NE(vm, nullptr);
    const qint64 pid = vm->processId();
    ASSERT_TRUE(FirstCapture()) << "the program never captured on its key";
    for (int i = 0; i < 3; ++i) ASSERT_GE(Capture(), 0);

    auto screen = std::make_shared<vemaris::platform::x11::Connection>();
    vemaris::platform::x11::X11Screen floorScreen(screen);
    ASSERT_TRUE(floorScreen.usingShm());
    const vemaris::platform::Rect area = floorScreen.primaryRect();
    const xcb_keycode_t f9 = keys.code(kF9Sym);
    ASSERT_TRUE(f9 != 0 && keys.grab(f9));
    const std::string floorBmp = dir.filePath(QStringLiteral("floor.bmp")).toStdString();
    const std::string floorJpg = dir.filePath(QStringLiteral("floor.jpg")).toStdString();
    const std::string peerJpg = dir.filePath(QStringLiteral("peer.jpg")).toStdString();
    auto floorOnce = [&] {
        const auto t0 = Clock::now();
        keys.press(f9);
        if (!keys.waitPress()) return -1.0;
        const vemaris::Picture p = floorScreen.grab(floorScreen.primaryRect());
        if (vemaris::WriteDibFile(floorBmp, p, 24) != vemaris::DibWrite::Written) return -1.0;
        if (vemaris::JpegFile().WritePicture(floorJpg, p, 50) != vemaris::JpegWrite::Written) return -1.0;
        return Ms(Clock::now() - t0);
    };
    ASSERT_GE(floorOnce(), 0);
    auto peerOnce = [&](std::vector<std::string> argv) {
        ::unlink(peerJpg.c_str());
        const auto t0 = Clock::now();
        const int status = RunProgram(std::move(argv));
        const double ms = Ms(Clock::now() - t0);
        return status == 0 && ::access(peerJpg.c_str(), F_OK) == 0 ? ms : -1.0;
    };

    // Taken in turns, the program and the floor each first every other time, so whatever else the
    // machine does falls on all of them alike; each after a pause in which the last one's file
    // writing and process ending settle.
    std::vector<double> program, least, scrot, import;
    long programFaults = 0, leastFaults = 0;
    const auto settle = [] { std::this_thread::sleep_for(std::chrono::milliseconds(100)); };
    const auto programRun = [&] {
        settle();
        const long f0 = MinorFaults(pid);
        program.push_back(Capture());
        programFaults += MinorFaults(pid) - f0;
    };
    const auto leastRun = [&] {
        settle();
        const long f0 = OwnMinorFaults();
        least.push_back(floorOnce());
        leastFaults += OwnMinorFaults() - f0;
    };
    for (int i = 0; i < runs; ++i) {
        if (i % 2 == 0) {
            programRun();
            leastRun();
        } else {
            leastRun();
            programRun();
        }
        settle();
        scrot.push_back(peerOnce({"scrot", "-o", "-q", "50", peerJpg}));
        settle();
        import.push_back(peerOnce({"import", "-window", "root", "-quality", "50", peerJpg}));
    }
    for (const auto* v : {&program, &least, &scrot, &import})
        ASSERT_TRUE(std::none_of(v->begin(), v->end(), [](double ms) { return ms < 0; }))
            << "a run wrote no file (is scrot installed? scripts/install-deps)";

    const Spread p = SpreadOf(program), f = SpreadOf(least), s = SpreadOf(scrot), m = SpreadOf(import);
    const std::string size = std::to_string(area.width()) + "x" + std::to_string(area.height());
    std::printf("%s, %d runs, key press to every file closed (median, min-max ms): Vemaris %.2f (%.2f-%.2f), "
                "floor %.2f (%.2f-%.2f), ratio %.2f; scrot %.1f, import %.1f; page faults per capture: "
                "Vemaris %ld, floor %ld\n",
                size.c_str(), runs, p.median, p.min, p.max, f.median, f.min, f.max, p.median / f.median, s.median,
                m.median, programFaults / runs, leastFaults / runs);
    // One line for scripts/measure's table.
    std::printf("MEASURE size=%s runs=%d vemaris=%s floor=%s scrot=%s import=%s faults=%ld,%ld\n", size.c_str(),
                runs, Figures(p).c_str(), Figures(f).c_str(), Figures(s).c_str(), Figures(m).c_str(),
                programFaults / runs, leastFaults / runs);
    EXPECT_TRUE(Stop(vm));
}

// The running program's resident memory after 50 captures and after many more
// (VEMARIS_SOAK_CAPTURES, 10,000 unless told), each taken by its key.
TEST_F(KeyLatency, DISABLED_ResidentMemoryOverManyCaptures) {
    const int captures = Setting("VEMARIS_SOAK_CAPTURES", 10000);
    ASSERT_GT(captures, 50);
    ASSERT_TRUE(keys.ok());
    QProcess* vm = StartCapturing();
    ASSERT_NE(vm, nullptr);
    const qint64 pid = vm->processId();
    ASSERT_TRUE(FirstCapture()) << "the program never captured on its key";
    long after50 = 0;
    for (int i = 2; i <= captures; ++i) {
        ASSERT_GE(Capture(), 0) << "capture " << i;
        if (i == 50) after50 = ResidentKb(pid);
        if (i % 1000 == 0) std::printf("after %d captures: %ld kB resident\n", i, ResidentKb(pid));
    }
    const long end = ResidentKb(pid);
    std::printf("resident memory: %ld kB after 50 captures, %ld kB after %d (growth %ld kB)\n", after50, end,
                captures, end - after50);
    std::printf("MEASURE resident=%ld,%ld captures=%d\n", after50, end, captures);
    EXPECT_TRUE(Stop(vm));
}

}  // namespace
