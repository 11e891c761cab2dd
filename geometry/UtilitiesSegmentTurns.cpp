// Turning a segment's subtree and the segment edits built on it.
#include "geometry/Utilities.h"

#include "geometry/DrawingSegments.h"
#include "geometry/SegmentGeometry.h"
#include "geometry/TurnedFigures.h"
#include "geometry/UtilitiesHost.h"
#include "model/Frame.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace {

// This is 180 divided by pi. A bendy curve is worked out in degrees while rotateChildSegments
// takes radians, so dragSegmentCurve multiplies by it in one direction and divides by it in the
// other.
constexpr double degreesPerRadian = 57.295779513;

bool isExcluded(const std::vector<int>& excludedIds, int id) {
    return std::find(excludedIds.begin(), excludedIds.end(), id) != excludedIds.end();
}

// The selected figure of the current key and its selected segment, or nulls.
std::pair<Figure*, Segment*> selectedSegment(UtilitiesHost* host) {
    Frame* frame = host ? host->currentKeyFrame() : nullptr;
    if (!frame || host->selectedFigureIds().empty())
        return {nullptr, nullptr};
    // Of several selected figures the first in the list counts. The returned pointers lead into
    // the frame, and a non-null segment also implies a host, a key frame and a figure, which the
    // drag methods rely on.
    Figure* figure = frame->findFigure(host->selectedFigureIds().front());
    const int index = figure ? figure->segmentIndex(host->selectedSegmentId()) : -1;
    if (index < 0)
        return {nullptr, nullptr};
    return {figure, &figure->segments[std::size_t(index)]};
}

} // namespace

// Walks the subtree with an explicit stack instead of recursion. Segments keep absolute angles, so
// each descendant gets the same angle added. The start segment itself is not turned; a segmentId
// of -1 starts at the roots of the figure. An angle of zero still walks, because hanging figures
// have to be set on their segment's end again.
void Utilities::rotateChildSegments(Frame& frame, int figureId, int segmentId, double angle,
                                    const std::vector<int>& excludedIds, std::set<int>* turned) {
    // Each (figure, segment) turns its children once, so cyclic parents or
    // attachments from a hostile file end the walk.
    std::set<std::pair<int, int>> visited;
    std::vector<std::pair<int, int>> pending{{figureId, segmentId}};
    std::set<int> touched;
    const bool turns = std::abs(angle) > 1e-9;
    while (!pending.empty()) {
        const auto [id, parentId] = pending.back();
        pending.pop_back();
        Figure* figure = frame.findFigure(id);
        if (!figure || !visited.insert({id, parentId}).second)
            continue;
        touched.insert(id);
        static const std::vector<int> none;
        // The excluded ids belong to the start figure. Another figure may use the same numbers for
        // its own segments, so the list is not applied there.
        const std::vector<int>& excluded = id == figureId ? excludedIds : none;
        std::vector<int> turned;
        for (Segment& child : figure->segments) {
            // An excluded child is left out of the walk as well, so whatever lies below it keeps
            // its angle unless it is reached another way. The self-parent test keeps a segment
            // from turning itself.
            if (child.parent != parentId || child.id == parentId || isExcluded(excluded, child.id))
                continue;
            turned.push_back(child.id);
            // A child that does not turn keeps its vector: rebuilt from its
            // angle it would move by rounding.
            if (turns) {
                // The old angle is read from the vector rather than from the stored angle, which
                // may lag behind it. With a vector of (0, 5) and an angle of 0.1 the new angle is
                // about 1.571 + 0.1 = 1.671.
                child.angle = std::atan2(child.dy, child.dx) + angle;
                child.rotatePicture(angle);
                child.updateVector();
            }
            // Figures hanging on the child follow its end and turn with it.
            const QPointF end = segmentPosition(*figure, child);
            for (Figure& hanging : frame.figures) {
                if (hanging.id == id || hanging.attachedFigure != id ||
                    hanging.attachedSegment != child.id)
                    continue;
                hanging.setLocation(end);
                pending.push_back({hanging.id, -1});
            }
        }
        // Later children first off the stack keeps the list order of the walk.
        for (auto child = turned.rbegin(); child != turned.rend(); ++child)
            pending.push_back({id, *child});
    }
    // Without a turn the call ends here: no drawings are rotated, no shapes are rebuilt and the
    // caller's set stays as it was.
    if (!turns)
        return;
    // Every drawing below the segment turns once, after the segments: each
    // drawn segment is then aligned to a drawing that already lies along it.
    if (segmentId != -1)
        if (Figure* top = frame.findFigure(figureId))
            rotateChildDrawings(*top, segmentId, angle, this);
    // A caller that passes a set receives the ids of the figures reached and takes over the
    // rebuilding, so several turns can share one rebuildTurnedShapes call. Otherwise the shapes
    // are rebuilt at once.
    if (turned)
        turned->insert(touched.begin(), touched.end());
    else
        rebuildTurnedShapes(frame, touched);
}

