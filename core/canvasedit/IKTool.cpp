/*
 * Turns pointer movement into poses of the first selected figure. A press picks one of three modes
 * and keeps it in member state: the figure moves while its anchored segments hold, a picked
 * segment moves while anchors hanging from its chain hold, or the picked segment's plain chain
 * bends. Each drag step looks the figure up again, loads segments into an IKChain as joints, pins
 * the targets, solves, and writes the solved directions back as segment angles, parents before
 * children. A drag step does nothing until a press has set active, and endDrag clears that flag.
 */
#include "core/canvasedit/IKTool.h"

#include "core/Hub.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/IKChain.h"
#include "core/frames/KeyLookup.h"
#include "core/frames/PlaybackService.h"
#include "geometry/SegmentEndOffset.h"
#include "geometry/TurnedFigures.h"
#include "geometry/Utilities.h"
#include "geometry/UtilitiesDrags.h"
#include "model/Figure.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace {

constexpr int iterations = 15;

Utilities& shapesOf(Hub& hub) {
    return hub.utilities ? *hub.utilities : Utilities::instance();
}

// The first selected figure in the current key; null key or figure when absent.
std::pair<Frame*, Figure*> draggedFigure(Hub& hub) {
    Frame* key = keyAt(hub.layers, hub.currentLayer, hub.playback().currentKey);
    const auto& ids = hub.selection().selectedFigureIds;
    Figure* figure = key && !ids.empty() ? key->findFigure(ids.front()) : nullptr;
    return {key, figure};
}

// Null for an id the figure lacks. The pointer goes into figure.segments, so it lasts only until
// that vector grows or shrinks.
const Segment* segmentOf(const Figure& figure, int id) {
    const int index = figure.segmentIndex(id);
    return index >= 0 ? &figure.segments[std::size_t(index)] : nullptr;
}

// Where the segment starts: its parent's end, or the figure's origin.
QPointF startOf(const Utilities& shapes, const Figure& figure, const Segment& segment) {
    // A parent id that is not in the figure is treated like -1: the segment then starts at the
    // figure's origin.
    const Segment* parent = segment.parent == -1 ? nullptr : segmentOf(figure, segment.parent);
    return parent ? shapes.segmentPosition(figure, *parent) : figure.location;
}

// Turns the segment to the angle; its children (unless it keeps them) and the
// figures hanging on it turn along, chain members excepted.
void turnSegment(Utilities& shapes, Frame& key, Figure& figure, Segment& segment, double angle,
                 const std::vector<int>& excluded, std::set<int>& turned) {
    // Taken before the angle is overwritten. The difference is not wrapped: going from 3.1 to -3.1
    // radians gives -6.2, which is the same rotation as about +0.08.
    const double turn = angle - segment.angle;
    if (std::abs(turn) < 1e-9)
        return;
    segment.angle = angle;
    segment.updateVector();
    // With dontRotateChildren the calls below still run, but with a turn of zero, so children and
    // hanging figures keep their angles.
    const double passed = segment.dontRotateChildren ? 0.0 : turn;
    const int figureId = figure.id;
    const int segmentId = segment.id;
    // Chain members are excluded because the caller's loop gives each of them its own solved
    // angle.
    shapes.rotateChildSegments(key, figureId, segmentId, passed, excluded, &turned);
    shapes.rotateAttachedFigures(key, figureId, passed, segmentId);
}

// The caller rebuilds the figure and those hanging on it after every step
// (Director::buildFigure), so their shapes are not made twice here.
void forgetTurnedRenders(Utilities& shapes, Frame& key, const std::set<int>& turned) {
    for (const int id : turned)
        if (Figure* figure = key.findFigure(id))
            dropTurnedRenderCaches(shapes, *figure);
}

} // namespace

// Adds up the path to the root without stopping at Static segments, unlike buildChain. Lengths 30
// and 20 at scale 2 give a reach of 100; an unknown id gives 0. The seen set ends the walk if
// parent ids form a loop.
double IKTool::chainReach(const Figure& figure, int segmentId) {
    double reach = 0.0;
    std::set<int> seen;
    for (const Segment* s = segmentOf(figure, segmentId); s && seen.insert(s->id).second;
         s = s->parent == -1 ? nullptr : segmentOf(figure, s->parent))
        reach += s->length * figure.scale;
    return reach;
}

