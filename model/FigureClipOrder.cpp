/*
 * Works out the clip relations between a figure's segments from their ids and flags, and turns
 * them into positions in the stacking order. clipParentIndex picks the one host that cuts a
 * segment, and clipsThrough climbs from that host to wider ones. The membership tests built on
 * them feed lastIndexOf, whose answers are indices into figure.segments. Nothing is cached or
 * changed, so an index holds only until the segment list changes.
 */
#include "model/FigureClipOrder.h"

#include "model/Figure.h"

namespace {

// Walks from a segment's parent upwards; the bound keeps a parent cycle from
// a damaged file finite.
template <typename Visit>
void forEachAncestor(const Figure& figure, const Segment& segment, Visit visit) {
    // A true from the visitor stops the walk, as does a parent id the figure lacks. An intact
    // chain has fewer ancestors than the figure has segments, so the bound never cuts one short.
    int parentId = segment.parent;
    for (std::size_t steps = 0; parentId != -1 && steps <= figure.segments.size(); ++steps) {
        const int index = figure.segmentIndex(parentId);
        if (index < 0)
            return;
        const Segment& parent = figure.segments[std::size_t(index)];
        if (visit(index, parent))
            return;
        parentId = parent.parent;
    }
}

} // namespace

bool isFillOnlyClipHost(const Segment& segment) {
    return segment.clipsChildren && segment.clipMaskMode == 1;
}

int clipParentIndex(const Figure& figure, const Segment& segment) {
    if (segment.clipTargetId != -1 && segment.clipTargetId != segment.id) {
        const int target = figure.segmentIndex(segment.clipTargetId);
        if (target >= 0)
            return target;
    }
    int host = -1;
    forEachAncestor(figure, segment, [&](int index, const Segment& ancestor) {
        if (!ancestor.clipsChildren)
            return false;
        host = index;
        return true;
    });
    if (host >= 0)
        return host;
    // The direct parent serves even when it does not clip its children, so a result from here does
    // not prove that clipsChildren is set on the host.
    return segment.parent == -1 ? -1 : figure.segmentIndex(segment.parent);
}

bool isAncestorOrSelf(const Figure& figure, int segmentId, int otherId) {
    // Equal ids match before any lookup, even for an id the figure lacks.
    if (segmentId == otherId)
        return true;
    const int index = figure.segmentIndex(segmentId);
    if (index < 0)
        return false;
    bool found = false;
    forEachAncestor(figure, figure.segments[std::size_t(index)],
                    [&](int, const Segment& ancestor) { return found = ancestor.id == otherId; });
    return found;
}

bool clipsThrough(const Figure& figure, const Segment& segment, int hostId) {
    if (hostId < 0 || hostId == segment.id || !segment.clipToParent || segment.drawOver ||
        (segment.parent == -1 && segment.clipTargetId == -1))
        return false;
    const int hostIndex = clipParentIndex(figure, segment);
    if (hostIndex < 0)
        return false;
    const Segment* host = &figure.segments[std::size_t(hostIndex)];
    if (host->id == hostId)
        return true;
    // With A above B above a clipped segment, A and B both clipping their children, B is the
    // direct host and the first round reaches A. Only parents are climbed here; a clip target set
    // on the host plays no part.
    for (int level = 0; level < 8; ++level) {
        const Segment* next = nullptr;
        forEachAncestor(figure, *host, [&](int index, const Segment& ancestor) {
            if (!ancestor.clipsChildren)
                return false;
            next = &figure.segments[std::size_t(index)];
            return true;
        });
        if (!next)
            return false;
        if (next->id == hostId)
            return true;
        host = next;
    }
    return false;
}

namespace {

bool isSubtreeMember(const Figure& figure, const Segment& segment, int hostId) {
    return (segment.id == hostId || segment.drawOver || segment.clipToParent) &&
           isAncestorOrSelf(figure, segment.id, hostId);
}

template <typename Member> int lastIndexOf(const Figure& figure, Member member) {
    // Decrementing inside the test lets the unsigned index reach 0 without wrapping, and an empty
    // list skips the loop.
    for (std::size_t i = figure.segments.size(); i-- > 0;)
        if (member(figure.segments[i]))
            return int(i);
    return -1;
}

} // namespace

int lastSubtreeMemberIndex(const Figure& figure, int hostId) {
    return lastIndexOf(figure,
                       [&](const Segment& s) { return isSubtreeMember(figure, s, hostId); });
}

int lastClippedMemberIndex(const Figure& figure, int hostId) {
    return lastIndexOf(figure, [&](const Segment& s) { return clipsThrough(figure, s, hostId); });
}

int fillOnlyDrawPosition(const Figure& figure, int hostId) {
    // The clipsThrough half adds segments outside the subtree that name the host as clip target.
    // With the host at 2, a draw-over child at 5 and such a segment at 7, the result is 7, or 5 if
    // the one at 7 is clipped and has ignoreFillOnly set.
    return lastIndexOf(figure, [&](const Segment& s) {
        return !(s.ignoreFillOnly && s.clipToParent) &&
               (isSubtreeMember(figure, s, hostId) || clipsThrough(figure, s, hostId));
    });
}

bool hasLateClipBefore(const Figure& figure, int position, int segmentId) {
    for (std::size_t i = 0; i < figure.segments.size(); ++i) {
        const Segment& segment = figure.segments[i];
        if (int(i) < position && segment.drawOver && segment.clipToParent)
            return true;
        if (!isFillOnlyClipHost(segment) || segment.segGroupId != -1 ||
            isAncestorOrSelf(figure, segmentId, segment.id))
            continue;
        // The host's late position counts, not its own index: a host at 1 whose last clipped
        // segment is at 3 matters to position 5 but not to position 3.
        const int drawPosition = fillOnlyDrawPosition(figure, segment.id);
        if (drawPosition >= 0 && drawPosition < position)
            return true;
    }
    return false;
}
