#pragma once

#include <QPointF>

#include <vector>

// One filled region: an outer contour and the holes cut out of it, in scene
// pixels. Contours are implicitly closed (the first point is not repeated).
struct BlobContourSet {
    std::vector<QPointF> outer;
    std::vector<std::vector<QPointF>> holes;

    friend bool operator==(const BlobContourSet&, const BlobContourSet&) = default;
};
