/*
 * Carries one stroke from press to commit through the canvas's live Drawing, which holds the
 * samples while the tool keeps the id, the figure and the highest pressure. press sets these up
 * and begins the drawing, move adds samples or relays a straight line, and release finishes the
 * drawing and hands over a DrawnStroke. Subclasses adjust points through the virtual hooks, whose
 * defaults here return the point unchanged.
 */
#include "tools/InkStrokeTool.h"

#include "brushes/BrushIdKinds.h"
#include "core/Hub.h"
#include "core/ToolSettingsService.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/canvasedit/DrawnStroke.h"
#include "geometry/Utilities.h"
#include "model/DrawingStrokeAttributes.h"
#include "morphs/MorphService.h"
#include "strokes/Drawing.h"
#include "tools/StrokeInput.h"
#include "tools/ToolCanvas.h"

bool InkStrokeTool::press(const ToolPointerEvent& event) {
    ToolCanvas* canvas = ToolCanvas::current();
    if (!hub || !canvas)
        return false;
    // The service is told whether Control alone is held; a refusal leaves the press to others.
    if (!hub->canvasInput().canBeginStroke(toolId, exactModifiers(event) == Qt::ControlModifier))
        return false;
    pickTarget(event.position);
    ToolSettingsService& settings = hub->toolSettings();
    const double pressure = pressPressure(*hub, event);
    pressPoint = event.position;
    maxPressure = pressure;
    strokeId = newStrokeId();
    strokeFigureId = -1;
    // Dabs of a stamp brush need a figure id from the start: that of the multi-stroke session if
    // it has one, else the next free id. Other brushes keep -1.
    if (isStampBrushId(settings.activeToolColorSlot().brush.brushIndex)) {
        strokeFigureId = hub->canvasInput().multiStrokeSession.figureId;
        if (strokeFigureId == -1)
            strokeFigureId = Utilities::instance().nextFigureId();
    }
    Drawing& drawing = canvas->liveStroke();
    canvas->showLiveStroke(strokeId, strokeFigureId);
    drawing.clear();
    drawing.setStabilizer(settings.stringStabilization ? 1 : 0, stabilization());
    drawing.setMinPointDistance(minimumSampleDistance(canvas->zoomProduct()));
    const QPointF start = strokeStartAt(event.position, event);
    drawing.beginStroke(start, pressure, event.timestamp);
    return true;
}

bool InkStrokeTool::move(const ToolPointerEvent& event) {
    ToolCanvas* canvas = ToolCanvas::current();
    if (!hub || !canvas)
        return false;
    Drawing& drawing = canvas->liveStroke();
    // The sample spacing depends on the zoom, so it is worked out again for every move.
    drawing.setMinPointDistance(minimumSampleDistance(canvas->zoomProduct()));
    // Tracked in freehand too, because Shift may go down mid-stroke: after pressures 0.3, 0.8 and
    // 0.5 the line gets 0.8 at both ends.
    maxPressure = std::max(maxPressure, event.pressure);
    if (!straightLineMode(event.modifiers)) {
        drawing.addPoint(samplePoint(event.position, false, event), event.pressure,
                         event.timestamp);
    } else {
        const QPointF start = lineStart();
        const QPointF end = samplePoint(
            snapLineAngle(start, event.position, event.modifiers & Qt::ControlModifier), true,
            event);
        drawing.setStraightLine(start, end, maxPressure, maxPressure);
    }
    return true;
}

bool InkStrokeTool::release(const ToolPointerEvent& event) {
    ToolCanvas* canvas = ToolCanvas::current();
    if (!hub || !canvas)
        return false;
    Drawing& drawing = canvas->liveStroke();
    const bool lineMode = straightLineMode(event.modifiers);
    bool closed = false;
    // endPoint may set closed through its reference; the default leaves it false.
    const QPointF p = endPoint(event.position, closed, event);
    const bool stamp = isStampBrushId(hub->toolSettings().activeToolColorSlot().brush.brushIndex);
    if (!lineMode) {
        // Stamp brushes finish without tool pressure even when the setting is on.
        drawing.finishStroke(p, event.pressure,
                             !stamp && hub->toolSettings().getToolPressureEnabled(),
                             event.timestamp);
    } else {
        maxPressure = std::max(maxPressure, event.pressure);
        const QPointF start = lineStart();
        // An end that endPoint has placed must not be turned again by the angle steps.
        const QPointF end = lineEndPlaced(event)
                                ? p
                                : snapLineAngle(start, p, event.modifiers & Qt::ControlModifier);
        drawing.setStraightLine(start, end, maxPressure, maxPressure);
    }
    // Filled only after the drawing is finished, so it takes the final points, and before
    // endLiveStroke ends the preview.
    DrawnStroke drawn;
    drawn.points = drawing.points();
    drawn.pressures = drawing.pressures();
    drawn.modifiers = event.modifiers;
    drawn.pressPoint = pressPoint;
    drawn.releasePoint = event.position;
    drawn.start = closingStart();
    drawn.closed = closed;
    drawn.endOnStroke = endsOnStroke();
    drawn.endPoint = p;
    drawn.strokeId = strokeId;
    drawn.figureId = strokeFigureId;
    drawn.frame = canvas->liveStrokeFrame();
    hub->canvasInput().finishDrawnStroke(std::move(drawn));
    strokeId.clear();
    strokeFigureId = -1;
    // Comes after closingStart and endsOnStroke have been read, so a subclass can drop its
    // snapping state here.
    strokeEnded();
    hub->morphs().recordMorphEdit();
    canvas->endLiveStroke();
    return true;
}

QPointF InkStrokeTool::strokeStartAt(QPointF point, const ToolPointerEvent&) {
    return point;
}

QPointF InkStrokeTool::samplePoint(QPointF point, bool, const ToolPointerEvent&) {
    return point;
}

QPointF InkStrokeTool::endPoint(QPointF point, bool&, const ToolPointerEvent&) {
    return point;
}

// Needs a hub; press checks for one before calling this.
int InkStrokeTool::stabilization() const {
    return hub->toolSettings().getToolStabilization();
}
