#pragma once

#include <QPointF>

#include <vector>

// A closed polyline thinned at 0.25 px, without a last point that repeats the
// first (within 0.001).
std::vector<QPointF> thinnedLoop(const std::vector<QPointF>& points);
