// The program's windows on the test desktop as other programs see them: a close request ends
// the program whenever it comes, the caption "Vemaris" names the main window alone, and the
// boxes of a sheet kept above other windows open above that sheet.
#include <QElapsedTimer>
#include <algorithm>
#include <set>

#include "program_fixture.h"

namespace {

using namespace vemaris::test;


// One X connection for looking at the windows as a window tool does.
class XView {
public:
    XView() : c_(xcb_connect(nullptr, nullptr)) {
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    }
    ~XView() { xcb_disconnect(c_); }
    XView(const XView&) = delete;
    XView& operator=(const XView&) = delete;

    xcb_atom_t atom(const char* name) {
        auto* r = xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, uint16_t(strlen(name)), name), nullptr);
        const xcb_atom_t a = r ? r->atom : 0;
        free(r);
        return a;
    }
    // The bytes of a property of any type; "" when absent.
    std::string property(xcb_window_t w, xcb_atom_t prop) {
        auto* r = xcb_get_property_reply(c_, xcb_get_property(c_, 0, w, prop, XCB_ATOM_ANY, 0, 1024), nullptr);
        std::string value = r && r->type != XCB_ATOM_NONE
                                ? std::string(static_cast<const char*>(xcb_get_property_value(r)),
                                              size_t(xcb_get_property_value_length(r)) * (r->format / 8))
                                : std::string();
        free(r);
        return value;
    }
    std::vector<xcb_window_t> windows(xcb_window_t w, xcb_atom_t prop) {
        const std::string v = property(w, prop);
        std::vector<xcb_window_t> out(v.size() / 4);
        if (!out.empty()) memcpy(out.data(), v.data(), out.size() * 4);
        return out;
    }
    std::vector<xcb_window_t> rootChildren() {
        auto* tree = xcb_query_tree_reply(c_, xcb_query_tree(c_, root_), nullptr);
        std::vector<xcb_window_t> out;
        if (tree) out.assign(xcb_query_tree_children(tree), xcb_query_tree_children(tree) + xcb_query_tree_children_length(tree));
        free(tree);
        return out;
    }
    // The top-level windows: the root's children and the clients the window manager framed.
    std::vector<xcb_window_t> topLevels() {
        std::vector<xcb_window_t> all = rootChildren();
        for (xcb_window_t w : windows(root_, atom("_NET_CLIENT_LIST")))
            if (std::find(all.begin(), all.end(), w) == all.end()) all.push_back(w);
        return all;
    }
    // Top-level windows whose WM_NAME or _NET_WM_NAME is exactly `name`.
    std::vector<xcb_window_t> named(const std::string& name) {
        const xcb_atom_t netName = atom("_NET_WM_NAME");
        std::vector<xcb_window_t> out;
        for (xcb_window_t w : topLevels())
            if (property(w, XCB_ATOM_WM_NAME) == name || property(w, netName) == name) out.push_back(w);
        return out;
    }
    // Clients from bottom to top, as the window manager stacks them.
    std::vector<xcb_window_t> stacking() { return windows(root_, atom("_NET_CLIENT_LIST_STACKING")); }

private:
    xcb_connection_t* c_;
    xcb_window_t root_ = 0;
};

class WindowJourneys : public ProgramTest {
protected:
    // The program's visible windows, as xdotool finds them by process.
    std::set<QString> VisibleOf(QProcess* p) {
        const QString out = RunTool(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                                QStringLiteral("--pid"), QString::number(p->processId())});
        const QStringList ids = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        return {ids.begin(), ids.end()};
    }

    XView view;
};

