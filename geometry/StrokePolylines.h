#pragma once

#include "model/DrawingStroke.h"
#include "model/ThickCubic.h"

#include <QPointF>

#include <vector>

class Figure;
class Utilities;
struct DrawingRenderOptions;
struct Segment;
struct WobbleKey;

// Cubic chains of drawing strokes as polylines, for fills, hit tests and shapes.

// Flattening qualities: fine (2 px of chord per point, 4..16 points a piece),
// coarse (6 px, 3..8) and adaptive (halving until flat, at most 8 deep).
enum FlattenQuality { FlattenFine = 0, FlattenCoarse = 1, FlattenAdaptive = 2 };

// The chain as one polyline, thinned at 0.25 px, without a repeated first point.
std::vector<QPointF> flattenCubicChain(const std::vector<ThickCubic>& cubics, int quality);

// The stroke's outer contour (closed when the stroke is closed or filled, or when
// its open ends nearly meet within the snap radius of max(width / 2, 1.5)),
// followed by its holes in order; contours of fewer than 3 points are left out.
std::vector<std::vector<QPointF>> drawingStrokeContours(const DrawingStroke& stroke, double width,
                                                        int quality);
std::vector<std::vector<QPointF>> drawingStrokeContoursPlain(const DrawingStroke& stroke,
                                                             double width);

// Whether the point lies inside the polylines filled with the winding rule;
// polylines of fewer than 3 points take no part.
bool polylinesContainPoint(const std::vector<std::vector<QPointF>>& polylines,
                           const QPointF& point);

// The stroke's contours at its render width, wobbled as closed outlines with an
// active key. A tapered segment's free drawing is bent by the taper; a tapered
// segment's mapped drawing (the options' mapping flag with a valid mapping)
// comes out in the world; everything else stays in the space of the pieces.
std::vector<std::vector<QPointF>>
drawingStrokePolylines(const Figure& figure, const DrawingStroke& stroke, const Segment* segment,
                       const WobbleKey* wobble, const DrawingRenderOptions& options, int quality);
// The stroke's contours in the world, placed as the segment places its drawing:
// along the spine, through the anchor mapping, or as they are. The outer
// contour first, then the holes.
std::vector<std::vector<QPointF>> drawingStrokeWorldPolylines(const Figure& figure,
                                                              const Segment& segment,
                                                              const DrawingStroke& stroke,
                                                              const WobbleKey* wobble,
                                                              Utilities* utilities);
