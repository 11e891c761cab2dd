// A brush stroke the canvas captured, from its release on: a click or a
// stroke, the simplification and fit the tool's precision asks for, and the
// commit that makes it a figure.
#include "core/Hub.h"

#include "brushes/BrushIdKinds.h"
#include "core/ToolService.h"
#include "core/ToolSettingsService.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/canvasedit/DrawnStroke.h"
#include "geometry/CubicFitting.h"
#include "geometry/StrokeFitOptions.h"
#include "model/BrushId.h"
#include "strokes/Drawing.h"

#include <cmath>

namespace {

// The test is at or above this value, so a stroke measuring exactly 5.0 is committed.
constexpr double minimumStrokeLength = 5.0;
// "Lively Ink" keeps its polyline as drawn, as the stamp brushes do.
} // namespace

// Measures the stroke, then either moves it into commitDrawnStroke or treats it as a click. A
// short stroke with no modifier, or with a tool other than Draw and Blob, ends here without any
// effect.
void CanvasInputService::finishDrawnStroke(DrawnStroke stroke) {
    const int tool = m_hub.tools().activeTool;
    // Other modifier flags, such as the keypad's, are masked out because the tests below compare
    // for equality. Ctrl+Shift equals neither single modifier, so it is measured by path length.
    const Qt::KeyboardModifiers m = stroke.modifiers & (Qt::ShiftModifier | Qt::ControlModifier |
                                                        Qt::AltModifier | Qt::MetaModifier);
    // Ctrl and Alt clicks may wander: only the distance from the press counts.
    const QPointF moved = stroke.releasePoint - stroke.pressPoint;
    // With Ctrl held, a path 20 units long that ends 3 from the press is a click; without
    // modifiers the same path is a stroke.
    const bool longEnough = m == Qt::ControlModifier || m == Qt::AltModifier
                                ? std::hypot(moved.x(), moved.y()) >= minimumStrokeLength
                                : polylineLength(stroke.points) >= minimumStrokeLength;
    if (longEnough) {
        commitDrawnStroke(std::move(stroke));
    } else if (tool == ToolId::Draw || tool == ToolId::Blob) {
        if (m == Qt::ControlModifier)
            pickStrokeReplaceTarget(stroke.releasePoint);
        else if (m == Qt::AltModifier)
            addStrokesToFigureAt(stroke.releasePoint);
    }
}

// Each case returns once it has committed, so the order decides: blob, stamp brush, Lively Ink,
// fitted curves, then the plain polyline.
void CanvasInputService::commitDrawnStroke(DrawnStroke stroke) {
    const int tool = m_hub.tools().activeTool;
    const ToolSettingsService& settings = m_hub.toolSettings();
    const int brush = settings.activeToolColorSlot().brush.brushIndex;
    const bool stamp = isStampBrushId(brush);
    const bool lively = stamp || brush == BrushId::LivelyInk;
    const StrokeFitOptions fit = strokeFitOptions(tool, settings.getToolPrecision());
    std::vector<QPointF>& points = stroke.points;
    if (tool != ToolId::Blob && !lively)
        simplifyPointsWithPressures(points, stroke.pressures, fit.simplifyTolerance);
    // Copied after the simplification, which works on the points and pressures together; copied
    // earlier, the list could be longer than the points.
    const std::vector<double> pressures =
        settings.getToolPressureEnabled() ? stroke.pressures : std::vector<double>();
    if (tool == ToolId::Blob) {
        commitBlobStroke(points, pressures);
        return;
    }
    const bool closed = stroke.closed;
    // Overwrites the last point instead of appending one, so the point count still suits the
    // pressures.
    if (closed && !points.empty())
        points.back() = stroke.start;
    if (stamp) {
        if (!closed && stroke.endOnStroke && !points.empty())
            points.back() = stroke.endPoint;
        commitPolylineStroke(points, pressures, stroke.strokeId, stroke.figureId, stroke.frame,
                             closed);
        return;
    }
    if (lively) {
        commitPolylineStroke(points, pressures, stroke.strokeId, stroke.figureId, -1, closed);
        return;
    }
    if (fit.fitCurves) {
        if (closed) {
            dropRepeatsOfFirst(points);
            const std::vector<FittedCubic> cubics = fitClosedChainCubics(points, fit.fitTolerance);
            if (!cubics.empty()) {
                commitFittedStroke(cubics, pressures, true);
                return;
            }
        }
        // Reached by open strokes, and by closed ones whose closed fit came back empty.
        const std::vector<FittedCubic> cubics = fitAndMergeCubics(points, fit);
        if (!cubics.empty()) {
            commitFittedStroke(cubics, pressures, closed);
            return;
        }
    }
    commitPolylineStroke(points, pressures, QString(), -1, -1, closed);
}
