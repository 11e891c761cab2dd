/*
 * Reads pressure off a profile or a polyline and fits the two inner pressures of a cubic to it.
 * Both kinds of source reach fitInnerPressures as a function of t, and it solves a two-by-two
 * least-squares system. refitPressuresFromPolyline joins the parts: it measures the points, gives
 * each cubic a stretch of that length in proportion to its chord, reads the end pressures there
 * and fits the inner ones between them.
 */
#include "geometry/PressureProfile.h"

#include "model/DrawingStroke.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <tuple>

std::pair<double, double> fitInnerPressures(double p0, double p3,
                                            const std::function<double(double)>& pressure,
                                            double maxPressure) {
    static constexpr double ts[] = {1.0 / 8, 2.0 / 8, 3.0 / 8, 4.0 / 8, 5.0 / 8,
                                    6.0 / 8, 7.0 / 8, 1.0 / 3, 2.0 / 3};
    double a11 = 0, a12 = 0, a22 = 0, r1 = 0, r2 = 0;
    for (double t : ts) {
        const double u = 1.0 - t;
        const double b1 = 3 * u * u * t;
        const double b2 = 3 * u * t * t;
        // The ends are fixed, so their share is taken off first and b1 and b2 only have to explain
        // the rest.
        const double r = pressure(t) - u * u * u * p0 - t * t * t * p3;
        a11 += b1 * b1;
        a12 += b1 * b2;
        a22 += b2 * b2;
        r1 += b1 * r;
        r2 += b2 * r;
    }
    const double det = a11 * a22 - a12 * a12;
    // Without a usable determinant the values lie on the line from p0 to p3: 0.2 and 0.8 give 0.4
    // and 0.6.
    if (std::fabs(det) < 1e-12)
        return {p0 + (p3 - p0) / 3, p0 + 2 * (p3 - p0) / 3};
    const double c1 = (r1 * a22 - r2 * a12) / det;
    const double c2 = (r2 * a11 - r1 * a12) / det;
    return {std::clamp(c1, 0.0, maxPressure), std::clamp(c2, 0.0, maxPressure)};
}

double pressureProfileAt(const std::vector<double>& profile, double t) {
    if (profile.empty())
        return 1.0;
    if (profile.size() == 1)
        return std::clamp(profile.front(), 0.0, 1.0);
    t = std::clamp(t, 0.0, 1.0);
    const double x = t * double(profile.size() - 1);
    // Five values at t = 0.6 give x = 2.4, so 40% of the way from value 2 to value 3. The upper
    // limit keeps i + 1 valid at t = 1, where x is the last index.
    const long i = std::clamp(long(std::floor(x)), 0L, long(profile.size()) - 2);
    const double v = profile[size_t(i)] + (profile[size_t(i) + 1] - profile[size_t(i)]) * (x - i);
    return std::clamp(v, 0.0, 1.0);
}

double polylinePressureAt(double totalLength, const std::vector<double>& cumulative,
                          const std::vector<double>& pressures, double x) {
    const size_t n = std::min(cumulative.size(), pressures.size());
    if (n == 0)
        return 1.0;
    x = std::clamp(x, 0.0, std::max(totalLength, 0.0));
    // The first point at or beyond x, so the stretch runs from i - 1 to i. With distances 0, 10,
    // 30 and x = 15, i is 2 and f is 0.25.
    const size_t i = size_t(std::lower_bound(cumulative.begin(), cumulative.begin() + long(n), x) -
                            cumulative.begin());
    double p;
    if (i == 0) {
        p = pressures.front();
    } else if (i >= n) {
        p = pressures[n - 1];
    } else {
        const double a = cumulative[i - 1];
        const double b = cumulative[i];
        const double f = b - a <= 1e-9 ? 0.0 : (x - a) / (b - a);
        p = (1 - f) * pressures[i - 1] + f * pressures[i];
    }
    return std::clamp(p, 0.0, 1.0);
}

// s0 and span are shares of the profile here, within 0..1, while the polyline variant takes
// distances.
std::pair<double, double> fitPressureControls(double p0, double p3,
                                              const std::vector<double>& profile, double s0,
                                              double span) {
    return fitInnerPressures(p0, p3, [&](double t) { return pressureProfileAt(profile, s0 + t * span); });
}

std::pair<double, double> fitPressureControlsOnPolyline(double p0, double p3, double totalLength,
                                                        const std::vector<double>& cumulative,
                                                        const std::vector<double>& pressures,
                                                        double s0, double span) {
    return fitInnerPressures(p0, p3, [&](double t) {
        return polylinePressureAt(totalLength, cumulative, pressures, s0 + t * span);
    });
}

void refitPressuresFromPolyline(DrawingStroke& stroke, const std::vector<QPointF>& points,
                                const std::vector<double>& pressures) {
    if (stroke.cubics.empty() || points.size() < 2 || pressures.size() != points.size())
        return;
    std::vector<double> cumulative{0.0};
    for (size_t i = 1; i < points.size(); ++i) {
        const QPointF d = points[i] - points[i - 1];
        cumulative.push_back(cumulative.back() + std::hypot(d.x(), d.y()));
    }
    const double total = cumulative.back();
    // All points coincide, so no piece can be matched to a distance; the last pressure goes
    // everywhere.
    if (total <= 1e-9) {
        const double h = std::clamp(pressures.back(), 0.0, 1.0);
        for (ThickCubic& c : stroke.cubics)
            c.pressure0 = c.pressureCp1 = c.pressureCp2 = c.pressure1 = h;
        return;
    }
    std::vector<double> chords{0.0};
    for (const ThickCubic& c : stroke.cubics) {
        const QPointF d = c.p3 - c.p0;
        chords.push_back(chords.back() + std::hypot(d.x(), d.y()));
    }
    const double chordTotal = chords.back();
    if (chordTotal <= 1e-9)
        return;
    for (size_t j = 0; j < stroke.cubics.size(); ++j) {
        ThickCubic& c = stroke.cubics[j];
        // Chords of 30 and 30 over a polyline of 100 give the second piece 50..100. Neighbours use
        // the same boundary value, so their pressures agree at the joint.
        const double s0 = std::clamp(chords[j] / chordTotal * total, 0.0, total);
        const double s1 = std::clamp(chords[j + 1] / chordTotal * total, 0.0, total);
        c.pressure0 = polylinePressureAt(total, cumulative, pressures, s0);
        c.pressure1 = polylinePressureAt(total, cumulative, pressures, s1);
        // Too short a stretch to fit, so the inner pressures go straight between the ends.
        if (s1 - s0 <= 1e-9) {
            c.pressureCp1 = c.pressure0 + (c.pressure1 - c.pressure0) / 3;
            c.pressureCp2 = c.pressure0 + 2 * (c.pressure1 - c.pressure0) / 3;
        } else {
            std::tie(c.pressureCp1, c.pressureCp2) = fitPressureControlsOnPolyline(
                c.pressure0, c.pressure1, total, cumulative, pressures, s0, s1 - s0);
        }
    }
}
