#pragma once

#include <QPointF>

#include <set>
#include <vector>

class Figure;
class Utilities;
struct Segment;

// Rig edits of one figure that need no Director: the host's own bone, its
// rig reset, and placing or removing bone segments.

// Shows an image or a clip, so it can carry a rig.
bool isPictureHost(const Segment& segment);
// The figure's segment with that id, or null.
Segment* rigSegment(Figure& figure, int id);

// Gives the host a picture record from its own vector and puts its own bone
// first when the list lacks it.
void ensureOwnBone(Segment& host);
// Back to no rig: the host takes its vector from the picture record again.
void clearRig(Segment& host);
// Curved chain, solver, mesh edge and rigidity of the source.
void copyRigSettings(Segment& target, const Segment& source);
// The host lists a bone whose segment exists and is neither the host nor its parent.
bool hostHasOtherBones(const Figure& figure, const Segment& host);
// The host's id and its other bones whose segment exists, sorted, no repeats.
std::vector<int> rigBoneIds(const Figure& figure, const Segment& host);
// Every bone id of the host, sorted, repeats kept.
std::vector<int> sortedBoneIds(const Segment& host);
// Some host of a with a twin in b carries bones on either side and the two
// sorted bone id lists differ.
bool rigBoneListsDiffer(const Figure& a, const Figure& b);

// The world point where the segment starts: its parent's end, or the figure's
// position; the figure's position without utilities.
QPointF rigBasePoint(const Figure& figure, const Segment& segment, const Utilities* utilities);
// Sets the segment's vector so that its end lies at the world point.
void placeSegmentEnd(Figure& figure, Segment& segment, const QPointF& point,
                     const Utilities* utilities);
// Adds every segment below id, depth first in segment order.
void collectDescendants(const Figure& figure, int id, std::set<int>& out);
// Erases the segments of `removed`; the others keep their world ends and hang
// on their nearest kept ancestor.
void removeSegmentsKeepingChildren(Figure& figure, const std::set<int>& removed,
                                   const Utilities* utilities);
