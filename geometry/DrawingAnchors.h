#pragma once

#include "geometry/DrawingAnchorMapping.h"

class Figure;
class Utilities;
struct Segment;

// The mapping of a segment's drawing space onto its limb: the local anchors
// (fractions of the rest bounds) onto the segment's start and end. Invalid
// without a drawing space, without utilities, or when either anchor pair is
// at most 1e-6 apart.
DrawingAnchorMapping computeDrawingAnchorMapping(const Figure& figure, const Segment& segment,
                                                 const Utilities* utilities);
