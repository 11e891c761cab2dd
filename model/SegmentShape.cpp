/*
 * Turns a shape's center and angle into one transform that rotates a path about (0, 0) before
 * moving it.
 */
#include "model/SegmentShape.h"

#include <QTransform>

bool SegmentShape::needsPlacement() const {
    return center != QPointF(0.0, 0.0) || rotationDegrees != 0.0;
}

QTransform SegmentShape::placement() const {
    if (!needsPlacement())
        return {};
    QTransform transform;
    transform.translate(center.x(), center.y());
    transform.rotate(rotationDegrees);
    return transform;
}
