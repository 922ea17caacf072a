#pragma once
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/dialogs.h"

namespace vemaris::platform::fake {

// Each call takes the next scripted answer; an empty optional (or none left) means Cancel.
class FakeDialogs : public Dialogs {
public:
    struct Asked {
        std::string kind, title, initial, filter, defaultExt;
    };
    std::vector<Asked> asked;
    std::deque<std::optional<std::string>> answers;

    bool browseForFolder(const std::string& title, const std::string& initial,
                         std::string& chosen) override {
        asked.push_back({"folder", title, initial, {}, {}});
        return next(chosen);
    }
    bool openFile(const std::string& title, const std::string& initialPath,
                  const std::string& filter, const std::string& defaultExt,
                  std::string& chosen) override {
        asked.push_back({"file", title, initialPath, filter, defaultExt});
        return next(chosen);
    }

protected:
    bool next(std::string& chosen) {
        if (answers.empty()) return false;
        auto a = answers.front();
        answers.pop_front();
        if (!a) return false;
        chosen = *a;
        return true;
    }
};

} // namespace vemaris::platform::fake
