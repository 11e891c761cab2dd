// Restructuring a figure's segment tree without moving anything on the
// canvas: a new root, or a branch torn off into a figure of its own.
#include "geometry/Utilities.h"

#include "geometry/DrawingAnchors.h"
#include "geometry/DrawingSegments.h"
#include "geometry/SegmentGeometry.h"
#include "geometry/UtilitiesHost.h"
#include "model/Frame.h"
#include "model/GradientData.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>

namespace {

// What travels with an edge when a path of the tree is reversed.
struct CarriedProperties {
    int type = Segment::Line;
    QColor fillColor;
    // Stays empty when the first segment of the path is a drawn one; receive then leaves the
    // receiver's own thickness alone. The image anchors work the same way.
    std::optional<double> thickness;
    double ratio = 1.0;
    double curve = 0.0;
    bool bendy = false;
    bool filled = false;
    int imageGroupId = -1;
    int imageIndex = 0;
    int segGroupId = -1;
    int segGroupFrame = -1;
    std::optional<std::pair<QPointF, QPointF>> imageAnchors;
    bool flippedV = false;
    bool flippedH = false;
    int capStyle = Segment::RoundCap;
    bool stretch = false;
    bool isStatic = false;
    bool anchor = false;
    bool smart = false;
    double taperStart = 1.0;
    double taperEnd = 1.0;
    double taperMiddle = 1.0;
    GradientData gradient;
};

// The segment's properties; a drawn segment keeps its thickness and anchors,
// which then come from the previous carrier.
CarriedProperties carriedOf(const Segment& segment, const CarriedProperties* previous) {
    CarriedProperties carried;
    carried.type = segment.type;
    carried.fillColor = segment.effectiveFillColor();
    carried.ratio = segment.ratio;
    carried.curve = segment.curve;
    carried.bendy = segment.bendy;
    carried.filled = segment.filled;
    carried.imageGroupId = segment.imageGroupId;
    carried.imageIndex = segment.imageIndex;
    carried.segGroupId = segment.segGroupId;
    carried.segGroupFrame = segment.segGroupFrame;
    carried.flippedV = segment.flippedV;
    carried.flippedH = segment.flippedH;
    carried.capStyle = segment.capStyle;
    carried.stretch = segment.stretch;
    carried.isStatic = segment.isStatic;
    carried.anchor = segment.anchor;
    carried.smart = segment.smart;
    carried.taperStart = segment.taperStart();
    carried.taperEnd = segment.taperEnd();
    carried.taperMiddle = segment.taperMiddle();
    carried.gradient = segment.effectiveGradient();
    // Thickness and anchors belong to the drawing on this segment, so the next edge up gets those
    // of the last carrier that had them.
    if (segment.drawingStrokes.empty()) {
        carried.thickness = segment.thickness;
        carried.imageAnchors = std::pair(segment.imageStart(), segment.imageEnd());
    } else if (previous) {
        carried.thickness = previous->thickness;
        carried.imageAnchors = previous->imageAnchors;
    }
    return carried;
}

// The edge now runs the other way: bends, flips and tapers turn round.
void receive(Segment& segment, const CarriedProperties& carried, bool carryFlags) {
    // Id, parent, vector and drawing strokes are left alone here; changeFigureRoot sets them
    // itself.
    segment.type = carried.type;
    segment.setFillColor(carried.fillColor);
    if (carried.thickness && std::isfinite(*carried.thickness))
        segment.thickness = *carried.thickness;
    segment.ratio = carried.ratio;
    // Seen from the other end, the same bow lies on the opposite side, so a curve of 30 becomes
    // -30.
    segment.curve = -carried.curve;
    segment.bendy = carried.bendy;
    segment.filled = carried.filled;
    segment.imageGroupId = carried.imageGroupId;
    segment.imageIndex = carried.imageIndex;
    segment.segGroupId = carried.segGroupId;
    segment.segGroupFrame = carried.segGroupFrame;
    if (carried.imageAnchors) {
        segment.setImageStart(carried.imageAnchors->first);
        segment.setImageEnd(carried.imageAnchors->second);
    }
    segment.flippedV = !carried.flippedV;
    segment.flippedH = !carried.flippedH;
    segment.capStyle = carried.capStyle;
    segment.stretch = carried.stretch;
    // Without carryFlags these three stay with the segment that had them and do not travel along
    // the path.
    if (carryFlags) {
        segment.isStatic = carried.isStatic;
        segment.anchor = carried.anchor;
        segment.smart = carried.smart;
    }
    // A limb tapering from 1.0 to 0.2 has to read 0.2 to 1.0 from its new start; the middle value
    // is the same from both ends.
    segment.setTaperStart(carried.taperEnd);
    segment.setTaperEnd(carried.taperStart);
    segment.setTaperMiddle(carried.taperMiddle);
    segment.setGradient(carried.gradient.isGradient() ? reversedGradient(carried.gradient)
                                                      : carried.gradient);
}

// A bendy segment with a curve of 0 counts as straight, so its vector can simply be negated.
bool bentArc(const Segment& segment) {
    return segment.bendy && segment.curve != 0.0;
}

// From the segment up to the root of its branch; empty when the parents run
// into a cycle or a missing segment.
std::vector<int> pathToRoot(const Figure& figure, int segmentId) {
    // Runs from the segment to its root: 5 under 3 under 1 gives {5, 3, 1}, and callers read the
    // root from the back. Asking for -1, the origin, also gives an empty path.
    std::vector<int> path;
    std::set<int> seen;
    for (int id = segmentId; id != -1;) {
        const int index = figure.segmentIndex(id);
        if (index < 0 || !seen.insert(id).second)
            return {};
        path.push_back(id);
        id = figure.segments[std::size_t(index)].parent;
        if (id < 0)
            break;
    }
    return path;
}

// After a split each half has lost the other's segments, so bones that name them are dropped.
void pruneSkinBones(Figure& figure) {
    for (Segment& segment : figure.segments)
        if (!segment.skinBones().empty())
            std::erase_if(segment.editSkinBones(), [&](const SegmentSkinBone& bone) {
                return figure.segmentIndex(bone.segmentId) < 0;
            });
}

// Link groups and the temporary root name only segments the figure still has.
void dropMissingSegmentReferences(Figure& figure) {
    if (!figure.coMoveGroups->empty())
        for (std::vector<int>& group : figure.coMoveGroups.edit())
            std::erase_if(group, [&](int id) { return figure.segmentIndex(id) < 0; });
    figure.normalizeCoMoveGroups();
    if (figure.segmentIndex(figure.tempRootSegmentId) < 0)
        figure.tempRootSegmentId = -1;
}

} // namespace

