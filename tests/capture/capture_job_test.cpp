// The capture job over fakes: the order of one capture, the area and clip rules, the cursor,
// the stamp positions and the output combinations.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <iostream>
#include <array>
#include <optional>

#include "../imaging/imaging_test_support.h"
#include "capture_test_support.h"
#include "imaging/bmp_file.h"
#include "imaging/colour_tables.h"
#include "imaging/dib_writer.h"
#include "platform/fake/fake_messages.h"

namespace vemaris::testing {
namespace {

using platform::Point;
using platform::Rect;

// Puts one recorded step on each line, for printing the order and for failure messages.
std::string Join(const Log& log) {
    std::string out;
    for (const auto& l : log) out += l + "\n";
    return out;
}

// Bit count of a BMP file, 0 when unreadable.
int BmpBits(const std::string& path) {
    // Bytes 28 and 29 hold the little-endian bit count of the info header that follows the 14-byte
    // file header; a 24-bit file has 0x18, 0x00 there.
    std::ifstream in(path, std::ios::binary);
    char h[30] = {};
    // A file shorter than 30 bytes reads as 0.
    if (!in.read(h, sizeof h)) return 0;
    return static_cast<unsigned char>(h[28]) | (static_cast<unsigned char>(h[29]) << 8);
}

// Every output and side step is switched on, so one run logs them all and the whole order is
// checked in one list.
TEST(CaptureJobOrder, OneManualCaptureRunsEveryStepInItsPlace) {
    CaptureRig rig;
    AppSettings& s = rig.host.live;
    s.capture.area = 1;
    s.capture.includeCursor = 1;
    s.capture.outputBmp = s.capture.outputJpeg = s.capture.outputClipboard = 1;
    s.capture.colorBits = 16;
    s.alarm.enabled = 1;  // no file: the beep
    s.stamp.enabled = 1;
    // $u expands from the fakes and appears as the stamp step.
    s.stamp.text = "$u";
    s.launch.afterManualCapture = 1;
    s.print.enabled = 1;
    // Window 7 is active, and its outer rectangle is what gets grabbed.
    rig.windows->add(7, {"エディタ", {10, 20, 110, 80}});
    rig.windows->active = 7;
    rig.cursor->pos = {50, 50};
    // A 1 by 1 green cursor, with its hot spot on its only pixel.
    rig.cursor->shape = {1, 1, 0, 0, {0xff00ff00}};

    rig.job.Run(false, false);

    // Printed so that a failing run shows the whole recorded order.
    std::cout << "order of one capture, as the fakes recorded it:\n" << Join(rig.log);
    const Log expected = {
        "raise 7", "alarm beep", "icon 138", "cursor position", "foreground", "grab 10,20,110,80",
        "cursor image", "stamp taro", "clipboard",
        "open VM-00001.bmp",  // the BMP exists when its application opens it
        "open VM-00001.jpg",
        "icon 128", "print", "save"};
    // The raise and the alarm come before the icon changes; the cursor position is read before the
    // grab and its image drawn after; the clipboard gets the picture before any file opens; the
    // icon returns before the print-out, and the settings save comes last.
    EXPECT_EQ(rig.log, expected);
    // The temporary BMP lives in the private runtime folder until the print-out, then goes.
    ASSERT_EQ(rig.host.printed.size(), 1u);
    // The print-out is handed the path in the runtime folder, and the file existed at that moment.
    EXPECT_EQ(rig.host.printed[0], rig.runtime + "VM-TEMP.bmp");
    EXPECT_TRUE(rig.host.printedExisted[0]);
    EXPECT_TRUE(rig.filesIn(rig.runtime).empty()) << "VM-TEMP.bmp and VM-TEMP2.bmp deleted";
    // One capture advances the sequence number from 1 to 2.
    EXPECT_EQ(s.save.nextNumber, 2);
    EXPECT_EQ(rig.host.icon, 128);
}

// Run's first argument, true, marks an automatic capture: no window is raised, and only
// afterAutoCapture decides whether the file is opened.
TEST(CaptureJobOrder, AutomaticCaptureNeitherRaisesNorUsesTheManualLaunchSwitch) {
    CaptureRig rig;
    AppSettings& s = rig.host.live;
    s.capture.area = 1;
    s.launch.afterManualCapture = 1;
    rig.windows->add(7, {"エディタ", {10, 20, 110, 80}});
    rig.windows->active = 7;
    rig.job.Run(true, false);
    EXPECT_TRUE(rig.windows->raised.empty());
    EXPECT_TRUE(rig.shell->openedFiles.empty());
    s.launch.afterAutoCapture = 1;
    // With afterAutoCapture on, the next automatic capture opens its file once.
    rig.job.Run(true, false);
    EXPECT_EQ(rig.shell->openedFiles.size(), 1u);
}

TEST(CaptureJobOrder, AStaleTemporaryFileNeverBecomesTheCapture) {
    CaptureRig rig;
    AppSettings& s = rig.host.live;
    s.capture.area = 2;
    s.capture.userRect = {10, 10, 5, 5};  // empty: nothing to write
    // A leftover file under the temporary name must not end up in the output folder, and it is
    // cleared away.
    std::ofstream(rig.runtime + "VM-TEMP.bmp") << "left over";
    rig.job.Run(true, false);
    EXPECT_FALSE(Exists(s.save.bmpFolder + "/VM-00001.bmp"));
    EXPECT_TRUE(rig.filesIn(rig.runtime).empty());
}

// Which window the user worked in, after the tray menu took the foreground.
struct RaiseCase {
    const char* name;
    std::vector<std::pair<platform::WindowId, fake::FakeWindows::Win>> stack;  // top first
    platform::WindowId expected;  // 0 = nothing raised
};

// Windows are passed over when hidden (third field false), minimised (fourth field true),
// untitled, or bearing the program's caption with an owner (fifth field); the first remaining
// window from the top is raised.
TEST(RaisePreviousWindow, PicksTheTopmostOrdinaryWindow) {
    using Win = fake::FakeWindows::Win;
    const platform::WindowId own = 0x900;
    const std::vector<RaiseCase> cases = {
        {"top window", {{1, Win{"A", {}}}, {2, Win{"B", {}}}}, 1},
        {"hidden, minimised and untitled are passed over",
         {{1, Win{"A", {}, false}}, {2, Win{"B", {}, true, true}}, {3, Win{"", {}}}, {4, Win{"D", {}}}}, 4},
        {"own caption with an owner is passed over", {{5, Win{"Vemaris", {}, true, false, 1}}, {6, Win{"F", {}}}}, 6},
        {"own caption without an owner is taken", {{5, Win{"Vemaris", {}}}, {6, Win{"F", {}}}}, 5},
        {"nothing qualifies", {{1, Win{"", {}}}}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CaptureRig rig;
        // In every case the program's own window is registered under 0x900 with its third field
        // false.
        rig.windows->add(own, {"Vemaris", {}, false, false, 0, false});
        for (auto& [id, w] : c.stack) rig.windows->add(id, w);
        rig.job.RaisePreviousWindow();
        // An expected id of 0 means nothing may be raised at all.
        if (c.expected == 0) {
            EXPECT_TRUE(rig.windows->raised.empty());
        } else {
            ASSERT_EQ(rig.windows->raised.size(), 1u);
            EXPECT_EQ(rig.windows->raised[0], c.expected);
        }
    }
}

// One row of the area rules: settings, desktop state, and what must be grabbed and drawn.
struct AreaCase {
    const char* name;
    bool automatic;
    int area;
    // Whether keyboard capture is on, and its key mode; in mode 2, Alt picks the area for manual
    // captures only.
    int keyEnabled, keyMode;
    // Passed to Run as its second argument.
    bool alt;
    platform::WindowId foreground;  // 7 = the test window, 0x900 = the program's own, 0 = none
    Rect window;                    // outer rectangle of window 7
    Rect userRect;
    Point cursor;
    int includeCursor;
    Rect grabbed;                        // the region copied (its top-left is pixel 0,0)
    std::optional<Point> cursorAt;       // where the cursor pixel lands, or not drawn
};

TEST(CaptureJobArea, AreaClipAndCursorRules) {
    // A 320 by 200 primary screen, a window inside it, and a user rectangle reaching 10 pixels
    // left of and 5 above the screen.
    const Rect screen{0, 0, 320, 200};
    const Rect win{10, 20, 110, 80};
    const Rect user{-10, -5, 50, 40};
    // Cursor spots are the screen point minus the grab origin: cursor 15,25 with the window origin
    // 10,20 gives 5,5; with the user rectangle's origin -10,-5, cursor 0,0 lands at 10,5; the
    // window 300,150,400,260 is cut to 320,200, so cursor 310,160 lands at 10,10.
    const std::vector<AreaCase> cases = {
        {"desktop", true, 0, 1, 0, false, 7, win, user, {5, 6}, 1, screen, Point{5, 6}},
        {"active window", false, 1, 1, 0, false, 7, win, user, {15, 25}, 1, win, Point{5, 5}},
        {"maximised window: frame off the top-left clipped, cursor where it was",
         false, 1, 1, 0, false, 7, {-4, -4, 324, 204}, user, {5, 5}, 1, screen, Point{5, 5}},
        {"window past the right and bottom: its visible part", false, 1, 1, 0, false, 7,
         {300, 150, 400, 260}, user, {310, 160}, 1, {300, 150, 320, 200}, Point{10, 10}},
        {"cursor on the window's corner: its image cut at the picture's edge", false, 1, 1, 0, false, 7, win, user,
         {10, 20}, 1, win, Point{0, 0}},
        {"own window in front: the whole screen", false, 1, 1, 0, false, 0x900, win, user, {5, 5}, 1, screen, Point{5, 5}},
        {"no active window: the whole screen", false, 1, 1, 0, false, 0, win, user, {5, 5}, 1, screen, Point{5, 5}},
        {"user rectangle taken unchanged", true, 2, 1, 0, false, 7, win, user, {0, 0}, 1, user, Point{10, 5}},
        {"cursor outside the capture rectangle is never drawn", false, 1, 1, 0, false, 7, win, user, {5, 5}, 1, win,
         std::nullopt},
        {"cursor switched off", true, 0, 1, 0, false, 7, win, user, {5, 6}, 0, screen, std::nullopt},
        {"key mode 2, Alt: the active window over the desktop setting", false, 0, 1, 2, true, 7, win, user, {15, 25},
         1, win, Point{5, 5}},
        {"key mode 2, no Alt: the desktop over the window setting", false, 1, 1, 2, false, 7, win, user, {5, 6}, 1,
         screen, Point{5, 6}},
        {"key mode 2 leaves scheduled captures alone", true, 2, 1, 2, true, 7, win, user, {0, 0}, 1, user,
         Point{10, 5}},
        {"key mode 2 with keyboard capture off: the setting", false, 0, 0, 2, true, 7, win, user, {5, 6}, 1, screen,
         Point{5, 6}},
        {"key mode 1 ignores Alt", false, 2, 1, 1, true, 7, win, user, {0, 0}, 1, user, Point{10, 5}},
    };
    std::cout << "area | manual | key enabled/mode | alt | foreground | grabbed | cursor\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CaptureRig rig;
        AppSettings& s = rig.host.live;
        s.capture.area = c.area;
        s.capture.userRect = {c.userRect.left, c.userRect.top, c.userRect.right, c.userRect.bottom};
        s.capture.includeCursor = c.includeCursor;
        // Only the clipboard is written, at 32 bits, so its pixels show exactly what was grabbed.
        s.capture.outputBmp = 0;
        s.capture.outputClipboard = 1;
        s.capture.colorBits = 32;
        s.captureKey.enabled = c.keyEnabled;
        s.captureKey.keyMode = c.keyMode;
        rig.windows->add(7, {"エディタ", c.window});
        rig.windows->active = c.foreground;
        rig.cursor->pos = c.cursor;
        rig.cursor->shape = {3, 3, 1, 1, std::vector<std::uint32_t>(9, 0xff00ff00)};  // green, hot spot at its centre

        rig.job.Run(c.automatic, c.alt);

        // Exactly one screen copy per capture, of the expected rectangle.
        ASSERT_EQ(rig.screen->grabs.size(), 1u);
        EXPECT_EQ(rig.screen->grabs[0], c.grabbed);
        ASSERT_EQ(rig.clipboard->width, c.grabbed.width());
        ASSERT_EQ(rig.clipboard->height, c.grabbed.height());
        // Reads a clipboard pixel as 0xRRGGBB, taking byte 0 as blue and byte 2 as red and
        // dropping the fourth byte.
        auto at = [&](int x, int y) {
            const std::uint8_t* p = rig.clipboard->pixels.data() + (static_cast<std::size_t>(y) * c.grabbed.width() + x) * 4;
            return static_cast<std::uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16));
        };
        // Pixel 0,0 is the screen point at the grab's origin (black off the screen).
        const Point o{c.grabbed.left, c.grabbed.top};
        // Pixel 0,0 is not checked when the cursor is drawn there, since green covers it; for the
        // user rectangle the origin -10,-5 is off the screen and must come out black.
        if (!c.cursorAt || *c.cursorAt != Point{0, 0}) {
            EXPECT_EQ(at(0, 0), screen.contains(o) ? fake::FakeScreen::colourAt(o.x, o.y) : 0u);
        }
        // Counting green pixels tells whether the cursor was drawn at all.
        int green = 0;
        for (int y = 0; y < c.grabbed.height(); ++y)
            for (int x = 0; x < c.grabbed.width(); ++x) green += at(x, y) == 0x00ff00;
        if (c.cursorAt) {
            EXPECT_EQ(at(c.cursorAt->x, c.cursorAt->y), 0x00ff00u);
            EXPECT_GT(green, 0);
        } else {
            EXPECT_EQ(green, 0);
        }
        // Prints one table row per case, so the rules can be read in the test output.
        std::cout << c.area << " | " << !c.automatic << " | " << c.keyEnabled << "/" << c.keyMode << " | " << c.alt
                  << " | " << c.foreground << " | " << c.grabbed.left << "," << c.grabbed.top << ","
                  << c.grabbed.right << "," << c.grabbed.bottom << " | "
                  << (c.cursorAt ? std::to_string(c.cursorAt->x) + "," + std::to_string(c.cursorAt->y) : "-")
                  << "   (" << c.name << ")\n";
    }
}

