/*
 * Captures a freehand stroke as two parallel vectors, points and pressures, where index i in both
 * describes the same sample. A stroke starts with beginStroke, which empties both and starts the
 * stabilizer chosen by m_mode; addPoint then filters each sample, and finishStroke drains the
 * stabilizer and corrects the ends. A set m_leadingPressureSettled means the early pressures are
 * final, and displayPressures depends on it. The free functions at the end work on plain point
 * lists and need no Drawing.
 */
#include "strokes/Drawing.h"
#include "geometry/PointMath.h"
#include "geometry/Utilities.h"

#include <algorithm>
#include <cmath>

using namespace PointMath;

namespace {

// Going past captureLimit stored points triggers thinning; leadingSampleCount is how many samples
// are judged together for a pen-down pressure spike.
constexpr std::size_t captureLimit = 2000;
constexpr std::size_t leadingSampleCount = 20;

// The 0.05 floor means a stored pressure is never zero, however light the input.
double clampPressure(double pressure) {
    return std::clamp(pressure, 0.05, 1.0);
}

// Returns 0 when either edge is almost zero length, so repeated points don't count as a turn.
// Rounding can push the cosine just past 1, where acos would give NaN, hence the clamp.
double angleBetweenDegrees(const QPointF& a, const QPointF& b) {
    const double la = lengthOf(a);
    const double lb = lengthOf(b);
    if (la < 1e-6 || lb < 1e-6)
        return 0.0;
    const double c = std::clamp((a.x() * b.x() + a.y() * b.y()) / (la * lb), -1.0, 1.0);
    return std::acos(c) * 57.29577951308232;
}

} // namespace

// A QObject can't be copied, so the base starts fresh, without parent or connections. The members
// not listed take their default values.
Drawing::Drawing(const Drawing& other)
    : QObject()
    , m_points(other.m_points)
    , m_pressures(other.m_pressures) {}

void Drawing::setStabilizer(int kind, int amount) {
    if (amount <= 0) {
        m_mode = -1;
        return;
    }
    const int x = std::min(amount, 100);
    if (kind == 1) {
        m_stringLength = stringStabilizerLength(x);
        m_mode = m_stringLength > 0 ? 1 : -1;
    } else {
        // A higher amount gives a smaller factor: 50 gives 0.54 and 100 gives 0.08, so the factor
        // never reaches zero.
        m_lerpFactor = 1.0 - 0.92 * (x / 100.0);
        m_mode = m_lerpFactor < 1.0 ? 0 : -1;
    }
}

// Zero turns the distance filter in addPoint off, since no squared step is below zero. The same
// value scales the dead zone, jump limit and speed response in preSmoothed.
void Drawing::setMinPointDistance(double distance) {
    m_minPointDistance = std::clamp(distance, 0.0, 64.0);
}

// Stroke samples enter through here, which keeps the two vectors equally long and the pressures
// clamped.
void Drawing::store(const QPointF& point, double pressure) {
    m_points.push_back(point);
    m_pressures.push_back(clampPressure(pressure));
}

IncrementalStabilizer* Drawing::activeStabilizer() {
    if (m_mode == 0 && m_lerpStabilizer.active)
        return &m_lerpStabilizer;
    if (m_mode == 1 && m_stringStabilizer.active)
        return &m_stringStabilizer;
    return nullptr;
}

// The stabilizer not chosen is reset, so no state from an earlier stroke survives in it. The press
// point itself is stored unfiltered.
void Drawing::beginStroke(const QPointF& point, double pressure, quint64 timestampUs) {
    m_points.clear();
    m_pressures.clear();
    m_leadingPressureSettled = false;
    m_lastTimestamp = timestampUs;
    m_preSmoothHasPoint = false;

    if (m_mode == 1) {
        m_stringStabilizer.begin(point, pressure, m_stringLength);
        m_lerpStabilizer.reset();
    } else {
        m_stringStabilizer.reset();
        if (m_mode == 0) {
            m_lerpStabilizer.begin(point, pressure,
                                   m_lerpFactor > 0 ? std::min(m_lerpFactor, 1.0) : 1.0);
        } else {
            m_lerpStabilizer.reset();
        }
    }
    store(point, pressure);
}

