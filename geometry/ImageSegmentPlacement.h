#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QTransform>

struct Segment;

// Lays a picture of the given size on a segment so that its start and end
// anchors (fractions of the picture) land on the two joints, the segment's
// thickness stretching it across the anchor line; FlippedV mirrors it across
// the middle of that line, FlippedH across the line itself. Maps picture
// pixels with the start anchor at the origin: draw the picture into
// (-start anchor, size). False when the anchors or the joints coincide.
bool imageSegmentPlacement(const Segment& segment, const QSizeF& size, const QPointF& startJoint,
                           const QPointF& endJoint, double thickness, QTransform& placement);

// The scene rectangle the picture covers when laid on the joints at the
// segment's thickness; null when it cannot be laid.
QRectF imageSegmentPictureBounds(const Segment& segment, const QSizeF& size,
                                 const QPointF& startJoint, const QPointF& endJoint);
