/*
 * Drags out a rectangle and turns it into a closed stroke inside a new figure. The press clears
 * the selection and the drag flag, moves update the gesture's end point and raise the flag, and
 * the release builds the figure only if the flag is up. The start point and the drag state live in
 * the canvas input service, not in the tool.
 */
#include "tools/ShapeTool.h"

#include "core/Hub.h"
#include "core/ToolService.h"
#include "core/ToolSettingsService.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/clips/ClipService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/PlaybackService.h"
#include "geometry/FigureDrawingStrokes.h"
#include "model/Figure.h"

#include <QLineF>

#include <algorithm>
#include <cmath>

QPointF ShapeTool::constrainedPoint(QPointF press, QPointF point, bool shift) {
    if (!shift)
        return point;
    const QPointF d = point - press;
    // The longer side wins and each axis keeps its direction: a drag of (30, -12) becomes (30,
    // -30). An axis without movement counts as positive.
    const double side = std::max(std::abs(d.x()), std::abs(d.y()));
    return press + QPointF(d.x() < 0 ? -side : side, d.y() < 0 ? -side : side);
}

bool ShapeTool::press(const ToolPointerEvent&) {
    if (!hub)
        return false;
    hub->selection().selectedFigureIds.clear();
    hub->selection().selectedSegment = -1;
    hub->canvasInput().pointerDragged = false;
    return true;
}

bool ShapeTool::move(const ToolPointerEvent& event) {
    if (!hub)
        return false;
    CanvasInputService& input = hub->canvasInput();
    input.gestureEndPoint = constrainedPoint(input.gestureStartPoint, event.position, event.shift);
    // The flag stays up once raised, so returning to the start point does not turn the drag back
    // into a click.
    if (QLineF(input.gestureStartPoint, input.gestureEndPoint).length() > 0.5)
        input.pointerDragged = true;
    hub->redrawCanvas();
    return true;
}

bool ShapeTool::release(const ToolPointerEvent& event) {
    if (!hub)
        return false;
    CanvasInputService& input = hub->canvasInput();
    if (!input.canvasGestureActive || !input.pointerDragged)
        return true;
    const QPointF start = input.gestureStartPoint;
    // Normalizing gives a drag up or to the left a positive width and height, which the size test
    // below relies on.
    const QRectF rect =
        QRectF(start, constrainedPoint(start, event.position, event.shift)).normalized();
    if (rect.width() < 2 || rect.height() < 2)
        return true;
    ToolService& tools = hub->tools();
    std::vector<ThickCubic> path = tools.shapePathForTool(tools.shapeKind, rect);
    if (path.empty())
        return true;
    const ToolSettingsService& settings = hub->toolSettings();
    const ToolColorSlot& slot = settings.toolColorSlot(SegmentSlot);
    DrawingStroke stroke;
    stroke.cubics = std::move(path);
    stroke.setClosed(true);
    stroke.setThickness(tools.shapeStrokeThickness(rect));
    stroke.setBrushSettings(slot.brush);
    settings.applyToolPaintToDrawingStroke(stroke, SegmentSlot);
    stroke.ensureStrokeId();

    Figure figure;
    // Reads the thickness from the finished stroke, so this has to come before the stroke is moved
    // into the figure.
    settings.applyToolStyleToFigure(figure, SegmentSlot, stroke.effectiveThickness(slot.thickness));
    addDrawingStroke(figure, std::move(stroke), hub->utilities);
    hub->clips().addFigure(std::move(figure), false, -1, true, slot.behind, false, false, -1);
    hub->playback().setSelectionMode(2);
    return true;
}