TEST_F(WindowJourneys, CloseRequestSoonAfterTheMainWindowAppearsEndsEveryStart) {
    // With the title shown, as a first start shows it: start-up serves events while it waits
    // for the key grabs.
    WriteSettings([](vemaris::AppSettings& s) { s.option.showTitle = 1; });
    std::vector<qint64> endMs;
    for (int run = 0; run < 10; ++run) {
        QProcess* vm = Start();
        ASSERT_TRUE(WaitFor([&] { return view.named("Vemaris").size() == 1; })) << "run " << run;
        Pause(500);
        QElapsedTimer sinceClose;
        sinceClose.start();
        SendCloseToVemaris();
        ASSERT_TRUE(vm->waitForFinished(5000)) << "run " << run << " still running 5 s after the close";
        endMs.push_back(sinceClose.elapsed());
        EXPECT_EQ(vm->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(vm->exitCode(), 0);
        ASSERT_TRUE(WaitFor([&] { return view.named("Vemaris").empty(); }));
    }
    std::sort(endMs.begin(), endMs.end());
    std::printf("close to end: min %lld ms, median %lld ms, max %lld ms\n", static_cast<long long>(endMs.front()),
                static_cast<long long>(endMs[endMs.size() / 2]), static_cast<long long>(endMs.back()));
}

TEST_F(WindowJourneys, OnlyTheMainWindowIsCaptionedVemarisAlsoWithTheRegionWindowOpen) {
    QProcess* vm = StartReady([](vemaris::AppSettings& s) { s.capture.area = vemaris::kAreaUserRect; });
    const std::vector<xcb_window_t> alone = view.named("Vemaris");
    ASSERT_EQ(alone.size(), 1u);
    // It is the window the close request is for.
    EXPECT_FALSE(view.property(alone[0], view.atom("WM_PROTOCOLS")).empty());

    OpenSheet();
    const std::set<QString> before = VisibleOf(vm);
    // The area group, the four edits, then 画面上で設定...
    Keys({QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Tab"),
          QStringLiteral("Tab"), QStringLiteral("space")});
    QString region;
    ASSERT_TRUE(WaitFor([&] {
        for (const QString& w : VisibleOf(vm))
            if (!before.count(w)) region = w;
        return !region.isEmpty();
    })) << "the region window did not open";
    const auto regionId = static_cast<xcb_window_t>(region.toULong());
    // Its caption bar has no text: neither name says anything.
    EXPECT_EQ(view.property(regionId, XCB_ATOM_WM_NAME), "");
    EXPECT_EQ(view.property(regionId, view.atom("_NET_WM_NAME")), "");
    EXPECT_EQ(view.named("Vemaris"), alone);

    Keys({QStringLiteral("Escape")});  // the region window
    ASSERT_TRUE(WaitFor([&] { return !VisibleOf(vm).count(region); }));
    Keys({QStringLiteral("Escape")});  // the sheet
    ASSERT_TRUE(WaitFor([&] { return VisibleWindows(kSheetTitle).isEmpty(); }));
    EXPECT_EQ(view.named("Vemaris"), alone);
    EXPECT_TRUE(Stop(vm));
}

TEST_F(WindowJourneys, MessageOfASheetKeptAboveOpensAboveTheSheet) {
    QProcess* vm = StartReady([](vemaris::AppSettings& s) {
        s.option.alwaysOnTop = 1;
        s.capture.area = vemaris::kAreaUserRect;
    });
    const QString sheet = OpenSheet();
    // The X edit emptied, then OK: the page asks for an integer.
    Keys({QStringLiteral("Tab"), QStringLiteral("ctrl+a"), QStringLiteral("BackSpace"), QStringLiteral("Return")});
    QString box;
    ASSERT_TRUE(WaitFor([&] {
        for (const QString& w : VisibleWindows(kSheetTitle))
            if (w != sheet) box = w;
        return !box.isEmpty();
    })) << "no message box";
    const auto stack = view.stacking();
    const auto sheetAt = std::find(stack.begin(), stack.end(), static_cast<xcb_window_t>(sheet.toULong()));
    const auto boxAt = std::find(stack.begin(), stack.end(), static_cast<xcb_window_t>(box.toULong()));
    ASSERT_NE(sheetAt, stack.end());
    ASSERT_NE(boxAt, stack.end());
    EXPECT_GT(boxAt - stack.begin(), sheetAt - stack.begin()) << "the box is behind the sheet it blocks";

    Keys({QStringLiteral("Return")});  // the box
    ASSERT_TRUE(WaitFor([&] { return VisibleWindows(kSheetTitle) == QStringList{sheet}; }));
    Keys({QStringLiteral("Escape")});  // the sheet
    ASSERT_TRUE(WaitFor([&] { return VisibleWindows(kSheetTitle).isEmpty(); }));
    EXPECT_TRUE(Stop(vm));
}

}  // namespace
