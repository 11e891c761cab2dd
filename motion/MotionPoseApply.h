#pragma once

#include <map>
#include <set>
#include <vector>

struct MotionPose;
struct MotionBinding;
class Figure;
class Frame;
class MotionMappingServices;

// Puts the pose on the figure: position, absolute segment angles and lengths
// (carrying the segments below that have none of their own; the default
// figure's neck follows its torso), offsets, morph weights, the mouth's
// drawing and the drawing order. Segments the figure lacks are skipped. While
// a recording runs, `recordingStart` holds the layer's keys as it started:
// offsets are added to the segments there. Shapes are left to the caller's
// figure build.
void applyMotionPose(Figure& figure, const MotionPose& pose,
                     const std::vector<Frame>* recordingStart = nullptr);

// Reorders the segments by the depth of the segment each takes its depth
// from (its own, a linked one's or its nearest ancestor's), farthest first;
// segments without one, and those at or below a kept segment, stay in place.
void applyPoseDepthOrder(Figure& figure, const std::map<int, double>& depths,
                         const std::map<int, int>& depthLinks, const std::set<int>& keep);

// Blink, turn, nod and expression values come as -1..1; this brings them
// into their morph channel's range. The mouth's values are already in
// channel units and stay as they are.
void scaleLiveMorphValues(MotionPose& pose, const Figure& figure, const MotionBinding& binding,
                          const MotionMappingServices& services);
