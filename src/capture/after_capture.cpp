/*
 * Runs the steps around a capture that are not the picture itself. CSoundPlayer wraps
 * platform::Sound and remembers whether a file is open, so PlayAlarm can stop the previous alarm
 * before starting the next one. The other functions pick the BMP or JPEG setting by OutputFormat
 * and pass the file or folder to platform::Shell.
 */
#include "capture/after_capture.h"

#include "capture/path_name.h"
#include "platform/shell.h"
#include "platform/sound.h"
#include "settings/settings.h"

namespace vemaris {

bool CSoundPlayer::Play(const std::string& path) {
    // open_ copies play's result, so Close calls sound_.close only after a Play that succeeded.
    open_ = sound_.play(path);
    return open_;
}

void CSoundPlayer::Close() {
    if (!open_) return;
    sound_.close();
    open_ = false;
}

void CSoundPlayer::Beep() { sound_.beep(); }

void PlayAlarm(CSoundPlayer& player, const std::string& soundFile) {
    player.Close();
    // An empty name, or a file that is gone, falls through to the beep.
    if (!soundFile.empty() && IsFile(soundFile)) {
        player.Play(soundFile);  // an unplayable file stays silent
        return;
    }
    player.Beep();
}

void OpenInApplication(const LaunchSettings& launch, OutputFormat format, const std::string& path,
                       platform::Shell& shell) {
    const bool bmp = format == OutputFormat::Bmp;
    // Each format has its own mode and program, so a BMP and a JPEG of one capture may open in
    // different programs.
    const int mode = bmp ? launch.bmpAppChoice : launch.jpegAppChoice;
    if (mode == kAppAssociated) {
        shell.openFile(path);
    } else if (mode == kAppChosen) {
        // Two separate arguments: blanks or quotes in either path cannot change the command.
        shell.startProgram({bmp ? launch.bmpAppPath : launch.jpegAppPath, path});
    }
}

void ShowLatestFile(const AppSettings& settings, OutputFormat format, platform::Shell& shell) {
    const std::string& path = format == OutputFormat::Bmp ? settings.lastBmpFile : settings.lastJpegFile;
    // A stale name left in the settings, such as a file deleted since the capture, is skipped
    // without telling the user.
    if (path.empty() || !IsFile(path)) return;
    OpenInApplication(settings.launch, format, path, shell);
}

void OpenOutputFolder(const SaveSettings& save, OutputFormat format, platform::Shell& shell) {
    const std::string& folder = format == OutputFormat::Bmp ? save.bmpFolder : save.jpegFolder;
    if (folder.empty() || !IsFolder(folder)) return;
    shell.openFolder(folder);
}

} // namespace vemaris
