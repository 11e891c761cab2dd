// The edit tool's nine-handle box around the active drawing stroke: it
// follows the stroke, takes presses on its handles and outline, and rewrites
// the stroke from its copy at the press on every drag step.
#include "core/Hub.h"

#include "core/SceneNotices.h"
#include "core/ToolService.h"
#include "core/Undo.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/KeyLookup.h"
#include "core/frames/PlaybackService.h"
#include "geometry/DrawingAnchors.h"
#include "geometry/DrawingSegments.h"
#include "geometry/Utilities.h"
#include "model/Figure.h"
#include "strokes/StrokeEditTarget.h"

#include <QPainterPath>

#include <algorithm>
#include <cmath>

// Corners run from (-w, -h) through (w, -h) and (w, h) to (-w, h), so neighbours in the list share
// an edge and the last joins the first. The edge middles, the outline test and the drag directions
// all rely on this order. An inactive box gives an empty list, which callers have to check before
// indexing.
std::vector<QPointF> CanvasInputService::strokeBoxCorners() const {
    if (!strokeBox.active)
        return {};
    const double w = strokeBox.halfWidth;
    const double h = strokeBox.halfHeight;
    std::vector<QPointF> corners;
    for (const QPointF local : {QPointF(-w, -h), QPointF(w, -h), QPointF(w, h), QPointF(-w, h)})
        corners.push_back(strokeBox.centre + Utilities::rotateVector(strokeBox.angle, local));
    return corners;
}

// A handle's index is its identity from the press to the end of the drag: 0 to 3 are the corners,
// 4 to 7 the middles of the top, right, bottom and left edges, 8 the rotation knob. Changing the
// order here means changing the direction table in dragStrokeBoxHandle as well.
std::vector<QPointF> CanvasInputService::strokeBoxHandles() const {
    std::vector<QPointF> handles = strokeBoxCorners();
    if (handles.empty())
        return handles;
    for (std::size_t i = 0; i < 4; ++i)
        handles.push_back((handles[i] + handles[(i + 1) % 4]) / 2);
    // The rotation knob sits 26 units beyond the top middle, away from the centre.
    const QPointF top = handles[4];
    const QPointF outward = top - strokeBox.centre;
    const double length = std::hypot(outward.x(), outward.y());
    // When the top middle falls on the centre there is no direction to normalise, so it comes from
    // the angle instead. At angle 0 that gives (0, -1), straight up in a scene whose y grows
    // downwards.
    const QPointF up = length > 1e-9
                           ? outward / length
                           : QPointF(std::sin(strokeBox.angle), -std::cos(strokeBox.angle));
    handles.push_back(top + up * 26.0);
    return handles;
}