// Eases towards the pointer by a share that grows with speed, so slow movement is smoothed more
// than fast movement. The first sample after beginStroke passes through unchanged and becomes the
// reference.
QPointF Drawing::preSmoothed(const QPointF& point, double dt) {
    if (!m_preSmoothHasPoint) {
        m_preSmoothPoint = point;
        m_preSmoothHasPoint = true;
        return point;
    }
    const double d = lengthOf(point - m_preSmoothPoint);
    const double r = m_minPointDistance;
    if (d <= 1e-9 || d <= std::max(0.55 * r, 0.0))
        return m_preSmoothPoint; // dead zone against hand tremor
    // With a minimum distance of 2, moves up to 1.1 are ignored and moves beyond 16 are taken
    // whole; smaller distances still need more than 12 to count as a jump.
    if (d > std::max(8.0 * r, 12.0)) {
        m_preSmoothPoint = point; // a jump is taken as it is
        return point;
    }
    // Without a usable time step, 120 samples per second are assumed. With a minimum distance of
    // 2, a speed of 50 or less gives a share of 0.18, and 900 or more gives 0.68.
    const double speed = dt > 0 ? d / dt : 120.0 * d;
    const double e = std::clamp((2.0 / std::max(r, 0.01) * speed - 50.0) / 850.0, 0.0, 1.0);
    const double g = 0.18 + 0.5 * e;
    m_preSmoothPoint += (point - m_preSmoothPoint) * g;
    return m_preSmoothPoint;
}

void Drawing::addPoint(const QPointF& point, double pressure, quint64 timestampUs) {
    double dt = 0.0;
    // A zero timestamp means no time is known. Equal or backward timestamps also leave dt at 0,
    // which avoids a wrapped unsigned difference.
    if (timestampUs != 0 && m_lastTimestamp != 0 && m_lastTimestamp < timestampUs)
        dt = double(timestampUs - m_lastTimestamp) / 1e6;
    if (timestampUs != 0)
        m_lastTimestamp = timestampUs;

    const QPointF used = preSmoothing ? preSmoothed(point, dt) : point;

    // A mouse press reports full pressure before the pen's real pressure arrives.
    if (!m_leadingPressureSettled && !m_pressures.empty() && m_pressures.front() >= 0.98 &&
        pressure < 0.9) {
        // The front value drops below 0.9 here, so this runs at most once per stroke. The
        // stabilizers' own pressures are lowered as well, or their later output could carry the
        // false full pressure on.
        const double first = clampPressure(pressure);
        m_pressures.front() = first;
        m_lerpStabilizer.pressure = std::min(m_lerpStabilizer.pressure, first);
        m_stringStabilizer.pressure = std::min(m_stringStabilizer.pressure, first);
    }

    if (IncrementalStabilizer* stabilizer = activeStabilizer()) {
        std::vector<QPointF> outPoints;
        std::vector<double> outPressures;
        stabilizer->process(used, pressure, dt, outPoints, outPressures);
        for (std::size_t i = 0; i < outPoints.size(); ++i)
            store(outPoints[i], outPressures[i]);
    } else {
        if (!m_points.empty()) {
            const QPointF step = used - m_points.back();
            const double stepSq = lengthSq(step);
            if (stepSq < m_minPointDistance * m_minPointDistance) {
                // A short step still counts when it turns a corner.
                bool turns = false;
                // Both edges need a measurable length, because the cosine divides by them. A
                // cosine below 0.992 is a turn of more than about 7 degrees.
                if (m_points.size() >= 2 && stepSq >= 1e-6) {
                    const QPointF v = m_points.back() - m_points[m_points.size() - 2];
                    const double vSq = lengthSq(v);
                    if (vSq >= 1e-6) {
                        const double cosine =
                            (v.x() * step.x() + v.y() * step.y()) / std::sqrt(vSq * stepSq);
                        turns = cosine < 0.992;
                    }
                }
                if (!turns)
                    return;
            }
        }
        store(used, pressure);
    }

    // One sample can yield several stabilized points, so the count may jump past the limit; hence
    // the test is not for equality.
    if (!m_leadingPressureSettled && m_pressures.size() >= leadingSampleCount) {
        fixLeadingPressures();
        m_leadingPressureSettled = true;
    }
    decimateCapture();
}

