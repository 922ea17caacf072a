/*
 * Captures root-window pixels and lists the monitors of an X screen. The constructor reads the
 * root visual's pixel layout into format_ and probes RandR 1.5 and MIT-SHM once. grabInto() reads
 * through a shared-memory segment while shmOk_ holds and falls back to GetImage otherwise;
 * convert() turns either result into 4-byte blue, green, red, zero pixels. The segment is created
 * lazily by ensureSegment, kept while it is large enough, and released in the destructor.
 */
#include "platform/x11/x11_screen.h"

#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/randr.h>
#include <xcb/shm.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <new>

namespace vemaris::platform::x11 {

X11Screen::X11Screen(std::shared_ptr<Connection> conn, Transfer transfer)
    : hold_(std::move(conn)), conn_(*hold_) {
    if (!conn_.ok()) return;
    xcb_screen_t* s = conn_.screen();
    const xcb_setup_t* setup = xcb_get_setup(conn_.get());
    // The byte order of the image data the server sends; convert assembles multi-byte pixels
    // according to it.
    format_.lsbFirst = setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
    // Takes the bits per pixel of the pixmap format that matches the root depth (for example,
    // depth 24 stored as 32 bits). If no format matches, the default of 32 stays.
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it))
        if (it.data->depth == s->root_depth) format_.bitsPerPixel = it.data->bits_per_pixel;
    // The channel masks come from the root visual; convert scales each masked field to 8 bits.
    for (auto d = xcb_screen_allowed_depths_iterator(s); d.rem; xcb_depth_next(&d))
        for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
            if (v.data->visual_id == s->root_visual) {
                format_.red = v.data->red_mask;
                format_.green = v.data->green_mask;
                format_.blue = v.data->blue_mask;
            }
    auto randr = reply(xcb_randr_query_version_reply(conn_.get(), xcb_randr_query_version(conn_.get(), 1, 5), nullptr));
    // Monitor listing needs RandR 1.5 or later; any older reply leaves it off, so monitors() goes
    // straight to the primary-output CRTC.
    randrMonitors_ = randr && (randr->major_version > 1 || (randr->major_version == 1 && randr->minor_version >= 5));
    // PlainOnly leaves shmOk_ false, so every grab uses GetImage.
    if (transfer == Transfer::Auto) {
        auto q = reply(xcb_shm_query_version_reply(conn_.get(), xcb_shm_query_version(conn_.get()), nullptr));
        shmOk_ = q != nullptr;
    }
}

X11Screen::~X11Screen() { releaseSegment(); }

// monitors() always returns at least one rectangle: the primary monitor, the whole root, or an
// empty rectangle without a server.
Rect X11Screen::primaryRect() { return monitors().front(); }

std::vector<Rect> X11Screen::monitors() {
    if (!conn_.ok()) return {Rect{}};
    xcb_connection_t* c = conn_.get();
    const xcb_window_t root = conn_.root();
    const Rect whole{0, 0, conn_.screen()->width_in_pixels, conn_.screen()->height_in_pixels};
    std::vector<Rect> found;
    int primary = -1;
    if (randrMonitors_) {
        // The argument 1 asks only for active monitors.
        auto list = reply(xcb_randr_get_monitors_reply(c, xcb_randr_get_monitors(c, root, 1), nullptr));
        if (list) {
            for (auto it = xcb_randr_get_monitors_monitors_iterator(list.get()); it.rem;
                 xcb_randr_monitor_info_next(&it)) {
                const xcb_randr_monitor_info_t* m = it.data;
                // Zero-sized monitors are skipped, and only the first one marked primary is
                // recorded, by its index in found.
                if (m->width == 0 || m->height == 0) continue;
                if (m->primary && primary < 0) primary = static_cast<int>(found.size());
                found.push_back({m->x, m->y, m->x + m->width, m->y + m->height});
            }
        }
    }
    if (found.empty()) {
        // A server without monitors: the primary output's CRTC.
        auto out = reply(xcb_randr_get_output_primary_reply(c, xcb_randr_get_output_primary(c, root), nullptr));
        if (out && out->output != XCB_NONE) {
            auto info = reply(xcb_randr_get_output_info_reply(
                c, xcb_randr_get_output_info(c, out->output, XCB_CURRENT_TIME), nullptr));
            if (info && info->crtc != XCB_NONE) {
                auto crtc = reply(xcb_randr_get_crtc_info_reply(
                    c, xcb_randr_get_crtc_info(c, info->crtc, XCB_CURRENT_TIME), nullptr));
                if (crtc && crtc->width > 0 && crtc->height > 0) {
                    found.push_back({crtc->x, crtc->y, crtc->x + crtc->width, crtc->y + crtc->height});
                    primary = 0;
                }
            }
        }
    }
    // A single monitor counts as primary even when it is not marked.
    if (found.size() == 1) primary = 0;
    // Several monitors and none primary, or none at all: the whole root stands first.
    if (primary < 0) found.insert(found.begin(), whole);
    else std::rotate(found.begin(), found.begin() + primary, found.begin() + primary + 1);
    return found;
}

