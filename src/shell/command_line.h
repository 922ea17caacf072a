#pragma once
// What a start was asked to do, read from its arguments.
#include <string>
#include <vector>

namespace vemaris::shell {

struct CommandLine {
    bool automation = false;  // started for a bus controller (-Embedding, -Automation)
    bool capture = false;     // --capture: one capture, by the running copy if there is one
    bool settings = false;    // --settings: the settings sheet, opened or brought forward
    bool help = false;        // --help: the usage, and nothing else
    std::string badOption;    // the first option nobody knows; the start ends with status 2
};

// Options begin with "-" ("--capture") or, for the automation switches only, "/" as well. Plain
// words are left alone, as they always were.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The usage `--help` prints, in Japanese.
std::string UsageText(const std::string& programName);
// The message for an unknown option, for stderr.
std::string BadOptionText(const std::string& programName, const std::string& option);

// Exit status of a start with an unknown option (as for any command-line misuse).
constexpr int kExitBadOption = 2;

}  // namespace vemaris::shell
