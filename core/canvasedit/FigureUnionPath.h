#pragma once

#include <QPainterPath>
#include <QPoint>

#include <vector>

class Figure;
class Utilities;
struct Segment;

// The segment's shape as the figure brush paints it: for a limb painted with
// a solid or texture brush the outline is baked in, so that painting does not
// outline it again; for a stamp brush the samples its dabs follow, with their
// widths. Segments the brush does not paint (images, clips, rubber followers)
// keep the plain shape.
void bakeSegmentOutline(Figure& figure, Segment& segment, Utilities& shapes);

// The fill of a filled figure: one closed area over its limbs, a convex hull
// or, for a simple chain, a polygon along it, grown by half the limb width.
QPainterPath figureFillPath(const Figure& figure, const Utilities& shapes);

QPainterPath figureHullPath(const Figure& figure, const Utilities& shapes);
QPainterPath figureChainPath(const Figure& figure, const Utilities& shapes);
QPainterPath inflateFigureFillPath(const Figure& figure, const QPainterPath& path);
// Andrew's monotone chain; collinear points drop out and the first point
// comes again at the end.
std::vector<QPoint> convexHull(std::vector<QPoint> points);
