#pragma once

// Which segment's shape clips a segment, and where the segments that must
// wait for a late drawing pass (draw-over segments, fill-only clip hosts) go
// in a figure's drawing order.
class Figure;
struct Segment;

// A host whose mask takes its fill only: `ClipsChildren` with mask mode 1.
bool isFillOnlyClipHost(const Segment& segment);
// The index of the segment whose mask clips the segment: its clip target when
// set, not itself and present; else the nearest ancestor that clips its
// children; else the direct parent; -1 without a parent.
int clipParentIndex(const Figure& figure, const Segment& segment);
// The other id is the segment itself or one of its ancestors.
bool isAncestorOrSelf(const Figure& figure, int segmentId, int otherId);
// The host clips the segment, directly or as one of the (at most 8) enclosing
// clips-children ancestors above its clip host.
bool clipsThrough(const Figure& figure, const Segment& segment, int hostId);
// The last index of the host's clip group: the host itself or a draw-over or
// clipped segment of its subtree; -1 when none.
int lastSubtreeMemberIndex(const Figure& figure, int hostId);
// The last index of a segment the host clips (clipsThrough); -1 when none.
int lastClippedMemberIndex(const Figure& figure, int hostId);
// The position after which a fill-only host draws: its last segment in the
// late order, or the last segment clipped through it; -1 when none.
int fillOnlyDrawPosition(const Figure& figure, int hostId);
// A fill-only host unrelated to the segment draws before the position, or a
// draw-over clipped segment lies before it.
bool hasLateClipBefore(const Figure& figure, int position, int segmentId);