void IKTool::beginDrag(QPointF point, int chainLimit, bool noPins) {
    if (!hub)
        return;
    // Stored before the figure lookup, so that restartDrag can replay the same press later.
    pressPoint = point;
    pressChainLimit = chainLimit;
    pressNoPins = noPins;
    const auto [key, figure] = draggedFigure(*hub);
    if (!figure)
        return;
    const Utilities& shapes = shapesOf(*hub);
    const int selected = hub->selection().selectedSegment;
    // A selected id that is no longer in this figure counts as no picked segment.
    const Segment* picked = selected >= 0 ? segmentOf(*figure, selected) : nullptr;
    if (!picked) {
        pins.clear();
        // Pin positions are taken once, at the press, and stay fixed canvas targets for the whole
        // drag. Reading them again at each step would let small solver errors add up.
        for (const Segment& segment : figure->segments)
            if (segment.anchor)
                pins[segment.id] = shapes.segmentPosition(*figure, segment);
        if (!pins.empty()) {
            active = true;
            figurePinMode = true;
            figurePositionAtPress = figure->location;
            hub->canvasInput().captureInkPlacementSources();
            return;
        }
    }
    // endDrag leaves figurePinMode as it was, so a new press has to clear it before it can choose
    // another mode.
    figurePinMode = false;
    chainPinMode = false;
    if (!noPins && picked) {
        std::set<int> reached;
        std::set<int> seen;
        // Collects the segments the drag may bend, from the picked one upward. A Static segment
        // ends the walk without being collected, so a Static picked segment leaves the set empty
        // and no pin can match.
        for (const Segment* s = picked; s && !s->isStatic && seen.insert(s->id).second;
             s = s->parent == -1 ? nullptr : segmentOf(*figure, s->parent)) {
            reached.insert(s->id);
            if (chainLimit > 0 && int(reached.size()) >= chainLimit)
                break;
        }
        pins.clear();
        for (const Segment& segment : figure->segments) {
            // The picked segment's own anchor is ignored, since the pointer is its target.
            if (!segment.anchor || segment.id == selected)
                continue;
            // A pin counts only when its segment hangs from the dragged chain.
            bool hangs = false;
            std::set<int> walked;
            // The walk starts at the anchored segment itself, so an anchor inside the chain counts
            // as well as one on a side branch below it.
            for (const Segment* s = &segment; s && !hangs && walked.insert(s->id).second;
                 s = s->parent == -1 ? nullptr : segmentOf(*figure, s->parent))
                hangs = reached.contains(s->id);
            if (hangs)
                pins[segment.id] = shapes.segmentPosition(*figure, segment);
        }
        if (!pins.empty()) {
            chainPinMode = true;
            targetSegment = selected;
            active = true;
            hub->canvasInput().captureInkPlacementSources();
            return;
        }
    }
    // Reached when no pin applies. With -1, buildChain clears the old chain and leaves the tool
    // inactive.
    buildChain(*figure, picked ? selected : -1, chainLimit);
    if (active)
        hub->canvasInput().captureInkPlacementSources();
}

// beginDrag reads the figure afresh, so pins, base point and chain come from its present pose;
// only the press arguments are reused.
void IKTool::restartDrag() {
    beginDrag(pressPoint, pressChainLimit, pressNoPins);
}

