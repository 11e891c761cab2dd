/*
 * Passes moves on to SculptTool at most once every 16 ms. A move that comes sooner only replaces
 * the held-back point and pressure, and release applies what is still held before the base class
 * ends the gesture.
 */
#include "tools/WidthTool.h"

#include "model/ToolId.h"

namespace {

constexpr int throttleMs = 16;

} // namespace

WidthTool::WidthTool(Hub* hub)
    : SculptTool(hub, ToolId::Width) {}

bool WidthTool::move(const ToolPointerEvent& event) {
    if (throttle.isValid() && throttle.elapsed() < throttleMs) {
        pending = true;
        pendingPoint = event.position;
        pendingPressure = event.pressure;
        return true;
    }
    throttle.restart();
    pending = false;
    return SculptTool::move(event);
}

bool WidthTool::release(const ToolPointerEvent& event) {
    if (pending) {
        pending = false;
        sculptAt(pendingPoint, pendingPressure, event);
    }
    // An invalid timer lets the next gesture's first move through at once.
    throttle.invalidate();
    return SculptTool::release(event);
}
