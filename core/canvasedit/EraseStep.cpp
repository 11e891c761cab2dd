// One eraser step: the band the eraser swept since the last step, the
// figures it reaches and what the eraser mode does to them.
#include "core/canvasedit/EraseStep.h"

#include "core/Hub.h"
#include "core/SceneNotices.h"
#include "core/ToolSettingsService.h"
#include "core/Undo.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/canvasedit/EraseToIntersections.h"
#include "core/canvasedit/LimbErase.h"
#include "core/canvasedit/MorphedStrokes.h"
#include "core/frames/FrameService.h"
#include "core/frames/KeyLookup.h"
#include "core/frames/PlaybackService.h"
#include "geometry/DrawingAnchors.h"
#include "geometry/DrawingErase.h"
#include "geometry/DrawingSegments.h"
#include "geometry/Utilities.h"
#include "model/Figure.h"
#include "model/Frame.h"

#include <QPainterPathStroker>

#include <algorithm>

namespace {

// Half the size scaled by pressure, never below 0.5. Size 20 at pressure 0.5 gives 5; pressure 0
// still gives 0.5, so a dab is never empty.
double dabRadius(double pressure, double size) {
    return std::max(0.5, size * std::clamp(pressure, 0.0, 1.0) * 0.5);
}

// Placeholders are left out even if they carry strokes, so the erase and hit tests here work on
// real drawing segments only.
bool isDrawingSegmentOf(const Segment& segment) {
    return !segment.polyfillPlaceholder && !segment.drawingStrokes.empty();
}

// Trims the unfilled strokes (lines) or subtracts the region from the filled
// ones; removes the figure when no stroke is left.
bool eraseDrawingFigure(Utilities& utilities, Frame& frame, int figureId,
                        const QPainterPath& region, const EraserCircle& dab, bool fills) {
    // Looked up by id on each call, since an earlier pass over the same frame may have removed the
    // figure.
    Figure* figure = frame.findFigure(figureId);
    if (!figure || !figureHasDrawingStrokes(*figure))
        return false;
    bool changed = false;
    for (Segment& segment : figure->segments) {
        if (!isDrawingSegmentOf(segment))
            continue;
        // Each call does one kind of work, chosen by fills. The results are joined with |=, which
        // does not short-circuit, so the remaining segments are still erased after the first
        // change.
        const DrawingAnchorMapping mapping =
            computeDrawingAnchorMapping(*figure, segment, &utilities);
        if (fills)
            changed |= !region.isEmpty() &&
                       eraseFillsByWorldRegion(segment.drawingStrokes, mapping, region,
                                               figure->thickness, figure->scale, &segment);
        else
            changed |= eraseDrawingStrokes(segment.drawingStrokes, mapping, region, &dab,
                                           figure->thickness, figure->scale, &segment);
    }
    if (!changed)
        return false;
    // The segments are realigned to the strokes that remain. If none remain the figure leaves the
    // frame, so callers must not use a pointer to it after a true result.
    alignSegmentsToDrawings(*figure, &utilities);
    if (figureHasDrawingStrokes(*figure))
        figure->invalidateRenderCache();
    else
        removeFigureFromFrame(frame, frame.figureIndex(figureId));
    return true;
}

} // namespace

// Settings outside 0 to 5, such as -1 or 7, fall back to Standard rather than becoming an invalid
// enum value.
EraserMode eraserModeFromSetting(int value) {
    return value >= 0 && value <= 5 ? EraserMode(value) : EraserMode::Standard;
}

QPainterPath eraserDabPath(QPointF point, double pressure, double size) {
    const double radius = dabRadius(pressure, size);
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    path.addEllipse(point, radius, radius);
    return path;
}

// Joins the dabs at both ends with a round-capped band between them, so a fast move leaves no gap
// between two pointer positions. The first step of a stroke has no previous point and is a single
// dab.
QPainterPath eraserSweepPath(QPointF point, double pressure, std::optional<QPointF> previous,
                             double previousPressure, double size) {
    QPainterPath region = eraserDabPath(point, pressure, size);
    if (!previous)
        return region;
    region = region.united(eraserDabPath(*previous, previousPressure, size));
    QPainterPath line(*previous);
    line.lineTo(point);
    QPainterPathStroker stroker;
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    // The band is as wide as the mean of the two dab diameters: size 20 with pressures 0.5 and 1.0
    // gives 15. It is at least 1, matching the smallest dab's diameter.
    stroker.setWidth(std::max(
        1.0,
        size * (std::clamp(previousPressure, 0.0, 1.0) + std::clamp(pressure, 0.0, 1.0)) * 0.5));
    region = region.united(stroker.createStroke(line));
    region.setFillRule(Qt::WindingFill);
    return region;
}

