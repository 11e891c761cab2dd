#pragma once

#include <QPointF>

#include <cstdint>
#include <vector>

// Ear clipping of one polygon with holes, for the fills where it beats the
// general tessellator several times over. rings holds the outer ring first,
// then its holes, in any winding; each hole is joined to the outer ring by a
// bridge edge, and the ear tests look only at reflex corners in level bands
// under the ear's box. indices receives three entries per triangle, counting
// points through the rings in order. The rings must not cross or overlap one
// another (touching at a shared vertex is fine), every hole must lie inside the
// outer ring and outside the other holes: ringsNestSimply checks exactly that.
// False for a coordinate that is not finite, when a hole finds no bridge or when
// no ear is left before the polygon is used up; indices then hold nothing useful.
// search says how an ear test finds the corners that could lie inside the ear:
// by walking the whole polygon or through level bands of its reflex corners;
// both cut the same ears, and by default the bands serve polygons of over 80
// points. Long thin shapes (combs, spirals) make ear clipping slow; with a
// workLimit it gives up, false, once it has visited and looked up that many
// corners (0: no limit).
enum class EarSearch { Automatic, Walk, Bands };
bool earClipRings(const std::vector<std::vector<QPointF>>& rings,
                  std::vector<std::uint32_t>& indices, EarSearch search = EarSearch::Automatic,
                  std::size_t workLimit = 0);

// Whether the rings form a polygon with holes that earClipRings fills exactly
// as the odd winding rule does: no two edges cross, overlap or touch except at
// vertices both share, every later ring lies inside the first and none lies
// inside another later ring.
bool ringsNestSimply(const std::vector<std::vector<QPointF>>& rings);