// The rectangle's width does not fit an int, so the capture must stop before any grab instead of
// trying to allocate it.
TEST(CaptureJobArea, AbsurdUserRectangleGivesNoPictureInsteadOfExhaustingMemory) {
    CaptureRig rig;
    AppSettings& s = rig.host.live;
    s.capture.area = 2;
    s.capture.userRect = {INT_MIN, INT_MIN, INT_MAX, INT_MAX};
    s.capture.outputClipboard = 1;
    rig.job.Run(true, false);
    EXPECT_TRUE(rig.screen->grabs.empty());
    EXPECT_EQ(rig.clipboard->calls, 0);
    EXPECT_FALSE(Exists(s.save.bmpFolder + "/VM-00001.bmp"));
}

// Which copied regions give a picture: they must overlap the primary screen and hold at most
// kMaxPixels pixels.
TEST(CaptureJobArea, GrabbableRegions) {
    const Rect screen{0, 0, 320, 200};
    struct Case {
        const char* name;
        Rect copied;
        bool grabbed;
    };
    // Overlap is half-open: a rectangle starting at x 320 touches the screen's right edge without
    // sharing a pixel, and empty or inside-out rectangles overlap nothing.
    const std::vector<Case> cases = {
        {"the screen", screen, true},
        {"partly off the top-left", {-10, -5, 50, 40}, true},
        {"one pixel in the bottom-right corner", {319, 199, 4000, 3000}, true},
        {"8192 x 8192, the most pixels there may be", {-100, -100, 8092, 8092}, true},
        {"one column of kMaxPixels", {0, 0, 1, static_cast<int>(kMaxPixels)}, true},
        {"8192 x 8193", {0, 0, 8192, 8193}, false},
        {"two columns of half kMaxPixels and one", {0, 0, 2, static_cast<int>(kMaxPixels / 2 + 1)}, false},
        {"32767 x 32767 from the origin", {0, 0, 32767, 32767}, false},
        {"the whole int range", {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, false},
        {"touching the right edge from outside", {320, 0, 400, 100}, false},
        {"wholly above", {0, -100, 100, 0}, false},
        {"far away", {100000, 100000, 100100, 100100}, false},
        {"empty", {10, 10, 5, 5}, false},
        {"inside out", {INT_MAX, INT_MAX, INT_MIN, INT_MIN}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CanGrab(c.copied, screen), c.grabbed) << c.name;
    }
}

// A damaged user rectangle, or a picture whose memory cannot be had, gives no picture; the job
// still finishes: the icon comes back, the settings are saved, and the next capture works.
TEST(CaptureJobArea, NoPictureForARectangleTheScreenCannotHoldOrWhenMemoryRunsOut) {
    struct Case {
        const char* name;
        Rect userRect;
        bool outOfMemory;
        int grabs;
    };
    // The first two rectangles are refused before copying, so no grab is logged; the third copies
    // once, and then its memory fails.
    const std::vector<Case> cases = {
        {"32767 x 32767", {0, 0, 32767, 32767}, false, 0},
        {"wholly off the screen", {-500, -400, -100, -100}, false, 0},
        {"the grab's memory runs out", {0, 0, 100, 50}, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CaptureRig rig;
        AppSettings& s = rig.host.live;
        s.capture.area = 2;
        s.capture.userRect = {c.userRect.left, c.userRect.top, c.userRect.right, c.userRect.bottom};
        s.capture.outputBmp = s.capture.outputJpeg = s.capture.outputClipboard = 1;
        s.stamp.enabled = 1;
        s.capture.includeCursor = 1;
        rig.screen->outOfMemory = c.outOfMemory;

        rig.job.Run(false, false);

        // Counts the logged steps that begin with grab.
        EXPECT_EQ(std::count_if(rig.log.begin(), rig.log.end(), [](const std::string& l) { return l.starts_with("grab "); }),
                  c.grabs);
        EXPECT_TRUE(rig.filesIn(s.save.bmpFolder).empty());
        EXPECT_TRUE(rig.filesIn(s.save.jpegFolder).empty());
        EXPECT_TRUE(rig.filesIn(rig.runtime).empty());
        EXPECT_EQ(rig.clipboard->calls, 0);
        EXPECT_TRUE(rig.text->drawn.empty());
        EXPECT_TRUE(rig.messages->shown.empty());
        // The icon returns to 128, and the settings are saved once, although nothing came out.
        EXPECT_EQ(rig.host.icon, 128);
        EXPECT_EQ(rig.host.saves, 1);

        // The same rig must then capture normally: a 50 by 30 rectangle reaches the clipboard, and
        // a second save follows.
        rig.screen->outOfMemory = false;
        s.capture.userRect = {10, 10, 60, 40};
        rig.job.Run(false, false);
        EXPECT_EQ(rig.clipboard->calls, 1);
        EXPECT_EQ(rig.clipboard->width, 50);
        EXPECT_EQ(rig.host.saves, 2);
    }
}

// hAlign and vAlign take 0, 1 or 2 for each edge, the middle and the far edge; at is the expected
// top-left of the drawn text.
struct StampCase {
    int hAlign, vAlign;
    int chars;
    Point at;
};

TEST(CaptureJobStamp, NinePositionsAndLongTextsStartingOffThePicture) {
    // 320 x 200 picture; the fake font makes each character 8 x 16 pixels.
    const std::vector<StampCase> cases = {
        {0, 0, 4, {0, 0}},     {1, 0, 4, {144, 0}},    {2, 0, 4, {288, 0}},
        {0, 1, 4, {0, 92}},    {1, 1, 4, {144, 92}},   {2, 1, 4, {288, 92}},
        {0, 2, 4, {0, 184}},   {1, 2, 4, {144, 184}},  {2, 2, 4, {288, 184}},
        {7, -1, 4, {0, 0}},    // other values: the left and top edge
        {1, 1, 3, {148, 92}},  // odd halves truncate: 160 - 12
        {2, 2, 50, {-80, 184}}, {1, 0, 50, {-40, 0}},  // wider than the picture
    };
    // Worked positions for 4 characters, 32 by 16 pixels: centre x is (320 - 32) / 2 = 144, right
    // is 320 - 32 = 288, middle y is (200 - 16) / 2 = 92, bottom is 184; 50 characters are 400
    // wide, so right gives -80 and centre gives -40.
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.hAlign << "/" << c.vAlign << " " << c.chars);
        CaptureRig rig;
        AppSettings& s = rig.host.live;
        s.stamp.enabled = 1;
        s.stamp.text = std::string(static_cast<std::size_t>(c.chars), 'x');
        s.stamp.hAlign = c.hAlign;
        s.stamp.vAlign = c.vAlign;
        s.stamp.textColor = 0x000000ff;
        s.stamp.backColor = 0x00ff0000;
        // Odd character counts fill the background, so both opaque and transparent drawing are
        // covered.
        s.stamp.fillBackground = c.chars % 2;
        s.stamp.font.lfHeight = 16;
        rig.job.Run(true, false);
        ASSERT_EQ(rig.text->drawn.size(), 1u);
        const auto& d = rig.text->drawn[0];
        EXPECT_EQ(d.x, c.at.x);
        EXPECT_EQ(d.y, c.at.y);
        EXPECT_EQ(d.textColor, 0x000000ffu);
        EXPECT_EQ(d.backColor, 0x00ff0000u);
        EXPECT_EQ(d.opaque, c.chars % 2 == 1);
        EXPECT_EQ(d.font.lfFaceName, "ＭＳ ゴシック");
    }
}

