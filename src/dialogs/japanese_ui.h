#pragma once
// Japanese labels for Qt's own buttons and dialogs (OK, キャンセル, ヘルプ...) and the IPA fonts in
// place of the Japanese standard faces. Call once, after the application object exists.
namespace vemaris {

// False when Qt's Japanese translation is not installed; the labels then stay English.
bool InstallJapaneseUi();

} // namespace vemaris