void Drawing::finishStroke(const QPointF& point, double pressure, bool usePressure,
                           quint64 timestampUs) {
    // From here the stabilizer is drained first, then the lift-off point is added unless the
    // stroke already ends there. Thinning and pressure settling follow, and the end corrections
    // come last because they need the complete stroke.
    if (timestampUs != 0)
        m_lastTimestamp = timestampUs;
    // Lift-off pressure is unreliable; the last stored one stands for it.
    double c = clampPressure(pressure);
    if (usePressure && !m_pressures.empty())
        c = m_pressures.back();

    if (IncrementalStabilizer* stabilizer = activeStabilizer()) {
        std::vector<QPointF> outPoints;
        std::vector<double> outPressures;
        stabilizer->finish(point, c, outPoints, outPressures);
        for (std::size_t i = 0; i < outPoints.size(); ++i)
            store(outPoints[i], outPressures[i]);
    }
    if (m_points.empty() || m_points.back() != point)
        store(point, c);

    decimateCapture();
    if (!m_leadingPressureSettled) {
        fixLeadingPressures();
        m_leadingPressureSettled = true;
    }
    if (!usePressure)
        return;

    // Hooks go first, so that the pressure corrections below apply to the samples that stay at the
    // ends.
    trimEndHooks(true);
    trimEndHooks(false);

    const std::size_t n = m_pressures.size();
    // Keeps the tail from collapsing at lift-off: after a neighbour of 0.5, a last pressure of
    // 0.05 is raised to 0.3.
    if (n >= 2)
        m_pressures[n - 1] = std::max(m_pressures[n - 1], 0.6 * m_pressures[n - 2]);
    if (n >= 3)
        m_pressures[n - 2] = std::max(m_pressures[n - 2], 0.75 * m_pressures[n - 3]);

    capEndPressures(true);
    capEndPressures(false);
}

void Drawing::setStraightLine(const QPointF& from, const QPointF& to, double pressureFrom,
                              double pressureTo) {
    m_points.clear();
    m_pressures.clear();
    // There is no pen-down spike to wait for, so displayPressures returns the two given pressures
    // at once rather than the lowest of them.
    m_leadingPressureSettled = true;
    store(from, pressureFrom);
    store(to, pressureTo);
}

void Drawing::clear() {
    m_points.clear();
    m_pressures.clear();
    m_leadingPressureSettled = false;
}

std::vector<double> Drawing::displayPressures() const {
    std::vector<double> result = m_pressures;
    if (!m_leadingPressureSettled && result.size() >= 2) {
        const double lowest = *std::min_element(result.begin(), result.end());
        std::fill(result.begin(), result.end(), lowest);
    }
    return result;
}

void Drawing::simplify(double tolerance) {
    simplifyPointsWithPressures(m_points, m_pressures, tolerance);
}

// Bounds memory and later work on long strokes. Above the limit it keeps every second sample, or
// fewer for very large counts: 2001 points become 1001, and capture then goes on from there.
void Drawing::decimateCapture() {
    const std::size_t n = m_points.size();
    if (n <= captureLimit)
        return;
    const std::size_t step = std::max<std::size_t>(2, n / captureLimit);
    std::vector<QPointF> points;
    std::vector<double> pressures;
    points.reserve(n / step + 2);
    pressures.reserve(n / step + 2);
    for (std::size_t i = 0; i < n; i += step) {
        points.push_back(m_points[i]);
        if (i < m_pressures.size())
            pressures.push_back(m_pressures[i]);
    }
    // The stroke must still end where the pen is.
    if (points.back() != m_points.back()) {
        points.push_back(m_points.back());
        if (!m_pressures.empty())
            pressures.push_back(m_pressures.back());
    }
    m_points = std::move(points);
    m_pressures = std::move(pressures);
}

// Compares the first pressure with the median of the samples after it, which a single outlier
// hardly moves. With a first value of 1.0 and a median of 0.4, 1.0 exceeds 1.35 * 0.4 = 0.54, so
// the start is capped at 0.4.
void Drawing::fixLeadingPressures() {
    const std::size_t n = m_pressures.size();
    if (n < 2)
        return;
    const std::size_t k = std::min(n, leadingSampleCount);
    std::vector<double> following(m_pressures.begin() + 1, m_pressures.begin() + k);
    const auto middle = following.begin() + following.size() / 2;
    std::nth_element(following.begin(), middle, following.end());
    const double m = *middle;
    const double c = m_pressures.front();
    if (!(m > 0 && (c > 1.35 * m || c > m + 0.18 || (c >= 0.98 && c > m + 0.08))))
        return;
    const double d = clampPressure(m);
    for (std::size_t i = 0; i < k; ++i) {
        // Stops at the first sample already near the median, so only the unbroken run of high
        // values at the start is lowered.
        if (m_pressures[i] <= d + 0.02)
            break;
        m_pressures[i] = std::min(d, m_pressures[i]);
    }
}

