#pragma once

#include "model/DrawingStroke.h"

#include <QPointF>

#include <cstdint>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

// The drawings of drawn segments as they were when a drag of those segments
// began, by figure id and then segment id; the canvas draws the dragged
// segments from these.
struct InkPlacementCapture {
    template <typename T> using BySegment = std::unordered_map<int, std::map<int, T>>;

    bool active = false;
    double reference = -1.0;
    BySegment<std::vector<DrawingStroke>> strokes;
    BySegment<std::pair<QPointF, QPointF>> anchors;
    BySegment<QPointF> origins;
    BySegment<std::uint64_t> placements;
};
