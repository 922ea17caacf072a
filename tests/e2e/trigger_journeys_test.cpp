// The program's triggers on the test desktop, with settings written before it starts: the
// capture key in its modes, the delay, the schedule, and a key that another client holds.
#include <xcb/xcb.h>

#include <QDateTime>
#include <QFileInfo>
#include <QPalette>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "program_fixture.h"

namespace {

using namespace vemaris::test;

class TriggerJourneys : public ProgramTest {
protected:
    // The program running with its icon shown and its keys grabbed.
    QProcess* StartReady(const std::function<void(vemaris::AppSettings&)>& edit) {
        return ProgramTest::StartReady([&](vemaris::AppSettings& s) {
            s.capture.colorBits = 24;
            edit(s);
        });
    }
    void Key(const char* keys) { Xdo({QStringLiteral("key"), QLatin1String(keys)}); }
    bool WaitForFiles(int n, int ms = 8000) {
        return WaitFor([&] { return Files().size() >= n; }, ms);
    }
};

TEST_F(TriggerJourneys, PrintCapturesEachPressAndKeyboardCaptureOffCapturesNothing) {
    QProcess* vm = StartReady([](vemaris::AppSettings&) {});
    Key("Print");
    ASSERT_TRUE(WaitForFiles(1));
    Key("Print");
    ASSERT_TRUE(WaitForFiles(2));
    EXPECT_EQ(Files(), (QStringList{QStringLiteral("VM-00001.bmp"), QStringLiteral("VM-00002.bmp")}));
    EXPECT_EQ(Picture(QStringLiteral("VM-00002.bmp")).size(), QSize(1920, 1080));
    ASSERT_TRUE(Stop(vm));
    EXPECT_EQ(ReadSettings().save.nextNumber, 3);

    for (const QString& f : Files()) QFile::remove(dir.filePath(f));
    vm = StartReady([](vemaris::AppSettings& s) { s.captureKey.enabled = 0; });
    Key("Print");
    Pause(1500);
    EXPECT_TRUE(Files().isEmpty());
    EXPECT_EQ(vm->state(), QProcess::Running);
    EXPECT_TRUE(Stop(vm));
}

TEST_F(TriggerJourneys, DelayedKeyCapturesComeTheDelayAfterEachPress) {
    QProcess* vm = StartReady([](vemaris::AppSettings& s) {
        s.captureKey.delayed = 1;
        s.captureKey.delaySeconds = 2;
    });
    std::vector<QDateTime> pressed;
    for (int i = 0; i < 3; ++i) {
        pressed.push_back(QDateTime::currentDateTime());
        Key("Print");
        Pause(400);
    }
    ASSERT_TRUE(WaitForFiles(3, 15000));
    Pause(500);
    const QStringList files = Files();
    ASSERT_EQ(files.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const qint64 after = pressed[i].msecsTo(QFileInfo(dir.filePath(files[i])).lastModified());
        std::printf("capture %d written %lld ms after its press\n", i + 1, static_cast<long long>(after));
        // Not a speed check: the capture waits for the delay, it does not come at the press.
        EXPECT_GE(after, 1900);
        EXPECT_LT(after, 8000);
    }
    EXPECT_TRUE(Stop(vm));
}

// A plain window of one colour where the test puts it, made the active window.
class SolidWindow : public QWidget {
public:
    SolidWindow(const QRect& r, const QColor& colour) {
        setWindowTitle(QStringLiteral("solid"));
        QPalette p = palette();
        p.setColor(QPalette::Window, colour);
        setPalette(p);
        setAutoFillBackground(true);
        setGeometry(r);
        show();
        WaitFor([&] { return !ActiveWindow().isEmpty() && isActiveWindow(); }, 3000);
        Xdo({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(winId())});
        Pause(300);
    }
};

TEST_F(TriggerJourneys, AltPrintTakesTheActiveWindowAndATrayCaptureFollowsTheLastKey) {
    QProcess* vm = StartReady([](vemaris::AppSettings& s) { s.captureKey.keyMode = 2; });
    SolidWindow window(QRect(400, 300, 320, 200), QColor(200, 30, 40));
    auto isWindow = [](const QImage& img) {
        return img.width() >= 320 && img.width() < 400 && img.height() >= 200 && img.height() < 280 &&
               (img.pixel(img.width() / 2, img.height() / 2) & 0xffffff) == 0xc81e28u;
    };
    // Before any key, a tray capture in this mode takes the desktop.
    MenuCommand(icon, QStringLiteral("c"));
    ASSERT_TRUE(WaitForFiles(1));
    EXPECT_EQ(Picture(Files().at(0)).size(), QSize(1920, 1080));

    Key("alt+Print");
    ASSERT_TRUE(WaitForFiles(2));
    EXPECT_TRUE(isWindow(Picture(Files().at(1)))) << Picture(Files().at(1)).width();
    MenuCommand(icon, QStringLiteral("c"));
    ASSERT_TRUE(WaitForFiles(3));
    EXPECT_TRUE(isWindow(Picture(Files().at(2))));

    Key("Print");
    ASSERT_TRUE(WaitForFiles(4));
    EXPECT_EQ(Picture(Files().at(3)).size(), QSize(1920, 1080));
    MenuCommand(icon, QStringLiteral("c"));
    ASSERT_TRUE(WaitForFiles(5));
    EXPECT_EQ(Picture(Files().at(4)).size(), QSize(1920, 1080));
    EXPECT_TRUE(Stop(vm));
}

// The seconds of the day in a date-and-time file name "VM-YYYYMMDD-HHMMSS.bmp".
int SecondOfDay(const QString& name) {
    const QString t = name.mid(12, 6);
    return t.mid(0, 2).toInt() * 3600 + t.mid(2, 2).toInt() * 60 + t.mid(4, 2).toInt();
}

TEST_F(TriggerJourneys, SecondsScheduleCapturesOnDueSecondsOnly) {
    QProcess* vm = StartReady([](vemaris::AppSettings& s) {
        s.save.numbering = 1;
        s.schedule.enabled = 1;
        s.schedule.SetUnit(1);
        s.schedule.SetInterval(3);
    });
    ASSERT_TRUE(WaitForFiles(3, 15000));
    EXPECT_TRUE(Stop(vm));
    const QStringList files = Files();
    ASSERT_GE(files.size(), 3);
    // The tick decides on the second it reads; the name takes the capture's own time, a few
    // milliseconds later, which is the next second when the tick came just before a change of
    // second. So a name is a due second or the one after, and captures are 2 to 4 s apart.
    for (int i = 0; i < files.size(); ++i) {
        std::printf("%s\n", qPrintable(files[i]));
        EXPECT_LE(SecondOfDay(files[i]) % 3, 1) << files[i].toStdString();
        if (i > 0) {
            const int apart = SecondOfDay(files[i]) - SecondOfDay(files[i - 1]);
            EXPECT_GE(apart, 2) << files[i].toStdString();
            EXPECT_LE(apart, 4) << files[i].toStdString();
        }
    }
}

TEST_F(TriggerJourneys, FixedTimeOneMinuteAheadFiresOnce) {
    QDateTime now = QDateTime::currentDateTime();
    if (now.time().second() >= 57) {  // too close to the minute to set it up before it passes
        Pause(4000);
        now = QDateTime::currentDateTime();
    }
    // The start of the next minute: the clock's milliseconds go too.
    QDateTime due = now.addSecs(60 - now.time().second());
    due.setTime(QTime(due.time().hour(), due.time().minute()));
    QProcess* vm = StartReady([&](vemaris::AppSettings& s) {
        s.schedule.enabled = 1;
        s.schedule.SetMode(1);
        s.schedule.SetTimes({due.toString(QStringLiteral("HH:mm")).toStdString()});
    });
    ASSERT_TRUE(WaitForFiles(1, 75000));
    const QDateTime written = QFileInfo(dir.filePath(Files().at(0))).lastModified();
    EXPECT_GE(written, due);
    EXPECT_LT(written, due.addSecs(5));
    Pause(3000);
    EXPECT_EQ(Files().size(), 1);
    EXPECT_TRUE(Stop(vm));
}

// Another client's grab of Print, as a desktop's own screenshot key would hold it.
class PrintGrab {
public:
    PrintGrab() : c_(xcb_connect(nullptr, nullptr)) {
        const xcb_setup_t* setup = xcb_get_setup(c_);
        const auto count = static_cast<std::uint8_t>(setup->max_keycode - setup->min_keycode + 1);
        auto* map = xcb_get_keyboard_mapping_reply(c_, xcb_get_keyboard_mapping(c_, setup->min_keycode, count), nullptr);
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
        const xcb_window_t root = xcb_setup_roots_iterator(setup).data->root;
        for (int i = 0; i < count; ++i)
            for (int col = 0; col < map->keysyms_per_keycode; ++col)
                if (syms[i * map->keysyms_per_keycode + col] == 0xff61) {
                    const auto code = static_cast<xcb_keycode_t>(setup->min_keycode + i);
                    auto* err = xcb_request_check(c_, xcb_grab_key_checked(c_, 0, root, XCB_MOD_MASK_ANY, code,
                                                                           XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
                    ok_ = ok_ && !err;
                    std::free(err);
                    break;
                }
        std::free(map);
    }
    ~PrintGrab() { xcb_disconnect(c_); }
    bool ok() const { return ok_; }

private:
    xcb_connection_t* c_;
    bool ok_ = true;
};

TEST_F(TriggerJourneys, KeyHeldByAnotherClientIsToldInABalloonAndTheTrayStillCaptures) {
    PrintGrab other;
    ASSERT_TRUE(other.ok());
    QProcess* vm = StartReady([](vemaris::AppSettings&) {});
    // The balloon is a window of its own next to the icon.
    Geometry balloon;
    ASSERT_TRUE(WaitFor([&] {
        const QString out = RunTool(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                                QStringLiteral("--pid"), QString::number(vm->processId())});
        for (const QString& id : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QString info = RunTool(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), id});
            const QRegularExpression re(QStringLiteral("Position: (-?\\d+),(-?\\d+).*Geometry: (\\d+)x(\\d+)"),
                                        QRegularExpression::DotMatchesEverythingOption);
            const auto m = re.match(info);
            if (m.hasMatch() && m.captured(3).toInt() > 100) {
                balloon = {m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt()};
                return true;
            }
        }
        return false;
    }));
    const QImage shot = Grab(balloon);
    const char* out = std::getenv("VEMARIS_E2E_OUT");
    const QString look = QDir(out && *out ? QString::fromLocal8Bit(out) : QDir::tempPath()).filePath(QStringLiteral("key-busy-balloon.png"));
    shot.save(look);
    std::printf("balloon %dx%d+%d+%d, picture %s\n", balloon.w, balloon.h, balloon.x, balloon.y, qPrintable(look));

    Key("Print");  // goes to the other client
    Pause(1000);
    EXPECT_TRUE(Files().isEmpty());
    MenuCommand(icon, QStringLiteral("c"));
    EXPECT_TRUE(WaitForFiles(1));
    EXPECT_TRUE(Stop(vm));
}

}  // namespace