namespace {

// A handle's reach in scene units at the current zoom.
double viewScaled(const Hub& hub, double length) {
    return hub.utilities ? hub.utilities->scaledByView(length) : length;
}

// Left squared so that the search for the nearest handle compares distances without taking roots;
// its limit is squared too.
double squaredDistance(QPointF a, QPointF b) {
    const QPointF d = a - b;
    return QPointF::dotProduct(d, d);
}

double distanceToEdge(QPointF p, QPointF a, QPointF b) {
    const QPointF ab = b - a;
    const double lengthSq = QPointF::dotProduct(ab, ab);
    if (lengthSq < 1e-4) // shorter than 0.01: its start point stands for it
        return std::sqrt(squaredDistance(p, a));
    // Clamping keeps the nearest point on the edge itself, not on its endless line. For an edge
    // from (0, 0) to (10, 0) and a press at (13, 4), t is 1.3 and becomes 1, so the distance is 5,
    // measured to the end point, and not 4.
    const double t = std::clamp(QPointF::dotProduct(p - a, ab) / lengthSq, 0.0, 1.0);
    return std::sqrt(squaredDistance(p, a + ab * t));
}

// The box's figure on the current key, when exactly that one figure is selected.
Figure* boxFigure(Hub& hub, const StrokeTransformBox& box) {
    const auto& ids = hub.selection().selectedFigureIds;
    if (ids.size() != 1 || ids.front() != box.figureId)
        return nullptr;
    Frame* key = keyAt(hub.layers, hub.currentLayer, hub.playback().currentKey);
    return key ? key->findFigure(box.figureId) : nullptr;
}

// Each cubic is a copy, so mapping it to the world leaves the stroke alone. Bounds gather across
// calls: a null rectangle means nothing has been found yet, and the first piece replaces it rather
// than being united with the origin.
void growByChain(QRectF& bounds, const std::vector<ThickCubic>& chain, double width,
                 const DrawingAnchorMapping* mapping, const Segment& segment, bool usePressure) {
    for (ThickCubic cubic : chain) {
        if (mapping)
            cubic = mapCubicToWorld(*mapping, cubic, &segment);
        QPainterPath path(cubic.p0);
        path.cubicTo(cubic.cp1, cubic.cp2, cubic.p3);
        if (path.isEmpty())
            continue;
        // Half the line width is added on every side, using the cubic's highest pressure. Width 6
        // at pressure 0.5 gives 1.5 a side; a hairline still gets 0.25, so even a straight level
        // piece has a rectangle that is not null.
        const double grow =
            std::max((usePressure ? width * cubic.maxPressure() : width), 0.5) / 2.0;
        const QRectF rect = path.boundingRect().adjusted(-grow, -grow, grow, grow);
        bounds = bounds.isNull() ? rect : bounds.united(rect);
    }
}

// The stroke's bounds with its line width, grown by 2; false when it has no
// non-empty piece.
bool drawingStrokeEditBounds(const Figure& figure, const Segment& segment,
                             const DrawingStroke& stroke, const Utilities* utilities,
                             QRectF& bounds) {
    DrawingAnchorMapping mapping;
    if (segment.hasDrawingReferenceRect())
        mapping = computeDrawingAnchorMapping(figure, segment, utilities);
    // An invalid mapping counts as none: the points are then taken as they are and the width comes
    // from worldThickness. Points and width have to switch together, or the box would be measured
    // in two different scales.
    const DrawingAnchorMapping* used = mapping.valid ? &mapping : nullptr;
    const double width = used ? stroke.effectiveThickness(figure.thickness) *
                                    segment.drawingThicknessFactor() * mapping.scale
                              : stroke.worldThickness(figure, &segment, figure.scale);
    QRectF found;
    growByChain(found, stroke.cubics, width, used, segment, true);
    // Holes are measured with a thin fixed line and no pressure, since the stroke's thickness does
    // not apply to them here.
    for (const auto& hole : stroke.holes)
        growByChain(found, hole, used ? 0.5 * mapping.scale : 0.5, used, segment, false);
    if (found.isNull())
        return false;
    bounds = found.adjusted(-2, -2, 2, 2);
    return true;
}

} // namespace

