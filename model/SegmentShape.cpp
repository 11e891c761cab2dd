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

void SegmentShape::translate(QPointF offset) {
    start += offset;
    end += offset;
    midPoint += offset;
    sidePoint += offset;
    // A placed path moves with its centre; the others lie in the scene.
    if (needsPlacement()) {
        center += offset;
    } else {
        path.translate(offset);
        centerLine.translate(offset);
    }
    bakedOutline = QPainterPath();
    bakedOutlineValid = false;
    bakedSamples.clear();
    bakedSamplesValid = false;
}
