// The canvas side of the tools: the current tool gets the pointer, and the
// stroke a brush tool captures is shown here until the tool ends it.
#include "canvas/Viewer.h"

#include "core/Hub.h"
#include "core/Tool.h"
#include "core/ToolService.h"

Tool* Viewer::currentTool() const {
    return hub->tools().toolObject(hub->tools().activeTool);
}

ToolPointerEvent Viewer::toolEvent(QPointF scenePos, double pressure, quint64 timestamp,
                                   bool pen) const {
    ToolPointerEvent event;
    event.position = scenePos;
    event.control = lastModifiers & Qt::ControlModifier;
    event.alt = lastModifiers & Qt::AltModifier;
    event.shift = lastModifiers & Qt::ShiftModifier;
    event.modifiers = lastModifiers;
    event.pressure = pressure;
    event.timestamp = timestamp;
    event.pen = pen;
    return event;
}

void Viewer::showLiveStroke(const QString& id, int figureId) {
    strokeId = id;
    strokeFigureId = figureId;
    drawingActive = true;
}

void Viewer::endLiveStroke() {
    strokeId.clear();
    strokeFigureId = -1;
    drawing.clear();
    drawingActive = false;
    lassoShown = false;
    dropToolPreviews();
}

void Viewer::showLiveLasso() {
    drawingActive = false;
    lassoShown = true;
}
