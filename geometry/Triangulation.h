#pragma once

#include <QPointF>

#include <cstdint>
#include <vector>

// Triangulates rings (each implicitly closed; typically an outer contour then
// its holes) under the odd winding rule, so holes are left out however they
// are wound. points receives the ring points in ring order, followed by the
// points the triangulator adds where rings cross; indices receives three
// entries per triangle. False when no triangle results, when a coordinate is
// not finite or when the triangulator reports an error. The winding of the
// output triangles is not fixed. Rings that nest simply without meeting
// anywhere go through one sweep (sweepTriangulateRings), everything else
// through the GLU tessellator; the covered area is the same either way.
bool triangulateRings(const std::vector<std::vector<QPointF>>& rings, std::vector<QPointF>& points,
                      std::vector<std::uint32_t>& indices);