GradientData reversedGradient(const GradientData& paint) {
    // With fewer than two stops there is no direction to reverse, and a lone stop keeps its
    // position.
    if (paint.stops.size() <= 1)
        return paint;
    GradientData reversed = paint;
    std::vector<GradientStop> stops;
    // Walking backwards while mirroring the positions keeps ascending stops ascending: 0, 0.3, 1
    // becomes 0, 0.7, 1, with the colours in opposite order.
    for (auto stop = paint.stops.rbegin(); stop != paint.stops.rend(); ++stop)
        stops.push_back({1.0 - stop->position, stop->color});
    reversed.setStops(std::move(stops));
    return reversed;
}

// Gives a copy whose vector, laid off from the arc's end, follows the tangent there with the
// unbent length. The copy's curve keeps its sign; the caller or receive negates it. The vector is
// measured on the canvas, so the figure's scale must be 1 for it to be stored as an offset.
Segment Utilities::reversedBendyVector(const Figure& figure, const Segment& segment) const {
    const QPointF start = segmentBasePoint(figure, segment, this);
    const QPointF straightEnd = segmentPosition(figure, segment, true);
    const QPointF end = segmentPosition(figure, segment);
    const double length = distance(straightEnd, start);
    const BendyArc arc = bendyArc(figure, segment);
    const QPointF centre(arc.centerX, arc.centerY);
    double run = centre.x() - end.x();
    // The centre may lie straight above or below the end, and the slope would then divide by zero.
    // The same tiny value stands in for a zero m, which is inverted below.
    if (run == 0.0)
        run = 1e-7;
    // The negated slope of the radius, so that 1 / m is the slope at right angles to it. With the
    // centre at (4, 2) from the end, m is -0.5 and the tangent's slope -2, against 0.5 for the
    // radius.
    double m = -(centre.y() - end.y()) / run;
    if (m == 0.0)
        m = 1e-7;
    // The slope gives a line but not a direction along it. The distance is positive when the
    // centre is not left of the end and the curve is not negative, or when both are reversed;
    // otherwise it is negative.
    double d = length;
    if (centre.x() < end.x())
        d = segment.curve >= 0 ? -length : length;
    else if (segment.curve < 0)
        d = -length;
    Segment reversed = segment;
    reversed.setVector(pointAlongSlope(end, 1 / m, d) - end);
    reversed.updateAngleAndLength();
    return reversed;
}