// The stamp's $d and the date-and-time file name must show the same instant, which the fake clock
// fixes for the whole capture.
TEST(CaptureJobStamp, ExpandsWithTheOneCaptureTimeThatNamesTheFiles) {
    CaptureRig rig;
    AppSettings& s = rig.host.live;
    s.stamp.enabled = 1;
    s.stamp.text = "$d $c";
    s.stamp.dateFormat = 0;
    s.save.numbering = 1;
    rig.job.Run(true, false);
    ASSERT_EQ(rig.text->drawn.size(), 1u);
    EXPECT_EQ(rig.text->drawn[0].text, "2024/01/02 03:04:05 DESK01");
    EXPECT_TRUE(Exists(s.save.bmpFolder + "/VM-20240102-030405.bmp"));
}

struct OutputCase {
    const char* name;
    // fileMode 1 names the file as numbering says (0 for a sequence, 1 for date and time), and
    // fileMode 0 uses one fixed name; digits is the width of the sequence number.
    int bmp, jpeg, clip, bits, fileMode, numbering, nextNumber, digits;
    std::vector<std::string> bmpFiles, jpegFiles;
    int numberAfter;
    int clipboardCalls;
};

TEST(CaptureJobOutputs, Combinations) {
    // The number advances by one only when a file name uses it: clipboard only, nothing, the fixed
    // name and date naming all leave it alone. 99999 at 5 digits and INT_MAX at 8 digits are both
    // written in full and restart at 1 instead of overflowing. Depth 7 writes nothing, yet the
    // number still advances.
    const std::vector<OutputCase> cases = {
        {"BMP only, sequence", 1, 0, 0, 8, 1, 0, 1, 5, {"VM-00001.bmp"}, {}, 2, 0},
        {"BMP and JPEG share one number", 1, 1, 0, 24, 1, 0, 7, 5, {"VM-00007.bmp"}, {"VM-00007.jpg"}, 8, 0},
        {"JPEG only at 16 bits", 0, 1, 0, 16, 1, 0, 1, 5, {}, {"VM-00001.jpg"}, 2, 0},
        {"all three at 32 bits", 1, 1, 1, 32, 1, 0, 1, 5, {"VM-00001.bmp"}, {"VM-00001.jpg"}, 2, 1},
        {"1-bit BMP and JPEG", 1, 1, 1, 1, 1, 0, 1, 5, {"VM-00001.bmp"}, {"VM-00001.jpg"}, 2, 1},
        {"4-bit BMP", 1, 0, 0, 4, 1, 0, 1, 5, {"VM-00001.bmp"}, {}, 2, 0},
        {"clipboard only: no file, no advance", 0, 0, 1, 8, 1, 0, 1, 5, {}, {}, 1, 1},
        {"nothing", 0, 0, 0, 8, 1, 0, 1, 5, {}, {}, 1, 0},
        {"one fixed name", 1, 1, 0, 24, 0, 0, 3, 5, {"VM-CAPTUER.bmp"}, {"VM-CAPTUER.jpg"}, 3, 0},
        {"date and time", 1, 0, 0, 24, 1, 1, 3, 5, {"VM-20240102-030405.bmp"}, {}, 3, 0},
        {"the number wraps past its digits", 1, 0, 0, 24, 1, 0, 99999, 5, {"VM-99999.bmp"}, {}, 1, 0},
        {"the largest number wraps", 1, 0, 0, 24, 1, 0, INT_MAX, 8, {"VM-2147483647.bmp"}, {}, 1, 0},
        {"a depth from a damaged file writes nothing but still counts", 1, 1, 1, 7, 1, 0, 1, 5, {}, {}, 2, 0},
    };
    // Header of the table printed below.
    std::cout << "bmp jpeg clip bits mode numbering | files | number | clipboard\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CaptureRig rig;
        AppSettings& s = rig.host.live;
        s.capture.outputBmp = c.bmp;
        s.capture.outputJpeg = c.jpeg;
        s.capture.outputClipboard = c.clip;
        s.capture.colorBits = c.bits;
        s.save.fileMode = c.fileMode;
        s.save.numbering = c.numbering;
        s.save.digits = c.digits;
        s.save.nextNumber = c.nextNumber;

        rig.job.Run(false, false);

        EXPECT_EQ(rig.filesIn(s.save.bmpFolder), c.bmpFiles);
        EXPECT_EQ(rig.filesIn(s.save.jpegFolder), c.jpegFiles);
        EXPECT_EQ(s.save.nextNumber, c.numberAfter);
        EXPECT_EQ(rig.clipboard->calls, c.clipboardCalls);
        // The latest-file names are set whenever their output is on, even when no file came out,
        // as at depth 7.
        EXPECT_EQ(s.lastBmpFile.empty(), c.bmp == 0);
        EXPECT_EQ(s.lastJpegFile.empty(), c.jpeg == 0);
        if (!c.bmpFiles.empty()) {
            // The header's bit count matches the chosen depth.
            EXPECT_EQ(BmpBits(s.save.bmpFolder + "/" + c.bmpFiles[0]), c.bits);
        }
        // After every run the runtime folder is empty and the settings have been saved exactly
        // once.
        EXPECT_TRUE(rig.filesIn(rig.runtime).empty());
        EXPECT_EQ(rig.host.saves, 1);
        std::cout << c.bmp << " " << c.jpeg << " " << c.clip << " " << c.bits << " " << c.fileMode << " "
                  << c.numbering << " | " << (c.bmpFiles.empty() ? "" : c.bmpFiles[0] + " ")
                  << (c.jpegFiles.empty() ? "" : c.jpegFiles[0]) << " | " << c.nextNumber << "->" << c.numberAfter
                  << " | " << c.clipboardCalls << "   (" << c.name << ")\n";
    }
}

