#pragma once
// Command, timer and resource numbers of the shell, and the texts it shows itself.
#include <cstdint>
#include <string>

#include "platform/app_identity.h"
#include "platform/help.h"

namespace vemaris::shell {

// Tray menu commands (menu 130).
constexpr int kCmdExit = 32771;
constexpr int kCmdCapture = 32772;
constexpr int kCmdProperties = 32773;
constexpr int kCmdOpenBmpFolder = 32775;
constexpr int kCmdOpenJpegFolder = 32776;
constexpr int kCmdShowLatestJpeg = 32782;
constexpr int kCmdShowLatestBmp = 32787;
constexpr int kCmdTogglePrint = 32788;
constexpr int kCmdToggleAlarm = 32789;
constexpr int kCmdToggleSchedule = 32790;
constexpr int kCmdToggleStamp = 32791;
constexpr int kCmdAbout = 32794;
constexpr int kCmdHelp = 57670;

// Window timers of the main window.
constexpr int kScheduleTimerId = 7000;
constexpr int kFirstCaptureTimerId = 10000;
// A capture command that comes while a capture waits for the desktop is tried again after this.
constexpr int kBusyRetryMs = 100;

// Resources.
constexpr int kIconApp = 128;       // light blue lens
constexpr int kIconSchedule = 134;  // the lens with clock hands
constexpr int kIconCapture = 138;   // dark blue lens, while a capture runs
constexpr int kIconSpare = 129;     // red lens, loaded and never shown
constexpr int kMenuTray = 130;
constexpr int kBitmapTitle = 142;
constexpr int kToolbarTray = 154;
constexpr int kDialogMain = 102;
constexpr int kDialogAbout = 100;

// Help commands of the main window (the context numbers are platform::kHelpContextBase + id).
constexpr int kHelpCommandContext = 1;
constexpr int kHelpCommandQuit = 2;

// Menu-template item flags, and the answer of FindMnemonic that executes an item.
constexpr std::uint32_t kMenuFlagPopup = 0x10;
constexpr std::uint32_t kMenuFlagEnd = 0x80;
constexpr std::uint32_t kMenuCharExecute = 2;

// Texts.
inline const std::string kAppTitle = vemaris::kAppTitle;  // string 57344
inline const std::string kMainCaption = vemaris::kMainWindowCaption;
inline const std::string kHelpMissing = "ヘルプファイルがないか、対応トピックがありません。";
// The balloon when no private temporary folder can be had: captures then cannot be printed (the
// print-out reads its picture from a file there), and a second copy of the program is not kept out.
inline const std::string kNoPrivateFolder =
    "作業用の一時フォルダーを作成できないため、キャプチャーを印刷できません。"
    "/tmp とホームフォルダーの権限を確認してください。";

// The tray tooltip: the title, and the configured delay when delayed key captures are on.
std::string TrayTooltip(bool keyDelayOn, int delaySeconds);

// The balloon when another program holds the capture key (`keyName` as the key page shows it).
std::string KeyBusyText(const std::string& keyName);
// The balloon when the desktop cannot give the program a capture key: the command to bind to a
// desktop shortcut instead.
std::string KeyUnavailableText(const std::string& executable);

}  // namespace vemaris::shell
