#pragma once

#include <QPoint>

#include <Qt>

#include <vector>

struct _XDisplay;

// The X server's own view of the test's windows, and input sent through the
// server as a user's keyboard and mouse send it: what the window manager
// stacks and activates, and where a grab sends the keys, decide where it
// lands. Windows are X window ids; 0 is none.
class XServerView {
public:
    XServerView();
    ~XServerView();
    XServerView(const XServerView&) = delete;
    XServerView& operator=(const XServerView&) = delete;

    bool isOpen() const { return m_display != nullptr; }
    // A window manager that names itself on the root window runs.
    bool windowManagerRuns();
    // The window manager's active window, 0 when none.
    unsigned long activeWindow();
    // Whether the window is, through its frame, stacked above each of the others.
    bool isAbove(unsigned long window, const std::vector<unsigned long>& others);
    // Presses and releases the key (Return, Escape, Shift, a letter or digit).
    void typeKey(Qt::Key key);
    // Moves the pointer there and clicks the left button.
    void click(const QPoint& global);

private:
    unsigned long frameOf(unsigned long window);

    _XDisplay* m_display = nullptr;
};