// At 1, 4, 8 and 24 bits the file is read back and compared with the clipboard channel by channel;
// at 16 and 32 bits the raw file bytes are compared instead.
TEST(CaptureJobOutputs, BmpAndClipboardCarryTheSameReducedColours) {
    for (int bits : {1, 4, 8, 16, 24, 32}) {
        SCOPED_TRACE(bits);
        CaptureRig rig;
        AppSettings& s = rig.host.live;
        s.capture.area = 2;
        s.capture.userRect = {100, 100, 140, 120};
        s.capture.colorBits = bits;
        s.capture.outputClipboard = 1;
        rig.job.Run(true, false);
        int w = 0, h = 0;
        CBmpFile reader;
        auto rgb = reader.Read(s.lastBmpFile, w, h);
        if (bits == 16 || bits == 32) {
            EXPECT_FALSE(rgb) << "the reader takes 1, 4, 8 and 24 bits only";
            // The file's own bytes: the screen's colours as the depth stores them, and the
            // clipboard's pixels are those colours widened back.
            const test::RawPixels raw = test::ReadRawPixels(s.lastBmpFile);
            ASSERT_EQ(raw.bits, bits);
            ASSERT_EQ(raw.width, 40);
            ASSERT_EQ(raw.height, 20);
            ASSERT_EQ(rig.clipboard->width, 40);
            ASSERT_EQ(rig.clipboard->height, 20);
            for (int y = 0; y < 20; ++y)
                for (int x = 0; x < 40; ++x) {
                    const std::size_t i = static_cast<std::size_t>(y) * 40 + static_cast<std::size_t>(x);
                    const std::uint32_t screen = fake::FakeScreen::colourAt(100 + x, 100 + y);
                    // The file stores each screen colour as the depth reduces it.
                    ASSERT_EQ(raw.rgb[i], test::StoredColour(screen, bits)) << x << "," << y;
                    const std::uint8_t* c = rig.clipboard->pixels.data() + i * 4;
                    const std::uint32_t clip = (std::uint32_t{c[2]} << 16) | (std::uint32_t{c[1]} << 8) | c[0];
                    const std::uint32_t stored = raw.rgb[i];
                    // A 5-bit channel widens to 8 bits by repeating its top bits: 31 gives 255.
                    auto widen = [](std::uint32_t v) { return (v << 3) | (v >> 2); };
                    // At 16 bits each 5-bit channel is widened, so 16 becomes 128 | 4 = 132; at 32
                    // bits the stored colour already has 8 bits per channel.
                    const std::uint32_t widened =
                        bits == 32 ? stored
                                   : (widen((stored >> 16) & 31) << 16) | (widen((stored >> 8) & 31) << 8) |
                                         widen(stored & 31);
                    ASSERT_EQ(clip, widened) << x << "," << y;
                }
            continue;
        }
        ASSERT_TRUE(rgb);
        ASSERT_EQ(w, rig.clipboard->width);
        ASSERT_EQ(h, rig.clipboard->height);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const std::uint8_t* c = rig.clipboard->pixels.data() + (static_cast<std::size_t>(y) * w + x) * 4;
                const std::uint8_t* f = rgb->data() + (static_cast<std::size_t>(y) * w + x) * 3;
                // The clipboard's bytes 2, 1 and 0 must equal the reader's first, second and third
                // bytes.
                ASSERT_EQ((std::array{c[2], c[1], c[0]}), (std::array{f[0], f[1], f[2]})) << x << "," << y;
            }
    }
}

