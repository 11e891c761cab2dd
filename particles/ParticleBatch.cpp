/*
 * Builds the transform that takes scene points into a turned camera's unit square.
 */
#include "particles/ParticleBatch.h"

CameraSpaceMapping CameraSpaceMapping::of(const QRectF& cameraRect, double rotation) {
    CameraSpaceMapping mapping;
    // Returning here also keeps the divisions by width and height away from zero.
    if (cameraRect.width() <= 0 || cameraRect.height() <= 0)
        return mapping;
    mapping.enabled = true;
    mapping.cameraRect = cameraRect;
    mapping.rotation = rotation;
    // Undo the turn about the centre, then map the rectangle onto [0, 1]².
    const QPointF centre = cameraRect.center();
    // Leftmost applies first: a 200 by 100 camera's centre goes to (0, 0), (100, 50), then (0.5,
    // 0.5).
    mapping.sceneToUnit =
        QTransform::fromTranslate(-centre.x(), -centre.y()) * QTransform().rotate(-rotation) *
        QTransform::fromTranslate(centre.x() - cameraRect.left(), centre.y() - cameraRect.top()) *
        QTransform::fromScale(1.0 / cameraRect.width(), 1.0 / cameraRect.height());
    return mapping;
}
