#include "strokes/StrokeMesh.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double arcStep = 0.18;

QPointF unitOrZero(const QPointF& v) {
    const double length = std::hypot(v.x(), v.y());
    return length > 1e-6 ? v / length : QPointF();
}

} // namespace

void appendRibbonJoin(const QPointF& centre, double halfWidth, const QPointF& incoming,
                      const QPointF& outgoing, int join, InkMesh& mesh) {
    const QPointF d0 = unitOrZero(incoming);
    const QPointF d1 = unitOrZero(outgoing);
    if (d0.isNull() || d1.isNull())
        return;
    const double cross = d0.x() * d1.y() - d0.y() * d1.x();
    const double angle = std::atan2(cross, d0.x() * d1.x() + d0.y() * d1.y());
    if (std::abs(angle) < 0.001)
        return;
    const double s = cross > 0 ? -1.0 : 1.0;
    const double h = halfWidth;

    // The inner wedge closes the notch between the two segment quads.
    const std::uint32_t c = mesh.addVertex(centre);
    const std::uint32_t p0 = mesh.addVertex(centre + QPointF(d0.y(), -d0.x()) * (s * h));
    const std::uint32_t p1 = mesh.addVertex(centre + QPointF(d1.y(), -d1.x()) * (s * h));
    mesh.addTriangle(c, p0, p1);

    const QPointF q0 = centre + QPointF(-d0.y(), d0.x()) * (s * h);
    const QPointF q1 = centre + QPointF(-d1.y(), d1.x()) * (s * h);
    if (join == 0) {
        const int n = std::clamp(int(std::ceil(std::abs(angle) / arcStep)), 1, 64);
        const double theta0 = std::atan2(s * d0.x(), -s * d0.y());
        std::uint32_t previous = mesh.addVertex(q0);
        for (int k = 1; k <= n; ++k) {
            const double theta = theta0 + (double(k) / n) * angle;
            const std::uint32_t v =
                mesh.addVertex(centre + QPointF(std::cos(theta), std::sin(theta)) * h);
            mesh.addTriangle(c, previous, v);
            previous = v;
        }
        return;
    }
    const std::uint32_t outer0 = mesh.addVertex(q0);
    const std::uint32_t outer1 = mesh.addVertex(q1);
    if (join == 1 && std::abs(cross) >= 1e-9) {
        const QPointF miter = (d1 - d0) * (s * h / cross);
        if (std::isfinite(miter.x()) && std::isfinite(miter.y()) &&
            std::hypot(miter.x(), miter.y()) <= 6.0 * h) {
            const std::uint32_t tip = mesh.addVertex(centre + miter);
            mesh.addTriangle(c, outer0, tip);
            mesh.addTriangle(c, tip, outer1);
            return;
        }
    }
    mesh.addTriangle(c, outer0, outer1);
}

void appendRoundCap(const QPointF& centre, const QPointF& edgePoint, InkMesh& mesh) {
    const QPointF offset = edgePoint - centre;
    const double r = std::hypot(offset.x(), offset.y());
    if (r <= 1e-6)
        return;
    const double theta0 = std::atan2(-offset.y() / r, offset.x() / r);
    const int steps = std::clamp(int(std::ceil(std::numbers::pi / arcStep)), 8, 64);
    const std::uint32_t c = mesh.addVertex(centre);
    std::uint32_t previous = mesh.addVertex(edgePoint);
    for (int k = 1; k <= steps; ++k) {
        const double theta = theta0 + k * std::numbers::pi / steps;
        const std::uint32_t v =
            mesh.addVertex({centre.x() + r * std::cos(theta), centre.y() - r * std::sin(theta)});
        mesh.addTriangle(c, previous, v);
        previous = v;
    }
}
