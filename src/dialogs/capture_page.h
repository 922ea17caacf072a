#pragma once
// The image page: what is captured, the cursor, the outputs, the JPEG quality and the colour
// depth. The user rectangle is typed as position and size or marked with the region window.
#include <functional>

#include "dialogs/property_page.h"
#include "settings/settings.h"

class QSlider;

namespace vemaris {

// The colour radio group's index for a bit count, and back. Unknown values mean 8 bits.
int ColorBitsToIndex(int bits);
int ColorIndexToBits(int index);

class CCaptuerPage : public CPropertyPage {
    Q_OBJECT
public:
    static constexpr int kTemplate = 129;
    static constexpr const char* kCaption = "画像";

    struct WorkingCopy {
        int area = 0;
        Rect userRect{0, 0, 0, 0};
        int x = 0, y = 0, w = 0, h = 0;  // the position and size edits
        int cursor = 0;
        int bmp = 0, jpeg = 0, clipboard = 0;
        int colorIndex = 0;
        int quality = 50;
    };
    WorkingCopy work;

    // Lets the user mark a rectangle on screen, starting from `rect`; true and the new
    // rectangle on OK. The default runs the region window modally.
    using RegionPicker = std::function<bool(Rect& rect)>;

    explicit CCaptuerPage(const SheetServices& services, QWidget* parent = nullptr);

    void SetRegionPicker(RegionPicker picker) { picker_ = std::move(picker); }
    // The display resolution changed.
    void DisplayChanged();

protected:
    void CreateControls(const DialogUnits& du) override;
    void DoDataExchange(CDataExchange& dx) override;
    void OnInitPage() override;
    void OnActivatePage() override;
    bool OnLeavePage() override;

private:
    void CreateSlider();
    void WriteScreenSize();
    void Enabling();
    void RectToEdits();
    void EditsToRect();
    void OnArea();
    void OnSetOnScreen();
    bool PickRegion(Rect& rect);

    RegionPicker picker_;
    QRect sliderRect_;
    QSlider* slider_ = nullptr;
};

} // namespace vemaris
