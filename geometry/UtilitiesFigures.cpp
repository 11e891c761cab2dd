/*
 * Builds the default figure and answers questions about how a figure's segments hang together
 * through their parent ids, where -1 marks a root. The reordering leans on two of those queries:
 * the fork test runs first, and the list of leaves then decides between one chain and two arms. It
 * works on its own copy of the figure and hands that copy back in the old order when the segments
 * form neither shape.
 */
#include "geometry/Utilities.h"

#include "model/Figure.h"

#include <algorithm>
#include <set>

namespace {

constexpr double degreesPerRadian = 57.295779513;

// A segment of the default figure given by its angle in degrees and length.
Segment limb(int id, int parent, double degrees, double length) {
    Segment segment;
    segment.id = id;
    segment.parent = parent;
    segment.angle = degrees / degreesPerRadian;
    segment.length = length;
    // The offset is derived from the angle and length, so both have to be set before this call.
    segment.updateVector();
    return segment;
}

// A segment of the default figure given by its offset.
Segment offsetLimb(int id, int parent, const QPointF& offset) {
    Segment segment;
    segment.id = id;
    segment.parent = parent;
    segment.setVector(offset);
    segment.updateAngleAndLength();
    return segment;
}

} // namespace

int Utilities::nextSegmentId(const Figure& figure) {
    // Starting from 0 gives an empty figure the id 1. Gaps are not refilled: ids 1, 2 and 5 give
    // 6.
    int largest = 0;
    for (const Segment& segment : figure.segments)
        largest = std::max(largest, segment.id);
    return largest + 1;
}

Figure Utilities::buildDefaultFigure() {
    Figure figure;
    const auto add = [&figure](Segment segment) {
        // The id passed in is replaced by the next free one. The two agree because the calls below
        // run in the order 1 to 11; adding or removing a call in between would shift the later ids
        // away from the parent numbers written here.
        segment.id = nextSegmentId(figure);
        figure.segments.push_back(std::move(segment));
    };
    add(limb(1, -1, 60.0, 95.0));
    add(limb(2, -1, 120.0, 95.0));
    add(limb(3, 1, 80.0, 95.0));
    add(limb(4, 2, 100.0, 95.0));
    add(offsetLimb(5, -1, QPointF(0.0, -80.0)));
    add(offsetLimb(6, 5, QPointF(0.0, -80.0)));
    add(limb(7, 6, 135.0, 85.0));
    add(limb(8, 6, 45.0, 85.0));
    add(limb(9, 7, 120.0, 90.0));
    add(limb(10, 8, 60.0, 90.0));
    Segment head = offsetLimb(11, 6, QPointF(0.0, -70.0));
    head.type = Segment::Ellipse;
    head.filled = true;
    add(std::move(head));

    figure.location = QPointF(0.0, 0.0);
    figure.thickness = 22.0;
    figure.scale = 1.0;
    figure.id = nextFigureId();
    return figure;
}

std::pair<QPointF, QPointF> Utilities::perpendicularThroughMidpoint(QPointF a, QPointF b,
                                                                    double factor) {
    const QPointF middle = midpoint(a, b);
    const double half = factor * distance(a, b) / 2;
    const double across = 1 / pointSlope(a, b);
    return {pointAlongSlope(middle, across, half), pointAlongSlope(middle, across, -half)};
}

bool Utilities::hasNoPlainLimbSegment(const Figure& figure) {
    // A figure without segments also yields true.
    return std::none_of(figure.segments.begin(), figure.segments.end(), [](const Segment& s) {
        return s.type == Segment::Line && s.drawingStrokes.empty() && !s.polyfillPlaceholder;
    });
}

bool Utilities::isUnbranchedFigure(const Figure& figure) {
    int roots = 0;
    std::set<int> parents;
    for (const Segment& segment : figure.segments) {
        if (segment.parent == -1)
            ++roots;
        else if (!parents.insert(segment.parent).second)
            return false;
    }
    return roots <= 2;
}

std::vector<int> Utilities::leafSegmentIds(const Figure& figure) {
    std::set<int> parents;
    for (const Segment& segment : figure.segments)
        parents.insert(segment.parent);
    std::vector<int> leaves;
    // The leaves come out in the figure's segment order, which decides which arm counts as the
    // first one when reordering.
    for (const Segment& segment : figure.segments)
        if (!parents.contains(segment.id))
            leaves.push_back(segment.id);
    return leaves;
}

Figure Utilities::unbranchedSegmentOrder(Figure figure) {
    if (figure.segments.empty() || !isUnbranchedFigure(figure))
        return figure;
    const std::vector<int> leaves = leafSegmentIds(figure);
    if (leaves.empty() || leaves.size() > 2)
        return figure;
    // From the leaf up to its root; parents from a file may loop, so each
    // segment is passed once.
    const auto armOf = [&figure](int leaf) {
        std::vector<Segment> arm;
        std::set<int> seen;
        for (int id = leaf; id != -1 && seen.insert(id).second;) {
            const int index = figure.segmentIndex(id);
            if (index < 0)
                break;
            arm.push_back(figure.segments[std::size_t(index)]);
            id = arm.back().parent;
        }
        return arm;
    };
    std::vector<Segment> ordered;
    if (leaves.size() == 2) {
        // The second arm runs root to leaf, then the first arm leaf to root. With 3 hanging from 1
        // and 4 from 2, the leaves are 3 and 4 and the order becomes 2, 4, 3, 1.
        const std::vector<Segment> second = armOf(leaves[1]);
        ordered.assign(second.rbegin(), second.rend());
        const std::vector<Segment> first = armOf(leaves[0]);
        ordered.insert(ordered.end(), first.begin(), first.end());
    } else {
        // A single chain is followed from its root by looking up the child of the last segment
        // placed. A missing child, or one found twice, ends the walk with the figure unchanged
        // instead of looping.
        std::set<std::size_t> taken;
        for (int last = -1; ordered.size() < figure.segments.size();) {
            const auto next = std::find_if(figure.segments.begin(), figure.segments.end(),
                                           [&](const Segment& s) { return s.parent == last; });
            if (next == figure.segments.end() ||
                !taken.insert(std::size_t(next - figure.segments.begin())).second)
                return figure;
            ordered.push_back(*next);
            last = next->id;
        }
    }
    figure.segments = std::move(ordered);
    return figure;
}
