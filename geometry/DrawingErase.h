#pragma once

#include "geometry/EraserCircle.h"
#include "geometry/StrokeWidthContext.h"

#include <QPainterPath>
#include <QPointF>

#include <cstdint>
#include <vector>

class Figure;
class Utilities;
struct DrawingAnchorMapping;
struct DrawingStroke;
struct Segment;
struct ThickCubic;

// The eraser on one segment's drawing strokes. Outlines are cut along their
// pieces, keeping what lies outside the eraser; fills lose area by polygon
// difference. Everything works on the pieces as stored: in drawing space on a
// segment in ink local space (the World variants map the eraser there first),
// in the world otherwise. Cut strokes keep their gaps in one piece list until
// splitStrokesAtGaps makes separate strokes of them.
//
// fallbackThickness is the figure's thickness (for strokes without their own);
// widthScale multiplies every erasing width (the figure's scale).

// Whether the region contains the point or meets its ink disc (radius half
// the width, at least 0.5).
bool regionCoversPoint(const QPainterPath& region, const QPointF& point, double width);

// The parts of the piece outside the eraser, in parameter order; the piece
// itself when nothing of it is covered, nothing when all of it is. Cut pieces
// have no corner flags.
std::vector<ThickCubic> cutCubicByCircle(const ThickCubic& cubic, const EraserCircle& circle,
                                         double baseWidth, const StrokeWidthContext& context,
                                         const Utilities* utilities);
std::vector<ThickCubic> cutCubicByRegion(const ThickCubic& cubic, const QPainterPath& region,
                                         double baseWidth, const StrokeWidthContext& context,
                                         const Utilities* utilities);

// Cut the unfilled strokes; true when anything changed. A stroke that loses a
// part is no longer closed; one that loses everything disappears.
bool eraseStrokesByCircle(std::vector<DrawingStroke>& strokes, const EraserCircle& circle,
                          double fallbackThickness, double widthScale,
                          const StrokeWidthContext& context);
bool eraseStrokesByRegion(std::vector<DrawingStroke>& strokes, const QPainterPath& region,
                          double fallbackThickness, double widthScale,
                          const StrokeWidthContext& context);
// Both erasers given in the world, mapped into drawing space.
bool eraseDrawingStrokes(std::vector<DrawingStroke>& strokes, const DrawingAnchorMapping& mapping,
                         const QPainterPath& worldRegion, const EraserCircle* worldCircle,
                         double fallbackThickness, double widthScale, const Segment* segment);

// Subtracts the region from the filled strokes' fills. A fill-only stroke is
// replaced by one fill-only stroke per piece left, the first keeping its id;
// a stroke with an outline becomes fill-only pieces with new ids followed by
// its outline, unfilled and without holes. True when a fill was touched.
bool eraseFillsByRegion(std::vector<DrawingStroke>& strokes, const QPainterPath& region,
                        double fallbackThickness, double widthScale, const Segment* segment);
bool eraseFillsByWorldRegion(std::vector<DrawingStroke>& strokes,
                             const DrawingAnchorMapping& mapping, const QPainterPath& worldRegion,
                             double fallbackThickness, double widthScale, const Segment* segment);
bool anyFillTouchesRegion(const std::vector<DrawingStroke>& strokes, const QPainterPath& region,
                          double fallbackThickness, double widthScale, const Segment* segment);
bool anyFillTouchesWorldRegion(const std::vector<DrawingStroke>& strokes,
                               const DrawingAnchorMapping& mapping, const QPainterPath& worldRegion,
                               double fallbackThickness, double widthScale, const Segment* segment);

// Splits strokes whose consecutive pieces no longer meet (beyond a gap limit
// that grows with the stroke's width and smoothing); the first part keeps the
// stroke id, later parts get new ones.
bool splitStrokesAtGaps(std::vector<DrawingStroke>& strokes, const Figure& figure,
                        const Segment* segment);

// Read-only tests; filled strokes are passed over with skipFilled.
bool strokesHitByCircle(const std::vector<DrawingStroke>& strokes, const EraserCircle& circle,
                        double fallbackThickness, double widthScale,
                        const StrokeWidthContext& context, bool skipFilled);
bool strokesHitByWorldCircle(const std::vector<DrawingStroke>& strokes,
                             const DrawingAnchorMapping& mapping, const EraserCircle& worldCircle,
                             double fallbackThickness, double widthScale, const Segment* segment,
                             bool skipFilled);
bool strokesHitByRegion(const std::vector<DrawingStroke>& strokes, const QPainterPath& region,
                        double fallbackThickness, double widthScale,
                        const StrokeWidthContext& context, bool skipFilled);
bool strokesHitByWorldRegion(const std::vector<DrawingStroke>& strokes,
                             const DrawingAnchorMapping& mapping, const QPainterPath& worldRegion,
                             double fallbackThickness, double widthScale, const Segment* segment,
                             bool skipFilled);

// One polyline of ink in scene coordinates that the eraser follows while it
// cuts strokes along an eraser curve.
struct EraseIntersectionCurve {
    std::int32_t figureId = -1;
    std::int32_t segmentId = -1;
    // -1 for a limb.
    std::int32_t strokeIndex = -1;
    std::int32_t chainIndex = -1;
    bool isLimb = false;
    bool closed = false;
    std::vector<QPointF> points;
    std::vector<double> widths;
    // Arc length from the first point to each point (0 at the first).
    std::vector<double> arcLengths;
    // Total arc length, the closing edge included for a closed curve.
    double length = 0.0;
    // Per point, the stroke piece and its parameter it was sampled at.
    std::vector<int> sampleCubics;
    std::vector<double> sampleParams;
};

// The stretch of a curve that one cut removes, as arc positions along it;
// with wraps it runs across the first point of a closed curve.
struct EraseCurveEdgeBounds {
    double start = 0.0;
    double end = 0.0;
    bool wraps = false;
    bool whole = false;
};

// Gathers candidate cut positions on a curve around a pivot length; every
// length starts at -1, meaning unset.
struct EdgeBoundsCollector {
    EdgeBoundsCollector(const EraseIntersectionCurve& curve, double pivot)
        : curve(&curve)
        , pivot(pivot) {}

    const EraseIntersectionCurve* curve;
    bool found = false;
    double largest = -1.0;
    double smallest = -1.0;
    double pivot;
    double largestAtOrBelowPivot = -1.0;
    double smallestAtOrAbovePivot = -1.0;

    // Records a candidate, clamped to the curve's length.
    void add(double length);
    // The cut around the pivot: the nearest candidates on both sides; on a
    // closed curve a missing side wraps, on an open one it runs to the end;
    // the whole curve when nothing was found or a wrap meets itself.
    EraseCurveEdgeBounds bounds() const;
};

// Whether the stroke is filled and its fill meets the region (in the space
// of its pieces); the fill's outline is taken at the erasing width.
bool fillTouchesRegion(const DrawingStroke& stroke, const QPainterPath& region,
                       double fallbackThickness, double widthScale, const Segment* segment);
