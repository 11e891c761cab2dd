#pragma once

#include "geometry/BlobContourSet.h"

#include <QPointF>

#include <vector>

// Inputs the polygon benchmarks time, shared with the tests that check the
// faster code on exactly these shapes.

// Stroke outlines in rows of ten, each overlapping its neighbours.
std::vector<BlobContourSet> strokeRegions(int count);

// A wobbly outline of the given vertex count with 10 round holes of 24
// vertices inside it (740 and 5,240 vertices in all for 500 and 5,000).
std::vector<std::vector<QPointF>> outlineWithTenHoles(int outline);
