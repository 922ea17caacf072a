#pragma once
// Keeps chosen edges of child controls at fixed distances from the window's right and bottom
// edges when the window is resized.
#include <QPointer>
#include <QWidget>
#include <vector>

namespace vemaris {

class CAnchorLayout {
public:
    // Edge flags.
    enum : int {
        kTopToBottom = 2,     // the control's top edge follows the window's bottom edge
        kBottomToBottom = 4,  // its bottom edge likewise
        kLeftToRight = 8,     // its left edge follows the window's right edge
        kRightToRight = 16,   // its right edge likewise
    };

    explicit CAnchorLayout(QWidget* window) : window_(window) {}

    void Add(int controlId, int flags);
    // Measures each control's distances from the window as it is now.
    void Initialize();
    // Moves the controls to their distances from the window's new size.
    void Relayout();

private:
    struct Entry {
        int id = 0;
        int flags = 0;
        int dl = 0, dr = 0, dt = 0, db = 0;
    };
    QWidget* control(int id) const;

    QWidget* window_;
    std::vector<Entry> entries_;
};

} // namespace vemaris