// Reverses the path from the chosen segment to its root, so that the segment's end becomes the
// origin. The properties of an edge move one segment up, and a new segment takes those of the old
// root. The figure is a copy handed back to the caller, but figures attached to it are relinked
// directly in the host's current frame, so the two results belong together.
Figure Utilities::changeFigureRoot(Figure figure, int segmentId, bool carryFlags) {
    if (figure.attachedFigure != -1) {
        if (m_host)
            m_host->showRefusal(QCoreApplication::translate(
                "QObject",
                "Can't change the root node of a figure\nwhile it is attached to another figure."));
        return figure;
    }
    const std::vector<int> path = pathToRoot(figure, segmentId);
    if (path.empty())
        return figure;
    const auto segmentOf = [&figure](int id) -> Segment& {
        return figure.segments[std::size_t(figure.segmentIndex(id))];
    };

    // Placements of drawings are recorded on the canvas before scale, vectors or parents change;
    // restoreDrawingPlacements needs them at the end.
    std::vector<DrawingPlacementSnapshot> records;
    for (const Segment& segment : figure.segments) {
        if (segment.drawingStrokes.empty() || segment.polyfillPlaceholder)
            continue;
        records.push_back({.segmentId = segment.id,
                           .worldStart = segmentBasePoint(figure, segment, this),
                           .worldEnd = drawingAnchorWorldPoint(figure, segment, DrawingAnchor::End),
                           .imageStart = segment.imageStart(),
                           .imageEnd = segment.imageEnd(),
                           .inkRestBounds = segment.inkRestBounds(),
                           .inkLocalSpace = segment.inkLocalSpace,
                           .thickness = segment.thickness});
    }
    // Has to be read at the figure's real scale, because it becomes the location on the canvas.
    const QPointF newOrigin = segmentPosition(figure, segmentOf(segmentId));
    // Ends and offsets below are in unscaled units.
    const double scale = figure.scale;
    figure.scale = 1.0;

    Segment& a = segmentOf(segmentId);
    // A lone arc is turned in place under its own id, without a new segment: its vector runs back
    // along the tangent and its bend changes sign.
    if (figure.segments.size() == 1 && bentArc(a)) {
        const Segment reversed = reversedBendyVector(figure, a);
        a.setVector(QPointF(reversed.dx, reversed.dy));
        a.curve = -a.curve;
        a.updateAngleAndLength();
        figure.setLocation(newOrigin);
        figure.scale = scale;
        return figure;
    }

    const auto reversedOffsetOf = [this, &figure](const Segment& segment) {
        const Segment reversed = reversedBendyVector(figure, segment);
        return QPointF(reversed.dx, reversed.dy);
    };
    const bool aIsRoot = path.size() == 1;
    Segment h;
    h.id = nextSegmentId(figure);
    {
        const Segment& root = segmentOf(path.back());
        // The new segment leads from the old root's end back to the old origin, so a root vector
        // of (10, 5) gives (-10, -5). An arc cannot be negated like that and uses its reversed
        // tangent.
        const QPointF offset = !aIsRoot     ? -QPointF(root.dx, root.dy)
                               : bentArc(a) ? reversedOffsetOf(a)
                                            : -QPointF(a.dx, a.dy);
        h.setVector(offset);
        h.updateAngleAndLength();
        h.parent = root.id;
    }

    Frame* frame = m_host ? m_host->currentKeyFrame() : nullptr;
    const auto reattach = [&](int fromSegment, int toSegment) {
        if (frame)
            for (Figure& other : frame->figures)
                if (other.id != figure.id && other.attachedFigure == figure.id &&
                    other.attachedSegment == fromSegment)
                    other.attachedSegment = toSegment;
        for (Polyfill& polyfill : figure.polyfills)
            std::replace(polyfill.segmentIds.begin(), polyfill.segmentIds.end(), fromSegment,
                         toSegment);
    };
    // Links to the old origin must move to the new segment before the chosen segment's links
    // become -1 below. In the other order, the latter would be swept along to the old origin.
    reattach(-1, h.id);

    if (aIsRoot) {
        receive(h, carriedOf(a, nullptr), carryFlags);
    } else {
        CarriedProperties carried = carriedOf(a, nullptr);
        int previousId = segmentId;
        // Holds one of two things: for an arc the finished reversed offset, otherwise the position
        // of its end. The choice of offset in the loop depends on the same bent test.
        QPointF previousEnd = bentArc(a) ? reversedOffsetOf(a) : segmentPosition(figure, a);
        // Going upwards, each position read depends on ancestors that are still unchanged. For the
        // path {5, 3, 1}, segment 3 gets the edge of 5 and hangs from 5, then 1 gets the edge of 3
        // and hangs from 3.
        for (std::size_t i = 1; i < path.size(); ++i) {
            Segment& p = segmentOf(path[i]);
            const QPointF end = segmentPosition(figure, p);
            // Where the next step starts from, taken before p changes.
            const QPointF nextEnd = bentArc(p) ? reversedOffsetOf(p) : end;
            // For a straight edge this is the difference of the two ends: from (30, 10) to (10,
            // 10) it is (-20, 0).
            const QPointF offset =
                carried.bendy && carried.curve != 0.0 ? previousEnd : end - previousEnd;
            // Taken before receive overwrites p, since these properties are needed one step
            // further up.
            CarriedProperties own = carriedOf(p, &carried);
            if (p.drawingStrokes.empty())
                receive(p, carried, carryFlags);
            p.setVector(offset);
            p.updateAngleAndLength();
            p.parent = previousId;
            carried = std::move(own);
            previousId = p.id;
            previousEnd = nextEnd;
        }
        receive(h, carried, carryFlags);
        if (bentArc(segmentOf(path.back()))) {
            h.setVector(previousEnd);
            h.updateAngleAndLength();
        }
    }

    // The other old roots (a itself when it was one) now leave the old origin.
    for (Segment& segment : figure.segments)
        if (segment.parent == -1 && !segment.polyfillPlaceholder)
            segment.parent = h.id;
    // Appended after the walk, because push_back may reallocate the list and leave the segment
    // references used there dangling.
    figure.segments.push_back(h);
    // The chosen segment's children, among them the next one on the reversed path, now start at
    // the new origin. Doing this before the loop above would have hung them on the new segment as
    // old roots.
    for (Segment& segment : figure.segments)
        if (segment.parent == segmentId)
            segment.parent = -1;
    reattach(segmentId, -1);

    // Each edge keeps its place in the list and its drawing: the segment
    // that now owns it takes both.
    std::map<int, int> owner;
    // With the path {5, 3, 1} and a new id of 9, the owners are 5 to 3, 3 to 1 and 1 to 9.
    for (std::size_t i = 0; i + 1 < path.size(); ++i)
        owner[path[i]] = path[i + 1];
    owner[path.back()] = h.id;
    // Strokes are collected in full before any are written, since a segment on the path can both
    // give and receive a drawing.
    std::map<int, std::vector<DrawingStroke>> strokes;
    for (const auto& [from, to] : owner)
        strokes[to] = segmentOf(from).drawingStrokes;
    for (auto& [to, moved] : strokes)
        segmentOf(to).drawingStrokes = std::move(moved);
    // A list of 1, 3, 5 from the example becomes 9, 1, 3. The chosen segment drops out because no
    // edge is owned by it, and the new one moves from the back into the old root's slot, so the
    // count stays as it was.
    std::vector<Segment> reordered;
    reordered.reserve(figure.segments.size() - 1);
    for (const Segment& segment : figure.segments) {
        if (segment.id == h.id && &segment == &figure.segments.back())
            continue;
        const auto moved = owner.find(segment.id);
        reordered.push_back(moved == owner.end() ? segment : segmentOf(moved->second));
    }
    figure.segments = std::move(reordered);
    // Must follow the reordering, which removed the chosen segment's id from the figure.
    dropMissingSegmentReferences(figure);

    figure.setLocation(newOrigin);
    // The true scale has to be back before the drawings are restored, as their records hold canvas
    // positions.
    figure.scale = scale;
    if (!records.empty()) {
        restoreDrawingPlacements(figure, this, records, owner);
        clearRenderCaches(figure);
    }
    return figure;
}

