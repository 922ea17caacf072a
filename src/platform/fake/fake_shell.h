/*
 * Records every file, folder and program the code under test asks the shell to open, answering
 * each with one result flag, and keeps file associations and autostart entries in maps that a test
 * can fill and inspect.
 */
#pragma once
#include <map>
#include <string>
#include <vector>

#include "platform/shell.h"

namespace vemaris::platform::fake {

class FakeShell : public Shell {
public:
    std::vector<std::string> openedFiles, openedFolders;
    std::vector<std::vector<std::string>> started;
    std::map<std::string, AssociatedApp> associations;  // by file extension, e.g. ".bmp"
    std::map<std::string, std::string> autostart;       // name -> executable
    bool result = true;                                 // answer of open/start calls

    bool openFile(const std::string& p) override { openedFiles.push_back(p); return result; }
    bool openFolder(const std::string& p) override { openedFolders.push_back(p); return result; }
    bool startProgram(const std::vector<std::string>& argv) override {
        started.push_back(argv);
        // An empty argument list fails even when result is true.
        return result && !argv.empty();
    }
    bool associatedApp(const std::string& file, AssociatedApp& app) override {
        // The extension runs from the last dot, dot included, so "a.tar.bmp" looks up ".bmp" and
        // "/x.d/file" looks up ".d/file".
        auto dot = file.rfind('.');
        auto it = associations.find(dot == std::string::npos ? std::string() : file.substr(dot));
        if (it == associations.end()) return false;
        app = it->second;
        return true;
    }
    // An existing entry of the same name is overwritten.
    bool writeAutostart(const std::string& name, const std::string& exe) override {
        autostart[name] = exe;
        return true;
    }
    bool removeAutostart(const std::string& name) override { return autostart.erase(name) != 0; }
    bool autostartExists(const std::string& name) override { return autostart.count(name) != 0; }
};

} // namespace vemaris::platform::fake
