/*
 * Turns pointer positions into changes of the host's current key frame: selected figures are moved
 * or turned, or a single segment is turned or stretched. A segment drag reads the old start and
 * end, writes the new vector, then carries child segments, hanging figures, loose ink and linked
 * segments along, so the old positions must be read first. Figures are found again by id after
 * calls that turn whole subtrees. SelectionDrag keeps the group's box from step to step.
 * drawingAnchors and realignDrawings form a pair around a change to a figure's segments.
 */
#include "geometry/UtilitiesDrags.h"

#include "geometry/DrawingAnchors.h"
#include "geometry/DrawingSegments.h"
#include "geometry/DrawingTransforms.h"
#include "geometry/SegmentGeometry.h"
#include "geometry/Utilities.h"
#include "geometry/UtilitiesHost.h"
#include "model/Figure.h"
#include "model/Frame.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

namespace {

// 15 degrees in radians.
constexpr double snapStep = 0.26179939;
constexpr double degreesPerRadian = 57.295779513;

double angleOf(QPointF v) {
    return std::atan2(v.y(), v.x());
}

double lengthOf(QPointF v) {
    return std::hypot(v.x(), v.y());
}

// The offset that leaves a bent segment's end, not its straight chord,
// pointing along v.
QPointF bentAware(const Utilities& shapes, const Figure& figure, const Segment& segment,
                  QPointF v) {
    if (!segment.bendy || segment.curve == 0.0)
        return v;
    const QPointF bent = shapes.bendySegmentVector(figure, segment).first;
    if (bent.isNull())
        return v;
    // Turning v by the chord's angle less the bent end's angle cancels the bend. With the chord at
    // 30 degrees and the bent end at 50, a v at 90 becomes 70, and the bent end, still 20 further
    // on, points along 90.
    return Utilities::rotateVector(std::atan2(segment.dy, segment.dx) - angleOf(bent), v);
}

// Drawings that follow their segment by neither a reference rect nor an ink
// placement are moved by hand.
bool hasLooseInk(Utilities& shapes, const Figure& figure, const Segment& segment) {
    return !segment.drawingStrokes.empty() && !segment.hasDrawingReferenceRect() &&
           !shapes.hasInkPlacement(figure, segment);
}

// Writes a quotient only when it is a usable number.
void divideInPlace(double& value, double by) {
    const double quotient = value / by;
    if (std::isfinite(quotient))
        value = quotient;
}

// The figures hanging on the segment's end follow it to its new end, turned
// by delta, their loose ink carried by the turn and stretch about start.
void carryHangingFigures(Utilities& shapes, Frame& key, const Figure& figure, int segmentId,
                         QPointF start, QPointF oldEnd, QPointF newEnd, double delta) {
    std::vector<int> hanging;
    for (const Figure& other : key.figures)
        if (other.id != figure.id && other.attachedFigure == figure.id &&
            other.attachedSegment == segmentId)
            hanging.push_back(other.id);
    for (const int id : hanging) {
        Figure* g = key.findFigure(id);
        if (!g)
            continue;
        g->setLocation(newEnd);
        // Parent -1 names the root segments, so the whole hanging figure turns by delta.
        shapes.rotateChildSegments(key, id, -1, delta);
        g = key.findFigure(id);
        if (!g)
            continue;
        if (figureHasDrawingStrokes(*g)) {
            for (Segment& segment : g->segments)
                if (hasLooseInk(shapes, *g, segment))
                    rotateScaleDrawingStrokes(segment.drawingStrokes, start, oldEnd, newEnd);
        }
        shapes.clearRenderCaches(*g);
    }
}

// Turns a root figure about a centre: its origin, its root segments and
// everything hanging from them.
void turnAbout(Utilities& shapes, Frame& key, int figureId, QPointF centre, double theta) {
    Figure* figure = key.findFigure(figureId);
    if (!figure)
        return;
    figure->setLocation(centre + Utilities::rotateVector(theta, figure->location - centre));
    std::vector<int> roots;
    for (Segment& segment : figure->segments) {
        if (segment.parent >= 0)
            continue;
        const QPointF offset = Utilities::rotateVector(theta, QPointF(segment.dx, segment.dy));
        segment.dx = offset.x();
        segment.dy = offset.y();
        segment.rotatePicture(theta);
        segment.updateAngle();
        roots.push_back(segment.id);
    }
    for (const int root : roots)
        shapes.rotateChildSegments(key, figureId, root, theta);
    // Key -1 goes on to the figures attached to the origin rather than to a segment.
    shapes.rotateAttachedFigures(key, figureId, theta, -1);
}

void turnGroup(Utilities& shapes, Frame& key, SelectionDrag& drag, const std::vector<int>& selected,
               QPointF point) {
    const Figure* picked = key.findFigure(drag.pickedFigureId);
    if (!picked)
        return;
    // Measured on the first step and kept in drag. If it were measured again at each step, the box
    // and its centre would shift as the figures turn.
    if (!drag.groupRectValid) {
        std::set<int> ids;
        for (const int id : selected)
            for (const int member : Utilities::attachmentGroupIds(key, id))
                ids.insert(member);
        QRectF rect;
        for (const int id : ids)
            if (const Figure* figure = key.findFigure(id))
                rect = rect.united(shapes.figureBoundingRect(*figure, false).rectangle);
        drag.groupRect = rect;
        drag.groupRectValid = true;
    }
    const QPointF centre = drag.groupRect.center();
    // The turn runs from the picked figure's present place, so each step adds only what is left:
    // picked at 10 degrees and pointer at 40 gives 30, and a pointer at 45 next gives 5.
    const double theta = angleOf(point - centre) - angleOf(picked->location - centre);
    std::vector<int> roots;
    for (const int id : selected) {
        // Selected figures of one tree share a root, which must turn just once per step.
        const int root = Utilities::attachmentRootId(key, id);
        if (std::find(roots.begin(), roots.end(), root) == roots.end())
            roots.push_back(root);
    }
    for (const int root : roots)
        turnAbout(shapes, key, root, centre, theta);
}

// The whole figure turns about its origin so that the segment's end points
// at the point.
void turnFigure(Utilities& shapes, Frame& key, Figure& figure, const Segment& grabbed,
                QPointF point) {
    const QPointF origin = figure.location;
    // Taken to the end segmentPosition gives, not along dx and dy, and read before the loop
    // changes a vector.
    const double theta =
        angleOf(point - origin) - angleOf(shapes.segmentPosition(figure, grabbed) - origin);
    const int figureId = figure.id;
    std::vector<int> roots;
    for (Segment& segment : figure.segments) {
        if (segment.parent >= 0)
            continue;
        // The turn goes in through angle, and updateVector then brings dx and dy into line with
        // it, so that call must follow.
        segment.angle = std::atan2(segment.dy, segment.dx) + theta;
        segment.rotatePicture(theta);
        segment.updateVector();
        roots.push_back(segment.id);
    }
    for (const int root : roots)
        shapes.rotateChildSegments(key, figureId, root, theta);
    Figure* turned = key.findFigure(figureId);
    if (!turned)
        return;
    // The subtree turns carried the other segments' drawings already.
    for (Segment& segment : turned->segments)
        if (segment.parent < 0 && hasLooseInk(shapes, *turned, segment))
            rotateDrawingStrokes(segment.drawingStrokes,
                                 segmentBasePoint(*turned, segment, &shapes), theta);
    shapes.clearRenderCaches(*turned);
    shapes.rotateAttachedFigures(key, figureId, theta, -1);
}

// The segment turns about its start towards the point, keeping its length.
void turnSegment(Utilities& shapes, Frame& key, Figure& figure, int index, QPointF point, bool solo,
                 bool snap, std::optional<double> grabAngle) {
    Segment& segment = figure.segments[std::size_t(index)];
    const int segmentId = segment.id;
    // Old end and start are read before the segment changes, because hanging figures, ink and
    // linked segments are all carried by the step from oldEnd to newEnd.
    const QPointF oldEnd = shapes.segmentPosition(figure, segment);
    const QPointF start = segmentBasePoint(figure, segment, &shapes);
    const double before = std::atan2(segment.dy, segment.dx);
    // grabAngle keeps a fixed angle between pointer and segment; without one the end points
    // straight at the pointer.
    double angle = angleOf(bentAware(shapes, figure, segment, point - start)) + grabAngle.value_or(0.0);
    // An angle of 0.5 is 1.91 steps, rounds to 2 and becomes 0.524, which is 30 degrees.
    if (snap)
        angle = std::round(angle / snapStep) * snapStep;
    segment.angle = angle;
    segment.updateVector();
    // A delta of 0 still moves hanging figures to the new end but turns neither them nor the child
    // segments. solo asks for this only without snap, dontRotateChildren in either case.
    const bool keepChildren = (solo && !snap) || segment.dontRotateChildren;
    const double delta = keepChildren ? 0.0 : angle - before;
    if (!keepChildren && !segment.skinBones().empty())
        segment.rotatePicture(delta);
    const QPointF newEnd = shapes.segmentPosition(figure, segment);
    const int figureId = figure.id;
    carryHangingFigures(shapes, key, figure, segmentId, start, oldEnd, newEnd, delta);
    shapes.rotateChildSegments(key, figureId, segmentId, delta);
    Figure* owner = key.findFigure(figureId);
    const int at = owner ? owner->segmentIndex(segmentId) : -1;
    if (at < 0)
        return;
    Segment& turned = owner->segments[std::size_t(at)];
    if (!turned.drawingStrokes.empty() && !shapes.hasInkPlacement(*owner, turned)) {
        // Loose ink is turned from the old end to the new one by hand. Ink with a reference rect
        // follows its segment and only needs the caches cleared.
        if (!turned.hasDrawingReferenceRect())
            rotateScaleDrawingStrokes(turned.drawingStrokes, start, oldEnd, newEnd);
        shapes.clearRenderCaches(*owner);
    }
    shapes.moveLinkedSegments(key, *owner, segmentId, oldEnd, newEnd, solo);
}

// Whether the static segment hangs on the segment through static segments only.
bool staticChainReaches(const Figure& figure, const Segment& segment, int ancestorId) {
    // Climbs from the segment towards ancestorId. With 7 on 6 on 5, segment 7 reaches 5 if 6 is
    // static, while a 6 that is not static ends the climb. The first segment's own flag is left to
    // the caller.
    const Segment* at = &segment;
    for (std::size_t steps = 0; steps <= figure.segments.size(); ++steps) {
        if (at->parent == ancestorId)
            return true;
        const int parent = figure.segmentIndex(at->parent);
        if (parent < 0 || !figure.segments[std::size_t(parent)].isStatic)
            return false;
        at = &figure.segments[std::size_t(parent)];
    }
    return false; // a parent cycle from a hostile file
}

// Puts the static segments hanging on a smart segment back on its side, at
// their recorded ratio and side distance.
void keepStaticChildrenOnSide(Utilities& shapes, Figure& figure, const Segment& smart,
                              QPointF start, QPointF end, double stretch) {
    const double length = lengthOf(end - start);
    if (length <= 1e-9)
        return;
    const QPointF along = (end - start) / length;
    // The right-hand side of start -> end on screen (y grows downwards).
    const QPointF side(-along.y(), along.x());
    for (Segment& child : figure.segments) {
        if (!child.isStatic || child.id == smart.id || !staticChainReaches(figure, child, smart.id))
            continue;
        const int parent = figure.segmentIndex(child.parent);
        if (parent < 0)
            continue;
        const QPointF base = shapes.segmentPosition(figure, figure.segments[std::size_t(parent)]);
        const QPointF oldEnd = shapes.segmentPosition(figure, child);
        // The ratio counts back from the end: 0 is the end, 1 the start. With start (0, 0), end
        // (200, 0), ratio 0.25, side distance 10 and scale 2, the foot is (150, 0) and the new end
        // (150, 20).
        const QPointF foot = end - (child.parentRatio() * length) * along;
        const QPointF newEnd = foot + side * (child.parentSideDistance() * figure.scale);
        const double oldReach = lengthOf(oldEnd - base);
        // g is the child's own growth, apart from stretch, the growth of the smart segment. A
        // child with almost no reach counts as unchanged, which avoids dividing by zero.
        const double g = oldReach > 1e-9 ? lengthOf(newEnd - base) / oldReach : 1.0;
        if (child.imageGroupId != -1)
            divideInPlace(child.thickness, g);
        // For g = 2 a ratio of 1 becomes 0.25 with stretch set and 0.5 without.
        if (child.stretch) {
            divideInPlace(child.ratio, g * g);
            divideInPlace(child.thickness, stretch);
        } else {
            divideInPlace(child.ratio, g);
        }
        const QPointF offset = bentAware(shapes, figure, child, (newEnd - base) / figure.scale);
        child.dx = offset.x();
        child.dy = offset.y();
        child.updateAngleAndLength();
    }
}

} // namespace

