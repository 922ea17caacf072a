/*
 * Answers each common dialog from a queue and logs every request in asked, so a test can check
 * what was asked and in which order. Folder and file dialogs share answers, while font and colour
 * dialogs each have their own queue and also note the colour they opened with. A popped nullopt or
 * an empty queue means Cancel, and the out-values are left untouched.
 */
#pragma once
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/dialogs.h"

namespace vemaris::platform::fake {

// Each call takes the next scripted answer; an empty optional (or none left) means Cancel.
class FakeDialogs : public Dialogs {
public:
    // One request; kind is "folder", "file", "font" or "color", and the fields a kind lacks stay
    // empty.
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

    // Font and colour dialogs: the next scripted answer; none left (or nullopt) means Cancel.
    struct FontAnswer {
        LogFont font;
        std::uint32_t color = 0;
    };
    std::deque<std::optional<FontAnswer>> fontAnswers;
    std::deque<std::optional<std::uint32_t>> colorAnswers;
    std::vector<std::uint32_t> colorsAsked;  // the colour each colour/font dialog opened with

    bool chooseFont(LogFont& font, std::uint32_t& color) override {
        // A font request stores the current face name in the title field.
        asked.push_back({"font", font.lfFaceName, {}, {}, {}});
        colorsAsked.push_back(color);
        if (fontAnswers.empty()) return false;
        auto a = fontAnswers.front();
        fontAnswers.pop_front();
        if (!a) return false;
        font = a->font;
        color = a->color;
        return true;
    }
    bool chooseColor(std::uint32_t& color) override {
        asked.push_back({"color", {}, {}, {}, {}});
        colorsAsked.push_back(color);
        if (colorAnswers.empty()) return false;
        auto a = colorAnswers.front();
        colorAnswers.pop_front();
        if (!a) return false;
        color = *a;
        return true;
    }

protected:
    // Shared by the folder and file dialogs, so one queue answers both in call order; on cancel or
    // an empty queue it returns false without writing chosen.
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
