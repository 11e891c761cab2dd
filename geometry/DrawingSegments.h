#pragma once

#include "model/DrawingSegmentLookup.h"
#include "model/SegmentGeometrySnapshot.h"

#include <QPointF>
#include <QRectF>

class Figure;
struct Segment;

// A segment that holds drawing strokes is a drawing segment; its strokes live
// in the world or in the segment's drawing space. These are the records and
// predicates around that arrangement; the set-up and alignment operations are
// members of Figure and Segment.

// Where a drawing segment's drawing sat before the segment tree was rebuilt.
struct DrawingPlacementSnapshot {
    int segmentId = -1;
    QPointF worldStart;
    QPointF worldEnd;
    QPointF imageStart;
    QPointF imageEnd;
    QRectF inkRestBounds;
    bool inkLocalSpace = false;
    double thickness = 1.0;
};

// The difference b - a wrapped into [-pi, pi).
double wrapAngleDelta(double a, double b);
QPointF polarToVector(double angle, double length);

struct PolarVector {
    double angle = 0.0;
    double length = 0.0;
};
// The angle of v, else of the fallback when v is shorter than 1e-9, else 0.
PolarVector vectorToPolar(const QPointF& v, const QPointF& fallback);