Picture X11Screen::grab(const Rect& area) {
    Picture out;
    grabInto(area, out);
    return out;
}

void X11Screen::grabInto(const Rect& area, Picture& out) {
    // Sizes from 64-bit arithmetic: a damaged rectangle may span the whole int range. One too
    // large for any picture gives none, rather than gigabytes of black around the screen.
    const std::int64_t width = std::int64_t{area.right} - area.left;
    const std::int64_t height = std::int64_t{area.bottom} - area.top;
    if (area.empty() || !PictureSizeAllowed(width, height)) {
        out = Picture();
        return;
    }
    // reshape may allocate; if allocation fails, the result is an empty picture instead of an
    // exception.
    try {
        out.reshape(static_cast<int>(width), static_cast<int>(height));
    } catch (const std::bad_alloc&) {
        out = Picture();
        return;
    }
    // The memory may hold the last capture: whatever the screen does not give is made black.
    const auto black = [&out] { std::memset(out.data(), 0, out.stride() * static_cast<std::size_t>(out.height())); };
    // Root formats below 8 bits per pixel cannot be converted, so the picture stays all black.
    if (!conn_.ok() || format_.bitsPerPixel < 8) return black();
    // Only the part on the root can be read; the rest stays black.
    const Rect r{std::max(area.left, 0), std::max(area.top, 0),
                 std::min(area.right, static_cast<int>(conn_.screen()->width_in_pixels)),
                 std::min(area.bottom, static_cast<int>(conn_.screen()->height_in_pixels))};
    // An empty intersection means the area lies wholly off the root.
    if (r.empty()) return black();
    // The whole picture is blackened first only when part of the area lies off the root; when the
    // area fits, convert overwrites every pixel.
    if (r.width() != width || r.height() != height) black();
    // dx and dy place the readable part inside out; for example, area.left -100 gives r.left 0 and
    // dx 100.
    const int dx = r.left - area.left, dy = r.top - area.top;
    // A failed shared-memory grab falls back to GetImage within the same call.
    if (shmOk_ && grabShm(r, out, dx, dy)) return;
    if (!grabPlain(r, out, dx, dy)) black();
}

bool X11Screen::ensureSegment(std::size_t bytes) {
    // The segment is reused while it holds at least the requested bytes; a larger request releases
    // and recreates it, and it never shrinks.
    if (shmAddr_ && shmSize_ >= bytes) return true;
    releaseSegment();
    // IPC_PRIVATE with mode 0600 gives a new segment that only this user can read and write.
    shmId_ = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (shmId_ < 0) return false;
    void* addr = shmat(shmId_, nullptr, 0);
    // shmat signals failure with (void*)-1, not with a null pointer.
    if (addr == reinterpret_cast<void*>(-1)) {
        shmctl(shmId_, IPC_RMID, nullptr);
        shmId_ = -1;
        return false;
    }
    seg_ = xcb_generate_id(conn_.get());
    xcb_generic_error_t* err =
        xcb_request_check(conn_.get(), xcb_shm_attach_checked(conn_.get(), seg_, static_cast<std::uint32_t>(shmId_), 0));
    // Both sides are attached (or the server refused): mark it now so nothing outlives us.
    shmctl(shmId_, IPC_RMID, nullptr);
    // On refusal only the local mapping is detached; the id is already marked for removal, so the
    // segment disappears once nothing is attached.
    if (err) {
        std::free(err);
        shmdt(addr);
        shmId_ = -1;
        seg_ = 0;
        return false;
    }
    shmAddr_ = static_cast<std::uint8_t*>(addr);
    shmSize_ = bytes;
    return true;
}

void X11Screen::releaseSegment() {
    if (!shmAddr_) return;
    // The server-side detach is sent only while the connection works, and it is flushed so it
    // leaves before the local shmdt.
    if (conn_.ok()) {
        xcb_shm_detach(conn_.get(), seg_);
        xcb_flush(conn_.get());
    }
    shmdt(shmAddr_);
    shmAddr_ = nullptr;
    shmSize_ = 0;
    shmId_ = -1;
    seg_ = 0;
}