// Climbs the parents of each other segment until it meets the given one. The result is in list
// order and leaves out the segment itself.
std::vector<int> Utilities::branchSegmentIds(const Figure& figure, int segmentId) {
    std::vector<int> ids;
    for (const Segment& segment : figure.segments) {
        if (segment.id == segmentId)
            continue;
        int parent = segment.parent;
        // A cyclic chain from a file ends after every segment was passed once.
        for (std::size_t steps = 0; parent != -1 && steps <= figure.segments.size(); ++steps) {
            if (parent == segmentId) {
                ids.push_back(segment.id);
                break;
            }
            const int index = figure.segmentIndex(parent);
            if (index < 0)
                break;
            parent = figure.segments[std::size_t(index)].parent;
        }
    }
    return ids;
}

std::vector<Polyfill> Utilities::keptPolyfills(const Figure& figure) {
    std::vector<Polyfill> kept;
    for (const Polyfill& polyfill : figure.polyfills) {
        // A fill needs two corners left to be kept, and the origin, -1, counts as one: {-1, 4, 7}
        // survives the loss of 7 but not of both 4 and 7.
        std::size_t corners = 0;
        for (const int member : polyfill.segmentIds) {
            if (member == -1)
                ++corners;
            else
                corners += std::count_if(
                    figure.segments.begin(), figure.segments.end(),
                    [member](const Segment& segment) { return segment.id == member; });
        }
        if (corners >= 2)
            kept.push_back(polyfill);
    }
    return kept;
}

