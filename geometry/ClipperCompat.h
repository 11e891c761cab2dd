#pragma once

#include <polyclipping/clipper.hpp>

#include <vector>

// What the polygon layer needs beyond Clipper 1: exact clean-ups of integer
// paths and the raw outline of a stroke whose width changes from vertex to
// vertex. Nothing here calls into Clipper; ClipperUtil does.
namespace ClipperCompat {

enum class OutlineJoin { Round, Miter, Square };

// Closed path without duplicate and exactly collinear points (180-degree spikes
// included); empty when fewer than 3 points remain.
ClipperLib::Path trimCollinear(const ClipperLib::Path& path);

// Removes, smallest first, every vertex that lies closer than epsilon to the
// line through its two neighbours, re-measuring the neighbours after each
// removal. Paths of fewer than 4 points come back unchanged; an open path keeps
// both ends.
ClipperLib::Path simplifyPath(const ClipperLib::Path& path, double epsilon, bool closed);

// Ramer-Douglas-Peucker over an open path (both ends kept); a point survives
// when its squared distance exceeds epsilon squared. Paths of fewer than 5
// points come back unchanged.
ClipperLib::Path ramerDouglasPeucker(const ClipperLib::Path& path, double epsilon);

// The raw offset outline of a polyline whose half width is given per vertex,
// built the way Clipper's offsetter builds it for a uniform width: each vertex
// is offset by its own half width along both adjacent edge normals, joined by
// an arc, a miter or a square cut of that radius (a round join that turns too
// little for an arc within the tolerance takes the one point where the offset
// edges meet); an open path gets round caps,
// a closed one two outlines in opposite senses (a ring). The polygons overlap
// themselves and must be united with the positive fill rule. Repeated points
// are merged first, keeping the larger half width. Half widths and tolerances
// are in path units; miterLimit is in multiples of the half width.
ClipperLib::Paths variableWidthOutline(const ClipperLib::Path& path,
                                       const std::vector<double>& halfWidths, OutlineJoin join,
                                       bool closed, double miterLimit, double arcTolerance);

} // namespace ClipperCompat
