#pragma once

#include "model/DrawingSegmentLookup.h"
#include "model/SegmentGeometrySnapshot.h"

#include <QPointF>
#include <QRectF>

class Figure;
struct Segment;
class Utilities;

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

bool refreshDrawingSegment(Figure& figure, Segment& segment, const Utilities* utilities);
void refreshAllDrawingSegments(Figure& figure, const Utilities* utilities);
// Puts a new world-space drawing into ink local space along the line from
// start to end (x across, y along), then restores the segment's geometry.
void initInkLocalSpaceAlongAxis(Figure& figure, Segment& segment, const Utilities* utilities,
                                const QPointF& start, const QPointF& end,
                                const SegmentGeometrySnapshot& snapshot);
void initInkLocalSpaceOnLoad(Figure& figure, const Utilities* utilities);
void updateDrawingSegmentAnchors(Figure& figure, Segment& segment, const Utilities* utilities);
// Points the segment's vector at its drawing's end anchor.
void alignSegmentToDrawing(Figure& figure, Segment& segment, const Utilities* utilities);
void alignSegmentsToDrawings(Figure& figure, const Utilities* utilities);
// After the segment tree was rebuilt: anchors and rest bounds back, each
// drawing segment aimed at its old end. idMap maps old segment ids to new.
void restoreDrawingPlacements(Figure& figure, const Utilities* utilities,
                              const std::vector<DrawingPlacementSnapshot>& snapshots,
                              const std::map<int, int>& idMap);
// Turns the free drawings of the segment's descendants about its start.
void rotateChildDrawings(Figure& figure, int segmentId, double angle, Utilities* utilities);
void offsetUnanchoredDrawings(Figure& figure, const QPointF& offset);
// Gives every collapsed drawing segment (no usable anchor mapping) a
// downward vector as long as its drawing is high, so it can be measured.
void restoreDrawingSegmentLengths(Figure& figure, const Utilities* utilities);
