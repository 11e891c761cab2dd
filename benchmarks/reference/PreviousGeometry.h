#pragma once

#include "geometry/BlobContourSet.h"

#include <QPointF>

#include <vector>

// Copies of the polygon layer's union and fill as they were before they were
// sped up, kept as the benchmarks' reference side and for the tests that hold
// the faster code to the same results. Not part of the program.
namespace PreviousMethod {

std::vector<BlobContourSet> unionContourSets(const std::vector<BlobContourSet>& regions,
                                             double epsilon, double minArea);

// Utilities::simplifyClosedPolygon.
std::vector<QPointF> simplifyClosedPolygon(const std::vector<QPointF>& points, double tolerance);

} // namespace PreviousMethod
