#pragma once

#include "geometry/BlobContourSet.h"
#include "model/DrawingStroke.h"

#include <QPainterPath>
#include <QPointF>
#include <QRectF>

#include <vector>

class Figure;
class Utilities;
struct FittedCubic;
struct Segment;

// Drawing strokes built from drawn polylines and polygons, and the small
// piece and chain operations shared by the geometry.

// How a stroke is built from a contour.
struct ContourStrokeOptions {
    enum Mode { Polygon = 0, Fitted = 1 };
    // Polygon: one straight corner piece per edge; Fitted: cubics fitted to the
    // closed chain within tolerance.
    int mode = Polygon;
    double tolerance = 1.0;
    // Simplification of the contour before building; 0 or less means 0.5.
    double smoothing = 0.5;
};

// One piece per fitted cubic, its end pressures read from the pressure profile
// at the cubic's span and the inner ones fitted to it; always with a new id.
DrawingStroke drawingStrokeFromFittedCubics(const std::vector<FittedCubic>& cubics,
                                            const std::vector<double>& pressureProfile);

// One straight piece per edge (controls at the thirds); end pressures clamped
// to 0..1, a missing one counting as 1. Fewer than 2 points give the default
// stroke without id.
DrawingStroke drawingStrokeFromPolyline(const std::vector<QPointF>& points,
                                        const std::vector<double>& pressures);

// One straight corner piece per polygon edge, closing edge included; edges of
// at most 1e-4 are skipped. Not marked closed. Fewer than 3 points give the
// default stroke without id.
DrawingStroke closedPolygonStroke(const std::vector<QPointF>& points);

// A stroke along one closed contour: fitted (mode 1, when the fit closes) or a
// polygon; the default stroke without id when fewer than 3 points remain.
DrawingStroke strokeFromContour(const std::vector<QPointF>& contour,
                                const ContourStrokeOptions& options);

// A filled, closed stroke of the region with the template's colour, brush,
// thickness, fill and join style, the region's holes as polygon holes, and a
// fresh id. Empty (no style, no id) when the outer contour gives nothing.
DrawingStroke strokeFromContours(const BlobContourSet& region, const DrawingStroke& style,
                                 const ContourStrokeOptions& options);

// The bounds of the stroke's world polylines; null without points.
QRectF drawingStrokeSampleBounds(const Figure& figure, const Segment& segment,
                                 const DrawingStroke& stroke, Utilities* utilities);

// The cubic's point at t in Bernstein form; t is not clamped.
QPointF evaluateCubicBezier(const ThickCubic& cubic, double t);

// Splits the piece at index at t, its second half inserted after it; every
// corner flag of both halves cleared. False for an index outside the chain.
bool insertAnchorInChain(std::vector<ThickCubic>& cubics, int index, double t);
// insertAnchorInChain with t clamped to [0.12, 0.88] (written back); t stays
// untouched for a bad index.
bool insertAnchorInChainClamped(std::vector<ThickCubic>& cubics, int index, double& t);

// One closed polygon per contour of 3 or more points, odd-even fill.
QPainterPath contoursToPath(const std::vector<std::vector<QPointF>>& contours);

// Even-odd containment in the outer contour; holes are not consulted.
bool pointInContour(const QPointF& point, const BlobContourSet& region);
