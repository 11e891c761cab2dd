#pragma once

#include <polyclipping/clipper.hpp>

#include <QPointF>

#include <vector>

// The integer grids of the polygon layer, private to ClipperUtil: scene
// coordinates are multiplied by the scale and rounded half away from zero.
namespace ClipperUtil::detail {

// Silhouettes, booleans and offsets work at 10000 units per pixel.
inline constexpr double kUnitsPerPixel = 10000.0;
// The convex collision pieces work at 1000.
inline constexpr double kMilliUnitsPerPixel = 1000.0;

// The scaled path; empty when a coordinate is not finite or too large for
// Clipper's exact arithmetic.
ClipperLib::Path scaledPath(const std::vector<QPointF>& contour, double scale);
std::vector<QPointF> unscaledContour(const ClipperLib::Path& path, double scale);

} // namespace ClipperUtil::detail