// Chooses by what is selected. Rotating two or more figures turns them as a group. With no segment
// selected, figures move or the rotation value is set. With one, rotate turns its whole figure,
// and otherwise the segment turns about its start. Without a host, a key frame or a selection
// nothing happens.
void dragSelection(Utilities& shapes, SelectionDrag& drag, QPointF point, bool rotate,
                   QPointF lastPoint, bool solo, bool snap) {
    UtilitiesHost* host = shapes.host();
    Frame* key = host ? host->currentKeyFrame() : nullptr;
    if (!key)
        return;
    const std::vector<int> selected = host->selectedFigureIds();
    if (rotate && selected.size() >= 2) {
        turnGroup(shapes, *key, drag, selected, point);
        return;
    }
    if (selected.empty())
        return;
    const int segmentId = host->selectedSegmentId();
    if (segmentId < 0) {
        const Figure* picked = key->findFigure(drag.pickedFigureId);
        // Copied before anything moves, because the same offset from it must serve all the trees.
        const QPointF pickedAt = picked ? picked->location : QPointF();
        // The other figures keep their offsets from the picked one. A
        // hanging figure moves its whole tree from the root, so that it stays
        // on its attach point.
        std::set<int> movedRoots;
        const auto moveTree = [&](int figureId, QPointF by) {
            const int root = Utilities::attachmentRootId(*key, figureId);
            Figure* figure = key->findFigure(root);
            // A root enters movedRoots once, so two selected figures of one tree do not move it
            // twice.
            if (!figure || !movedRoots.insert(root).second)
                return;
            // Drawings not laid on a segment lie in the scene: they move too.
            offsetUnanchoredDrawings(*figure, by);
            figure->setLocation(figure->location + by);
            shapes.moveAttachedFigures(*key, root);
        };
        if (picked) {
            for (const int id : selected)
                if (id != drag.pickedFigureId)
                    moveTree(id, point - pickedAt);
        }
        if (!rotate && !snap) {
            if (picked)
                moveTree(drag.pickedFigureId, point - pickedAt);
            return;
        }
        // The rotation value follows the pointer about the figure's origin.
        Figure* first = key->findFigure(selected.front());
        if (!first)
            return;
        const QPointF to = lastPoint - first->location;
        // Adding 360 before fmod brings negative angles into range: -90 becomes 270.
        double degrees = std::fmod(std::atan2(to.y(), to.x()) * degreesPerRadian + 360.0, 360.0);
        if (snap)
            degrees = std::round(degrees / 15.0) * 15.0;
        // Angles less than three degrees from zero on either side become exactly 0, so 358 and 2
        // both do.
        first->rotation = degrees > 357.0 || degrees < 3.0 ? 0.0 : degrees;
        return;
    }
    for (const int id : selected) {
        Figure* figure = key->findFigure(id);
        if (!figure)
            continue;
        const int index = figure->segmentIndex(segmentId);
        if (index < 0)
            return;
        if (rotate)
            turnFigure(shapes, *key, *figure, figure->segments[std::size_t(index)], point);
        else
            turnSegment(shapes, *key, *figure, index, point, solo, snap, drag.grabAngle);
    }
}