// Brings the box in line with the selection, the tool and the active stroke. It exists just for a
// single selected figure on the current key, under the edit tool, with a valid segment and stroke
// index; otherwise the box is cleared.
void CanvasInputService::updateDrawingStrokeEditAnchor(bool force) {
    const auto& ids = m_hub.selection().selectedFigureIds;
    const int segmentId = activeDrawingStrokeSegment;
    const int strokeIndex = activeDrawingStrokeIndex;
    Frame* key = keyAt(m_hub.layers, m_hub.currentLayer, m_hub.playback().currentKey);
    Figure* figure = key && ids.size() == 1 ? key->findFigure(ids.front()) : nullptr;
    Segment* segment =
        figure && m_hub.tools().activeTool == ToolId::Edit && segmentId >= 0 && strokeIndex >= 0
            ? figure->drawingTargetSegment(segmentId)
            : nullptr;
    // Strokes laid along a rubber limb follow the limb, not a box.
    Utilities& shapes = m_hub.utilities ? *m_hub.utilities : Utilities::instance();
    if (!segment || shapes.hasInkPlacement(*figure, *segment) ||
        strokeIndex >= int(segment->drawingStrokes.size())) {
        clearDrawingStrokeEditAnchor();
        return;
    }
    // Without force, a box already on this stroke is kept, and with it the angle the user has
    // turned it to. A rebuild measures upright bounds again and drops that angle along with any
    // press state.
    if (!force && strokeBox.active && strokeBox.figureId == figure->id &&
        strokeBox.segmentId == segment->id && strokeBox.strokeIndex == strokeIndex)
        return;
    QRectF bounds;
    if (!drawingStrokeEditBounds(*figure, *segment,
                                 segment->drawingStrokes[std::size_t(strokeIndex)], &shapes,
                                 bounds)) {
        clearDrawingStrokeEditAnchor();
        return;
    }
    strokeBox = StrokeTransformBox();
    strokeBox.active = true;
    strokeBox.figureId = figure->id;
    strokeBox.segmentId = segment->id;
    strokeBox.strokeIndex = strokeIndex;
    strokeBox.centre = bounds.center();
    // The floor of 4 keeps handles of a flat stroke apart. Bounds of 30 by 5 give half sizes of 15
    // and 4, so the box is 8 high.
    strokeBox.halfWidth = std::max(4.0, bounds.width() / 2);
    strokeBox.halfHeight = std::max(4.0, bounds.height() / 2);
}

// Returns true when the box takes the press. Until the handle and the stroke are both confirmed
// nothing in strokeBox is written, so a refused press leaves the box as it was and can go on to
// other editing.
bool CanvasInputService::pressStrokeBox(QPointF point) {
    Figure* figure = strokeBox.active ? boxFigure(m_hub, strokeBox) : nullptr;
    if (!figure)
        return false;
    // A point of the stroke under edit goes to the point editing.
    if (drawingStrokeEditTarget.isComplete()) {
        const DrawingStrokeEditHit onTarget =
            pickDrawingStrokeAnchor(*figure, point, &drawingStrokeEditTarget, true);
        if (onTarget.isComplete() && onTarget.part <= EndAnchor)
            return false;
    }
    const std::vector<QPointF> handles = strokeBoxHandles();
    const double reach = viewScaled(m_hub, 9.0);
    int handle = -1;
    double best = reach * reach;
    // The nearest handle wins; on a tie the later one, so the rotation knob
    // beats the edge middle below it.
    for (int i = 0; i < int(handles.size()); ++i) {
        const double d = squaredDistance(point, handles[std::size_t(i)]);
        if (d <= best) {
            best = d;
            handle = i;
        }
    }
    // The outline is tried once no handle is in reach, and it yields to whatever else lies under
    // the pointer: another figure's drawing, another stroke of this figure or one of its anchors.
    // Handles do not yield to those.
    if (handle < 0) {
        const Frame* key = keyAt(m_hub.layers, m_hub.currentLayer, m_hub.playback().currentKey);
        bool onOtherDrawing = false;
        // The key needs no null test here, because boxFigure has already found the figure on this
        // same key.
        for (const Figure& other : key->figures)
            if (other.id != figure->id && hitTestDrawingStroke(other, point) >= 0)
                onOtherDrawing = true;
        const std::int64_t hit = hitTestDrawingStroke(*figure, point);
        // The hit packs two numbers: the segment id in the low 32 bits and the stroke index above
        // them. Stroke 2 of segment 3 arrives as 2 * 2^32 + 3; a negative value means no stroke
        // was hit.
        const bool onOtherStroke = hit >= 0 && (int(hit & 0xffffffff) != strokeBox.segmentId ||
                                                int(hit >> 32) != strokeBox.strokeIndex);
        const std::vector<QPointF> corners = strokeBoxCorners();
        const double outline = viewScaled(m_hub, 6.0);
        bool onOutline = false;
        for (std::size_t i = 0; i < 4; ++i)
            if (distanceToEdge(point, corners[i], corners[(i + 1) % 4]) <= outline)
                onOutline = true;
        const DrawingStrokeEditHit anchor = pickDrawingStrokeAnchor(*figure, point, nullptr, false);
        if (onOtherDrawing || onOtherStroke || !onOutline || anchor.isComplete())
            return false;
        // 9 stands for the outline, one past the last real handle, and moves the whole box.
        handle = 9;
    }
    Segment* segment = figure->drawingTargetSegment(strokeBox.segmentId);
    if (!segment || strokeBox.strokeIndex >= int(segment->drawingStrokes.size()))
        return false;
    strokeBox.handle = handle;
    // Everything a drag step needs is frozen here. The steps compute from these values and not
    // from the previous step, so rounding does not build up and dragging back to the start
    // restores the shape.
    strokeBox.pressPoint = point;
    strokeBox.pressCentre = strokeBox.centre;
    strokeBox.pressAngle = strokeBox.angle;
    strokeBox.pressHalfWidth = strokeBox.halfWidth;
    strokeBox.pressHalfHeight = strokeBox.halfHeight;
    strokeBox.mappingUsed = segment->hasDrawingReferenceRect();
    strokeBox.mapping = strokeBox.mappingUsed
                            ? computeDrawingAnchorMapping(*figure, *segment, m_hub.utilities)
                            : DrawingAnchorMapping();
    const DrawingStroke& stroke = segment->drawingStrokes[std::size_t(strokeBox.strokeIndex)];
    // The copy is held in world coordinates when the mapping is valid, because the box lives there
    // too. The mapping is stored beside it so that applyStrokeBoxTransform goes back by the very
    // mapping that was used on the way out.
    strokeBox.pressStrokes = {strokeBox.mappingUsed && strokeBox.mapping.valid
                                  ? mapDrawingStrokeToWorld(strokeBox.mapping, stroke, segment)
                                  : stroke};
    strokeBox.undoOpen = false;
    return true;
}

