/*
 * Decides where the points of a stroke land: on another stroke nearby, on the stroke's own start,
 * or under the pointer. strokeStartAt records the start, samplePoint refreshes the snap marks
 * along the way, endPoint settles the end and whether the stroke closes, and strokeEnded resets
 * the flags. startSnapped serves start, samples and end in turn, so it tells only about the latest
 * point handled.
 */
#include "tools/DrawTool.h"

#include "core/Hub.h"
#include "core/canvasedit/CanvasInputService.h"
#include "model/ToolId.h"
#include "strokes/Drawing.h"
#include "tools/StrokeInput.h"
#include "tools/ToolCanvas.h"

namespace {

// Left squared so that callers can compare it with r * r and need no square root.
double squaredDistance(QPointF a, QPointF b) {
    const QPointF d = a - b;
    return QPointF::dotProduct(d, d);
}

} // namespace

DrawTool::DrawTool(Hub* hub)
    : InkStrokeTool(hub, ToolId::Draw) {}

bool DrawTool::snapActive(Qt::KeyboardModifiers modifiers) const {
    return strokeSnapActive(*hub, modifiers);
}

double DrawTool::snapRadius() const {
    const ToolCanvas* canvas = ToolCanvas::current();
    // Without a current canvas the zoom counts as 1.
    return strokeSnapRadius(*hub, canvas ? canvas->zoomProduct() : 1.0);
}

void DrawTool::updateEndSnap(QPointF point, Qt::KeyboardModifiers modifiers) {
    endSnapped = false;
    const double r = snapRadius();
    if (snapActive(modifiers) && strokeStartRecorded &&
        squaredDistance(point, strokeStart) <= r * r) {
        endSnapped = true;
        endSnapPoint = strokeStart;
    }
}

QPointF DrawTool::strokeStartAt(QPointF point, const ToolPointerEvent& event) {
    startSnapped = false;
    QPointF found;
    const double r = snapRadius();
    if (snapActive(event.modifiers) && hub->canvasInput().findDrawingStrokeAt(point, r * r, &found)) {
        point = found;
        snappedStrokePoint = point;
        startSnapped = true;
    }
    // The snapped point is recorded, not the pointer's, so a closing stroke returns to exactly
    // where its ink began.
    strokeStart = point;
    strokeStartRecorded = true;
    endSnapped = false;
    return point;
}

QPointF DrawTool::samplePoint(QPointF point, bool straightLine, const ToolPointerEvent& event) {
    // A freehand sample only marks what it would snap to; a straight line's
    // end snaps there.
    startSnapped = false;
    const double r = snapRadius();
    QPointF found;
    if (snapActive(event.modifiers) && hub->canvasInput().findDrawingStrokeAt(point, r * r, &found)) {
        startSnapped = true;
        snappedStrokePoint = found;
        if (straightLine)
            point = found;
    }
    // Checked after a possible snap, so a straight line is judged by its moved end.
    updateEndSnap(point, event.modifiers);
    return point;
}

QPointF DrawTool::endPoint(QPointF p, bool& closed, const ToolPointerEvent& event) {
    if (!snapActive(event.modifiers) || !strokeStartRecorded)
        return p;
    ToolCanvas* canvas = ToolCanvas::current();
    const Drawing& drawing = canvas->liveStroke();
    const QPointF q = straightLineMode(event.modifiers)
                          ? snapLineAngle(strokeStart, p, event.modifiers & Qt::ControlModifier)
                          : p;
    const double r = snapRadius();
    std::vector<QPointF> trimmed = drawing.points();
    if (!trimmed.empty())
        trimmed.back() = strokeStart;
    dropRepeatsOfFirst(trimmed);
    // Closing needs an end near the start and enough ink to enclose something. With a radius of 5
    // the end must lie within 5 of the start and the line must be longer than 10, so a short dab
    // stays open.
    if (squaredDistance(q, strokeStart) <= r * r && drawing.points().size() >= 3 &&
        polylineLength(drawing.points()) > 2 * r && trimmed.size() >= 3) {
        closed = true;
        p = strokeStart;
    } else {
        startSnapped = false;
        QPointF found;
        // A stroke found near the end wins over the angle step; the turned end q is used only when
        // none is found.
        if (hub->canvasInput().findDrawingStrokeAt(q, r * r, &found)) {
            startSnapped = true;
            snappedStrokePoint = p = found;
        } else {
            p = q;
        }
    }
    updateEndSnap(p, event.modifiers);
    return p;
}

bool DrawTool::lineEndPlaced(const ToolPointerEvent& event) const {
    return snapActive(event.modifiers) && strokeStartRecorded;
}

void DrawTool::strokeEnded() {
    // strokeStart keeps its old value, which is why strokeStartRecorded is tested before it is
    // used.
    strokeStartRecorded = startSnapped = endSnapped = false;
}