// Puts the end of the selected segment at the point, changing its length as well as its direction.
// Of several selected figures the first one is dragged.
void dragSegmentEndFree(Utilities& shapes, QPointF point, bool rescale) {
    UtilitiesHost* host = shapes.host();
    Frame* key = host ? host->currentKeyFrame() : nullptr;
    if (!key || host->selectedFigureIds().empty())
        return;
    Figure* figure = key->findFigure(host->selectedFigureIds().front());
    const int segmentId = host->selectedSegmentId();
    const int index = figure ? figure->segmentIndex(segmentId) : -1;
    // The pointer's offset is divided by the scale below, so zero, negative, infinite and NaN
    // scales stop here.
    if (index < 0 || !(figure->scale > 0.0) || !std::isfinite(figure->scale))
        return;
    Segment& segment = figure->segments[std::size_t(index)];
    const QPointF start = segmentBasePoint(*figure, segment, &shapes);
    const QPointF oldEnd = shapes.segmentPosition(*figure, segment);
    const bool inked = !segment.drawingStrokes.empty();
    // The drawing's own end anchor is what the remap below brings to newEnd. Like oldEnd, it must
    // be read before the vector changes.
    const QPointF inkEnd =
        inked ? drawingAnchorWorldPoint(*figure, segment, DrawingAnchor::End) : QPointF();
    const double oldLength = lengthOf(oldEnd - start);
    const double before = std::atan2(segment.dy, segment.dx);
    // Stored vectors are free of the figure's scale: at scale 2 a pointer 100 units from start
    // gives a vector 50 long.
    const QPointF offset = bentAware(shapes, *figure, segment, (point - start) / figure->scale);
    segment.dx = offset.x();
    segment.dy = offset.y();
    segment.updateAngleAndLength();
    const QPointF newEnd = shapes.segmentPosition(*figure, segment);
    const double stretch = lengthOf(newEnd - start) / oldLength;
    // A segment grown from nothing has no stretch to keep its look by.
    const bool scales = rescale && std::isfinite(stretch) && stretch > 0.0;
    if (scales) {
        // Doubling the length gives stretch = 2. With its stretch flag set, a plain line then has
        // its thickness halved, an ellipse its ratio quartered, and a segment with a picture or
        // ink its thickness quartered. A smart ellipse without the flag has its ratio halved.
        if (segment.imageGroupId == -1 && !inked) {
            if (segment.type == Segment::Ellipse) {
                if (segment.stretch)
                    divideInPlace(segment.ratio, stretch * stretch);
                else if (segment.smart)
                    divideInPlace(segment.ratio, stretch);
            } else if (segment.stretch) {
                divideInPlace(segment.thickness, stretch);
            }
        } else if (segment.stretch) {
            divideInPlace(segment.thickness, stretch * stretch);
        }
    }
    const double delta = segment.dontRotateChildren ? 0.0 : segment.angle - before;
    const int figureId = figure->id;
    shapes.rotateChildSegments(*key, figureId, segmentId, delta);
    carryHangingFigures(shapes, *key, *figure, segmentId, start, oldEnd, newEnd, delta);
    figure = key->findFigure(figureId);
    Segment& moved = figure->segments[std::size_t(figure->segmentIndex(segmentId))];
    if (scales && moved.smart && !moved.isStatic)
        keepStaticChildrenOnSide(shapes, *figure, moved, start, newEnd, stretch);
    if (inked && !shapes.hasInkPlacement(*figure, moved)) {
        if (!moved.hasDrawingReferenceRect())
            remapDrawingStrokes(moved.drawingStrokes, start, inkEnd, start, newEnd);
        shapes.clearRenderCaches(*figure);
    }
    shapes.moveLinkedSegments(*key, *figure, segmentId, oldEnd,
                              shapes.segmentPosition(*figure, moved), false);
    // Runs once the segment and its children have settled, so that hanging figures are put on
    // final attach points, those deeper in the tree included.
    shapes.moveAttachedFigures(*key, figureId);
}

