#pragma once

#include <QPointF>

// The similarity that carries a segment's drawing space onto its limb: the two
// anchors in drawing space and in the world, the world-over-local scale and
// the segment's flips.
struct DrawingAnchorMapping {
    bool valid = false;
    QPointF localStart;
    QPointF localEnd;
    QPointF worldStart;
    QPointF worldEnd;
    double scale = 1.0;
    bool flipH = false;
    bool flipV = false;
};
