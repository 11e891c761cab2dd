#pragma once

#include <QPointF>
#include <QVarLengthArray>

#include <memory>
#include <vector>

class Figure;
class FigureHandlePolars;

struct DrawingStroke;
struct Segment;

// Points along a stroke's cubics with their widths, and what pairing reads
// of them.
struct StrokeSamples {
    std::vector<QPointF> points;
    std::vector<double> widths;
    QPointF start;
    QPointF end;
    QPointF centroid;
    double length = 0.0;
};

// One stroke of a drawing segment for pairing: the stroke itself, which
// outlives the descriptor, and its samples, built on first use since strokes
// paired by id with equal cubic counts blend cubic by cubic and never read
// them. Small, so a segment of many strokes describes itself in little room.
struct StrokeDescriptor {
    const StrokeSamples& samples() const;

    const DrawingStroke* stroke = nullptr;
    // Its figure and segment, which give its width in world units: only the
    // samples read it.
    const Figure* figure = nullptr;
    const Segment* segment = nullptr;
    int index = 0;

private:
    // Out of line: most strokes never build theirs.
    mutable std::unique_ptr<StrokeSamples> m_samples;
};

// Rebuilds the strokes of a drawing segment of the in-between C (a copy of A)
// from A's and B's strokes: pairs by id then by shape cost, blends the
// pairs, fades the rest out and in, and orders them between their places.
// The handle polars of A's and B's cubics come from their memos when given.
void interpolateDrawingSegment(Figure& c, const Figure& a, const Figure& b, int segmentId, double t,
                               bool baking, FigureHandlePolars* polarsA = nullptr,
                               FigureHandlePolars* polarsB = nullptr);
// One descriptor per stroke of the segment that has a cubic, in place of
// what the list held.
void describeSegmentStrokes(const Figure& figure, int segmentId,
                            std::vector<StrokeDescriptor>& descriptors);
// count samples evenly spaced by arc length, widths alike.
void resampleStrokeSamples(const std::vector<QPointF>& points, const std::vector<double>& widths,
                           int count, std::vector<QPointF>& outPoints,
                           std::vector<double>& outWidths);
// A figure's drawing segment ids, held in place for the few a figure has:
// every figure of an in-between reads them, and a block of memory apiece
// cost more than the reading.
using DrawingSegmentIds = QVarLengthArray<int, 8>;
// Ids of the segments holding strokes, placeholders left out.
DrawingSegmentIds drawingSegmentIds(const Figure& figure);
// A's drawing segment ids, then B's not yet listed.
DrawingSegmentIds unionDrawingSegmentIds(const DrawingSegmentIds& idsA,
                                         const DrawingSegmentIds& idsB);
// The two figures draw the same strokes, within 0.5 units and 0.01 pressure;
// idsA and idsB are their drawingSegmentIds.
bool drawingsEqual(const Figure& a, const Figure& b, const DrawingSegmentIds& idsA,
                   const DrawingSegmentIds& idsB);
bool drawingSegmentsEqual(const Figure& a, const Figure& b, int segmentId);