// The clipboard takes the picture as grabbed, in the colours of the chosen depth.
TEST(CaptureJobOutputs, ClipboardTakesThePictureInTheFileColours) {
    // The user rectangle is 33 by 7; the expected picture is grabbed from a plain fake screen with
    // the same primary and reduced at the same depth.
    const Rect user{3, 5, 36, 12};
    for (int bits : {1, 4, 8, 16, 24, 32}) {
        SCOPED_TRACE(bits);
        CaptureRig rig;
        AppSettings& s = rig.host.live;
        s.capture.area = 2;
        s.capture.userRect = {user.left, user.top, user.right, user.bottom};
        s.capture.colorBits = bits;
        s.capture.outputClipboard = 1;
        rig.job.Run(true, false);
        ASSERT_EQ(rig.clipboard->calls, 1);
        EXPECT_EQ(rig.clipboard->width, 33);
        EXPECT_EQ(rig.clipboard->height, 7);
        fake::FakeScreen plain;
        plain.primary = rig.screen->primary;
        Picture expected = plain.grab(user);
        ReduceColours(expected, bits);
        // The size is the picture's stride times its 7 rows, and every byte must agree.
        ASSERT_EQ(rig.clipboard->pixels.size(), expected.stride() * 7);
        EXPECT_TRUE(std::equal(rig.clipboard->pixels.begin(), rig.clipboard->pixels.end(), expected.data()));
    }
}

