/*
 * Poses a figure by inverse kinematics while it is dragged. beginDrag picks one of three ways:
 * with no segment picked but anchors present, the figure moves while its pins pull back; with pins
 * hanging from the picked segment's chain, the whole tree is solved for pointer and pins;
 * otherwise only that chain is solved. drag repeats the chosen way from what beginDrag stored, and
 * does nothing unless active is set. Both solving methods feed the joints to IKChain and then turn
 * the segments from the base outwards.
 */
#include "tools/IKTool.h"

#include "core/Director.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/IKChain.h"
#include "core/frames/KeyLookup.h"
#include "core/frames/PlaybackService.h"
#include "geometry/Utilities.h"
#include "model/Figure.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace {

constexpr int iterations = 15;

Utilities& shapesOf(Director& director) {
    return director.utilities ? *director.utilities : Utilities::instance();
}

// The first selected figure in the current key; null key or figure when absent.
std::pair<Frame*, Figure*> draggedFigure(Director& director) {
    Frame* key = keyAt(director.layers, director.currentLayer, director.playback().currentKey);
    const auto& ids = director.selection().selectedFigureIds;
    Figure* figure = key && !ids.empty() ? key->findFigure(ids.front()) : nullptr;
    return {key, figure};
}

// Null when the figure has no such segment, which also ends the walks up the parents. The pointer
// is into figure.segments and holds only while that vector is not resized.
const Segment* segmentOf(const Figure& figure, int id) {
    const int index = figure.segmentIndex(id);
    return index >= 0 ? &figure.segments[std::size_t(index)] : nullptr;
}

// Where the segment starts: its parent's end, or the figure's origin.
QPointF startOf(const Utilities& shapes, const Figure& figure, const Segment& segment) {
    const Segment* parent = segment.parent == -1 ? nullptr : segmentOf(figure, segment.parent);
    return parent ? shapes.segmentPosition(figure, *parent) : figure.location;
}

// Turns the segment to the angle; its children (unless it keeps them) and the
// figures hanging on it turn along, chain members excepted.
void turnSegment(Utilities& shapes, Frame& key, Figure& figure, int segmentId, double angle,
                 const std::vector<int>& excluded, std::set<int>& turned) {
    const int index = figure.segmentIndex(segmentId);
    if (index < 0)
        return;
    Segment& segment = figure.segments[std::size_t(index)];
    // Taken before the angle is overwritten, because children turn by the difference: from 0.2 to
    // 0.5 passes on 0.3, or 0 when the segment keeps its children still.
    const double turn = angle - segment.angle;
    if (std::abs(turn) < 1e-9)
        return;
    segment.angle = angle;
    segment.updateVector();
    const double passed = segment.dontRotateChildren ? 0.0 : turn;
    const int figureId = figure.id;
    shapes.rotateChildSegments(key, figureId, segmentId, passed, excluded, &turned);
    shapes.rotateAttachedFigures(key, figureId, passed, segmentId);
}

} // namespace

// The furthest the segment's end can lie from the figure's origin, with every segment up to the
// root stretched out. Lengths 40 and 30 at scale 0.5 give 35.
double IKTool::chainReach(const Figure& figure, int segmentId) {
    double reach = 0.0;
    std::set<int> seen;
    // insert reports false for an id already seen, which ends the walk if parents form a loop.
    for (const Segment* s = segmentOf(figure, segmentId); s && seen.insert(s->id).second;
         s = s->parent == -1 ? nullptr : segmentOf(figure, s->parent))
        reach += s->length * figure.scale;
    return reach;
}

