#pragma once
// What happens around a capture outside the picture: the alarm sound, opening a written file in
// another program, and the tray's folder and latest-file commands.
#include <string>

#include "capture/naming.h"

namespace vemaris {

class AppSettings;
struct LaunchSettings;
struct SaveSettings;

namespace platform {
class Shell;
class Sound;
}

// Plays one sound file at a time. The file stays open after it ends, until the next Play, Close
// or the player's end, so a new alarm cuts the previous one short.
class CSoundPlayer {
public:
    explicit CSoundPlayer(platform::Sound& sound) : sound_(sound) {}
    ~CSoundPlayer() { Close(); }
    CSoundPlayer(const CSoundPlayer&) = delete;
    CSoundPlayer& operator=(const CSoundPlayer&) = delete;

    // Starts the file and returns at once; false (and nothing open) when it cannot be played.
    bool Play(const std::string& path);
    // Stops and releases what Play opened; nothing when nothing is open.
    void Close();
    bool IsOpen() const { return open_; }
    // The desktop's standard beep.
    void Beep();

private:
    platform::Sound& sound_;
    bool open_ = false;
};

// Closes the player's last sound, then plays `soundFile` when it names an existing file, else beeps.
void PlayAlarm(CSoundPlayer& player, const std::string& soundFile);

// Mode 0: the default application for the file's type; mode 1: the chosen program with the file
// as its one argument (never through a shell); any other mode: nothing. Failures are not reported.
void OpenInApplication(const LaunchSettings& launch, OutputFormat format, const std::string& path,
                       platform::Shell& shell);

// Opens the latest file of the format when it still exists; otherwise nothing happens.
void ShowLatestFile(const AppSettings& settings, OutputFormat format, platform::Shell& shell);

// Opens the output folder of the format in the file manager when it exists.
void OpenOutputFolder(const SaveSettings& save, OutputFormat format, platform::Shell& shell);

} // namespace vemaris