// Moves only the box; applyStrokeBoxTransform then carries the stroke along by comparing the box
// with its press values. The box is first reset to those, so each step depends on the current
// pointer alone.
void CanvasInputService::dragStrokeBoxHandle(QPointF point, bool shiftOnly) {
    StrokeTransformBox& box = strokeBox;
    const QPointF c0 = box.pressCentre;
    const double a0 = box.pressAngle;
    const double w0 = box.pressHalfWidth;
    const double h0 = box.pressHalfHeight;
    box.centre = c0;
    box.angle = a0;
    box.halfWidth = w0;
    box.halfHeight = h0;
    if (box.handle == 9) {
        box.centre = c0 + (point - box.pressPoint);
        return;
    }
    if (box.handle == 8) {
        const QPointF now = point - c0;
        const QPointF then = box.pressPoint - c0;
        box.angle = a0 + std::atan2(now.y(), now.x()) - std::atan2(then.y(), then.x());
        // Steps are 15 degrees. A box at 10 degrees turned by 12 reaches 22 and snaps to 15,
        // whereas snapping the change would give 25.
        if (shiftOnly) // snaps the angle itself, not the change
            box.angle = std::round(box.angle / (M_PI / 12)) * (M_PI / 12);
        return;
    }
    if (box.handle < 0 || box.handle > 7)
        return;
    static constexpr int directions[8][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1},
                                             {0, -1},  {1, 0},  {0, 1}, {-1, 0}};
    const int ex = directions[box.handle][0];
    const int ey = directions[box.handle][1];
    // The pointer is turned into the axes of the pressed box, so that width and height can be
    // treated separately even when the box is tilted.
    const QPointF local = Utilities::rotateVector(-a0, point - c0);
    // The opposite edge or corner stays where it was.
    if (ex != 0)
        box.halfWidth = std::max(std::abs(local.x() + w0 * ex) / 2, 4.0);
    if (ey != 0)
        box.halfHeight = std::max(std::abs(local.y() + h0 * ey) / 2, 4.0);
    if (shiftOnly && ex != 0 && ey != 0 && w0 > 1e-4 && h0 > 1e-4) {
        // The larger ratio wins for both sides. A 20 by 10 box pulled to 25 by 15 has ratios 1.25
        // and 1.5 and ends at 30 by 15. This must come before the centre is set, or the opposite
        // corner would drift.
        const double s = std::max(box.halfHeight / h0, box.halfWidth / w0);
        box.halfWidth = s * w0;
        box.halfHeight = s * h0;
    }
    box.centre = c0 + Utilities::rotateVector(
                          a0, QPointF((box.halfWidth - w0) * ex, (box.halfHeight - h0) * ey));
}

