/*
 * Windows are kept in the windows map by id, and add() appends mapped ones to the bottom of stack,
 * so windows added first sit on top. Queries for an unknown id answer false, empty or kNoWindow.
 * raise, activate, restore and close are logged even for unknown ids but change state only for
 * known ones, and close never removes a window.
 */
#pragma once
#include <map>
#include <string>
#include <vector>

#include "platform/windows.h"

namespace vemaris::platform::fake {

// A scripted desktop of windows. `stack` is the z-order, top first; calls that change the
// desktop are recorded and applied.
class FakeWindows : public Windows {
public:
    struct Win {
        std::string caption;
        Rect rect;
        bool visible = true, minimised = false;
        WindowId parent = kNoWindow;
        bool mapped = true;  // unmapped windows are found by caption but not in zOrder()
    };
    std::map<WindowId, Win> windows;
    std::vector<WindowId> stack;  // top first
    WindowId active = kNoWindow;
    std::vector<WindowId> raised, activated, restored, closed;

    WindowId add(WindowId id, Win w) {
        windows[id] = std::move(w);
        if (windows[id].mapped) stack.push_back(id);
        return id;
    }

    WindowId foreground() override { return active; }
    bool outerRect(WindowId w, Rect& r) override {
        auto it = windows.find(w);
        if (it == windows.end()) return false;
        r = it->second.rect;
        return true;
    }
    std::vector<WindowId> zOrder() override { return stack; }
    // A minimised window counts as not visible even when its visible flag is set.
    bool isVisible(WindowId w) override { auto* x = find(w); return x && x->visible && !x->minimised; }
    bool isMinimised(WindowId w) override { auto* x = find(w); return x && x->minimised; }
    std::string caption(WindowId w) override { auto* x = find(w); return x ? x->caption : std::string(); }
    WindowId parent(WindowId w) override { auto* x = find(w); return x ? x->parent : kNoWindow; }
    void raise(WindowId w) override {
        raised.push_back(w);
        // Every occurrence is removed first, so a raised window ends up once, at the top, while an
        // unknown id is only dropped from the stack.
        std::erase(stack, w);
        if (find(w)) stack.insert(stack.begin(), w);
    }
    void activate(WindowId w) override {
        activated.push_back(w);
        if (find(w)) active = w;
    }
    void restore(WindowId w) override {
        restored.push_back(w);
        if (auto* x = find(w)) x->minimised = false;
    }
    std::vector<WindowId> findByCaption(const std::string& c) override {
        std::vector<WindowId> out;
        // Mapped matches come first in z-order, then unmapped ones in id order.
        for (WindowId w : stack)
            if (windows[w].caption == c) out.push_back(w);
        for (auto& [id, w] : windows)
            if (!w.mapped && w.caption == c) out.push_back(id);
        return out;
    }
    bool close(WindowId w) override {
        closed.push_back(w);
        // Only reports whether the window exists; it stays in windows and in stack.
        return find(w) != nullptr;
    }

private:
    Win* find(WindowId w) {
        auto it = windows.find(w);
        return it == windows.end() ? nullptr : &it->second;
    }
};

} // namespace vemaris::platform::fake
