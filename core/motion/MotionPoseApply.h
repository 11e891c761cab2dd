#pragma once

struct MotionPose;
struct MotionBinding;
class Figure;
class MotionMappingServices;

// Puts the pose on the figure: position, absolute segment angles (carrying
// the segments below that have none of their own), offsets, morph weights
// and the mouth's drawing. Segments the figure lacks are skipped.
void applyMotionPose(Figure& figure, const MotionPose& pose);

// Blink, turn, nod and expression values come as -1..1; this brings them
// into their morph channel's range. The mouth's values are already in
// channel units and stay as they are.
void scaleNormalisedMorphValues(MotionPose& pose, const Figure& figure,
                                const MotionBinding& binding,
                                const MotionMappingServices& services);