void CanvasInputService::applyStrokeBoxTransform(Figure& figure, Segment& segment) {
    const StrokeTransformBox& box = strokeBox;
    // The copy exists only between press and finish, so a call outside a drag changes nothing.
    if (box.pressStrokes.size() != 1 || box.strokeIndex < 0 ||
        box.strokeIndex >= int(segment.drawingStrokes.size()))
        return;
    const double sx = box.pressHalfWidth <= 1e-4 ? 1.0 : box.halfWidth / box.pressHalfWidth;
    const double sy = box.pressHalfHeight <= 1e-4 ? 1.0 : box.halfHeight / box.pressHalfHeight;
    const double c0 = std::cos(box.pressAngle);
    const double s0 = std::sin(box.pressAngle);
    const double c = std::cos(box.angle);
    const double s = std::sin(box.angle);
    // Scales along the box's axes as they stood at the press.
    const auto map = [&](QPointF& p) {
        const double dx = p.x() - box.pressCentre.x();
        const double dy = p.y() - box.pressCentre.y();
        // A point is expressed in the pressed box's axes, scaled, then turned by the current angle
        // and placed at the current centre. For an outline drag both scales are 1 and the angles
        // agree, which leaves a plain shift.
        const double lx = (dx * c0 + dy * s0) * sx;
        const double ly = (dy * c0 - dx * s0) * sy;
        p = QPointF(box.centre.x() + lx * c - ly * s, box.centre.y() + lx * s + ly * c);
    };
    const auto mapChain = [&](std::vector<ThickCubic>& chain) {
        for (ThickCubic& cubic : chain)
            for (QPointF* p : {&cubic.p0, &cubic.cp1, &cubic.cp2, &cubic.p3})
                map(*p);
    };
    DrawingStroke stroke = box.pressStrokes.front();
    mapChain(stroke.cubics);
    for (auto& hole : stroke.holes)
        mapChain(hole);
    // A stroke's own thickness follows the square root of the area change: stretching one side
    // fourfold doubles it. The floor keeps the factor at 0.01 or more.
    if (stroke.hasThickness)
        stroke.thickness *= std::sqrt(std::max(std::abs(sx * sy), 1e-4));
    if (box.mappingUsed && box.mapping.valid)
        stroke = mapWorldStrokeToDrawing(box.mapping, stroke, &segment);
    segment.drawingStrokes[std::size_t(box.strokeIndex)] = std::move(stroke);
    figure.invalidateRenderCache();
}

// Ends the drag even if the figure has gone from the key: the handle, the undo flag and the press
// copy are reset in every case. The box itself stays active where the drag left it.
void CanvasInputService::finishStrokeBoxDrag() {
    strokeBox.handle = -1;
    Frame* key = keyAt(m_hub.layers, m_hub.currentLayer, m_hub.playback().currentKey);
    Figure* figure = key ? boxFigure(m_hub, strokeBox) : nullptr;
    if (figure) {
        if (Segment* segment = figure->drawingTargetSegment(strokeBox.segmentId)) {
            // The segment is refreshed before the figure is rebuilt, and the undo step is
            // committed last, once the key holds the finished result. Without an open step nothing
            // is committed.
            refreshDrawingSegment(*figure, *segment, m_hub.utilities);
            figure->invalidateRenderCache();
            tellInkMeshesChanged(figure->id);
        }
        m_hub.buildFigure(*key, m_hub.currentLayer, figure->id);
        if (strokeBox.undoOpen)
            Undo::instance()->commitFrameEdit(*key);
        m_hub.refreshAfterEdit(m_hub.playback().currentKey);
    }
    strokeBox.undoOpen = false;
    strokeBox.pressStrokes.clear();
}