// Takes as reference the sample 16 units of path, or at most 8 edges, in from the end. If the end
// sample presses more than 0.03 harder, the samples between are capped at the reference. A stroke
// so short that the walk reaches its other end is left alone.
void Drawing::capEndPressures(bool atStart) {
    const std::size_t n = m_points.size();
    if (n < 3 || m_pressures.size() != n)
        return;
    double sum = 0.0;
    if (atStart) {
        std::size_t i = 1;
        for (;; ++i) {
            sum += lengthOf(m_points[i] - m_points[i - 1]);
            if (sum >= 16.0 || i == 8 || i == n - 1)
                break;
        }
        if (i < n - 1 && m_pressures[0] > m_pressures[i] + 0.03) {
            for (std::size_t j = 0; j < i; ++j)
                m_pressures[j] = std::min(m_pressures[i], m_pressures[j]);
        }
        return;
    }
    std::size_t m = 0;
    for (std::size_t c = n - 1; c > 0; --c) {
        sum += lengthOf(m_points[c] - m_points[c - 1]);
        m = c - 1;
        if (sum >= 16.0 || n - c > 7)
            break;
    }
    if (m > 0 && m_pressures[n - 1] > m_pressures[m] + 0.03) {
        for (std::size_t j = m + 1; j < n; ++j)
            m_pressures[j] = std::min(m_pressures[m], m_pressures[j]);
    }
}

// Removes up to 8 samples from one end, one per pass, and always leaves at least three points.
// Points and pressures are dropped together to stay aligned.
void Drawing::trimEndHooks(bool atStart) {
    for (int removal = 0; removal < 8; ++removal) {
        const std::size_t n = m_points.size();
        if (n < 4 || m_pressures.size() != n)
            return;
        const auto& p = m_points;
        QPointF e0, e1, e2;
        if (atStart) {
            e0 = p[1] - p[0];
            e1 = p[2] - p[1];
            if (n >= 5)
                e2 = p[3] - p[2];
        } else {
            e0 = p[n - 1] - p[n - 2];
            e1 = p[n - 2] - p[n - 3];
            if (n >= 5)
                e2 = p[n - 3] - p[n - 4];
        }
        const double len = lengthOf(e0);
        const double a = angleBetweenDegrees(e1, e0);
        const double b = n >= 5 ? angleBetweenDegrees(e2, e1) : 0.0;
        // The turn must clearly exceed the one before it, so a steady curve is kept: 60 degrees
        // after 10 is a hook, 60 after 50 is not. End edges under 0.75 are removed whatever their
        // angle.
        const bool hook = len <= 14.0 && a >= 35.0 && a > b + 18.0;
        if (len >= 0.75 && !hook)
            return;
        if (atStart) {
            m_points.erase(m_points.begin());
            m_pressures.erase(m_pressures.begin());
        } else {
            m_points.pop_back();
            m_pressures.pop_back();
        }
    }
}

void simplifyPolylineIndices(const std::vector<QPointF>& points, double tolerance,
                             std::vector<std::size_t>& keptIndices) {
    keptIndices.clear();
    for (std::int64_t index : simplifyPolylineIndices(points, tolerance))
        keptIndices.push_back(std::size_t(index));
}

// Pressures follow their points by index. If any kept point has no pressure, the whole list is
// replaced by 1.0 for each point, or emptied when fewer than two points remain.
void simplifyPointsWithPressures(std::vector<QPointF>& points, std::vector<double>& pressures,
                                 double tolerance) {
    if (points.size() < 3)
        return;
    std::vector<std::size_t> kept;
    simplifyPolylineIndices(points, tolerance, kept);
    std::vector<QPointF> keptPoints;
    std::vector<double> keptPressures;
    keptPoints.reserve(kept.size());
    for (std::size_t index : kept) {
        keptPoints.push_back(points[index]);
        if (index < pressures.size())
            keptPressures.push_back(pressures[index]);
    }
    if (keptPressures.size() == keptPoints.size())
        pressures = std::move(keptPressures);
    else if (keptPoints.size() < 2)
        pressures.clear();
    else
        pressures.assign(keptPoints.size(), 1.0);
    points = std::move(keptPoints);
}

double polylineLength(const std::vector<QPointF>& points) {
    double length = 0;
    // Starting at 1 gives 0 for an empty list or a single point, with no unsigned underflow.
    for (std::size_t i = 1; i < points.size(); ++i)
        length += std::hypot(points[i].x() - points[i - 1].x(), points[i].y() - points[i - 1].y());
    return length;
}

void dropRepeatsOfFirst(std::vector<QPointF>& points) {
    while (points.size() > 2) {
        const QPointF d = points.back() - points.front();
        // Compares squared distance, so points within 1e-6 of the first count as repeats.
        if (QPointF::dotProduct(d, d) > 1e-12)
            break;
        points.pop_back();
    }
}