// Gives the new figure's id, or -1 when nothing was torn off. The work is done on a copy, so the
// refusals return with the frame's figures untouched.
int Utilities::ripOffBranch(Frame& frame, int figureId, int segmentId) {
    const int figureIndex = frame.figureIndex(figureId);
    if (figureIndex < 0)
        return -1;
    Figure figure = frame.figures[std::size_t(figureIndex)];
    const int index = figure.segmentIndex(segmentId);
    if (figure.segments.size() <= 1 || index < 0)
        return -1;
    Figure part = figure;
    part.id = nextFigureId();
    // Ids read from a file were noted; this only guards against ids made by hand.
    while (frame.findFigure(part.id))
        part.id = nextFigureId();
    // The new part starts as a copy of the whole figure to inherit its look; effects, attachment,
    // temporary root and segments are then cleared from it.
    part.fxStack.clear();
    detachFigure(part);
    part.tempRootSegmentId = -1;
    part.segments.clear();

    Segment& torn = figure.segments[std::size_t(index)];
    // Read before the parent is cut. As the new part's location, it keeps the torn segment where
    // it was once that segment is a root.
    const QPointF start = segmentBasePoint(figure, torn, this);
    // The figure's single root cannot be torn off, since that would take the whole tree along.
    // Placeholders do not count as another root.
    if (torn.parent == -1 &&
        std::none_of(figure.segments.begin(), figure.segments.end(), [&](const Segment& other) {
            return other.parent == -1 && other.id != segmentId && !other.polyfillPlaceholder;
        }))
        return -1;
    part.location = start;

    std::vector<int> branch = branchSegmentIds(figure, segmentId);
    std::sort(branch.begin(), branch.end());
    branch.erase(std::unique(branch.begin(), branch.end()), branch.end());
    torn.parent = -1;
    std::vector<int> moved{segmentId};
    moved.insert(moved.end(), branch.begin(), branch.end());
    // Changing the figure id is enough: segments keep their ids in the new part, so
    // attachedSegment still names the right one.
    for (Figure& other : frame.figures)
        if (other.attachedFigure == figureId &&
            std::find(moved.begin(), moved.end(), other.attachedSegment) != moved.end())
            other.attachedFigure = part.id;

    std::vector<Segment> movedSegments;
    for (const int id : moved)
        movedSegments.push_back(figure.segments[std::size_t(figure.segmentIndex(id))]);
    // Goes from the back so that an erase does not shift the positions still to be visited.
    for (int i = int(figure.segments.size()) - 1; i >= 0; --i)
        if (std::find(moved.begin(), moved.end(), figure.segments[std::size_t(i)].id) !=
            moved.end())
            figure.segments.erase(figure.segments.begin() + i);
    for (Segment& segment : movedSegments)
        part.appendSegment(std::move(segment));
    // The fills are filtered against the side's own segments before their placeholders are rebuilt
    // from them. A fill that spanned the cut stays on both sides if each still has two of its
    // corners.
    for (Figure* side : {&figure, &part}) {
        side->polyfills = keptPolyfills(*side);
        side->rebuildPolyfillPlaceholders();
        pruneSkinBones(*side);
        dropMissingSegmentReferences(*side);
        side->invalidateRenderCache();
        side->fillUnionPathStale = true;
    }
    const int partId = part.id;
    // The changed figure is written back before push_back, and the id was saved earlier because
    // the part is moved away.
    frame.figures[std::size_t(figureIndex)] = std::move(figure);
    frame.figures.push_back(std::move(part));
    return partId;
}
