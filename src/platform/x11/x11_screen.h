#pragma once
#include "platform/screen.h"
#include "platform/x11/connection.h"

namespace vemaris::platform::x11 {

// Root-window pixels through MIT-SHM, falling back to GetImage when shared memory is not
// available (remote display, no extension, shmget refused).
class X11Screen : public Screen {
public:
    enum class Transfer { Auto, PlainOnly };
    explicit X11Screen(std::shared_ptr<Connection> conn, Transfer transfer = Transfer::Auto);
    ~X11Screen() override;
    X11Screen(const X11Screen&) = delete;
    X11Screen& operator=(const X11Screen&) = delete;

    // From the RandR monitors (what several-monitor desktops and `xrandr --setmonitor` set):
    // the one marked primary, wherever it lies in the root window.
    Rect primaryRect() override;
    std::vector<Rect> monitors() override;
    Picture grab(const Rect& area) override;
    void grabInto(const Rect& area, Picture& out) override;

    bool usingShm() const { return shmOk_; }

private:
    struct Format {
        int bitsPerPixel = 32;
        std::uint32_t red = 0xff0000, green = 0x00ff00, blue = 0x0000ff;
        bool lsbFirst = true;
    };
    bool ensureSegment(std::size_t bytes);
    void releaseSegment();
    bool grabShm(const Rect& r, Picture& out, int dx, int dy);
    bool grabPlain(const Rect& r, Picture& out, int dx, int dy);
    void convert(const std::uint8_t* src, std::size_t srcStride, int w, int h, Picture& out, int dx,
                 int dy) const;

    std::shared_ptr<Connection> hold_;
    Connection& conn_;
    Format format_;
    bool shmOk_ = false;
    bool randrMonitors_ = false;  // the server speaks RandR 1.5
    std::uint32_t seg_ = 0;  // xcb_shm_seg_t
    int shmId_ = -1;
    std::uint8_t* shmAddr_ = nullptr;
    std::size_t shmSize_ = 0;
};

} // namespace vemaris::platform::x11
