/*
 * Computes the transform that carries a picture from its two anchors onto two joints, and from it
 * the upright box the picture covers. The bounds use the same transform as the placement, so the
 * two agree.
 */
#include "geometry/ImageSegmentPlacement.h"

#include "model/Segment.h"

#include <cmath>

bool imageSegmentPlacement(const Segment& segment, const QSizeF& size, const QPointF& startJoint,
                           const QPointF& endJoint, double thickness, QTransform& placement) {
    const QPointF a(size.width() * segment.imageStart().x(),
                    size.height() * segment.imageStart().y());
    const QPointF b(size.width() * segment.imageEnd().x(), size.height() * segment.imageEnd().y());
    const double r = std::hypot(b.x() - a.x(), b.y() - a.y());
    const double u = std::hypot(endJoint.x() - startJoint.x(), endJoint.y() - startJoint.y());
    // Guards the division by r and the angles, which mean nothing for coinciding points; placement
    // is left untouched.
    if (r <= 1e-6 || u <= 1e-6)
        return false;
    const double alpha = std::atan2(b.y() - a.y(), b.x() - a.x()) * 180.0 / M_PI;
    const double beta =
        std::atan2(endJoint.y() - startJoint.y(), endJoint.x() - startJoint.x()) * 180.0 / M_PI;
    // Each call applies before the earlier ones.
    placement = QTransform();
    placement.translate(startJoint.x(), startJoint.y());
    // Read from the bottom up: the anchor line is turned onto the x axis, stretched and mirrored
    // there, turned back, scaled and swung to the joints. With anchors 50 apart at 0 degrees and
    // joints 100 apart at 90 degrees, (50,0) becomes (100,0), then (0,100) from the start joint.
    placement.rotate(beta - alpha);
    placement.scale(u / r, u / r);
    placement.rotate(alpha);
    if (segment.flippedH)
        placement.scale(1, -1);
    if (segment.flippedV) {
        // Maps x to r - x, so with r = 50 a point at 10 goes to 40.
        placement.translate(r / 2, 0);
        placement.scale(-1, 1);
        placement.translate(-r / 2, 0);
    }
    placement.scale(1, thickness);
    placement.rotate(-alpha);
    return true;
}

QRectF imageSegmentPictureBounds(const Segment& segment, const QSizeF& size,
                                 const QPointF& startJoint, const QPointF& endJoint) {
    QTransform placement;
    if (size.isEmpty() ||
        !imageSegmentPlacement(segment, size, startJoint, endJoint, segment.thickness, placement))
        return {};
    const QPointF anchor(size.width() * segment.imageStart().x(),
                         size.height() * segment.imageStart().y());
    return placement.mapRect(QRectF(-anchor, size)).normalized();
}
