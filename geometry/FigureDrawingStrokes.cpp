// Drawn strokes arriving on a figure and their ids across versions of it
// (members of Figure and Segment).
#include "geometry/DrawingAnchors.h"
#include "geometry/DrawingRestBounds.h"
#include "geometry/DrawingSegments.h"
#include "geometry/SampleChains.h"
#include "geometry/SegmentGeometry.h"
#include "geometry/StrokeOutlines.h"
#include "geometry/StrokePolylines.h"
#include "geometry/Utilities.h"
#include "geometry/WobbleKey.h"
#include "model/DrawingStrokeAttributes.h"
#include "model/Figure.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>

namespace {

// Averages the end points of the cubics and ignores their control points. A joint between two
// cubics counts twice, once as p3 and once as p0. An empty stroke gives the origin.
QPointF strokeCentre(const DrawingStroke& stroke) {
    if (stroke.cubics.empty())
        return {};
    QPointF sum;
    for (const ThickCubic& c : stroke.cubics)
        sum += c.p0 + c.p3;
    return sum / double(2 * stroke.cubics.size());
}

// Straight distance from the first point to the last, not the length along the curve: a closed
// loop gives 0 however large it is.
double strokeChord(const DrawingStroke& stroke) {
    if (stroke.cubics.empty())
        return 0.0;
    const QPointF d = stroke.cubics.back().p3 - stroke.cubics.front().p0;
    return std::hypot(d.x(), d.y());
}

void ensureIds(std::vector<DrawingStroke>& strokes) {
    for (DrawingStroke& s : strokes)
        s.ensureStrokeId();
}

} // namespace

// Puts the stroke into its target segment, then brings that segment's drawing space up to date in
// one of three ways: resync an existing space, set one up along a bare limb's axis, or set one up
// from the drawing's bounds.
void addDrawingStroke(Figure& figure, DrawingStroke stroke, Utilities* utilities, int segmentId,
                      bool insertAtFront, int insertIndex) {
    // A caller without utilities gets the shared instance: a drawn stroke is
    // never dropped for the lack of one.
    Utilities& u = utilities ? *utilities : Utilities::instance();
    Segment* target = figure.drawingTargetSegment(segmentId);
    if (!target) {
        Segment segment;
        segment.id = Utilities::nextSegmentId(figure);
        segment.parent = -1;
        figure.segments.push_back(std::move(segment));
        // Taken only after the push, which may move the whole segments array and leave earlier
        // pointers into it dangling.
        target = &figure.segments.back();
    }
    Segment& segment = *target;
    // This and the two flags below describe the segment before the stroke goes in; the choice at
    // the end depends on that earlier state.
    const bool heldNoStrokes = segment.drawingStrokes.empty();
    if (heldNoStrokes)
        segment.thickness = 1.0;
    const bool hadDrawingSpace = segment.hasDrawingReferenceRect();

    const bool firstOnBareLimb = !hadDrawingSpace && heldNoStrokes && segmentId >= 0 &&
                                 !segment.polyfillPlaceholder && segment.imageGroupId == -1 &&
                                 segment.segGroupId == -1 && segment.type < 2 &&
                                 segment.length > 0.001;
    SegmentGeometrySnapshot snapshot;
    QPointF worldStart, worldEnd;
    // The limb's geometry and both its ends are recorded while it is still bare, for
    // initInkLocalSpaceAlongAxis to use after the insert.
    if (firstOnBareLimb) {
        snapshot = SegmentGeometrySnapshot::of(segment);
        worldStart = segmentBasePoint(figure, segment, &u);
        worldEnd = u.segmentPosition(figure, segment);
    }

    if (hadDrawingSpace) {
        const DrawingAnchorMapping mapping = computeDrawingAnchorMapping(figure, segment, &u);
        if (mapping.valid)
            stroke = mapWorldStrokeToDrawing(mapping, stroke, &segment);
    }
    // Comes after the mapping because that replaces the whole stroke object.
    stroke.ensureStrokeId();

    std::vector<DrawingStroke>& strokes = segment.drawingStrokes;
    // A valid insertIndex wins over insertAtFront. With 3 strokes, index 3 still appends, while 4
    // or a negative index falls through to the flag.
    if (insertIndex >= 0 && size_t(insertIndex) <= strokes.size())
        strokes.insert(strokes.begin() + insertIndex, std::move(stroke));
    else if (insertAtFront)
        strokes.insert(strokes.begin(), std::move(stroke));
    else
        strokes.push_back(std::move(stroke));

    if (hadDrawingSpace) {
        if (!segment.drawingStrokes.empty() && segment.hasDrawingReferenceRect())
            resyncDrawingRestBounds(figure, segment);
    } else if (firstOnBareLimb) {
        initInkLocalSpaceAlongAxis(figure, segment, &u, worldStart, worldEnd, snapshot);
    } else {
        // Only a root segment of an unattached figure moves the figure's location, to the centre
        // of its ink.
        if (figure.attachedFigure == -1 && segment.parent == -1) {
            const QRectF bounds = drawingSegmentWorldBounds(figure, segment);
            if (!bounds.isNull())
                figure.location = bounds.center();
        }
        initDrawingAnchorFractions(figure, segment, &u);
        alignSegmentToDrawing(figure, segment, &u);
        initInkLocalSpaceFromBounds(figure, segment);
        alignSegmentToDrawing(figure, segment, &u);
    }
}

