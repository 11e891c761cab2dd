#include "core/Director.h"
#include "core/canvasedit/CanvasInputService.h"

#include <cmath>

std::vector<QPointF> CanvasInputService::transformBoxCorners() const {
    if (!transformBox.active)
        return {};
    const double c = std::cos(transformBox.angle);
    const double s = std::sin(transformBox.angle);
    const double w = transformBox.halfWidth;
    const double h = transformBox.halfHeight;
    std::vector<QPointF> corners;
    for (const QPointF local : {QPointF(-w, -h), QPointF(w, -h), QPointF(w, h), QPointF(-w, h)})
        corners.push_back(transformBox.centre +
                          QPointF(local.x() * c - local.y() * s, local.x() * s + local.y() * c));
    return corners;
}

std::vector<QPointF> CanvasInputService::transformBoxHandles() const {
    std::vector<QPointF> handles = transformBoxCorners();
    if (handles.empty())
        return handles;
    for (std::size_t i = 0; i < 4; ++i)
        handles.push_back((handles[i] + handles[(i + 1) % 4]) / 2);
    // The rotation knob sits 26 units beyond the top middle, away from the centre.
    const QPointF top = handles[4];
    const QPointF outward = top - transformBox.centre;
    const double length = std::hypot(outward.x(), outward.y());
    const QPointF up = length > 1e-9
                           ? outward / length
                           : QPointF(std::sin(transformBox.angle), -std::cos(transformBox.angle));
    handles.push_back(top + up * 26.0);
    return handles;
}