// The temporary folder serves the print-out alone: without it the clipboard and the BMP, both
// made from memory, are as ever, and the print-out is handed a file that is not there (and says
// so itself).
TEST(CaptureJobOutputs, ATemporaryFileThatCannotBeWrittenLosesOnlyThePrintOut) {
    for (const char* temp : {"/no such folder/", ""}) {
        SCOPED_TRACE(temp);
        CaptureRig rig;
        AppSettings& s = rig.host.live;
        // One case points the temporary folder at a missing folder; the other leaves it empty.
        rig.fakes.files->temp = *temp ? rig.scratch.path() + temp : std::string();
        s.capture.colorBits = 4;
        s.capture.outputClipboard = 1;
        s.print.enabled = 1;
        rig.job.Run(true, false);
        EXPECT_EQ(rig.clipboard->calls, 1);
        // The clipboard still gets the whole 320 by 200 screen, and the BMP is still written at 4
        // bits.
        EXPECT_EQ(rig.clipboard->width, 320);
        EXPECT_EQ(rig.clipboard->height, 200);
        EXPECT_EQ(rig.filesIn(s.save.bmpFolder), std::vector<std::string>{"VM-00001.bmp"});
        EXPECT_EQ(BmpBits(s.lastBmpFile), 4);
        ASSERT_EQ(rig.host.printedExisted.size(), 1u);
        // The print-out is called once, with a file that did not exist, and the job itself shows
        // no message.
        EXPECT_FALSE(rig.host.printedExisted[0]);
        EXPECT_TRUE(rig.messages->shown.empty());
    }
}

// Each output is written once, from memory: the BMP is the file the picture as grabbed gives
// at its depth, also after the clipboard took the picture in the file's colours, and so is the
// print-out's temporary file. Captures of other areas in between leave nothing behind in the
// memory the job keeps.
TEST(CaptureJobOutputs, TheBmpIsTheFileOfThePictureAsGrabbedAtEveryDepth) {
    ScratchFolder expectedFolder;
    const std::string expectedPath = expectedFolder.path() + "/expected.bmp";
    CaptureRig rig;
    AppSettings& s = rig.host.live;
    s.capture.area = 2;
    s.capture.outputBmp = s.capture.outputJpeg = s.capture.outputClipboard = 1;
    // One fixed file name, so each run overwrites the same BMP before it is compared.
    s.save.fileMode = kFileSingleName;
    s.print.enabled = 1;
    for (int bits : {1, 4, 8, 16, 24, 32}) {
        // A rectangle inside the screen, one reaching past its top-left and one past its
        // bottom-right, at every depth, all through one rig, so that any memory kept between runs
        // would show.
        for (const Rect& user : {Rect{3, 5, 36, 12}, Rect{-20, -10, 300, 190}, Rect{300, 180, 341, 217}}) {
            SCOPED_TRACE(std::to_string(bits) + " bits, " + std::to_string(user.left));
            s.capture.colorBits = bits;
            s.capture.userRect = {user.left, user.top, user.right, user.bottom};
            rig.host.printedBytes.clear();
            rig.job.Run(true, false);
            fake::FakeScreen plain;
            plain.primary = rig.screen->primary;
            // The expected file is written from a fresh grab of the same rectangle, by the same
            // writer.
            ASSERT_EQ(WriteDibFile(expectedPath, plain.grab(user), bits), DibWrite::Written);
            std::ifstream in(expectedPath, std::ios::binary);
            const std::vector<char> expected{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            std::ifstream out(s.lastBmpFile, std::ios::binary);
            const std::vector<char> written{std::istreambuf_iterator<char>(out), std::istreambuf_iterator<char>()};
            // Larger than the 54 bytes of the file and info headers, so the comparison covers
            // pixels.
            ASSERT_GT(expected.size(), 54u);
            EXPECT_TRUE(written == expected) << written.size() << " bytes against " << expected.size();
            ASSERT_EQ(rig.host.printedBytes.size(), 1u);
            // The print-out's temporary file holds the same bytes.
            EXPECT_TRUE(rig.host.printedBytes[0] == expected);
        }
    }
    EXPECT_TRUE(rig.messages->shown.empty());
}

TEST(CaptureJobOutputs, TheTemporaryBmpIsWrittenOnlyForThePrintOut) {
    for (const int print : {0, 1}) {
        SCOPED_TRACE(print);
        CaptureRig rig;
        AppSettings& s = rig.host.live;
        s.capture.outputClipboard = 1;
        s.print.enabled = print;
        std::optional<bool> tempThere;
        // Runs while the clipboard is being set, and records whether the temporary BMP exists at
        // that moment.
        rig.clipboard->whileSetting = [&] { tempThere = Exists(rig.runtime + "VM-TEMP.bmp"); };
        rig.job.Run(true, false);
        ASSERT_TRUE(tempThere.has_value());
        // At that moment it exists only when printing is on.
        EXPECT_EQ(*tempThere, print == 1);
        EXPECT_EQ(rig.host.printed.size(), static_cast<std::size_t>(print));
        EXPECT_TRUE(rig.filesIn(rig.runtime).empty());
        EXPECT_EQ(rig.filesIn(s.save.bmpFolder), std::vector<std::string>{"VM-00001.bmp"});
    }
}

// A BMP whose file cannot be written is told to the user in its place, as a JPEG that cannot
// be created is; the job goes on as before (the latest file, the launch, one number).
TEST(CaptureJobOutputs, ABmpThatCannotBeWrittenIsToldInItsPlace) {
    CaptureRig rig;
    AppSettings& s = rig.host.live;
    s.capture.outputBmp = s.capture.outputJpeg = s.capture.outputClipboard = 1;
    s.launch.afterAutoCapture = 1;
    // A regular file stands in the way, so no folder can be created under it and the BMP cannot be
    // written.
    const std::string blocker = rig.scratch.path() + "/a file";
    std::ofstream(blocker) << "not a folder";
    s.save.bmpFolder = blocker + "/bmp";
    const std::string bmp = s.save.bmpFolder + "/VM-00001.bmp";

    rig.job.Run(true, false);

    // Steps are compared from the clipboard onward.
    const auto from = std::find(rig.log.begin(), rig.log.end(), "clipboard");
    ASSERT_NE(from, rig.log.end()) << Join(rig.log);
    // The message takes the BMP's place; the launch still runs on the missing file, and the JPEG,
    // the icon and the save follow.
    EXPECT_EQ(Log(from, rig.log.end()),
              (Log{"clipboard", "message ファイル '" + bmp + "' に書き込めません。", "open VM-00001.bmp (missing)",
                   "open VM-00001.jpg", "icon 128", "save"}));
    ASSERT_EQ(rig.messages->shown.size(), 1u);
    EXPECT_EQ(rig.messages->shown[0].text, DibCannotWriteMessage(bmp));
    EXPECT_EQ(rig.messages->shown[0].caption, "ヴェマリス");
    EXPECT_EQ(rig.messages->shown[0].icon, platform::MsgIcon::None);
    EXPECT_EQ(rig.messages->shown[0].buttons, platform::MsgButtons::Ok);
    // The latest BMP name and the number advance as if the write had worked.
    EXPECT_EQ(s.lastBmpFile, bmp);
    EXPECT_EQ(s.save.nextNumber, 2);
    EXPECT_EQ(rig.filesIn(s.save.jpegFolder), std::vector<std::string>{"VM-00001.jpg"});
}

// A JPEG whose file cannot be created is told to the user once, after the BMP went to its
// application and before the JPEG's turn.
TEST(CaptureJobOutputs, AJpegThatCannotBeCreatedIsToldInItsPlace) {
    CaptureRig rig;
    AppSettings& s = rig.host.live;
    s.capture.outputBmp = s.capture.outputJpeg = 1;
    s.launch.afterAutoCapture = 1;
    const std::string blocker = rig.scratch.path() + "/a file";
    std::ofstream(blocker) << "not a folder";
    s.save.jpegFolder = blocker + "/jpeg";
    const std::string jpeg = s.save.jpegFolder + "/VM-00001.jpg";

    rig.job.Run(true, false);

    // The JPEG's message comes after the BMP was opened and before the missing JPEG is opened.
    const auto from = std::find(rig.log.begin(), rig.log.end(), "open VM-00001.bmp");
    ASSERT_NE(from, rig.log.end()) << Join(rig.log);
    EXPECT_EQ(Log(from, rig.log.end()),
              (Log{"open VM-00001.bmp", "message JpegFile :\nCan't open " + jpeg + "\n",
                   "open VM-00001.jpg (missing)", "icon 128", "save"}));
    ASSERT_EQ(rig.messages->shown.size(), 1u);
    EXPECT_EQ(rig.messages->shown[0].caption, "ヴェマリス");
    EXPECT_EQ(rig.messages->shown[0].icon, platform::MsgIcon::None);
    EXPECT_EQ(rig.messages->shown[0].buttons, platform::MsgButtons::Ok);
    EXPECT_EQ(s.lastJpegFile, jpeg);
    EXPECT_EQ(s.save.nextNumber, 2);
}

TEST(CaptureJobAlarm, SecondAlarmCutsTheFirstShort) {
    CaptureRig rig;
    AppSettings& s = rig.host.live;
    s.alarm.enabled = 1;
    s.alarm.soundFile = rig.scratch.path() + "/ding.wav";
    std::ofstream(s.alarm.soundFile) << "RIFF";
    rig.job.Run(true, false);
    rig.job.Run(true, false);
    // The second alarm closes the first sound before it plays again.
    EXPECT_EQ(rig.sound->log, (std::vector<std::string>{"play " + s.alarm.soundFile, "close", "play " + s.alarm.soundFile}));
}

} // namespace
} // namespace vemaris::testing

