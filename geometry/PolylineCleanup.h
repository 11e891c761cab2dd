#pragma once

#include <QPointF>

#include <vector>

// Clean-ups of drawn polylines and contours before strokes are built from them.

// Keeps the first point and every later one farther than distance from the
// last kept one; a last kept point within distance of the first is dropped
// (a contour's closing duplicate).
std::vector<QPointF> thinPolylineByDistance(const std::vector<QPointF>& points, double distance);

// A closed contour thinned at 0.25 px and, for a positive tolerance, resampled
// evenly at that spacing and thinned again; empty when fewer than 3 points
// remain after resampling.
std::vector<QPointF> simplifyContour(const std::vector<QPointF>& points, double tolerance);
