#pragma once
// The alarm page: a sound before each capture, the sound file, and a test button that plays it
// through the page's own player. Leaving the page stops the test sound.
#include <memory>

#include "dialogs/property_page.h"
#include "settings/settings.h"

class QPixmap;

namespace vemaris {

class CSoundPlayer;

class CAlarmPage : public CPropertyPage {
    Q_OBJECT
public:
    static constexpr int kTemplate = 147;
    static constexpr const char* kCaption = "アラーム";

    AlarmSettings work{};

    // `services.sound` is the page's own sound output, apart from the main window's.
    explicit CAlarmPage(const SheetServices& services, QWidget* parent = nullptr);
    ~CAlarmPage() override;

    // Icon 148, a loudspeaker, drawn at `size` pixels.
    static QPixmap SpeakerIcon(int size);

protected:
    void CreateControls(const DialogUnits& du) override;
    void DoDataExchange(CDataExchange& dx) override;
    void OnInitPage() override;
    bool OnLeavePage() override;

private:
    void OnBrowse();
    void OnTest();

    std::unique_ptr<CSoundPlayer> player_;
};

} // namespace vemaris