// A rough box for sorting out far segments before the costly ink test. The margin is half the
// drawn thickness plus 2: a thickness of 4 at scale 1 gives 4. An ellipse is boxed around its own
// position, other types between their start and end.
QRectF segmentEraseBounds(const Utilities& utilities, const Figure& figure,
                          const Segment& segment) {
    const double w = std::max(0.5, figure.thickness * figure.scale * segment.thickness) * 0.5 + 2;
    const QPointF end = utilities.segmentPosition(figure, segment);
    if (segment.type == Segment::Ellipse) {
        const double half = std::max(w, figure.scale * segment.length);
        return QRectF(end - QPointF(half, half), end + QPointF(half, half));
    }
    QPointF start = figure.location;
    if (segment.parent != -1) {
        // A segment without a parent starts at the figure's location. One whose parent id is not
        // found yields an empty box, which collectEraserCandidates treats as unknown, not as out
        // of reach.
        const int parent = figure.segmentIndex(segment.parent);
        if (parent < 0)
            return {};
        start = utilities.segmentPosition(figure, figure.segments[std::size_t(parent)]);
    }
    // The end may lie left of or above the start, so the rectangle is normalized before it grows.
    // The margin also gives a perfectly level or upright segment an area.
    return QRectF(start, end).normalized().adjusted(-w, -w, w, w);
}

// Decides per mode whether the eraser touches a drawn figure. Fills tests filled areas only; Lines
// and ToIntersection test unfilled strokes only; Standard tests both; the remaining modes accept a
// hit on any stroke.
bool drawingFigureTouchedByEraser(const Figure& figure, const QPainterPath& region,
                                  const EraserCircle& dab, EraserMode mode,
                                  const Utilities* utilities) {
    const bool unfilledOnly = mode == EraserMode::Lines || mode == EraserMode::ToIntersection ||
                              mode == EraserMode::Standard;
    const bool fillTest = mode == EraserMode::Fills || mode == EraserMode::Standard;
    for (const Segment& segment : figure.segments) {
        if (!isDrawingSegmentOf(segment))
            continue;
        const DrawingAnchorMapping mapping =
            computeDrawingAnchorMapping(figure, segment, utilities);
        if (fillTest && !region.isEmpty() &&
            anyFillTouchesWorldRegion(segment.drawingStrokes, mapping, region, figure.thickness,
                                      figure.scale, &segment))
            return true;
        if (mode == EraserMode::Fills)
            continue;
        if (strokesHitByWorldCircle(segment.drawingStrokes, mapping, dab, figure.thickness,
                                    figure.scale, &segment, unfilledOnly) ||
            strokesHitByWorldRegion(segment.drawingStrokes, mapping, region, figure.thickness,
                                    figure.scale, &segment, unfilledOnly))
            return true;
    }
    return false;
}

