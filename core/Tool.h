#pragma once

#include <QPointF>
#include <qnamespace.h>

class Hub;

// A pointer event as a tool sees it: scene coordinates and the modifiers held
// at the moment of the call.
struct ToolPointerEvent {
    QPointF position;
    // The same point in the canvas widget's pixels, for the tools that work
    // on the view rather than the scene.
    QPointF widgetPosition;
    bool control = false;
    bool alt = false;
    bool shift = false;
    bool contextRequest = false;
    bool doubleClick = false;
    // The keys held as the canvas last saw them, for tools that tell exact
    // combinations apart.
    Qt::KeyboardModifiers modifiers;
    // The pen's pressure (1 for the mouse) and time stamp in microseconds (0
    // for the mouse); a pen's pressure counts whatever the pressure setting says.
    double pressure = 1.0;
    quint64 timestamp = 0;
    bool pen = false;

    // Exactly these of Control, Alt and Shift are held.
    bool holds(bool c, bool a, bool s) const { return control == c && alt == a && shift == s; }
};

// A canvas tool with state between press and release. The handlers return
// true when they took the event; otherwise the canvas handles it itself.
class Tool {
public:
    explicit Tool(Hub* hub)
        : hub(hub) {}
    virtual ~Tool() = default;
    Tool(const Tool&) = delete;
    Tool& operator=(const Tool&) = delete;

    virtual bool press(const ToolPointerEvent&) { return false; }
    virtual bool move(const ToolPointerEvent&) { return false; }
    virtual bool release(const ToolPointerEvent&) { return false; }
    virtual bool contextMenu(const ToolPointerEvent&) { return false; }
    // On an in-between frame a press near one of the in-between's handles
    // selects that handle's segment for this tool.
    virtual bool picksTweenHandles() const { return false; }
    // A left press while the active character part is locked, which the
    // canvas refuses to edit: true when the tool took it.
    virtual bool pressOnLockedPart(const ToolPointerEvent&) { return false; }
    // Whether the canvas also passes moves without a button held.
    virtual bool followsHover() const { return false; }
    // The tool moves the view or the camera, not the drawing: it works on
    // locked layers, tween frames and frames without a key, and the canvas
    // hands it the left button before any editing.
    virtual bool worksOnView() const { return false; }
    virtual void activate() {}
    virtual void deactivate() {}
    // Escape, Return and Backspace while the tool is current: each returns
    // true when the tool dropped, ended or took back work of its own.
    virtual bool cancel() { return false; }
    virtual bool commit() { return false; }
    virtual bool removeLast() { return false; }
    // The tool's options changed in the settings.
    virtual void optionsChanged() {}
    // Shift or Control went down or up while the button is held: true when
    // the tool took the key.
    virtual bool heldKeyChanged(int, bool, const ToolPointerEvent&) { return false; }

protected:
    Hub* const hub;
};