// Hands ids from the old strokes to the new ones in three passes: equal ids are paired first, then
// strokes without an id take that of the nearest free old stroke, and whatever is left gets an id
// from ensureIds.
void carryStrokeIds(const Segment& segment, Segment& newSegment) {
    std::vector<DrawingStroke>& fresh = newSegment.drawingStrokes;
    if (segment.drawingStrokes.empty()) {
        ensureIds(fresh);
        return;
    }
    // Old strokes without an id get one, so that matches have one to pass on.
    std::vector<DrawingStroke> old = segment.drawingStrokes;
    ensureIds(old);
    std::vector<bool> oldMatched(old.size(), false), newMatched(fresh.size(), false);
    for (size_t n = 0; n < fresh.size(); ++n) {
        if (fresh[n].strokeId.isEmpty())
            continue;
        // A stroke that has an id keeps it, matched or not: a nearby old
        // stroke's id would change what a file holds each time it opens.
        newMatched[n] = true;
        // Uses up one old stroke, so that its id cannot also go to a stroke without one in the
        // distance pass.
        for (size_t o = 0; o < old.size(); ++o)
            if (!oldMatched[o] && old[o].strokeId == fresh[n].strokeId) {
                oldMatched[o] = true;
                break;
            }
    }
    struct Pair {
        double distance;
        size_t oldIndex;
        size_t newIndex;
    };
    // Holds every pairing of a free old stroke with a new stroke lacking an id, so its size is the
    // product of both counts.
    std::vector<Pair> pairs;
    for (size_t o = 0; o < old.size(); ++o) {
        if (oldMatched[o])
            continue;
        for (size_t n = 0; n < fresh.size(); ++n) {
            if (newMatched[n])
                continue;
            const QPointF d = strokeCentre(old[o]) - strokeCentre(fresh[n]);
            pairs.push_back({std::hypot(d.x(), d.y()), o, n});
        }
    }
    // Closest pairs choose first: with old centres at 0 and 10 and a new one at 9, the pair at
    // distance 1 wins over the one at 9. Being stable, the sort settles ties by old index, then
    // new index, so results repeat.
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const Pair& a, const Pair& b) { return a.distance < b.distance; });
    for (const Pair& p : pairs) {
        if (oldMatched[p.oldIndex] || newMatched[p.newIndex])
            continue;
        const double chord = std::max(strokeChord(fresh[p.newIndex]), strokeChord(old[p.oldIndex]));
        // The allowed distance grows with the longer chord: a chord of 100 allows 280. The
        // constant still lets dots and closed loops, whose chord is near 0, match within about 80.
        if (p.distance <= 2 * chord + 80) {
            fresh[p.newIndex].strokeId = old[p.oldIndex].strokeId;
            oldMatched[p.oldIndex] = newMatched[p.newIndex] = true;
        }
    }
    ensureIds(fresh);
}

// Pairs up the segments of both figures by id and carries stroke ids within each pair, so a stroke
// that moved to another segment is not matched.
void carryDrawingStrokeIds(Figure& figure, const Figure& oldFigure) {
    // A set, so that an id present in both figures is handled once. Ids that only oldFigure has
    // are skipped below.
    std::set<int> ids;
    for (const Figure* f : {static_cast<const Figure*>(&figure), &oldFigure})
        for (const Segment& s : f->segments)
            if (isDrawingSegment(s))
                ids.insert(s.id);
    for (int id : ids) {
        const int newIndex = figure.segmentIndex(id);
        if (newIndex < 0)
            continue;
        Segment& fresh = figure.segments[size_t(newIndex)];
        const int oldIndex = oldFigure.segmentIndex(id);
        const Segment* old = oldIndex >= 0 ? &oldFigure.segments[size_t(oldIndex)] : nullptr;
        // With nothing to match against, the new strokes just get ids of their own; a new segment
        // that is a placeholder is left untouched.
        if (!old || old->drawingStrokes.empty() || fresh.drawingStrokes.empty() ||
            old->polyfillPlaceholder || fresh.polyfillPlaceholder) {
            if (!fresh.polyfillPlaceholder)
                ensureIds(fresh.drawingStrokes);
            continue;
        }
        carryStrokeIds(*old, fresh);
    }
}
