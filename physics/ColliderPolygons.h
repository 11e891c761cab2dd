#pragma once

#include <QPointF>
#include <QPolygonF>
#include <QTransform>

#include <optional>
#include <vector>

class Hub;
class Figure;
class Image;
struct Segment;

// The solid content of figures, clips and images as polygons in scene
// pixels, for colliders and ragdoll parts. Nothing here keeps state.

using ColliderPolygon = std::vector<QPointF>;

// Where a segment starts: its parent's end, or the figure position.
QPointF segmentStartPoint(const Figure& figure, const Segment& segment);
QPointF segmentEndPoint(const Figure& figure, const Segment& segment);
// Half the drawn stroke width of the segment, px.
double segmentHalfStroke(const Figure& figure, const Segment& segment);
// A limb neither curved nor bendy.
bool isStraightPlainLimb(const Segment& segment);

// Image pixels to scene pixels for an image of w x h shown by the segment
// from start to end; none when its anchors or the segment have no length.
std::optional<QTransform> imagePlacementTransform(const Segment& segment, QPointF start,
                                                  QPointF end, double w, double h);
// The project image the segment's image group shows; null when a lookup fails.
const Image* segmentImage(const Hub& hub, const Segment& segment);

std::vector<ColliderPolygon> figureColliderPolygons(Hub& hub, const Figure& figure);
std::vector<QPolygonF> clipColliderPolygons(Hub& hub, const Figure& figure, const Segment& segment);
std::vector<QPolygonF> imageColliderPolygons(const Hub& hub, const Segment& segment, QPointF start,
                                             QPointF end);

// More than 8 points thinned to 8, picked evenly by angle around their mean.
void reduceColliderPolygon(ColliderPolygon& points);
// The thinnest width of the polygon over its edges; 0 without an edge.
double polygonMinimumWidth(const ColliderPolygon& polygon);
