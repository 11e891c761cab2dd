#pragma once

#include "geometry/Utilities.h"
#include "model/Figure.h"

#include <QPointF>

#include <cstddef>
#include <unordered_map>
#include <vector>

// The segment's end in the scene: what it and each ancestor add, summed from
// the segment up to the root, with the figure's origin added last.
// parentIndex(s) is the list index of s's parent, -1 when it has none. A
// parent chain from a file may be cyclic or dangling: it ends there.
template <typename ParentIndex>
QPointF sumSegmentEnd(const Utilities& utilities, const Figure& figure, const Segment& segment,
                      bool ownChord, ParentIndex parentIndex) {
    const double s = figure.scale;
    auto contribution = [&](const Segment& seg, bool straight) {
        if (seg.bendy && !straight)
            return utilities.bendySegmentVector(figure, seg).first;
        return QPointF(seg.dx * s, seg.dy * s);
    };
    QPointF sum = contribution(segment, ownChord);
    const Segment* current = &segment;
    for (std::size_t steps = 0; current->parent >= 0 && steps < figure.segments.size(); ++steps) {
        const int index = parentIndex(*current);
        if (index < 0)
            break;
        current = &figure.segments[std::size_t(index)];
        sum += contribution(*current, false);
    }
    return figure.location + sum;
}

// Segment ends of one figure for code that asks for many of them while its
// segments only turn or stretch: every parent is looked up once, not on each
// walk. Holds the figure; its segment list must keep its ids and order.
class SegmentEnds {
public:
    SegmentEnds(const Utilities& utilities, const Figure& figure);
    // As Figure::segmentIndex: the first segment with the id, -1 for none.
    int indexOf(int segmentId) const;
    // The list index of the segment's parent, -1 for a root or a missing one.
    int parentOf(int index) const { return m_parents[std::size_t(index)]; }
    // Utilities::segmentPosition of the segment at the index.
    QPointF end(int index) const;
    // Where the segment at the index starts: its parent's end, or the
    // figure's origin.
    QPointF start(int index) const;

private:
    const Utilities& m_utilities;
    const Figure& m_figure;
    std::unordered_map<int, int> m_indexOfId;
    std::vector<int> m_parents;
};