// Runs after the turning is finished, because the path of one segment can depend on others, as in
// a rubber chain. Ids without a figure in this frame are skipped, and the caches are dropped once
// the new shapes are in place.
void Utilities::rebuildTurnedShapes(Frame& frame, const std::set<int>& figureIds) {
    for (const int id : figureIds) {
        Figure* figure = frame.findFigure(id);
        if (!figure)
            continue;
        for (Segment& own : figure->segments)
            own.shape = segmentPath(*figure, own);
        dropTurnedRenderCaches(*this, *figure);
    }
}

void dropTurnedRenderCaches(Utilities& utilities, Figure& figure) {
    if (figureHasDrawingStrokes(figure))
        utilities.clearRenderCaches(figure);
    else
        figure.invalidateRenderCache();
}

void Utilities::setSegmentAngle(Frame& frame, Figure& figure, Segment& segment, double radians) {
    const double before = segment.updateAngle();
    segment.angle = radians;
    segment.updateVector();
    rotateChildSegments(frame, figure.id, segment.id,
                        segment.dontRotateChildren ? 0.0 : radians - before);
}

void Utilities::setSegmentLength(Frame& frame, Figure& figure, Segment& segment, double length) {
    // The angle is refreshed from the vector first, since updateVector then rebuilds the vector
    // from angle and length. A stale angle would swing the segment while it is being resized.
    segment.updateAngle();
    segment.length = length;
    segment.updateVector();
    moveAttachedFigures(frame, figure.id);
}

// Moves the end by an offset in scene units and derives angle and length from the new vector. With
// start (0, 0), end (10, 0), offset (0, 10) and scale 1 the vector becomes (10, 10), so the
// children turn by a quarter of pi. Static segments and offsets of practically zero are ignored.
void Utilities::moveSegmentEnd(Frame& frame, Figure& figure, Segment& segment, QPointF offset,
                               bool noTurn) {
    if ((std::abs(offset.x()) <= 1e-12 && std::abs(offset.y()) <= 1e-12) || segment.isStatic)
        return;
    const QPointF end = segmentPosition(figure, segment);
    const QPointF start = segmentBasePoint(figure, segment, this);
    // Read before setVector, as the turn of the children is measured against this value.
    const double before = segment.angle;
    QPointF v = (end + offset - start) / figure.scale;
    if (segment.bendy && segment.curve != 0.0) {
        // The bent end, not the straight one, points at the target.
        const QPointF bent = bendySegmentVector(figure, segment).first;
        // Turns the target back by the angle between the bent and the straight end. With the
        // straight vector at 0 and the bent one at 0.5 radians the rotation is -0.5, so the bend
        // carries the end back onto the target.
        v = rotateVector(std::atan2(segment.dy, segment.dx) - std::atan2(bent.y(), bent.x()), v);
    }
    // Tested before the segment is written, so an overflowing or undefined vector leaves it as it
    // was.
    if (!std::isfinite(v.x()) || !std::isfinite(v.y()))
        return;
    segment.setVector(v);
    segment.updateAngleAndLength();
    const double delta = noTurn || segment.dontRotateChildren ? 0.0 : segment.angle - before;
    rotateChildSegments(frame, figure.id, segment.id, delta);
    const QPointF newEnd = segmentPosition(figure, segment);
    // rotateChildSegments handles figures hanging on the children, not those on the start segment,
    // so these are placed here and their roots turned by the same angle.
    for (Figure& hanging : frame.figures) {
        if (hanging.id == figure.id || hanging.attachedFigure != figure.id ||
            hanging.attachedSegment != segment.id)
            continue;
        hanging.setLocation(newEnd);
        rotateChildSegments(frame, hanging.id, -1, delta);
    }
}