namespace vemaris::testing {
namespace {

// Desktops that picture the screen only on request (Wayland): a refusal writes nothing.
TEST(CaptureJobRefused, NothingIsWrittenTheNumberStaysAndTheUserIsTold) {
    using platform::GrabRefusal;
    for (const GrabRefusal refusal : {GrabRefusal::Cancelled, GrabRefusal::Unavailable, GrabRefusal::NoAnswer,
                                      GrabRefusal::Failed}) {
        CaptureRig rig;
        AppSettings& s = rig.host.live;
        s.capture.outputBmp = s.capture.outputJpeg = s.capture.outputClipboard = 1;
        s.print.enabled = 1;
        s.launch.afterManualCapture = 1;
        // Each refusal kind in turn, with a screen that hides its pixels.
        rig.screen->refusal = refusal;
        rig.screen->hides = true;

        rig.job.Run(false, false);

        EXPECT_TRUE(rig.filesIn(s.save.bmpFolder).empty());
        EXPECT_TRUE(rig.filesIn(rig.runtime).empty());
        // The number stays at 1, and no latest file is recorded.
        EXPECT_EQ(s.save.nextNumber, 1);
        EXPECT_TRUE(s.lastBmpFile.empty());
        EXPECT_EQ(rig.host.icon, 128) << "the icon of before comes back";
        EXPECT_TRUE(rig.host.printed.empty());
        ASSERT_EQ(rig.host.told.size(), 1u);
        // The user is told once, in the words for that refusal.
        EXPECT_EQ(rig.host.told[0], NoPictureText(refusal));
        for (const std::string& step : rig.log) {
            EXPECT_NE(step, "clipboard");
            // rfind at position 0 tests for a prefix, so no step may start with open.
            EXPECT_NE(step.rfind("open ", 0), 0u) << step;
        }
    }
    // Each reason has its own words.
    EXPECT_NE(NoPictureText(platform::GrabRefusal::Cancelled), NoPictureText(platform::GrabRefusal::NoAnswer));
    EXPECT_NE(NoPictureText(platform::GrabRefusal::Unavailable), NoPictureText(platform::GrabRefusal::Failed));
}

TEST(CaptureJobHiddenWindows, TheCompositorPicturesTheActiveWindowWithTheCursorFlag) {
    for (const int cursor : {0, 1}) {
        CaptureRig rig;
        AppSettings& s = rig.host.live;
        s.capture.area = kAreaActiveWindow;
        s.capture.includeCursor = cursor;
        s.capture.outputBmp = 1;
        s.capture.colorBits = 32;
        rig.screen->hides = true;
        // The fake can picture the active window itself; that picture is 40 by 30 with one marked
        // pixel.
        rig.screen->windowPictures = true;
        rig.screen->activeWindow = Picture(40, 30);
        rig.screen->activeWindow.setPixel(0, 0, 0x123456);
        rig.cursor->shape = {1, 1, 0, 0, {0xff00ff00}};

        rig.job.Run(false, false);

        // Exactly one window request, whose flag follows includeCursor.
        EXPECT_EQ(rig.screen->windowGrabs, std::vector<bool>{cursor != 0});
        EXPECT_TRUE(rig.screen->grabs.empty()) << "no desktop grab besides";
        for (const std::string& step : rig.log) EXPECT_NE(step, "cursor image") << "the compositor draws the pointer";
        EXPECT_TRUE(rig.host.told.empty());
        ASSERT_EQ(rig.filesIn(s.save.bmpFolder), std::vector<std::string>{"VM-00001.bmp"});
        const test::RawPixels written = test::ReadRawPixels(s.save.bmpFolder + "/VM-00001.bmp");
        EXPECT_EQ(written.width, 40);
        ASSERT_EQ(written.height, 30);
        // The written file has the window picture's size and its marked colour.
        EXPECT_EQ(written.rgb[0], 0x123456u);
    }
}

TEST(CaptureJobHiddenWindows, WithoutTheCompositorTheDesktopIsTakenAndTheUserToldOnce) {
    CaptureRig rig;
    AppSettings& s = rig.host.live;
    s.capture.area = kAreaActiveWindow;
    s.capture.includeCursor = 1;
    s.capture.outputBmp = 1;
    rig.screen->hides = true;
    rig.windows->add(7, {"エディタ", {10, 20, 110, 80}});
    rig.windows->active = 7;
    rig.cursor->pos = {50, 50};
    rig.cursor->shape = {1, 1, 0, 0, {0xff00ff00}};

    rig.job.Run(false, false);
    rig.job.Run(false, false);

    // Both runs fall back to the whole 320 by 200 desktop instead of the window.
    ASSERT_EQ(rig.screen->grabs.size(), 2u);
    EXPECT_EQ(rig.screen->grabs[0], (Rect{0, 0, 320, 200}));
    // Over two captures, the user is told only once.
    EXPECT_EQ(rig.host.told, std::vector<std::string>{kNoWindowNoCursorText});
    for (const std::string& step : rig.log) EXPECT_NE(step, "cursor image");
    // Both captures still count, so the number goes from 1 to 3.
    EXPECT_EQ(s.save.nextNumber, 3);

    // A desktop capture without the cursor lacks nothing: no word.
    CaptureRig plain;
    plain.host.live.capture.includeCursor = 0;
    plain.screen->hides = true;
    plain.job.Run(false, false);
    EXPECT_TRUE(plain.host.told.empty());
}

}  // namespace
}  // namespace vemaris::testing

