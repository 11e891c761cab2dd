#pragma once

#include <QPointF>

#include <cstdint>
#include <vector>

// Triangulates a polygon with holes in one sweep from top to bottom: the sweep
// checks that the rings nest simply while it cuts the polygon into pieces
// monotone in y, and each piece is then triangulated in linear time. rings
// holds the outer ring first, wound positively, then its holes, wound
// negatively; indices receives three entries per triangle, counting points
// through the rings in order, every triangle wound positively. Repeated points
// and straight corners are passed over. False, with indices empty, when a
// coordinate is not finite, when the outer ring has no area, when two edges
// cross or touch, when two rings share a point, or when a hole lies outside
// the outer ring or inside another hole: the caller then needs a triangulator
// that copes with such rings.
bool sweepTriangulateRings(const std::vector<std::vector<QPointF>>& rings,
                           std::vector<std::uint32_t>& indices);
