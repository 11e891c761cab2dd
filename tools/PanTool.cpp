#include "tools/PanTool.h"

#include "tools/ToolCanvas.h"

namespace {

// The mouse pans by whole pixels, as the canvas's own drags do; the pen by
// its exact travel.
QPointF panPoint(const ToolPointerEvent& event) {
    return event.pen ? event.widgetPosition : QPointF(event.widgetPosition.toPoint());
}

} // namespace

bool PanTool::press(const ToolPointerEvent& event) {
    if (!ToolCanvas::current())
        return false;
    dragging = true;
    lastWidgetPoint = panPoint(event);
    return true;
}

bool PanTool::move(const ToolPointerEvent& event) {
    ToolCanvas* canvas = ToolCanvas::current();
    if (!canvas)
        return false;
    // A drag that began off the canvas starts where it comes in.
    if (dragging)
        canvas->panView(panPoint(event) - lastWidgetPoint);
    dragging = true;
    lastWidgetPoint = panPoint(event);
    return true;
}

bool PanTool::release(const ToolPointerEvent&) {
    const bool dragged = dragging;
    dragging = false;
    return dragged;
}