// Walks from the selected segment toward the root and stores the chain base first. With a limit of
// 2 on segment c, whose parent is b and grandparent a, the walk gathers c, b; the chain becomes b,
// c and its base is the end of a.
void IKTool::buildChain(const Figure& figure, int selected, int chainLimit) {
    active = false;
    chain.clear();
    excludedSegments.clear();
    if (selected < 0)
        return;
    const Utilities& shapes = shapesOf(*hub);
    std::vector<int> upward;
    const Segment* stop = nullptr;
    const Segment* top = nullptr;
    std::set<int> seen;
    for (const Segment* s = segmentOf(figure, selected); s && seen.insert(s->id).second;) {
        // A Static segment stays out of the chain, and its end becomes the fixed base. If the
        // selected segment is itself Static, the chain is empty and no drag starts.
        if (s->isStatic) {
            stop = s;
            break;
        }
        upward.push_back(s->id);
        top = s;
        if ((chainLimit > 0 && int(upward.size()) >= chainLimit) || s->parent == -1)
            break;
        s = segmentOf(figure, s->parent);
    }
    if (stop)
        basePoint = shapes.segmentPosition(figure, *stop);
    else if (top)
        basePoint = startOf(shapes, figure, *top);
    // Reversed because dragChain hangs each joint on the one before it.
    chain.assign(upward.rbegin(), upward.rend());
    excludedSegments = chain;
    active = !chain.empty();
}

void IKTool::drag(QPointF point) {
    if (!hub || !active)
        return;
    const auto [key, figure] = draggedFigure(*hub);
    if (!figure)
        return;
    Utilities& shapes = shapesOf(*hub);
    // The step turns limbs only; each free drawing then follows its own limb.
    const DrawingAnchorMap anchors = drawingAnchors(shapes, *figure);
    if (figurePinMode) {
        // Measured from the press, not from the last step, so steps do not accumulate. A press at
        // (10, 10) and a pointer at (30, 15) put the figure (20, 5) from where it was pressed.
        figure->location = figurePositionAtPress + (point - pressPoint);
        shapes.moveAttachedFigures(*key, figure->id);
        dragWithPins(nullptr);
    } else if (chainPinMode) {
        dragWithPins(&point);
    } else {
        dragChain(point);
    }
    // Needs the anchors gathered before the step; taken after the turns, they would already
    // describe the new pose.
    realignDrawings(shapes, *figure, anchors);
}

void IKTool::dragChain(QPointF point) {
    const auto [key, figure] = draggedFigure(*hub);
    if (!figure || chain.empty())
        return;
    Utilities& shapes = shapesOf(*hub);
    std::vector<Segment*> segments;
    segments.reserve(chain.size());
    // All ids are resolved before anything is changed, so a segment missing from the figure drops
    // the step and leaves the pose whole.
    for (const int id : chain) {
        const int index = figure->segmentIndex(id);
        if (index < 0)
            return;
        segments.push_back(&figure->segments[std::size_t(index)]);
    }
    // Each chain segment hangs on the one before it: its end is that end plus
    // its own offset, so no end walks the figure up to its root.
    const Segment* above =
        segments.front()->parent == -1 ? nullptr : segmentOf(*figure, segments.front()->parent);
    const QPointF aboveEnd = above ? shapes.segmentPosition(*figure, *above) : figure->location;
    IKChain solver;
    solver.reset(basePoint);
    // Joint 0 is the base set by reset. After the loop, parent holds the last joint, the end of
    // the dragged segment.
    int parent = 0;
    QPointF end = aboveEnd;
    for (const Segment* segment : segments) {
        end += segmentEndOffset(shapes, *figure, *segment);
        parent = solver.addJoint(parent, end, segment->length * figure->scale, segment->id,
                                 segment->fixedAngle);
    }
    solver.pin(parent, point);
    solver.solve(iterations);
    const auto& joints = solver.joints();
    std::set<int> turned;
    QPointF start = above ? aboveEnd : basePoint;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        Segment& segment = *segments[i];
        QPointF v = joints[i + 1].position - start;
        // A zero vector has no direction, so the segment keeps its angle.
        if (!v.isNull()) {
            if (segment.bendy && segment.curve != 0.0) {
                // The joint lies on the bent chord; the segment's own direction differs by the
                // bend.
                const QPointF chord = shapes.bendySegmentVector(*figure, segment).first;
                // For example, with the segment at 0.5 radians and its chord at 0.3, a solved
                // chord direction of 1.0 becomes a segment angle of 1.2.
                v = Utilities::rotateVector(segment.angle - std::atan2(chord.y(), chord.x()), v);
            }
            turnSegment(shapes, *key, *figure, segment, std::atan2(v.y(), v.x()), excludedSegments,
                        turned);
        }
        // Advances by the offset after the turn, not to the solved joint, so the next direction is
        // measured from where this segment really ends.
        start += segmentEndOffset(shapes, *figure, segment);
    }
    forgetTurnedRenders(shapes, *key, turned);
    shapes.moveAttachedFigures(*key, figure->id);
}