// Finds the figures the sweep reaches in two stages, a cheap box test and then an exact one. Drawn
// figures are tested by their strokes, the others by the ink of their segments. Nothing is changed
// here, so the caller can skip the undo entry when the set is empty.
std::set<int> collectEraserCandidates(Utilities& utilities, const Frame& frame,
                                      const EraserCircle& dab, const QPainterPath& region,
                                      EraserMode mode, double size) {
    std::set<int> candidates;
    if (region.isEmpty())
        return candidates;
    QRectF query = region.controlPointRect();
    if (dab.radius > 0)
        query |= QRectF(dab.centre - QPointF(dab.radius, dab.radius),
                        dab.centre + QPointF(dab.radius, dab.radius));
    // The margin makes the box test generous, leaving the decision to the exact test. A dab radius
    // of 5 with size 10 grows the box by 5 + 10 + 4 = 19 on each side.
    const double grow = std::max(0.5, dab.radius) + std::max(size, 1.0) + 4;
    query.adjust(-grow, -grow, grow, grow);
    for (const Figure& figure : frame.figures) {
        if (figureHasDrawingStrokes(figure)) {
            QRectF bounds;
            for (const Segment& segment : figure.segments)
                if (isDrawingSegmentOf(segment))
                    if (const QRectF ink = drawingSegmentWorldBounds(figure, segment);
                        !ink.isEmpty())
                        bounds |= ink;
            if (!bounds.isEmpty() && bounds.adjusted(-2, -2, 2, 2).intersects(query) &&
                drawingFigureTouchedByEraser(figure, region, dab, mode, &utilities))
                candidates.insert(figure.id);
            continue;
        }
        if (mode == EraserMode::Fills)
            continue;
        bool near = query.contains(figure.location);
        std::vector<QRectF> bounds;
        for (const Segment& segment : figure.segments) {
            // Placeholders get an empty box as well, so that bounds[i] always belongs to
            // segments[i] in the loop below.
            bounds.push_back(segment.polyfillPlaceholder
                                 ? QRectF()
                                 : segmentEraseBounds(utilities, figure, segment));
            near = near || (!bounds.back().isEmpty() && bounds.back().intersects(query));
        }
        if (!near)
            continue;
        for (std::size_t i = 0; i < figure.segments.size(); ++i) {
            const Segment& segment = figure.segments[i];
            // Only a known box that misses the query skips a segment; one with an empty box still
            // goes to the ink test.
            if (segment.polyfillPlaceholder ||
                (!bounds[i].isEmpty() && !bounds[i].intersects(query)))
                continue;
            const QPainterPath ink = segmentInkPath(utilities, figure, segment);
            // One inked segment under the sweep is enough, as the set holds figures and not
            // segments.
            if (!ink.isEmpty() && region.intersects(ink)) {
                candidates.insert(figure.id);
                break;
            }
        }
    }
    return candidates;
}

std::set<int> eraseInFrame(Utilities& utilities, Frame& frame, const QPainterPath& region,
                           const std::set<int>& candidates, EraserMode mode,
                           const EraserCircle& dab) {
    std::set<int> result;
    if (candidates.empty())
        return result;
    if (mode == EraserMode::Figure) {
        std::vector<int> indices;
        for (const int id : candidates)
            if (const int index = frame.figureIndex(id); index >= 0)
                indices.push_back(index);
        // Figures are removed from the highest index down, because each removal shifts those
        // behind it. With indices 1 and 3, taking 1 first would leave the second figure at 2.
        std::sort(indices.rbegin(), indices.rend());
        indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
        for (const int index : indices) {
            // The id is read before the removal, after which this index may refer to another
            // figure.
            result.insert(frame.figures[std::size_t(index)].id);
            removeFigureFromFrame(frame, index);
        }
        return result;
    }
    if (mode == EraserMode::ToIntersection)
        return eraseToIntersections(utilities, frame, dab, candidates);
    const bool trimLimbs = mode == EraserMode::Lines || mode == EraserMode::Standard;
    for (const int id : candidates) {
        // An earlier candidate's erasure may have changed the frame, so each id is looked up
        // again. The pointer serves only to choose the branch and is not used after an erase.
        const Figure* figure = frame.findFigure(id);
        if (!figure)
            continue;
        if (figureHasDrawingStrokes(*figure)) {
            bool changed = false;
            if (mode == EraserMode::Fills || mode == EraserMode::Standard)
                changed |= eraseDrawingFigure(utilities, frame, id, region, dab, true);
            // Standard runs both passes, fills first. The fill pass may have removed the whole
            // figure, hence the second lookup.
            if (mode != EraserMode::Fills && frame.findFigure(id))
                changed |= eraseDrawingFigure(utilities, frame, id, region, dab, false);
            if (changed)
                result.insert(id);
        } else if (mode != EraserMode::Fills) {
            std::vector<int> built;
            // Erasing a limb figure can create others. Their ids join the result so that eraseStep
            // refreshes them along with the original.
            if (eraseLimbFigure(utilities, frame, id, region, trimLimbs, &dab, nullptr, &built)) {
                result.insert(id);
                result.insert(built.begin(), built.end());
            }
        }
    }
    return result;
}

