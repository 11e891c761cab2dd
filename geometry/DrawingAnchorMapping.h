#pragma once

#include <QPointF>

// The unit axes and normals of both anchor pairs, and the local anchor distance.
struct DrawingAnchorBasis {
    QPointF localAxis{1, 0};
    QPointF localNormal{0, 1};
    QPointF worldAxis{1, 0};
    QPointF worldNormal{0, 1};
    double localLength = 0.0;
};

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

    // The default axes (x along, y across) when either anchor pair is at most
    // 1e-6 apart.
    DrawingAnchorBasis basis() const;
};