void IKTool::beginDrag(QPointF point, int chainLimit, bool noPins) {
    if (!director)
        return;
    // Kept even when nothing can be dragged, since restartDrag passes these three on again.
    pressPoint = point;
    pressChainLimit = chainLimit;
    pressNoPins = noPins;
    const auto [key, figure] = draggedFigure(*director);
    if (!figure)
        return;
    const Utilities& shapes = shapesOf(*director);
    const int selected = director->selection().selectedSegment;
    const Segment* picked = selected >= 0 ? segmentOf(*figure, selected) : nullptr;
    if (!picked) {
        pins.clear();
        // Pins remember where the anchored ends are now; later steps aim at these places, not at
        // wherever the last step left the ends.
        for (const Segment& segment : figure->segments)
            if (segment.anchor)
                pins[segment.id] = shapes.segmentPosition(*figure, segment);
        if (!pins.empty()) {
            active = true;
            figurePinMode = true;
            figurePositionAtPress = figure->location;
            director->canvasInput().captureInkPlacementSources();
            return;
        }
    }
    figurePinMode = false;
    chainPinMode = false;
    if (!noPins && picked) {
        // The segments that will follow the pointer: from the picked one up to the limit, stopping
        // short of a static one, just as buildChain collects them.
        std::set<int> reached;
        std::set<int> seen;
        for (const Segment* s = picked; s && !s->isStatic && seen.insert(s->id).second;
             s = s->parent == -1 ? nullptr : segmentOf(*figure, s->parent)) {
            reached.insert(s->id);
            if (chainLimit > 0 && int(reached.size()) >= chainLimit)
                break;
        }
        pins.clear();
        for (const Segment& segment : figure->segments) {
            // The picked segment follows the pointer, so its own anchor does not hold it.
            if (!segment.anchor || segment.id == selected)
                continue;
            // A pin counts only when its segment hangs from the dragged chain.
            bool hangs = false;
            std::set<int> walked;
            // Walks up from the anchored segment until it meets the chain. If 3 hangs on 2 and 2
            // on 1, picking 3 with a limit of 2 reaches 3 and 2: an anchor on another child of 2
            // counts, one on another child of 1 does not.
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
            director->canvasInput().captureInkPlacementSources();
            return;
        }
    }
    // With no picked segment this passes -1, which leaves the drag inactive.
    buildChain(*figure, picked ? selected : -1, chainLimit);
    if (active)
        director->canvasInput().captureInkPlacementSources();
}

// Measures the pins, base and figure position afresh from the current pose, with the press point
// unchanged.
void IKTool::restartDrag() {
    beginDrag(pressPoint, pressChainLimit, pressNoPins);
}

