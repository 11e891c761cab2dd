#pragma once

class Figure;
struct Segment;

// The in-between state of one segment present in both keys (same id):
// blends a's pose, paint and shape with b's into r, which holds a copy of a
// (its strokes left as they are) and is another object than a and b.
void interpolateSegmentInto(Segment& r, const Segment& a, const Segment& b, double t);
// For a drawing segment both keys draw in: a root drawing's length and angle
// from its world geometry, and the drawing space's rest bounds and anchors.
void interpolateDrawingSegmentFrame(Figure& result, const Figure& a, const Figure& b,
                                    int segmentId, double t);
// World start to world end over the figure's scale.
double segmentUnscaledLength(const Figure& figure, const Segment& segment);
// World angle of the segment less its parent's, folded into [-pi, pi].
double segmentAngleToParent(const Figure& figure, const Segment& segment);
