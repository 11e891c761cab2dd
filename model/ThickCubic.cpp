/*
 * Evaluates, splits and compares a cubic whose pen pressure follows its own Bernstein blend over
 * the same parameter as the points. One template splits both, so the halves keep the original's
 * shape and pressure. Pressure lookups clamp t and floor the result at zero, while pointAt and
 * splitAt use t as given.
 */
#include "model/ThickCubic.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// The seven points of a cubic split at t: the first half is 0..3, the second 3..6.
template <typename T> std::array<T, 7> deCasteljau(T a, T b, T c, T d, double t) {
    auto lerp = [t](T u, T v) { return u + (v - u) * t; };
    const T ab = lerp(a, b), bc = lerp(b, c), cd = lerp(c, d);
    const T abc = lerp(ab, bc), bcd = lerp(bc, cd);
    // Index 3 is the value at t, shared by both halves: 0, 0, 1, 1 at t = 0.5 gives 0, 0, 0.25,
    // 0.5, 0.75, 1, 1.
    return {a, ab, abc, lerp(abc, bcd), bcd, cd, d};
}

} // namespace

QPointF ThickCubic::pointAt(double t) const {
    const double u = 1 - t;
    return u * u * u * p0 + 3 * u * u * t * cp1 + 3 * u * t * t * cp2 + t * t * t * p3;
}

double ThickCubic::pressureAt(double t) const {
    t = std::clamp(t, 0.0, 1.0);
    const double u = 1 - t;
    const double p = u * u * u * pressure0 + 3 * u * u * t * pressureCp1 +
                     3 * u * t * t * pressureCp2 + t * t * t * pressure1;
    return std::max(p, 0.0);
}

void ThickCubic::splitAt(double t, ThickCubic& first, ThickCubic& second) const {
    const auto p = deCasteljau(p0, cp1, cp2, p3, t);
    const auto q = deCasteljau(pressure0, pressureCp1, pressureCp2, pressure1, t);
    first = ThickCubic{p[0], p[1], p[2], p[3], q[0], q[1], q[2], q[3], cornerP0, false};
    // Pass an object other than this piece as `first`: writing it clears its cornerP3, which is
    // read only here.
    second = ThickCubic{p[3], p[4], p[5], p[6], q[3], q[4], q[5], q[6], false, cornerP3};
}

bool ThickCubic::nearlyEqual(const ThickCubic& other, double epsilon) const {
    const double a[12] = {p0.x(), p0.y(), cp1.x(),   cp1.y(),     cp2.x(),     cp2.y(),
                          p3.x(), p3.y(), pressure0, pressureCp1, pressureCp2, pressure1};
    const double b[12] = {other.p0.x(),    other.p0.y(),      other.cp1.x(),     other.cp1.y(),
                          other.cp2.x(),   other.cp2.y(),     other.p3.x(),      other.p3.y(),
                          other.pressure0, other.pressureCp1, other.pressureCp2, other.pressure1};
    // The negated test makes a NaN difference count as unequal; testing for `> epsilon` would let
    // it pass.
    for (int i = 0; i < 12; ++i)
        if (!(std::fabs(a[i] - b[i]) <= epsilon))
            return false;
    return true;
}

// A point off by 3 in x and 4 in y is 5 away, so a tolerance of 4 rejects it here, while the
// per-axis overload accepts it with an epsilon of 4.
bool ThickCubic::nearlyEqual(const ThickCubic& other, double pointTolerance,
                             double pressureTolerance) const {
    const auto near = [pointTolerance](const QPointF& a, const QPointF& b) {
        return std::hypot(a.x() - b.x(), a.y() - b.y()) <= pointTolerance;
    };
    const auto close = [pressureTolerance](double a, double b) {
        return std::fabs(a - b) <= pressureTolerance;
    };
    return near(p0, other.p0) && near(cp1, other.cp1) && near(cp2, other.cp2) &&
           near(p3, other.p3) && close(pressure0, other.pressure0) &&
           close(pressureCp1, other.pressureCp1) && close(pressureCp2, other.pressureCp2) &&
           close(pressure1, other.pressure1);
}

double ThickCubic::maxPressure() const {
    // Controls between the ends (every drawn polyline piece) keep the curve
    // between them: the larger end is the largest sample.
    const double low = std::min(pressure0, pressure1);
    const double high = std::max(pressure0, pressure1);
    if (pressureCp1 >= low && pressureCp1 <= high && pressureCp2 >= low && pressureCp2 <= high)
        return std::max(high, 0.0);
    // A control outside the ends' range can lift the peak above both: pressures 0, 1, 1, 0 reach
    // 0.75 at t = 0.5, the sample at k = 4.
    double best = 0.0;
    for (int k = 0; k <= 8; ++k)
        best = std::max(best, pressureAt(k / 8.0));
    return best;
}
