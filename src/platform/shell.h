#pragma once
// The desktop shell: default applications, starting programs and the autostart entry.
#include <string>
#include <vector>

namespace vemaris::platform {

struct AssociatedApp {
    std::string name;      // executable's file title in upper case, e.g. "EOG"
    std::string iconName;  // themed icon name, "" when none
};

class Shell {
public:
    virtual ~Shell() = default;
    // Opens the file in the default application for its type.
    virtual bool openFile(const std::string& path) = 0;
    // Opens the folder in the default file manager.
    virtual bool openFolder(const std::string& path) = 0;
    // Starts argv[0] with the given arguments, detached, never through a shell.
    virtual bool startProgram(const std::vector<std::string>& argv) = 0;
    // The default application for the type of `file`; false when there is none.
    virtual bool associatedApp(const std::string& file, AssociatedApp& app) = 0;
    // Autostart entry "<name>.desktop" that starts `executable`.
    virtual bool writeAutostart(const std::string& name, const std::string& executable) = 0;
    virtual bool removeAutostart(const std::string& name) = 0;
    // Whether the autostart entry "<name>.desktop" exists.
    virtual bool autostartExists(const std::string& name) = 0;
};

} // namespace vemaris::platform