namespace vemaris::testing {
namespace {

// Two monitors as a desk has them: the primary to the right, a smaller one lower left.
TEST(CaptureJobMonitors, EachAreaOnTheMonitorThatHoldsIt) {
    // The primary spans x 1280 to 3200; the second spans x 0 to 1280 and y 176 to 1200.
    const Rect primary{1280, 0, 3200, 1200}, second{0, 176, 1280, 1200};
    const struct {
        const char* name;
        int area;
        Rect window;   // the active window's outer rectangle
        Rect user;     // the user rectangle
        Rect grabbed;  // what is copied; empty = no grab of pixels
    } cases[] = {
        {"desktop: the primary monitor, wherever it lies", kAreaDesktop, {}, {}, primary},
        {"window on the primary", kAreaActiveWindow, {1400, 100, 1800, 400}, {}, {1400, 100, 1800, 400}},
        {"window wholly on the other monitor: captured there", kAreaActiveWindow, {100, 300, 600, 700}, {},
         {100, 300, 600, 700}},
        {"maximised on the other monitor: its frame clipped to that monitor", kAreaActiveWindow,
         {-4, 172, 1284, 1204}, {}, {0, 176, 1280, 1200}},
        {"window across both: the primary's part", kAreaActiveWindow, {1000, 300, 1600, 600}, {},
         {1280, 300, 1600, 600}},
        {"user rectangle on the other monitor", kAreaUserRect, {}, {10, 200, 110, 300}, {10, 200, 110, 300}},
        {"user rectangle across both monitors", kAreaUserRect, {}, {1200, 500, 1400, 600}, {1200, 500, 1400, 600}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CaptureRig rig;
        rig.screen->primary = primary;
        rig.screen->others = {second};
        AppSettings& s = rig.host.live;
        s.capture.area = c.area;
        s.capture.userRect = {c.user.left, c.user.top, c.user.right, c.user.bottom};
        s.capture.includeCursor = 0;
        s.capture.outputBmp = 0;
        s.capture.outputClipboard = 1;
        s.capture.colorBits = 32;
        rig.windows->add(7, {"エディタ", c.window});
        // The window is active only in the window cases.
        rig.windows->active = c.area == kAreaActiveWindow ? 7 : 0;

        rig.job.Run(false, false);

        // The window across both monitors has 280 columns on the second and 320 on the primary, so
        // the primary holds it and only its part there is copied; user rectangles are copied as
        // set, even across both monitors.
        ASSERT_EQ(rig.screen->grabs.size(), 1u);
        EXPECT_EQ(rig.screen->grabs[0], c.grabbed);
        ASSERT_EQ(rig.clipboard->width, c.grabbed.width());
        // Both corners carry their own screen points: no part came out black.
        auto at = [&](int x, int y) {
            const std::uint8_t* p = rig.clipboard->pixels.data() + (static_cast<std::size_t>(y) * c.grabbed.width() + x) * 4;
            return static_cast<std::uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16));
        };
        EXPECT_EQ(at(0, 0), fake::FakeScreen::colourAt(c.grabbed.left, c.grabbed.top));
        EXPECT_EQ(at(c.grabbed.width() - 1, c.grabbed.height() - 1),
                  fake::FakeScreen::colourAt(c.grabbed.right - 1, c.grabbed.bottom - 1));
    }
}

TEST(CaptureJobMonitors, MonitorHoldingAWindow) {
    const std::vector<Rect> monitors{{1280, 0, 3200, 1200}, {0, 176, 1280, 1200}, {3200, 0, 4000, 600}};
    // The monitor with the largest overlap wins: 1270 to 1290 at y 10 to 20 has 10 columns on the
    // primary and none on the second, which starts at y 176.
    EXPECT_EQ(MonitorHolding({1270, 10, 1290, 20}, monitors), monitors[0]) << "its part on the primary";
    EXPECT_EQ(MonitorHolding({1000, 300, 1290, 400}, monitors), monitors[1]) << "mostly on the other";
    // A tie, 100 columns on the primary and 100 on the third, goes to the first monitor in the
    // list.
    EXPECT_EQ(MonitorHolding({3100, 10, 3300, 20}, monitors), monitors[0]);
    EXPECT_EQ(MonitorHolding({3300, 10, 3900, 20}, monitors), monitors[2]);
    // Only x 0 to 10, y 176 to 200 overlaps a monitor, and that monitor is the second.
    EXPECT_EQ(MonitorHolding({-500, 0, 10, 200}, monitors), monitors[1]) << "the part above 176 lies on none";
    EXPECT_EQ(MonitorHolding({-500, -500, -100, -100}, monitors), monitors[0]) << "on none: the primary";
    // With no monitors, the result is an empty Rect.
    EXPECT_EQ(MonitorHolding({0, 0, 10, 10}, {}), (Rect{}));
}

}  // namespace
}  // namespace vemaris::testing
