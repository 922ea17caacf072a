#pragma once
// The text insert page: the stamp's text, date format, place, font, text colour and the
// background colour, with a preview of the text as a capture would expand it.
#include <string>

#include "platform/capture_time.h"
#include "dialogs/property_page.h"
#include "settings/settings.h"

namespace vemaris {

class CColorButton;

class CInsertPage : public CPropertyPage {
    Q_OBJECT
public:
    static constexpr int kTemplate = 138;
    static constexpr const char* kCaption = "文字挿入";

    // The working copy. Its background colour is the colour button's while the page is built.
    StampSettings work{};

    explicit CInsertPage(const SheetServices& services, QWidget* parent = nullptr);

    // The moment the page was made; the date list and the preview show it.
    const CaptureTime& snapshot() const { return snapshot_; }
    CColorButton* colourButton() const { return colour_; }

protected:
    void CreateControls(const DialogUnits& du) override;
    void DoDataExchange(CDataExchange& dx) override;
    void OnActivatePage() override;
    bool OnLeavePage() override;

private:
    void Preview();
    void EnableColourButton();
    void OnFont();

    CaptureTime snapshot_;
    std::string fontName_;
    CColorButton* colour_ = nullptr;
};

} // namespace vemaris