void IKTool::buildChain(const Figure& figure, int selected, int chainLimit) {
    active = false;
    chain.clear();
    excludedSegments.clear();
    if (selected < 0)
        return;
    const Utilities& shapes = shapesOf(*director);
    std::vector<int> upward;
    const Segment* stop = nullptr;
    const Segment* top = nullptr;
    std::set<int> seen;
    for (const Segment* s = segmentOf(figure, selected); s && seen.insert(s->id).second;) {
        // A static segment stays out of the chain; its end becomes the fixed base.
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
    // Collected from the picked segment upwards, so it is reversed to put the base first: 3, 2, 1
    // becomes 1, 2, 3. dragChain relies on parents coming before children.
    chain.assign(upward.rbegin(), upward.rend());
    excludedSegments = chain;
    active = !chain.empty();
}

void IKTool::drag(QPointF point) {
    if (!director || !active)
        return;
    if (figurePinMode) {
        const auto [key, figure] = draggedFigure(*director);
        if (!figure)
            return;
        // Worked out from the press each time, so steps do not add up errors. Pressed at (10, 10)
        // with the figure at (100, 50), a pointer at (13, 14) puts it at (103, 54).
        figure->location = figurePositionAtPress + (point - pressPoint);
        Utilities& shapes = shapesOf(*director);
        shapes.moveAttachedFigures(*key, figure->id);
        // Null means no segment follows the pointer; only the pins pull.
        dragWithPins(nullptr);
    } else if (chainPinMode) {
        dragWithPins(&point);
    } else {
        dragChain(point);
    }
}

void IKTool::dragChain(QPointF point) {
    const auto [key, figure] = draggedFigure(*director);
    if (!figure || chain.empty())
        return;
    Utilities& shapes = shapesOf(*director);
    IKChain solver;
    solver.reset(basePoint);
    // Joint 0 is the base and belongs to no segment, so the loop over the results starts at 1.
    int parent = 0;
    for (const int id : chain) {
        const Segment* segment = segmentOf(*figure, id);
        if (!segment)
            return;
        parent = solver.addJoint(parent, shapes.segmentPosition(*figure, *segment),
                                 segment->length * figure->scale, id, segment->fixedAngle);
    }
    // After the loop, parent is the last joint added, the end of the picked segment.
    solver.pin(parent, point);
    solver.solve(iterations);
    const auto& joints = solver.joints();
    std::set<int> turned;
    for (std::size_t i = 1; i < joints.size(); ++i) {
        const int id = joints[i].segmentId;
        const Segment* segment = segmentOf(*figure, id);
        if (!segment)
            continue;
        const Segment* parent =
            segment->parent == -1 ? nullptr : segmentOf(*figure, segment->parent);
        // Read again for each segment, because turning the ones before it has moved its start.
        const QPointF start = parent ? shapes.segmentPosition(*figure, *parent) : basePoint;
        QPointF v = joints[i].position - start;
        // A joint on its own start gives no direction, so the segment keeps its angle.
        if (v.isNull())
            continue;
        if (segment->bendy && segment->curve != 0.0) {
            // The joint lies on the bent chord; the segment's own direction differs by the bend.
            const QPointF chord = shapes.bendySegmentVector(*figure, *segment).first;
            // With the segment at 0.5 and its chord at 0.7, a joint direction of 1.0 is turned by
            // -0.2 and gives the segment an angle of 0.8.
            v = Utilities::rotateVector(segment->angle - std::atan2(chord.y(), chord.x()), v);
        }
        turnSegment(shapes, *key, *figure, id, std::atan2(v.y(), v.x()), excludedSegments, turned);
    }
    // Every joint turns on a drag step: the shapes are made once, not per joint.
    shapes.rebuildTurnedShapes(*key, turned);
    shapes.moveAttachedFigures(*key, figure->id);
}

void IKTool::dragWithPins(const QPointF* point) {
    const auto [key, figure] = draggedFigure(*director);
    if (!figure)
        return;
    Utilities& shapes = shapesOf(*director);
    IKChain solver;
    solver.reset(figure->location);
    // Parent id -1 stands for the figure's origin, so root segments attach to joint 0.
    std::map<int, int> jointOf{{-1, 0}};
    std::vector<int> order;
    // Segments may be stored before their parents, so passes repeat until one adds nothing. With
    // child 2 stored before parent 1, the first pass adds 1 and the second adds 2. A segment whose
    // parents never lead to the origin gets no joint.
    for (std::size_t pass = 0; pass <= figure->segments.size(); ++pass) {
        bool added = false;
        for (const Segment& segment : figure->segments) {
            const auto parent = jointOf.find(segment.parent);
            if (jointOf.contains(segment.id) || parent == jointOf.end())
                continue;
            jointOf[segment.id] =
                solver.addJoint(parent->second, shapes.segmentPosition(*figure, segment),
                                segment.length * figure->scale, segment.id, segment.fixedAngle);
            order.push_back(segment.id);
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
        const QPointF fromOrigin = pin - figure->location;
        const double d = std::hypot(fromOrigin.x(), fromOrigin.y());
        // With a reach of 100, a pin 120 away is aimed at 99.9 along the same direction, while one
        // 60 away is used as it is. The test against 1e-9 keeps a pin on the origin out of the
        // division.
        const QPointF target = d > 1e-9 && d >= 0.999 * reach
                                   ? figure->location + fromOrigin * (0.999 * reach / d)
                                   : pin;
        solver.pin(joint->second, target);
    }
    solver.solve(iterations);
    // Each segment with a joint gets its own angle below, so none of them may also turn along with
    // its parent. order stays unsorted, because the loop needs parents first.
    std::vector<int> excluded = order;
    std::sort(excluded.begin(), excluded.end());
    const auto& joints = solver.joints();
    std::set<int> turned;
    for (const int id : order) {
        const Segment* segment = segmentOf(*figure, id);
        if (!segment)
            continue;
        const QPointF v =
            joints[std::size_t(jointOf[id])].position - startOf(shapes, *figure, *segment);
        if (!v.isNull())
            turnSegment(shapes, *key, *figure, id, std::atan2(v.y(), v.x()), excluded, turned);
    }
    shapes.rebuildTurnedShapes(*key, turned);
    shapes.moveAttachedFigures(*key, figure->id);
}

// The press point, limit and pin choice are kept, so restartDrag can still begin again from them.
void IKTool::endDrag() {
    active = false;
    chainPinMode = false;
    chain.clear();
    targetSegment = -1;
}
