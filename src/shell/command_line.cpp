/*
 * Turns a start's arguments into a CommandLine and builds the two texts printed for `--help` and
 * for an unknown option. Parsing only records what was asked. The texts take the program name so
 * that they can show the exact command to type.
 */
#include "shell/command_line.h"

#include "shell/vemaris_app.h"

namespace vemaris::shell {

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine c;
    c.automation = HasAutomationSwitch(arguments);
    for (const std::string& arg : arguments) {
        // Each recognised option sets its own flag in any order. For {"--capture", "--foo",
        // "--bar"} the result is capture = true and badOption = "--foo", because only the first
        // unknown option is kept. A lone "-" and plain words are neither flags nor errors, and
        // automation switches are never reported as unknown.
        if (arg == "--capture") c.capture = true;
        else if (arg == "--settings") c.settings = true;
        else if (arg == "--help" || arg == "-h") c.help = true;
        else if (arg.size() > 1 && arg[0] == '-' && !HasAutomationSwitch({arg}) && c.badOption.empty())
            c.badOption = arg;
    }
    return c;
}

std::string UsageText(const std::string& programName) {
    return "使い方: " + programName +
           " [オプション]\n"
           "\n"
           "画面キャプチャーツール ヴェマリスを通知領域に常駐させます。\n"
           "すでに起動しているときは、そのウィンドウを前面に出します。\n"
           "\n"
           "オプション:\n"
           "  --capture   起動中のヴェマリスでキャプチャーします（トレイメニューの「キャプチャー」と\n"
           "              同じで、時間差の設定に従います）。起動していなければ、起動してから\n"
           "              キャプチャーします。\n"
           "  --settings  設定シートを開きます（開いていれば前面に出します）。起動していなければ、\n"
           "              起動してから開きます。通知領域のないデスクトップでの入り口です。\n"
           "  --help      この説明を表示して終了します。\n"
           "\n"
           "Wayland のデスクトップでキャプチャーキーを登録できないときは、デスクトップの\n"
           "キーボードショートカットに「" +
           programName + " --capture」を割り当ててください。\n";
}

std::string BadOptionText(const std::string& programName, const std::string& option) {
    return programName + ": 不明なオプション「" + option + "」です。\n" + "使い方は「" + programName +
           " --help」で表示されます。\n";
}

}  // namespace vemaris::shell