// Solves all segments connected to the figure's origin, not just the dragged chain, so side
// branches carrying pins take part. A null point leaves the pins as the only targets.
void IKTool::dragWithPins(const QPointF* point) {
    const auto [key, figure] = draggedFigure(*hub);
    if (!figure)
        return;
    Utilities& shapes = shapesOf(*hub);
    IKChain solver;
    solver.reset(figure->location);
    std::map<int, int> jointOf{{-1, 0}};
    // Segment indices in joint order; a joint's end is its parent's plus its own offset.
    std::vector<std::size_t> order;
    std::vector<QPointF> ends{figure->location};
    // Segments may be stored before their parents, so each pass adds those whose parent already
    // has a joint. Stored as c, b, a with a at the root, passes add a, then b, then c, and the
    // next adds none and stops. Segments with a missing or looping parent get no joint and are not
    // solved.
    for (std::size_t pass = 0; pass <= figure->segments.size(); ++pass) {
        bool added = false;
        for (std::size_t i = 0; i < figure->segments.size(); ++i) {
            const Segment& segment = figure->segments[i];
            const auto parent = jointOf.find(segment.parent);
            if (jointOf.contains(segment.id) || parent == jointOf.end())
                continue;
            // ends is indexed by joint number, with the origin at 0, so it must grow in step with
            // addJoint.
            ends.push_back(ends[std::size_t(parent->second)] +
                           segmentEndOffset(shapes, *figure, segment));
            jointOf[segment.id] =
                solver.addJoint(parent->second, ends.back(), segment.length * figure->scale,
                                segment.id, segment.fixedAngle);
            order.push_back(i);
            added = true;
        }
        if (!added)
            break;
    }
    if (point && jointOf.contains(targetSegment))
        solver.pin(jointOf[targetSegment], *point);
    for (const auto& [segmentId, pin] : pins) {
        const auto joint = jointOf.find(segmentId);
        if (joint == jointOf.end())
            continue;
        // A pin out of its chain's reach is held just inside it.
        const double reach = chainReach(*figure, segmentId);
        // Reach is counted from the root, so distance is measured from the figure's origin. With a
        // reach of 100, a pin 120 away is aimed at 99.9 in the same direction. The 1e-9 test
        // avoids dividing by zero for a pin on the origin.
        const QPointF fromOrigin = pin - figure->location;
        const double d = std::hypot(fromOrigin.x(), fromOrigin.y());
        const QPointF target = d > 1e-9 && d >= 0.999 * reach
                                   ? figure->location + fromOrigin * (0.999 * reach / d)
                                   : pin;
        solver.pin(joint->second, target);
    }
    solver.solve(iterations);
    std::vector<int> excluded;
    for (const std::size_t index : order)
        excluded.push_back(figure->segments[index].id);
    std::sort(excluded.begin(), excluded.end());
    const auto& joints = solver.joints();
    std::set<int> turned;
    // Parents come first: a segment starts where its parent ends after turning.
    for (std::size_t k = 0; k < order.size(); ++k) {
        Segment& segment = figure->segments[order[k]];
        const IKJoint& joint = joints[k + 1];
        // A parent's joint number is lower than its child's, so this entry already holds the
        // parent's end after its turn.
        const QPointF start = ends[std::size_t(joint.parent)];
        const QPointF v = joint.position - start;
        if (!v.isNull())
            turnSegment(shapes, *key, *figure, segment, std::atan2(v.y(), v.x()), excluded, turned);
        ends[k + 1] = start + segmentEndOffset(shapes, *figure, segment);
    }
    forgetTurnedRenders(shapes, *key, turned);
    shapes.moveAttachedFigures(*key, figure->id);
}

// The press arguments survive, which keeps restartDrag usable. Pins and figurePinMode may stay
// too, as drag ignores them while inactive.
void IKTool::endDrag() {
    active = false;
    chainPinMode = false;
    chain.clear();
    targetSegment = -1;
}
