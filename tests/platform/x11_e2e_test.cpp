// The xcb side against the test desktop (Xvfb + openbox).
#include <gtest/gtest.h>
#include "../desktop_test_support.h"
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/x11/connection.h"
#include "platform/x11/x11_cursor.h"
#include "platform/x11/x11_screen.h"
#include "platform/x11/x11_windows.h"

using namespace vemaris::platform;
using x11::Connection;

namespace {

// Retries the check every 25 ms for up to 200 tries, about five seconds, and then checks once more
// so that a condition met during the last sleep still counts. The server draws and the window
// manager reacts asynchronously, so the tests wait on observed state rather than sleeping a fixed
// time.
bool poll(const std::function<bool()>& done) {
    for (int i = 0; i < 200; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return done();
}

// Counts the System V shared-memory segments listed in /proc/sysvipc/shm. If the file cannot be
// read the loop reads nothing and the result is -1, so callers compare two counts and never read
// one on its own.
int shmSegments() {
    std::ifstream in("/proc/sysvipc/shm");
    std::string line;
    int n = -1;  // header line
    while (std::getline(in, line)) ++n;
    return n;
}

// A plain window of one colour; override-redirect keeps the window manager out of it.
xcb_window_t solidWindow(Connection& c, Rect r, std::uint32_t rgb, bool overrideRedirect, const char* name) {
    // The values must follow the ascending bit order of the value mask, which puts the background
    // pixel before override-redirect. With override-redirect set to 1 the window appears at
    // exactly the requested rectangle, without a frame.
    xcb_window_t w = xcb_generate_id(c.get());
    const std::uint32_t values[] = {rgb, overrideRedirect ? 1u : 0u};
    xcb_create_window(c.get(), XCB_COPY_FROM_PARENT, w, c.root(), static_cast<std::int16_t>(r.left),
                      static_cast<std::int16_t>(r.top), static_cast<std::uint16_t>(r.width()),
                      static_cast<std::uint16_t>(r.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      c.screen()->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    if (name) {
        // Both the Latin WM_NAME and the UTF-8 _NET_WM_NAME are set, so a reader of either
        // property sees the name. The length is strlen's byte count, which matters for the
        // non-ASCII caption used below.
        xcb_change_property(c.get(), XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                            static_cast<std::uint32_t>(std::strlen(name)), name);
        xcb_change_property(c.get(), XCB_PROP_MODE_REPLACE, w, c.atom("_NET_WM_NAME"), c.atom("UTF8_STRING"), 8,
                            static_cast<std::uint32_t>(std::strlen(name)), name);
    }
    // The window is created but not mapped, so callers choose whether it becomes visible. The
    // flush makes sure the requests have reached the server before the caller goes on.
    xcb_flush(c.get());
    return w;
}
} // namespace

// Each ScreenGrab test runs twice, once with Transfer::Auto and once with PlainOnly, as the
// INSTANTIATE_TEST_SUITE_P below sets up.
class ScreenGrab : public ::testing::TestWithParam<x11::X11Screen::Transfer> {};

TEST_P(ScreenGrab, KnownPixelsLandAtTheirCoordinates) {
    NEED_DESKTOP();
    auto conn = std::make_shared<Connection>();
    ASSERT_TRUE(conn->ok());
    const std::uint32_t colour = 0x3366cc;
    // Rectangles are left, top, right, bottom, so this window covers root columns 100..299 and
    // rows 150..249.
    xcb_window_t w = solidWindow(*conn, {100, 150, 300, 250}, colour, true, nullptr);
    xcb_map_window(conn->get(), w);
    xcb_flush(conn->get());
    x11::X11Screen screen(conn, GetParam());
    // Shared memory is expected to be in use exactly when Auto is asked for, so the test desktop's
    // server must offer it.
    EXPECT_EQ(screen.usingShm(), GetParam() == x11::X11Screen::Transfer::Auto);
    // These expectations assume an Xvfb screen of 1920 x 1080.
    EXPECT_EQ(screen.primaryRect(), (Rect{0, 0, 1920, 1080}));
    // Mapping is asynchronous, so the test grabs one pixel inside the window until the server has
    // painted it.
    ASSERT_TRUE(poll([&] { return screen.grab({150, 200, 151, 201}).pixel(0, 0) == colour; }));
    // The grab spans 90..310 by 140..260, which gives 220 x 120. The window starts 10 pixels in
    // from the left and top, so its pixels occupy columns 10..209 and rows 10..109. The four
    // EXPECT_NE checks below each probe one pixel past an edge.
    vemaris::Picture p = screen.grab({90, 140, 310, 260});
    ASSERT_EQ(p.width(), 220);
    ASSERT_EQ(p.height(), 120);
    EXPECT_EQ(p.pixel(10, 10), colour);
    EXPECT_EQ(p.pixel(209, 109), colour);
    EXPECT_NE(p.pixel(9, 10), colour);
    EXPECT_NE(p.pixel(10, 9), colour);
    EXPECT_NE(p.pixel(210, 109), colour);
    EXPECT_NE(p.pixel(209, 110), colour);
    // The fourth byte of each 4-byte pixel is expected to be zero.
    EXPECT_EQ(p.row(10)[10 * 4 + 3], 0);
    // Partly off the screen: the outside part is black, the inside part is where it belongs.
    vemaris::Picture edge = screen.grab({-20, -20, 20, 20});
    ASSERT_EQ(edge.width(), 40);
    // The grab spans -20..20 on both axes. Pixel (0,0) lies at root (-20,-20) and pixel (19,39) at
    // root (-1,19), so both are left of the screen and must be black.
    EXPECT_EQ(edge.pixel(0, 0), 0u);
    EXPECT_EQ(edge.pixel(19, 39), 0u);
    // Left equal to right gives a zero width, so the grab returns an empty picture.
    EXPECT_TRUE(screen.grab({5, 5, 5, 10}).empty());
    // Sizes no picture may have give none, however far they reach; nothing is asked of the
    // server and nothing the size of the rectangle is allocated.
    EXPECT_TRUE(screen.grab({0, 0, 32767, 32767}).empty());
    // A width of INT_MAX - INT_MIN does not fit in an int, and the test expects an empty picture
    // rather than a wrapped size.
    EXPECT_TRUE(screen.grab({INT_MIN, INT_MIN, INT_MAX, INT_MAX}).empty());
    // Wholly off the root: black of the size asked for.
    vemaris::Picture away = screen.grab({30000, -30000, 30010, -29990});
    // An area wholly off the root still yields a black picture of the requested 10 x 10 size, not
    // an empty one.
    ASSERT_EQ(away.width(), 10);
    ASSERT_EQ(away.height(), 10);
    EXPECT_EQ(away.pixel(9, 9), 0u);
    // The window is destroyed so that later tests on the shared desktop do not see it.
    xcb_destroy_window(conn->get(), w);
    xcb_flush(conn->get());
}

// Grabs into a picture that held the last one: the same memory for the same size, every pixel
// the screen's (black where the area leaves the root), and the same pixels grab() gives.
TEST_P(ScreenGrab, GrabIntoReusesThePictureAndLeavesNothingOfTheLastOne) {
    NEED_DESKTOP();
    auto conn = std::make_shared<Connection>();
    ASSERT_TRUE(conn->ok());
    const std::uint32_t colour = 0x22aa44;
    xcb_window_t w = solidWindow(*conn, {0, 0, 200, 100}, colour, true, nullptr);
    xcb_map_window(conn->get(), w);
    xcb_flush(conn->get());
    x11::X11Screen screen(conn, GetParam());
    // The window covers 0..199 by 0..99. Polling its bottom-right pixel waits until the whole
    // window has been drawn.
    ASSERT_TRUE(poll([&] { return screen.grab({199, 99, 200, 100}).pixel(0, 0) == colour; }));

    // The picture is prefilled with white, so any pixel that grabInto leaves unwritten shows up in
    // the white count.
    vemaris::Picture p(60, 40);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x) p.setPixel(x, y, 0xffffff);
    const std::uint8_t* memory = p.data();
    // The area spans -30..30 by -20..20, which is 60 x 40 and matches the picture's size. The root
    // begins at picture column 30, row 20, so only that lower-right 30 x 20 quadrant lies inside
    // the green window.
    screen.grabInto({-30, -20, 30, 20}, p);
    ASSERT_EQ(p.width(), 60);
    ASSERT_EQ(p.height(), 40);
    EXPECT_EQ(p.data(), memory) << "the same size needs no new memory";
    int white = 0, black = 0, green = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x) {
            const std::uint32_t px = p.pixel(x, y);
            white += px == 0xffffff;
            // Black is counted only outside that quadrant and green only inside it. This gives
            // 2400 - 600 = 1800 black pixels and 600 green ones.
            black += px == 0 && (x < 30 || y < 20);
            green += px == colour && x >= 30 && y >= 20;
            ASSERT_EQ(p.row(y)[x * 4 + 3], 0);
        }
    EXPECT_EQ(white, 0);
    EXPECT_EQ(black, 60 * 40 - 30 * 20);
    EXPECT_EQ(green, 30 * 20);

    // A somewhat smaller area in the same memory, then one wholly off the root.
    screen.grabInto({10, 10, 50, 45}, p);
    // The 40 x 35 area is smaller than the 60 x 40 buffer and is expected to reuse the same
    // memory.
    ASSERT_EQ(p.width(), 40);
    EXPECT_EQ(p.data(), memory);
    const vemaris::Picture fresh = screen.grab({10, 10, 50, 45});
    // Compares the 35 rows byte for byte, using p's stride, against a fresh grab of the same area.
    EXPECT_TRUE(std::equal(p.data(), p.data() + p.stride() * 35, fresh.data()));
    // A 60 x 40 area far off the root gives the picture back its old width, and every pixel is
    // black.
    screen.grabInto({30000, 30000, 30060, 30040}, p);
    ASSERT_EQ(p.width(), 60);
    EXPECT_EQ(p.pixel(59, 39), 0u);
    EXPECT_EQ(p.pixel(0, 0), 0u);
    // An impossible size leaves the reused picture empty as well.
    screen.grabInto({0, 0, 32767, 32767}, p);
    EXPECT_TRUE(p.empty());
    xcb_destroy_window(conn->get(), w);
    xcb_flush(conn->get());
}

// Runs the ScreenGrab tests once with Auto and once with PlainOnly.
INSTANTIATE_TEST_SUITE_P(Transfers, ScreenGrab,
                         ::testing::Values(x11::X11Screen::Transfer::Auto, x11::X11Screen::Transfer::PlainOnly));

TEST(ScreenGrabShm, ManyGrabsLeaveNoSegmentBehind) {
    NEED_DESKTOP();
    // The count is taken before any screen exists, so segments belonging to other processes cancel
    // out.
    const int before = shmSegments();
    {
        x11::X11Screen screen(std::make_shared<Connection>());
        ASSERT_TRUE(screen.usingShm());
        for (int i = 0; i < 40; ++i) {
            // Growing and shrinking areas: one segment, replaced only when too small.
            screen.grab({0, 0, 100 + i * 40, 100 + i * 20});
            // Sizes grow from 100 x 100 to 1660 x 880. At every step at most one segment beyond
            // the starting count may exist.
            EXPECT_LE(shmSegments(), before + 1);
        }
        EXPECT_TRUE(screen.usingShm());
    }
    // The screen is destroyed at the closing brace above. The count is polled because the segment
    // may vanish from the list only some time after the screen is gone.
    EXPECT_TRUE(poll([&] { return shmSegments() == before; })) << shmSegments() << " vs " << before;
}

TEST(X11Windows, ActiveWindowOuterRectIncludesTheFrameAndMayBeNegative) {
    NEED_DESKTOP();
    auto conn = std::make_shared<Connection>();
    x11::X11Windows windows(conn);
    // Override-redirect is off, so openbox manages and frames this window. The non-ASCII caption
    // exercises the UTF-8 name.
    xcb_window_t w = solidWindow(*conn, {300, 300, 500, 400}, 0xaa0000, false, "vemaris e2e フレーム");
    xcb_map_window(conn->get(), w);
    xcb_flush(conn->get());
    // The test waits until _NET_FRAME_EXTENTS is present on the window before activating it. That
    // property is how it detects that the window manager has framed the window.
    ASSERT_TRUE(poll([&] { return !conn->cardinals(w, conn->atom("_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL).empty(); }));
    windows.activate(w);
    // Activation goes through the window manager, so the test polls until the window is reported
    // in the foreground.
    ASSERT_TRUE(poll([&] { return windows.foreground() == w; }));
    EXPECT_EQ(windows.caption(w), "vemaris e2e フレーム");
    EXPECT_TRUE(windows.isVisible(w));
    EXPECT_FALSE(windows.isMinimised(w));
    // A top-level window is expected to report kNoWindow as its parent.
    EXPECT_EQ(windows.parent(w), kNoWindow);
    ASSERT_FALSE(windows.zOrder().empty());
    // The freshly activated window is expected first in zOrder().
    EXPECT_EQ(windows.zOrder().front(), w);

    Rect outer;
    ASSERT_TRUE(windows.outerRect(w, outer));
    // Reads the client area's size, then its origin translated into root coordinates, to compare
    // against the outer rectangle.
    auto geo = x11::reply(xcb_get_geometry_reply(conn->get(), xcb_get_geometry(conn->get(), w), nullptr));
    auto tr = x11::reply(xcb_translate_coordinates_reply(
        conn->get(), xcb_translate_coordinates(conn->get(), w, conn->root(), 0, 0), nullptr));
    ASSERT_TRUE(geo && tr);
    // The outer rectangle must enclose the client area and extend above it, because the frame's
    // title bar sits on top.
    EXPECT_LT(outer.top, tr->dst_y) << "title bar above the client";
    EXPECT_LE(outer.left, tr->dst_x);
    EXPECT_GE(outer.right, tr->dst_x + geo->width);
    EXPECT_GE(outer.bottom, tr->dst_y + geo->height);
    EXPECT_GT(outer.height(), geo->height);

    // -80 is sent as a 32-bit word, which the server reads as a signed x. This places the client
    // partly off the left edge.
    const std::uint32_t pos[] = {static_cast<std::uint32_t>(-80), 50};
    xcb_configure_window(conn->get(), w, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, pos);
    xcb_flush(conn->get());
    ASSERT_TRUE(poll([&] { return windows.outerRect(w, outer) && outer.left < 0; })) << outer.left;
    // The outer left is expected below -70 rather than exactly -80, which leaves room for the
    // window manager's placement.
    EXPECT_LT(outer.left, -70);
    xcb_destroy_window(conn->get(), w);
    xcb_flush(conn->get());
    // Once the window is destroyed, outerRect must report failure.
    EXPECT_FALSE(windows.outerRect(w, outer));
}

TEST(X11Windows, HiddenWindowFoundByExactCaptionAndAskedToClose) {
    NEED_DESKTOP();
    auto conn = std::make_shared<Connection>();
    x11::X11Windows windows(conn);
    // The process id keeps the caption unique, so windows from other runs cannot match it.
    const std::string name = "Vemaris-e2e-" + std::to_string(getpid());
    xcb_window_t hidden = solidWindow(*conn, {0, 0, 10, 10}, 0, false, name.c_str());  // never mapped
    // This second window's caption is the first name plus one character, so an exact-match search
    // must reject it.
    xcb_window_t similar = solidWindow(*conn, {0, 0, 10, 10}, 0, false, (name + "x").c_str());
    EXPECT_EQ(windows.findByCaption(name), std::vector<WindowId>{hidden});
    // A query for the name minus its last character matches neither window, so the search is exact
    // rather than by prefix.
    EXPECT_TRUE(windows.findByCaption(name.substr(0, name.size() - 1)).empty());
    EXPECT_FALSE(windows.isVisible(hidden));
    // close() is expected to succeed on an unmapped window.
    ASSERT_TRUE(windows.close(hidden));
    // The delete request arrives at the window's owner: this connection.
    bool got = poll([&] {
        // Drains every queued event on each poll, so the match is found wherever it sits in the
        // queue.
        while (auto* ev = xcb_poll_for_event(conn->get())) {
            // Events from xcb_poll_for_event are malloc'd and must be freed, which this unique_ptr
            // does on every path, including the early return.
            std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> e(ev, &std::free);
            // Masking with 0x7f clears the bit the server sets on events delivered through
            // SendEvent, which is how a client message from another client arrives.
            if ((ev->response_type & 0x7f) != XCB_CLIENT_MESSAGE) continue;
            auto* cm = reinterpret_cast<xcb_client_message_event_t*>(ev);
            if (cm->window == hidden && cm->type == conn->atom("WM_PROTOCOLS") &&
                cm->data.data32[0] == conn->atom("WM_DELETE_WINDOW"))
                return true;
        }
        return false;
    });
    EXPECT_TRUE(got);
    xcb_destroy_window(conn->get(), hidden);
    xcb_destroy_window(conn->get(), similar);
    xcb_flush(conn->get());
    // After the window is destroyed, close() returns false.
    EXPECT_FALSE(windows.close(hidden));
}

TEST(X11Cursor, ImageAndHotSpotOfTheRealPointerBlendWhereItIs) {
    NEED_DESKTOP();
    // Sets the root window's cursor, so the pointer shows an image with opaque pixels over the
    // empty root.
    ASSERT_EQ(std::system("xsetroot -cursor_name left_ptr"), 0);
    auto conn = std::make_shared<Connection>();
    // Warps the pointer to root position (321, 234). Source window none with zero size means the
    // move is unconditional.
    xcb_warp_pointer(conn->get(), XCB_NONE, conn->root(), 0, 0, 0, 0, 321, 234);
    xcb_flush(conn->get());
    x11::X11Cursor cursor(conn);
    // The warp is asynchronous, so the test polls until the cursor reports the new position.
    ASSERT_TRUE(poll([&] { return cursor.position() == Point{321, 234}; }));
    CursorImage img;
    ASSERT_TRUE(cursor.image(img));
    ASSERT_FALSE(img.empty());
    EXPECT_GE(img.hotX, 0);
    EXPECT_LT(img.hotX, img.width);
    EXPECT_LT(img.hotY, img.height);
    // Blend into a grab of the area around the pointer and find the opaque pixels there.
    x11::X11Screen screen(conn);
    const Rect area{300, 200, 360, 260};
    vemaris::Picture p = screen.grab(area);
    // The pointer sits at picture position (21, 34). Subtracting the hot spot gives where the
    // image's top-left corner goes.
    blendCursor(p, img, 321 - area.left - img.hotX, 234 - area.top - img.hotY);
    int checked = 0;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            const std::uint32_t s = img.argb[static_cast<std::size_t>(y * img.width + x)];
            // Only fully opaque pixels are compared. Partly transparent ones mix with the
            // background and have no fixed expected value.
            if ((s >> 24) != 0xff) continue;
            EXPECT_EQ(p.pixel(321 - area.left - img.hotX + x, 234 - area.top - img.hotY + y), s & 0xffffff);
            ++checked;
        }
    // Requiring more than ten opaque pixels ensures the comparison actually checked part of the
    // cursor.
    EXPECT_GT(checked, 10);
}
