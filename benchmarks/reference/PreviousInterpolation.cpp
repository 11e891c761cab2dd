#include "reference/PreviousInterpolation.h"

#include "core/frames/Interpolation.h"

#include <cmath>
#include <numbers>
#include <utility>

namespace PreviousMethod {

namespace {

constexpr double pi = std::numbers::pi;

QPointF lerpPoint(const QPointF& a, const QPointF& b, double t) {
    return {lerp(a.x(), b.x(), t), lerp(a.y(), b.y(), t)};
}

double wrapPi(double d) {
    d += pi;
    if (!(std::abs(d) < 2.0 * pi))
        d = std::fmod(d, 2.0 * pi);
    if (d < 0.0)
        d += 2.0 * pi;
    return d - pi;
}

QPointF lerpHandle(const QPointF& end, const std::pair<double, double>& a,
                   const std::pair<double, double>& b, double t) {
    const double angle = a.first + wrapPi(b.first - a.first) * t;
    const double length = lerp(a.second, b.second, t);
    return end + length * QPointF(std::cos(angle), std::sin(angle));
}

} // namespace

ThickCubic interpolateThickCubic(const ThickCubic& a, const CubicHandlePolars& polarsA,
                                 const ThickCubic& b, const CubicHandlePolars& polarsB, double t) {
    ThickCubic r;
    r.p0 = lerpPoint(a.p0, b.p0, t);
    r.p3 = lerpPoint(a.p3, b.p3, t);
    r.cp1 =
        lerpHandle(r.p0, {polarsA.angle1, polarsA.length1}, {polarsB.angle1, polarsB.length1}, t);
    r.cp2 =
        lerpHandle(r.p3, {polarsA.angle2, polarsA.length2}, {polarsB.angle2, polarsB.length2}, t);
    r.pressure0 = lerp(a.pressure0, b.pressure0, t);
    r.pressureCp1 = lerp(a.pressureCp1, b.pressureCp1, t);
    r.pressureCp2 = lerp(a.pressureCp2, b.pressureCp2, t);
    r.pressure1 = lerp(a.pressure1, b.pressure1, t);
    const ThickCubic& near = t < 0.5 ? a : b;
    r.cornerP0 = near.cornerP0;
    r.cornerP3 = near.cornerP3;
    return r;
}

} // namespace PreviousMethod
