// The brush tools' strokes: the capture while the button or pen is down, the
// straight-line and angle-snap modifiers and end snapping; the finished
// capture goes down to the canvas-input service, which shapes and commits it.
#include "canvas/Viewer.h"

#include "brushes/BrushIdKinds.h"
#include "core/Hub.h"
#include "core/ToolService.h"
#include "core/ToolSettingsService.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/canvasedit/DrawnStroke.h"
#include "geometry/Utilities.h"
#include "model/DrawingStrokeAttributes.h"
#include "morphs/MorphService.h"

#include <cmath>

namespace {

constexpr int widthThrottleMs = 16;

bool straightLineMode(Qt::KeyboardModifiers m) {
    return (m & Qt::ShiftModifier) && !(m & Qt::AltModifier);
}

double squaredDistance(QPointF a, QPointF b) {
    const QPointF d = a - b;
    return QPointF::dotProduct(d, d);
}

} // namespace

bool Viewer::strokeSnapActive() const {
    if (hub->tools().activeTool != ToolId::Draw)
        return false;
    const Qt::KeyboardModifiers m = lastModifiers & (Qt::ShiftModifier | Qt::ControlModifier |
                                                     Qt::AltModifier | Qt::MetaModifier);
    return (m == Qt::AltModifier) != hub->toolSettings().snapEnabled;
}

double Viewer::strokeSnapRadius() const {
    return std::clamp(hub->toolSettings().snapRadius, 2, 36) / std::max(zoomProduct(), 0.001);
}

double Viewer::minimumSampleDistance() const {
    return std::max(2 / std::max(zoomProduct(), 0.001), 0.75);
}

QPointF Viewer::snapLineAngle(QPointF start, QPointF point, bool snap) {
    const QPointF d = point - start;
    const double length = std::hypot(d.x(), d.y());
    if (!snap || length < 1e-6)
        return point;
    constexpr double step = 0.2617993877991494;
    const double angle = std::round(std::atan2(d.y(), d.x()) / step) * step;
    return start + QPointF(std::cos(angle), std::sin(angle)) * length;
}

void Viewer::updateEndSnap(QPointF point) {
    endSnapped = false;
    const double r = strokeSnapRadius();
    if (strokeSnapActive() && strokeStartRecorded && squaredDistance(point, strokeStart) <= r * r) {
        endSnapped = true;
        endSnapPoint = strokeStart;
    }
}

void Viewer::commitEraserLine(QPointF point, double pressure) {
    hub->canvasInput().eraseStraightLine(pressCanvasPos,
                                         snapLineAngle(pressCanvasPos, point, eraserLineSnap),
                                         std::max(pressure, maxPressure));
    eraserLineMode = eraserLineSnap = false;
}

void Viewer::beginStrokeInput(QPointF p, double pressure, quint64 timestamp) {
    const int tool = hub->tools().activeTool;
    if (tool == ToolId::Eraser) {
        maxPressure = pressure;
        eraserLineMode = eraserLineSnap = false;
        hub->canvasInput().startEraserStroke();
        if (straightLineMode(lastModifiers)) {
            eraserLineMode = true;
            eraserLineSnap = lastModifiers & Qt::ControlModifier;
        } else {
            hub->canvasInput().eraseToPoint(p, pressure);
        }
        return;
    }
    if (tool == ToolId::Sculpt || tool == ToolId::Width) {
        hub->canvasInput().startSculptStroke();
        hub->canvasInput().sculptDrawingStrokes(p, pressure, lastModifiers);
        return;
    }
    if (tool != ToolId::Draw && tool != ToolId::Blob && tool != ToolId::Pencil)
        return;
    if (tool == ToolId::Pencil)
        hub->canvasInput().pickStrokeTarget(p);
    pressPressure = maxPressure = pressure;
    strokeId = newStrokeId();
    strokeFigureId = -1;
    if (isStampBrushId(hub->toolSettings().activeToolColorSlot().brush.brushIndex)) {
        strokeFigureId = hub->canvasInput().multiStrokeSession.figureId;
        if (strokeFigureId == -1)
            strokeFigureId = Utilities::instance().nextFigureId();
    }
    drawingActive = true;
    drawing.clear();
    drawing.setStabilizer(hub->toolSettings().stringStabilization ? 1 : 0,
                          tool == ToolId::Pencil ? 0 : hub->toolSettings().getToolStabilization());
    drawing.setMinPointDistance(minimumSampleDistance());
    startSnapped = false;
    if (tool == ToolId::Draw) {
        QPointF found;
        const double r = strokeSnapRadius();
        if (strokeSnapActive() && hub->canvasInput().findDrawingStrokeAt(p, r * r, &found)) {
            p = found;
            snappedStrokePoint = p;
            startSnapped = true;
        }
        strokeStart = p;
        strokeStartRecorded = true;
    } else {
        strokeStartRecorded = false;
    }
    endSnapped = false;
    drawing.beginStroke(p, pressure, timestamp);
}

