#pragma once
// The print page: printing after a capture, scale or fit, orientation, margins, position on the
// paper and the print dialog. It will not be left with a scale of 0%.
#include "dialogs/property_page.h"
#include "settings/settings.h"

class QPixmap;

namespace vemaris {

class CPrintPage : public CPropertyPage {
    Q_OBJECT
public:
    static constexpr int kTemplate = 135;
    static constexpr const char* kCaption = "印刷";

    PrintSettings work{};

    explicit CPrintPage(const SheetServices& services, QWidget* parent = nullptr);

    // The page's pictures, drawn at `size` pixels: the upright (icon 150) and lying (icon 149)
    // sheet with the letter A, and the horizontal (bitmap 143) and vertical (bitmap 144)
    // position marks.
    static QPixmap OrientationPicture(bool landscape, int size);
    static QPixmap PositionPicture(bool vertical, int size);

protected:
    void CreateControls(const DialogUnits& du) override;
    void DoDataExchange(CDataExchange& dx) override;
    void OnActivatePage() override;
    bool OnLeavePage() override;

private:
    void SizeEnabling();
    void OrientationEnabling();
};

} // namespace vemaris
