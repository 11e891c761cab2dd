#pragma once

#include <QPainterPath>

#include <vector>

class Figure;
class Utilities;

// The closed path (winding fill) through the listed corners of a figure: -1
// is the figure's origin, any other id the end of that segment; ids naming no
// segment are skipped. Between a curved segment and its parent the edge
// follows the segment's bend or bow, so a fill hugs the limbs.
QPainterPath figureOutlinePath(const Figure& figure, const std::vector<int>& memberIds,
                               const Utilities& utilities);
