/*
 * Computes the scene points of the stroke transform box from its centre, half sizes and angle. The
 * handle list has a fixed order: 0 to 3 are the corners, 4 to 7 the edge middles and 8 the
 * rotation knob. An inactive box gives an empty list.
 */
#include "core/Director.h"
#include "core/canvasedit/CanvasInputService.h"

#include <cmath>

std::vector<QPointF> CanvasInputService::strokeBoxCorners() const {
    if (!strokeBox.active)
        return {};
    const double c = std::cos(strokeBox.angle);
    const double s = std::sin(strokeBox.angle);
    const double w = strokeBox.halfWidth;
    const double h = strokeBox.halfHeight;
    std::vector<QPointF> corners;
    for (const QPointF local : {QPointF(-w, -h), QPointF(w, -h), QPointF(w, h), QPointF(-w, h)})
        corners.push_back(strokeBox.centre +
                          QPointF(local.x() * c - local.y() * s, local.x() * s + local.y() * c));
    return corners;
}

std::vector<QPointF> CanvasInputService::strokeBoxHandles() const {
    std::vector<QPointF> handles = strokeBoxCorners();
    if (handles.empty())
        return handles;
    for (std::size_t i = 0; i < 4; ++i)
        handles.push_back((handles[i] + handles[(i + 1) % 4]) / 2);
    // The rotation knob sits 26 units beyond the top middle, away from the centre.
    const QPointF top = handles[4];
    const QPointF outward = top - strokeBox.centre;
    const double length = std::hypot(outward.x(), outward.y());
    // A box of no height has its top middle on the centre, so the direction comes from the angle
    // instead: at angle 0 that is (0, -1).
    const QPointF up = length > 1e-9
                           ? outward / length
                           : QPointF(std::sin(strokeBox.angle), -std::cos(strokeBox.angle));
    handles.push_back(top + up * 26.0);
    return handles;
}
