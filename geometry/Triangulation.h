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
// output triangles is not fixed. Polygons of up to 6,000 points whose rings
// nest simply are ear clipped unless that takes too long, everything else
// goes through the GLU tessellator; the covered area is the same either way.
// A caller that has already found that the rings nest simply (ringsNestSimply)
// says so with nested, and the check is not repeated.
bool triangulateRings(const std::vector<std::vector<QPointF>>& rings, std::vector<QPointF>& points,
                      std::vector<std::uint32_t>& indices, bool nested = false);
