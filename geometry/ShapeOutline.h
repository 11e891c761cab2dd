#pragma once

#include "model/ThickCubic.h"

#include <QPainterPath>
#include <QPointF>
#include <QRectF>

#include <vector>

// The shape tool's closed outlines, shared by the tool, the canvas preview
// and the shape icons. Pieces carry pressures 1; rounding is a fraction 0..1.

// The outline of a shape type (0 ellipse, 1 rectangle, 2 diamond, 3 star or
// polygon, 4 heart; any other value an ellipse) fitted into the rectangle.
// Point rounding is 0..100; the star options feed type 3 only.
std::vector<ThickCubic> buildShapePath(int type, const QRectF& rect, double pointRounding,
                                       int starPoints, double starIndent);
// A regular polygon of 3..12 corners from the top, clockwise on screen; with
// an indent (0..90) above nothing, a star of twice as many, the odd ones
// pulled in toward the centre.
std::vector<QPointF> starPolygonPoints(QPointF centre, double radiusX, double radiusY, int points,
                                       double indent);
// A star indent that makes starPolygonPoints give a star.
bool isStarIndent(double indent);
// The polygon with its corners rounded; a star's inner (odd) corners stay sharp.
std::vector<ThickCubic> roundedPolygonPath(const std::vector<QPointF>& points, double rounding,
                                           bool star, double cornerFactor);
// One straight piece per edge, closed, with sharp corners.
std::vector<ThickCubic> straightPolygonPath(const std::vector<QPointF>& points);
std::vector<ThickCubic> roundedRectPath(const QRectF& rect, double rounding);
double cornerRadius(const std::vector<QPointF>& points, int index, double rounding,
                    double cornerFactor);
// One piece with pressures 1, sharp at the ends as asked.
ThickCubic cubicPiece(QPointF p0, QPointF cp1, QPointF cp2, QPointF p3, bool sharp0 = false,
                      bool sharp3 = false);
// The pieces as one closed painter path, for previews and icons.
QPainterPath closedCubicPath(const std::vector<ThickCubic>& pieces);