// Passes the shift of one dragged end on to the rest of its co-move group. An end going from (5,
// 5) to (8, 5) moves the end of each other member by (3, 0). A solo drag or a segment without a
// group changes nothing.
void Utilities::moveLinkedSegments(Frame& frame, Figure& figure, int segmentId, QPointF oldEnd,
                                   QPointF newEnd, bool solo) {
    const QPointF d = newEnd - oldEnd;
    if ((std::abs(d.x()) <= 1e-12 && std::abs(d.y()) <= 1e-12) || solo ||
        (m_host && m_host->soloRotateDrag()))
        return;
    const std::vector<int>* group = figure.coMoveGroupOf(segmentId);
    if (!group)
        return;
    const std::vector<int> members = *group;
    for (const int id : members) {
        // The index is looked up for each member, and ids that no longer name a segment are passed
        // over. The dragged segment is skipped because its end has already moved.
        const int index = figure.segmentIndex(id);
        if (id != segmentId && index >= 0)
            moveSegmentEnd(frame, figure, figure.segments[std::size_t(index)], d, false);
    }
}

// Measures where a static segment's end lies beside its nearest non-static ancestor and stores
// that as a signed side distance and a ratio along the ancestor. The pair is returned too; it is
// zero when there is no such ancestor or nothing could be measured.
std::pair<double, double> Utilities::updateParentSideAttachment(Figure& figure,
                                                                Segment& segment) const {
    if (!segment.isStatic || segment.parent < 0 || figure.segmentIndex(segment.parent) < 0)
        return {0.0, 0.0};
    const Segment* ancestor = &figure.segments[std::size_t(figure.segmentIndex(segment.parent))];
    // Climbs past static parents. The step count ends a loop of static segments, and because the
    // method then returns before visiting children, the recursion below cannot circle either.
    for (std::size_t steps = 0; ancestor->isStatic; ++steps) {
        const int index = figure.segmentIndex(ancestor->parent);
        if (ancestor->parent < 0 || index < 0 || steps >= figure.segments.size())
            return {0.0, 0.0};
        ancestor = &figure.segments[std::size_t(index)];
    }
    const QPointF q0 = segmentBasePoint(figure, *ancestor, this);
    const QPointF q1 = segmentPosition(figure, *ancestor);
    const QPointF e = segmentPosition(figure, segment);
    const QPointF axis = q1 - q0;
    const double axisLength = distance(q0, q1);
    std::pair<double, double> side{0.0, 0.0};
    // An ancestor of no length has no side to measure against.
    if (axisLength > 1e-12 && std::abs(figure.scale) > 1e-12) {
        // Projects the end onto the ancestor's axis: t is 0 at its base and 1 at its end. With q0
        // (0, 0), q1 (10, 0) and e (4, 3), t is 0.4 and the foot is (4, 0).
        const double t =
            ((e - q0).x() * axis.x() + (e - q0).y() * axis.y()) / (axisLength * axisLength);
        const QPointF foot = q0 + axis * t;
        const double cross = axis.x() * (e.y() - q0.y()) - axis.y() * (e.x() - q0.x());
        const double away = distance(e, foot) / figure.scale;
        // The sign of the cross product tells the side. In the same example it is 30, so at scale
        // 1 the distance is +3. Dividing by the scale keeps the stored value independent of the
        // figure's size.
        side.first = cross > 0 ? away : cross < 0 ? -away : 0.0;
        // Counted back from the ancestor's end: a foot at 4 of 10 gives 0.6, and one at 12 of 10
        // gives 0.2, made negative below because it lies past the end.
        side.second = distance(q1, foot) / axisLength;
        if (distance(foot, q0) > axisLength)
            side.second = -side.second;
        if (std::isfinite(side.first) && std::isfinite(side.second)) {
            segment.setParentSideDistance(side.first);
            segment.setParentRatio(side.second);
        } else {
            side = {0.0, 0.0};
        }
    }
    std::vector<int> children;
    for (const Segment& child : figure.segments)
        if (child.parent == segment.id && child.id != segment.id)
            children.push_back(child.id);
    // Static children hang on the same ancestor through this segment, so they are measured again
    // as well.
    for (const int id : children) {
        Segment& child = figure.segments[std::size_t(figure.segmentIndex(id))];
        if (child.isStatic)
            updateParentSideAttachment(figure, child);
    }
    return side;
}