// Applies one pointer sample of an eraser stroke to the current key and returns true only if a
// figure changed. It sweeps from the last accepted sample, collects candidates, erases, then
// repairs the caches of each changed figure before telling the listeners and redrawing.
bool CanvasInputService::eraseStep(QPointF point, double pressure) {
    EraserStrokeState& stroke = eraserStroke;
    if (stroke.previousPoint) {
        const QPointF moved = point - *stroke.previousPoint;
        // Squared distances from the last accepted point add up until they reach 16, so one move
        // of 4 units passes while one of 3 gives 9 and waits. A sample that waits leaves the
        // previous point in place, so the next band still covers that stretch.
        stroke.movement += QPointF::dotProduct(moved, moved);
        if (stroke.movement < 16.0)
            return false;
    }
    stroke.movement = 0.0;
    const double size = std::max(m_hub.toolSettings().eraserThickness, 1.0);
    const EraserCircle dab = makeEraserCircle(point, pressure, size);
    const QPainterPath region =
        eraserSweepPath(point, pressure, stroke.previousPoint, stroke.previousPressure, size);
    if (region.isEmpty())
        return false;
    // Stored before the frame is examined, so a step over empty canvas still moves the start of
    // the next band forward.
    stroke.previousPoint = point;
    stroke.previousPressure = pressure;

    const int layer = m_hub.currentLayer;
    const int keyFrame = m_hub.playback().currentKey;
    Frame* key = keyAt(m_hub.layers, layer, keyFrame);
    if (!key || !m_hub.utilities)
        return false;
    Utilities& utilities = *m_hub.utilities;
    const EraserMode mode = eraserModeFromSetting(m_hub.toolSettings().eraserMode);
    const std::set<int> candidates =
        collectEraserCandidates(utilities, *key, dab, region, mode, size);
    // A sweep that reaches nothing returns before an undo step can be opened.
    if (candidates.empty())
        return false;
    // The stroke's first change opens its one undo step, committed at release.
    if (!stroke.erased && Undo::instance()->pendingKind() != FrameEditUndo)
        Undo::instance()->beginFrameEdit(*key, keyFrame, layer);
    // Recorded before erasing, because dropChangedStrokeMorphs later needs the earlier state to
    // tell which strokes changed.
    const std::vector<MorphedStroke> morphed = morphedStrokes(*key, candidates);
    const std::set<int> changed = eraseInFrame(utilities, *key, region, candidates, mode, dab);
    if (changed.empty())
        return false;
    stroke.erased = true;
    strokeGestureChanged = true;
    for (const int id : changed) {
        // Ids of removed figures are handled too: their caches have to go although the lookup
        // below finds nothing.
        stroke.touchedFigureIds.insert(id);
        m_hub.frames().invalidateCachedShapes(layer, id);
        m_hub.frames().invalidateCachedPixmaps(layer, id);
        m_hub.frames().invalidateMeshCache(layer, id);
        Figure* figure = key->findFigure(id);
        if (!figure)
            continue;
        // Figures without drawing strokes are rebuilt whole and skip the stroke repairs below.
        if (!figureHasDrawingStrokes(*figure)) {
            m_hub.buildFigure(*key, layer, id);
            continue;
        }
        // Strokes cut through their middle become two strokes.
        for (Segment& segment : figure->segments)
            if (isDrawingSegmentOf(segment))
                splitStrokesAtGaps(segment.drawingStrokes, *figure, &segment);
        figure->invalidateRenderCache();
        // Runs after the split, so the segments are aligned to the final set of strokes.
        alignSegmentsToDrawings(*figure, &utilities);
        tellInkMeshesChanged(id);
        if (figure->filled)
            m_hub.buildFigureUnionPath(*key, layer, id);
    }
    // The morphs are dropped on each step that cuts one, as that call comes first in the
    // condition; the flag only limits the message to once per stroke.
    if (dropChangedStrokeMorphs(*key, morphed) && !stroke.morphLossTold) {
        stroke.morphLossTold = true;
        m_hub.showTransientStatus(tr("The eraser cut a morphed stroke: its morph is gone from "
                                     "the pieces. Undo brings the stroke and its morph back."),
                                  8000);
    }
    tellKeyContentChanged(layer, keyFrame);
    m_hub.redrawCanvas();
    return true;
}
