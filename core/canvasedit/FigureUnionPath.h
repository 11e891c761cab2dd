#pragma once

#include <QPainterPath>
#include <QPoint>

#include <vector>

class Figure;
class Utilities;

// The fill of a filled figure: one closed area over its limbs, a convex hull
// or, for a simple chain, a polygon along it, grown by half the limb width.
QPainterPath figureFillPath(const Figure& figure, const Utilities& shapes);

QPainterPath figureHullPath(const Figure& figure, const Utilities& shapes);
QPainterPath figureChainPath(const Figure& figure, const Utilities& shapes);
QPainterPath inflateFigureFillPath(const Figure& figure, const QPainterPath& path);
// Andrew's monotone chain; collinear points drop out and the first point
// comes again at the end.
std::vector<QPoint> convexHull(std::vector<QPoint> points);