void Utilities::syncActiveSegmentGeometry() {
    const auto [figure, segment] = selectedSegment(m_host);
    if (!segment)
        return;
    // Angle and length are brought in line with the vector before the attachment of a static
    // segment is measured.
    segment->updateAngleAndLength();
    if (segment->isStatic)
        updateParentSideAttachment(*figure, *segment);
}

// The ratio is the pointer's distance from the middle over half the length, matching the ellipse
// axes in shapeSegmentPath. For ends (0, 0) and (10, 0), a point at (5, 3) gives 3 / 5 = 0.6. A
// segment of no length gives no finite ratio and keeps its old one.
void Utilities::dragSegmentRatio(QPointF point) {
    const auto [figure, segment] = selectedSegment(m_host);
    if (!segment)
        return;
    const QPointF start = segmentBasePoint(*figure, *segment, this);
    const QPointF end = segmentPosition(*figure, *segment);
    const double half = distance(start, end) / 2;
    const double ratio = distance(point, midpoint(start, end)) / half;
    if (std::isfinite(ratio))
        segment->ratio = ratio;
}

void Utilities::dragSegmentCurve(QPointF point) {
    const auto [figure, segment] = selectedSegment(m_host);
    if (!segment)
        return;
    const QPointF start = segmentBasePoint(*figure, *segment, this);
    const QPointF chordEnd = segmentPosition(*figure, *segment, true);
    if (!segment->bendy) {
        // The pointer's offset is measured along one screen axis, vertically for a mostly
        // horizontal chord and horizontally otherwise.
        const bool wide = std::abs(start.x() - chordEnd.x()) > std::abs(start.y() - chordEnd.y());
        const double g = wide ? (start.y() + chordEnd.y()) / 2 - point.y()
                              : (start.x() + chordEnd.x()) / 2 - point.x();
        const double h = g / figure->scale;
        // Offsets up to 2 units snap to straight. For a chord from (0, 0) to (10, 0) and a pointer
        // at (5, -4) at scale 1, h is 4 and the curve is 8.
        double curve = std::abs(h) > 2 ? 2 * h : 0.0;
        // Makes the sign follow the segment's direction instead of the screen: the same pointer
        // over the chord drawn from right to left gives -8.
        if ((wide && start.x() > chordEnd.x()) || (!wide && chordEnd.y() > start.y()))
            curve = -curve;
        if (std::isfinite(curve))
            segment->curve = curve;
        return;
    }
    // The angle at the start between the pointer and the chord end. The difference of two atan2
    // results stays within 360 degrees either way, so one wrap brings it into -180 to 180.
    double phi = (std::atan2(start.y() - point.y(), start.x() - point.x()) -
                  std::atan2(start.y() - chordEnd.y(), start.x() - chordEnd.x())) *
                 degreesPerRadian;
    if (phi > 180)
        phi -= 360;
    else if (phi < -180)
        phi += 360;
    // Angles within 2 degrees snap to straight. An angle of 30 gives -120, while 100 gives -400
    // and is held at -359, short of a full circle.
    const double curve = std::clamp(std::abs(phi) > 2 ? -4 * phi : 0.0, -359.0, 359.0);
    // The children turn by the change in curve with its sign reversed: from 0 to -120 degrees they
    // turn by about +2.094 radians.
    const double delta =
        segment->dontRotateChildren ? 0.0 : -(curve - segment->curve) / degreesPerRadian;
    segment->curve = curve;
    Frame& frame = *m_host->currentKeyFrame();
    const int figureId = figure->id;
    const int segmentId = segment->id;
    rotateChildSegments(frame, figureId, segmentId, delta);
    Figure* turned = frame.findFigure(figureId);
    // Computed after the new curve is stored, as the hanging figures must sit on the end that
    // results from it.
    const QPointF end =
        segmentPosition(*turned, turned->segments[std::size_t(turned->segmentIndex(segmentId))]);
    for (Figure& hanging : frame.figures) {
        if (hanging.id == figureId || hanging.attachedFigure != figureId ||
            hanging.attachedSegment != segmentId)
            continue;
        hanging.setLocation(end);
        rotateChildSegments(frame, hanging.id, -1, delta);
    }
}
