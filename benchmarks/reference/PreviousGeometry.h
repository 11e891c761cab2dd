#pragma once

#include "geometry/BlobContourSet.h"
#include "geometry/ClipperCompat.h"
#include "geometry/EarClipping.h"
#include "strokes/FillMesh.h"

#include <QPointF>

#include <vector>

// Copies of the polygon layer's union and fill as they were before they were
// sped up, kept as the benchmarks' reference side and for the tests that hold
// the faster code to the same results. Not part of the program.
namespace PreviousMethod {

std::vector<BlobContourSet> unionContourSets(const std::vector<BlobContourSet>& regions,
                                             double epsilon, double minArea);

// ClipperCompat::simplifyPath.
ClipperLib::Path simplifyPath(const ClipperLib::Path& path, double epsilon, bool closed);

// Utilities::simplifyClosedPolygon.
std::vector<QPointF> simplifyClosedPolygon(const std::vector<QPointF>& points, double tolerance);

// fillMeshWithHoles (the fill of fillMeshFromContours with holes), and the
// ear clipping and nesting test under it.
InkMesh fillMeshWithHoles(const std::vector<std::vector<QPointF>>& contours);
bool earClipRings(const std::vector<std::vector<QPointF>>& rings,
                  std::vector<std::uint32_t>& indices, EarSearch search = EarSearch::Automatic,
                  std::size_t workLimit = 0);
bool ringsNestSimply(const std::vector<std::vector<QPointF>>& rings);

} // namespace PreviousMethod
