#pragma once

#include "model/DrawingStroke.h"

#include <QPointF>

#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

// The drawings of drawn segments as they were when a drag of those segments
// began, by figure id and then segment id: the canvas draws the dragged
// segments from these, and ink placement maps from these sources instead of
// the segments' changing geometry until the drag ends.
struct InkPlacementCapture {
    template <typename T> using BySegment = std::unordered_map<int, std::map<int, T>>;

    // The recorded value of a segment; null when none was.
    template <typename T>
    static const T* find(const BySegment<T>& map, int figureId, int segmentId) {
        const auto figure = map.find(figureId);
        if (figure == map.end())
            return nullptr;
        const auto segment = figure->second.find(segmentId);
        return segment == figure->second.end() ? nullptr : &segment->second;
    }

    bool active = false;
    // Length of the selected segment at capture time; -1 for none.
    double reference = -1.0;
    BySegment<std::vector<DrawingStroke>> strokes;
    // The drawing's root and tip: in drawing space for a segment with a
    // reference rectangle, else in the scene.
    BySegment<std::pair<QPointF, QPointF>> anchors;
    // The first point of the segment's spine.
    BySegment<QPointF> spineAnchors;
    // Where on the spine the drawing's root sat (normalised).
    BySegment<double> startParameters;
};
