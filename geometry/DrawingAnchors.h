#pragma once

#include "geometry/DrawingAnchorMapping.h"
#include "geometry/DrawingRenderOptions.h"
#include "geometry/SegmentGeometry.h"

#include <QPointF>
#include <QRectF>

#include <cstdint>
#include <vector>

class Figure;
class Utilities;
struct DrawingStroke;
struct Segment;
struct ThickCubic;

// A segment's drawing space carried onto its limb: the local anchors (fractions
// of the rest bounds) go to the segment's start and end joints, so the drawing
// follows every pose. An invalid mapping maps every point to itself.

// Invalid without a drawing space, without utilities, or when either anchor
// pair is at most 1e-6 apart.
DrawingAnchorMapping computeDrawingAnchorMapping(const Figure& figure, const Segment& segment,
                                                 const Utilities* utilities);

// With a segment, distances across the axis are scaled by its drawing
// thickness factor and its taper profile.
QPointF mapDrawingPointToWorld(const DrawingAnchorMapping& mapping, const QPointF& point,
                               const Segment* segment = nullptr);
// The exact inverse wherever the taper profile stays above 1e-6.
QPointF mapWorldPointToDrawing(const DrawingAnchorMapping& mapping, const QPointF& point,
                               const Segment* segment = nullptr);
ThickCubic mapCubicToWorld(const DrawingAnchorMapping& mapping, const ThickCubic& cubic,
                           const Segment* segment = nullptr);
// Copies with every point of the outline and the holes mapped; everything else kept.
DrawingStroke mapDrawingStrokeToWorld(const DrawingAnchorMapping& mapping,
                                      const DrawingStroke& stroke,
                                      const Segment* segment = nullptr);
DrawingStroke mapWorldStrokeToDrawing(const DrawingAnchorMapping& mapping,
                                      const DrawingStroke& stroke,
                                      const Segment* segment = nullptr);
// The segment's strokes in world space; plain copies without a drawing space
// or utilities.
std::vector<DrawingStroke> drawingStrokesInWorld(const Figure& figure, const Segment& segment,
                                                 const Utilities* utilities);

// Appends world points approximating the image of the local line a-b (whose
// mapped ends are A and B), halving it while it is longer than maxLength or
// its mapped middle strays more than maxDeviation, at most 8 levels deep. The
// caller appends A.
void mapDrawingLineAdaptive(const DrawingAnchorMapping& mapping, const Segment* segment,
                            const QPointF& a, const QPointF& b, const QPointF& A, const QPointF& B,
                            std::vector<QPointF>& out, double maxLength, double maxDeviation,
                            int depth);

// Per-sample axis transforms. The axis is the mapping's local anchors (in
// drawing space) or world anchors, else the segment's joints when figure and
// utilities are given; without an axis the point is returned unchanged.
// Spreads the point across the axis by the drawing thickness factor.
QPointF scalePointAcrossAxis(const QPointF& point, const Segment& segment,
                             const DrawingAnchorMapping* mapping, const Figure* figure,
                             const Utilities* utilities, bool localSpace);
// Pulls the point toward the axis by the taper profile where it projects.
QPointF taperPointAcrossAxis(const QPointF& point, const Segment& segment,
                             const DrawingAnchorMapping* mapping, const Figure* figure,
                             const Utilities* utilities, bool localSpace);
// Both on an axis found once (see segmentSampleAxis).
QPointF scalePointAcrossAxis(const QPointF& point, const Segment& segment, const SegmentAxis& axis);
QPointF taperPointAcrossAxis(const QPointF& point, const Segment& segment, const SegmentAxis& axis);

// How a segment's drawing is placed, with options pointing at the placement's
// own mapping. Copies point their options at their own mapping.
struct DrawingPlacement {
    DrawingAnchorMapping mapping;
    DrawingRenderOptions options;

    DrawingPlacement() = default;
    DrawingPlacement(const DrawingPlacement& other);
    DrawingPlacement& operator=(const DrawingPlacement& other);
};

// Ink-placed, mapped by the anchor mapping, or (without a drawing space or a
// valid mapping) free, bending with the limb's taper. Without utilities the
// shared instance is used.
DrawingPlacement drawingSegmentPlacement(const Figure& figure, const Segment& segment,
                                         Utilities* utilities = nullptr);
// Options that draw a segment's strokes in drawing space at their plain thickness.
DrawingRenderOptions localDrawingRenderOptions(const Figure& figure, const Segment& segment);
// A length in drawing space as world units under the options.
double scaleForDrawingRender(double length, const Segment* segment,
                             const DrawingRenderOptions& options);
// World bounds of the segment's ink; null when it has none.
QRectF drawingSegmentWorldBounds(const Figure& figure, const Segment& segment);

enum class DrawingAnchor { Start, End };
// Where the anchor lies in the world: its joint for a mapped drawing, the point
// at its fractions of the strokes' bounds for a free one, else the figure's
// position.
QPointF drawingAnchorWorldPoint(const Figure& figure, const Segment& segment, DrawingAnchor anchor);

// A fraction of a rectangle in drawing space as a fraction of the rest bounds;
// unchanged when either is unusable.
QPointF restFractionFromRectFraction(const QPointF& fraction, const QRectF& rect,
                                     const Segment& segment);

// Render-cache key of the mapping and the segment's thickness and taper; a
// fixed value for an invalid mapping.
std::uint64_t drawingMappingHash(const DrawingAnchorMapping& mapping, const Segment& segment);

// The local anchors, after the rest bounds are brought up to date; true
// when they are more than 1e-6 apart.
bool drawingAnchorsLocal(Figure& figure, Segment& segment, QPointF& start, QPointF& end);
bool drawingAnchorsWorld(Figure& figure, Segment& segment, const Utilities* utilities,
                         QPointF& start, QPointF& end);

// The anchors as fractions of a rectangle in drawing space; the defaults
// (0.5, 0) and (0.5, 1) when either falls outside it, the stored
// fractions when the rectangle or the rest bounds are unusable.
void anchorFractionsInRect(const Segment& segment, const QRectF& rect, QPointF& start,
                           QPointF& end);