void Viewer::continueStrokeInput(QPointF p, double pressure, quint64 timestamp) {
    if (lassoCtrl || lassoShift) {
        drawing.addPoint(p, pressure, timestamp);
        return;
    }
    const int tool = hub->tools().activeTool;
    if (tool == ToolId::Draw || tool == ToolId::Blob || tool == ToolId::Pencil) {
        drawing.setMinPointDistance(minimumSampleDistance());
        maxPressure = std::max(maxPressure, pressure);
        const double r = strokeSnapRadius();
        QPointF found;
        if (!straightLineMode(lastModifiers)) {
            if (tool == ToolId::Draw) {
                startSnapped = false;
                if (strokeSnapActive() &&
                    hub->canvasInput().findDrawingStrokeAt(p, r * r, &found)) {
                    startSnapped = true;
                    snappedStrokePoint = found;
                }
                updateEndSnap(p);
            }
            drawing.addPoint(p, pressure, timestamp);
        } else {
            const QPointF start = strokeStartRecorded ? strokeStart : pressCanvasPos;
            QPointF end = snapLineAngle(start, p, lastModifiers & Qt::ControlModifier);
            if (tool == ToolId::Draw) {
                startSnapped = false;
                if (strokeSnapActive() &&
                    hub->canvasInput().findDrawingStrokeAt(end, r * r, &found)) {
                    end = found;
                    snappedStrokePoint = end;
                    startSnapped = true;
                }
                updateEndSnap(end);
            }
            drawing.setStraightLine(start, end, maxPressure, maxPressure);
        }
    } else if (tool == ToolId::Eraser) {
        maxPressure = std::max(maxPressure, pressure);
        if (!straightLineMode(lastModifiers)) {
            if (eraserLineMode)
                commitEraserLine(p, pressure);
            hub->canvasInput().eraseToPoint(p, pressure);
        } else {
            eraserLineMode = true;
            eraserLineSnap = lastModifiers & Qt::ControlModifier;
            updateBrushCursor();
        }
    } else if (tool == ToolId::Width) {
        if (widthThrottle.isValid() && widthThrottle.elapsed() < widthThrottleMs) {
            widthPending = true;
            widthPendingPoint = p;
            widthPendingPressure = pressure;
            return;
        }
        widthThrottle.restart();
        widthPending = false;
        hub->canvasInput().sculptDrawingStrokes(p, pressure, lastModifiers);
    } else if (tool == ToolId::Sculpt) {
        hub->canvasInput().sculptDrawingStrokes(p, pressure, lastModifiers);
    }
}

void Viewer::endStrokeInput(QPointF p, double pressure, quint64 timestamp) {
    const int tool = hub->tools().activeTool;
    const QPointF p0 = p;
    const bool lineMode = straightLineMode(lastModifiers);
    const bool ctrl = lastModifiers & Qt::ControlModifier;
    bool closed = false;
    if (tool == ToolId::Draw && strokeSnapActive() && strokeStartRecorded) {
        const QPointF q = lineMode ? snapLineAngle(strokeStart, p, ctrl) : p;
        const double r = strokeSnapRadius();
        std::vector<QPointF> trimmed = drawing.points();
        if (!trimmed.empty())
            trimmed.back() = strokeStart;
        dropRepeatsOfFirst(trimmed);
        if (squaredDistance(q, strokeStart) <= r * r && drawing.points().size() >= 3 &&
            polylineLength(drawing.points()) > 2 * r && trimmed.size() >= 3) {
            closed = true;
            p = strokeStart;
        } else {
            startSnapped = false;
            QPointF found;
            if (hub->canvasInput().findDrawingStrokeAt(q, r * r, &found)) {
                startSnapped = true;
                snappedStrokePoint = p = found;
            } else {
                p = q;
            }
        }
        updateEndSnap(p);
    }

    if (tool == ToolId::Draw || tool == ToolId::Blob || tool == ToolId::Pencil) {
        const bool stamp =
            isStampBrushId(hub->toolSettings().activeToolColorSlot().brush.brushIndex);
        if (!lineMode) {
            drawing.finishStroke(p, pressure,
                                 !stamp && hub->toolSettings().getToolPressureEnabled(), timestamp);
        } else {
            maxPressure = std::max(maxPressure, pressure);
            const QPointF start = strokeStartRecorded ? strokeStart : pressCanvasPos;
            const QPointF end = tool == ToolId::Draw && strokeSnapActive() && strokeStartRecorded
                                    ? p
                                    : snapLineAngle(start, p, ctrl);
            drawing.setStraightLine(start, end, maxPressure, maxPressure);
        }
        DrawnStroke drawn;
        drawn.points = drawing.points();
        drawn.pressures = drawing.pressures();
        drawn.modifiers = lastModifiers;
        drawn.pressPoint = pressCanvasPos;
        drawn.releasePoint = p0;
        drawn.start = strokeStart;
        drawn.closed = closed;
        drawn.endOnStroke = startSnapped;
        drawn.endPoint = p;
        drawn.strokeId = strokeId;
        drawn.figureId = strokeFigureId;
        drawn.frame = drawnFrame + drawnFrameOffset;
        hub->canvasInput().finishDrawnStroke(std::move(drawn));
        strokeId.clear();
        strokeFigureId = -1;
        strokeStartRecorded = startSnapped = endSnapped = false;
    } else if (tool == ToolId::Eraser) {
        if (eraserLineMode)
            commitEraserLine(p, pressure);
        hub->canvasInput().finishEraseStroke(
            straightLineMode(lastModifiers)
                ? snapLineAngle(pressCanvasPos, p, lastModifiers & Qt::ControlModifier)
                : p,
            pressure);
        eraserLineMode = eraserLineSnap = false;
    } else if (tool == ToolId::Sculpt || tool == ToolId::Width) {
        if (widthPending) {
            widthPending = false;
            hub->canvasInput().sculptDrawingStrokes(widthPendingPoint, widthPendingPressure,
                                                    lastModifiers);
        }
        widthThrottle.invalidate();
        hub->canvasInput().finishSculptStroke();
    }
    hub->morphs().recordMorphEdit();
}
