#pragma once

#include <QPointF>

#include <vector>

// The drawing stroke whose anchors and handles the canvas shows for editing.
struct DrawingStrokeEditAnchor {
    bool active = false;
    int figureId = -1;
    int segmentId = -1;
    int strokeIndex = -1;
    // Scene positions of the anchors and handles shown.
    std::vector<QPointF> handles;
};
