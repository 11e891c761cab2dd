/*
 * Gives segment joint positions from two tables built once: segment ids to list indices, then each
 * segment's parent index, which the shared upward sum reads instead of searching by id.
 */
#include "geometry/SegmentEnds.h"

SegmentEnds::SegmentEnds(const Utilities& utilities, const Figure& figure)
    : m_utilities(utilities)
    , m_figure(figure) {
    const std::vector<Segment>& segments = figure.segments;
    m_indexOfId.reserve(segments.size());
    // try_emplace keeps the first index when an id occurs twice.
    for (std::size_t i = 0; i < segments.size(); ++i)
        m_indexOfId.try_emplace(segments[i].id, int(i));
    // Needs the finished id table, since a parent may stand later in the list than its child.
    m_parents.reserve(segments.size());
    for (const Segment& segment : segments)
        m_parents.push_back(segment.parent == -1 ? -1 : indexOf(segment.parent));
}

int SegmentEnds::indexOf(int segmentId) const {
    const auto found = m_indexOfId.find(segmentId);
    return found == m_indexOfId.end() ? -1 : found->second;
}

QPointF SegmentEnds::end(int index) const {
    // The pointer difference is a list index only because the sum visits elements of this very
    // vector.
    const Segment* first = m_figure.segments.data();
    return sumSegmentEnd(m_utilities, m_figure, m_figure.segments[std::size_t(index)], false,
                         [&](const Segment& s) { return m_parents[std::size_t(&s - first)]; });
}

QPointF SegmentEnds::start(int index) const {
    const int parent = parentOf(index);
    return parent >= 0 ? end(parent) : m_figure.location;
}
