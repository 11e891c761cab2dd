#include "reference/PreviousInterpolation.h"

#include "core/frames/Interpolation.h"

#include <cmath>

namespace PreviousMethod {

namespace {

QPointF turnedHandle(const QPointF& end, double angleA, double lengthA, double angleB,
                     double lengthB, double t) {
    const double angle = handleTurnAngle(angleA, angleB, t);
    const double length = lerp(lengthA, lengthB, t);
    return end + length * QPointF(std::cos(angle), std::sin(angle));
}

} // namespace

ThickCubic interpolateThickCubic(const ThickCubic& a, const CubicHandlePolars& polarsA,
                                 const ThickCubic& b, const CubicHandlePolars& polarsB, double t) {
    // Ends, pressures and corners as the blend takes them now: only the
    // handles' turn was taken otherwise.
    ThickCubic r = ::interpolateThickCubic(a, polarsA, b, polarsB, t);
    r.cp1 = turnedHandle(r.p0, polarsA.angle1, polarsA.length1, polarsB.angle1, polarsB.length1, t);
    r.cp2 = turnedHandle(r.p3, polarsA.angle2, polarsA.length2, polarsB.angle2, polarsB.length2, t);
    return r;
}

} // namespace PreviousMethod
