#pragma once

#include <QPointF>

class Hub;

// A pointer event as a tool sees it: scene coordinates and the modifiers held
// at the moment of the call.
struct ToolPointerEvent {
    QPointF position;
    bool control = false;
    bool alt = false;
    bool shift = false;
    bool contextRequest = false;
    bool doubleClick = false;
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
    // Whether the canvas also passes moves without a button held.
    virtual bool followsHover() const { return false; }
    virtual void activate() {}
    virtual void deactivate() {}
    // Escape, Return and Backspace while the tool is current: each returns
    // true when the tool dropped, ended or took back work of its own.
    virtual bool cancel() { return false; }
    virtual bool commit() { return false; }
    virtual bool removeLast() { return false; }
    // The tool's options changed in the settings.
    virtual void optionsChanged() {}

protected:
    Hub* const hub;
};
