#include "print/print_job.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>

#include "imaging/dib_picture.h"
#include "platform/messages.h"
#include "platform/printer.h"
#include "print/print_layout.h"

namespace vemaris {
namespace {

int ClampToInt(std::int64_t v) {
    return static_cast<int>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

// a * b / c rounded down or up, for a, b >= 0 and c > 0; the callers keep a * b below 2^63.
std::int64_t MulDivFloor(std::int64_t a, std::int64_t b, std::int64_t c) { return a * b / c; }
std::int64_t MulDivCeil(std::int64_t a, std::int64_t b, std::int64_t c) { return (a * b + c - 1) / c; }

// One axis of VisibleSlice: the source pixels [s0, s1) and the dots [t0, t1) they cover.
struct Span {
    int s0, s1, t0, t1;
};
std::optional<Span> VisibleSpan(int pixels, int targetFrom, int targetTo, int clipFrom, int clipTo) {
    const std::int64_t from = targetFrom;
    const std::int64_t length = std::int64_t{targetTo} - targetFrom;
    const std::int64_t shownFrom = std::max<std::int64_t>(from, clipFrom) - from;
    const std::int64_t shownTo = std::min<std::int64_t>(targetTo, clipTo) - from;
    if (pixels <= 0 || length <= 0 || shownTo <= shownFrom) return std::nullopt;
    const std::int64_t s0 = MulDivFloor(shownFrom, pixels, length);
    const std::int64_t s1 = std::min<std::int64_t>(MulDivCeil(shownTo, pixels, length), pixels);
    if (s1 <= s0) return std::nullopt;
    return Span{ClampToInt(s0), ClampToInt(s1), ClampToInt(from + MulDivFloor(s0, length, pixels)),
                ClampToInt(from + MulDivFloor(s1, length, pixels))};
}

// The printer as the picture's drawing target: the picture arrives in 0.01-inch units and is
// handed on in dots, cut to what the clip rectangle lets through.
class PrinterTarget : public DibTarget {
public:
    explicit PrinterTarget(platform::PrintJob& job) : job_(job) {}

    void setPage(const PrinterPage& page, const platform::Rect& clip) {
        page_ = page;
        clip_ = clip;
    }

    // Printers reached through the desktop's print system take true colour.
    int paletteSize() override { return 0; }
    // The printer side always stretches without blending, as COLORONCOLOR does.
    void setStretchMode(int) override {}
    void selectPalette(std::span<const PaletteEntry>) override {}
    void restorePalette() override {}

    void stretchPicture(const Picture& picture, int x, int y, int width, int height) override {
        const LogicalRect logical{x, y, ClampToInt(std::int64_t{x} + width),
                                  ClampToInt(std::int64_t{y} + height)};
        // The page's y axis points up, so a picture running downward has a negative height.
        // Anything else (a size of 0 or less) shows nothing rather than a mirrored picture.
        const platform::Rect target = LogicalToDevice(logical, page_.dpiX, page_.dpiY);
        const auto slice = VisibleSlice(picture.width(), picture.height(), target, clip_);
        if (!slice) return;
        job_.drawPicture(picture, slice->source, slice->target, clip_);
    }

private:
    platform::PrintJob& job_;
    PrinterPage page_;
    platform::Rect clip_;
};

}  // namespace

std::optional<PictureSlice> VisibleSlice(int pictureWidth, int pictureHeight,
                                         const platform::Rect& target, const platform::Rect& clip) {
    const auto across = VisibleSpan(pictureWidth, target.left, target.right, clip.left, clip.right);
    const auto down = VisibleSpan(pictureHeight, target.top, target.bottom, clip.top, clip.bottom);
    if (!across || !down) return std::nullopt;
    return PictureSlice{{across->s0, down->s0, across->s1, down->s1},
                        {across->t0, down->t0, across->t1, down->t1}};
}

void PrintCapture(const std::string& bmpPath, const PrintSettings& options,
                  platform::Printers& printers, platform::Messages& messages) {
    const bool useDefault = options.showPrintDialog == 0;
    std::unique_ptr<platform::PrintJob> job =
        useDefault ? printers.defaultPrinter() : printers.choosePrinter();
    if (!job) return;  // no default printer, or the dialog was cancelled: nothing, silently

    // The default printer's page as its own settings give it, before any orientation is set:
    // automatic orientation compares the picture with that page.
    const platform::Rect defaultPage = useDefault ? job->printableArea() : platform::Rect{};

    PrinterTarget target(*job);
    CDibPicture picture(target);
    if (!picture.Load(bmpPath)) {
        messages.show(DibLoadMessage(picture.lastError(), bmpPath), kDibLoadCaption, platform::MsgIcon::Stop,
                      platform::MsgButtons::Ok);
        return;
    }

    // The dialog's choice of orientation is the user's and stays.
    if (useDefault) {
        job->setOrientation(ChoosePrintOrientation(options, picture.width(), picture.height(),
                                                   defaultPage.width(), defaultPage.height()));
    }

    if (!job->begin(kPrintDocumentName)) return;
    const platform::Rect area = job->printableArea();
    const PrinterPage page{job->dpiX(), job->dpiY(), area.width(), area.height()};
    const PrintLayout layout = ComputePrintLayout(picture.width(), picture.height(), page, options);
    target.setPage(page, layout.clipDots);
    picture.Draw(layout.x, layout.y, layout.width, -layout.height);
    job->end();
}

}  // namespace vemaris