bool X11Screen::grabShm(const Rect& r, Picture& out, int dx, int dy) {
    // Each row is padded to 32 bits; for example, width 3 at 24 bits per pixel gives (72 + 31) /
    // 32 * 4 = 12 bytes.
    const std::size_t stride =
        ((static_cast<std::size_t>(r.width()) * static_cast<std::size_t>(format_.bitsPerPixel) + 31) / 32) * 4;
    if (!ensureSegment(stride * static_cast<std::size_t>(r.height()))) {
        shmOk_ = false;  // do not retry every capture
        return false;
    }
    xcb_generic_error_t* err = nullptr;
    // The plane mask ~0u reads all planes; the pixels land in seg_ at offset 0, not in the reply.
    auto rep = reply(xcb_shm_get_image_reply(
        conn_.get(),
        xcb_shm_get_image(conn_.get(), conn_.root(), static_cast<std::int16_t>(r.left),
                          static_cast<std::int16_t>(r.top), static_cast<std::uint16_t>(r.width()),
                          static_cast<std::uint16_t>(r.height()), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, seg_, 0),
        &err));
    // A failed shared-memory read leaves shmOk_ true, so the next capture tries shared memory
    // again.
    if (!rep) {
        std::free(err);
        return false;
    }
    convert(shmAddr_, stride, r.width(), r.height(), out, dx, dy);
    return true;
}

bool X11Screen::grabPlain(const Rect& r, Picture& out, int dx, int dy) {
    xcb_generic_error_t* err = nullptr;
    auto rep = reply(xcb_get_image_reply(
        conn_.get(),
        xcb_get_image(conn_.get(), XCB_IMAGE_FORMAT_Z_PIXMAP, conn_.root(), static_cast<std::int16_t>(r.left),
                      static_cast<std::int16_t>(r.top), static_cast<std::uint16_t>(r.width()),
                      static_cast<std::uint16_t>(r.height()), ~0u),
        &err));
    if (!rep) {
        std::free(err);
        return false;
    }
    const std::size_t len = static_cast<std::size_t>(xcb_get_image_data_length(rep.get()));
    // The stride is derived from the reply length on the assumption that rows are equal; the check
    // rejects rows shorter than width times bits per pixel (for example, 400 bytes for width 100
    // at 32 bits).
    const std::size_t stride = len / static_cast<std::size_t>(r.height());
    if (stride * 8 < static_cast<std::size_t>(r.width()) * static_cast<std::size_t>(format_.bitsPerPixel))
        return false;
    convert(xcb_get_image_data(rep.get()), stride, r.width(), r.height(), out, dx, dy);
    return true;
}

namespace {
// Scales a masked channel value to 8 bits.
inline std::uint8_t channel(std::uint32_t px, std::uint32_t mask) {
    // A zero mask gives 0 for that channel.
    if (!mask) return 0;
    const int shift = std::countr_zero(mask);
    const int bits = std::popcount(mask);
    std::uint32_t v = (px & mask) >> shift;
    // Fields of 8 bits or more keep only their top 8 bits.
    if (bits >= 8) return static_cast<std::uint8_t>(v >> (bits - 8));
    const std::uint32_t max = (1u << bits) - 1;
    // Narrower fields are scaled to 0..255 with rounding; for example, a 5-bit value of 31 gives
    // (7905 + 15) / 31 = 255, and 16 gives 4095 / 31 = 132.
    return static_cast<std::uint8_t>((v * 255 + max / 2) / max);
}
} // namespace

void X11Screen::convert(const std::uint8_t* src, std::size_t srcStride, int w, int h, Picture& out, int dx,
                        int dy) const {
    // 32-bit least-significant-byte-first pixels with red in bits 16-23 are already blue, green,
    // red, x in memory, so those rows are copied and only the fourth byte is cleared.
    const bool native32 = format_.bitsPerPixel == 32 && format_.lsbFirst && format_.red == 0xff0000 &&
                          format_.green == 0x00ff00 && format_.blue == 0x0000ff;
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* s = src + static_cast<std::size_t>(y) * srcStride;
        // Each row is written at row y + dy of out, starting dx pixels in, at 4 bytes per pixel.
        std::uint8_t* d = out.row(y + dy) + static_cast<std::size_t>(dx) * 4u;
        if (native32) {
            std::memcpy(d, s, static_cast<std::size_t>(w) * 4u);
            for (int x = 0; x < w; ++x) d[x * 4 + 3] = 0;
            continue;
        }
        const int bpp = format_.bitsPerPixel / 8;
        if (bpp < 1) return;  // 1- or 4-bit roots are not supported; stay black
        for (int x = 0; x < w; ++x, d += 4) {
            const std::uint8_t* p = s + static_cast<std::size_t>(x) * static_cast<std::size_t>(bpp);
            std::uint32_t px = 0;
            for (int b = 0; b < bpp; ++b)
                px |= static_cast<std::uint32_t>(p[format_.lsbFirst ? b : bpp - 1 - b]) << (8 * b);
            // Output bytes are blue, green, red, then 0.
            d[0] = channel(px, format_.blue);
            d[1] = channel(px, format_.green);
            d[2] = channel(px, format_.red);
            d[3] = 0;
        }
    }
}

} // namespace vemaris::platform::x11