// Takes the loose strokes off the figure and returns them with the start and end of their
// segments. The figure is left without them until realignDrawings gets the map, so the segments
// are to be changed between the two calls.
DrawingAnchorMap drawingAnchors(Utilities& shapes, Figure& figure) {
    DrawingAnchorMap anchors;
    for (Segment& segment : figure.segments) {
        if (segment.drawingStrokes.empty() || segment.hasDrawingReferenceRect() ||
            shapes.hasInkPlacement(figure, segment))
            continue;
        DrawnSegmentPlace& place = anchors[segment.id];
        place.start = segmentBasePoint(figure, segment, &shapes);
        place.end = shapes.segmentPosition(figure, segment);
        place.strokes = std::move(segment.drawingStrokes);
        segment.drawingStrokes.clear();
    }
    return anchors;
}

void realignDrawings(Utilities& shapes, Figure& figure, const DrawingAnchorMap& anchors) {
    bool changed = false;
    for (const auto& [id, place] : anchors) {
        const int index = figure.segmentIndex(id);
        if (index < 0)
            continue;
        Segment& segment = figure.segments[std::size_t(index)];
        // Copied, not moved, so the map keeps the untouched strokes. A further call with the same
        // map starts from the same drawings, and rounding does not add up.
        segment.drawingStrokes = place.strokes;
        const QPointF start = segmentBasePoint(figure, segment, &shapes);
        const QPointF end = shapes.segmentPosition(figure, segment);
        const QPointF startMoved = start - place.start;
        const QPointF endMoved = end - place.end;
        // Shifts of start and end that sum to no more than 1e-6 leave the saved strokes exactly as
        // they were.
        if (std::abs(startMoved.x()) + std::abs(startMoved.y()) + std::abs(endMoved.x()) +
                std::abs(endMoved.y()) <=
            1e-6)
            continue;
        // Maps from the places saved in the anchors, not from the last drawn ones, because the
        // strokes just put back belong to those places.
        remapDrawingStrokes(segment.drawingStrokes, place.start, place.end, start, end);
        changed = true;
    }
    if (changed)
        shapes.clearRenderCaches(figure);
}
