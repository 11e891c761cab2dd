/*
 * Fits chains of points with cubic Bézier pieces and finds a chain's corners. An open fit tries
 * one least-squares cubic over a range and splits at the worst point until the error is within
 * tolerance. Merging then replaces neighbouring pieces by one cubic where that stays close to both
 * and, if the input chain is at hand, to its points. A closed loop is first cut open at its
 * sharpest corner. Pieces stay in chain order, and the fitter's m_u holds one range at a time, so
 * it is refilled before each least-squares pass.
 */
#include "geometry/CubicFitting.h"
#include "geometry/PointMath.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

using namespace PointMath;

namespace {

// Gives tangents unit length; a vector of 1e-8 or shorter has no usable direction and becomes (1,
// 0).
QPointF unitOrX(const QPointF& v) {
    const double l = lengthOf(v);
    return l > 1e-8 ? v / l : QPointF(1, 0);
}

QPointF bezierPoint(const QPointF& p0, const QPointF& p1, const QPointF& p2, const QPointF& p3,
                    double t) {
    const double s = 1.0 - t;
    return p0 * (s * s * s) + p1 * (3 * s * s * t) + p2 * (3 * s * t * t) + p3 * (t * t * t);
}

QPointF bezierPoint(const FittedCubic& c, double t) {
    return bezierPoint(c.p0, c.p1, c.p2, c.p3, t);
}

// Recursion state shared by every range of one open fit.
class ChainFitter {
public:
    ChainFitter(const std::vector<QPointF>& points, double errorSq, std::vector<FittedCubic>& out);

    void fitCubicRange(std::size_t first, std::size_t last, QPointF tangent1, QPointF tangent2,
                       double t0, double span);
    // One cubic over the whole chain, or false when it misses a point by more
    // than the tolerance (where fitCubicRange would split).
    bool fitSingleCubic(const QPointF& tangent1, const QPointF& tangent2, FittedCubic& cubic);

private:
    // Fills m_u for this range. The next two methods read it, so this has to run first, with the
    // same first and last.
    void chordLengthParameters(std::size_t first, std::size_t last);
    void leastSquaresControlPoints(std::size_t first, std::size_t last, const QPointF& tangent1,
                                   const QPointF& tangent2, QPointF& p1, QPointF& p2) const;
    double maxFitError(std::size_t first, std::size_t last, const QPointF& p1, const QPointF& p2,
                       std::size_t& split) const;

    // Held by reference: the chain and the output list must outlive the fitter.
    const std::vector<QPointF>& m_points;
    double m_errorSq;
    std::vector<FittedCubic>& m_out;
    // Lengths of the chain's edges, measured once for every range.
    std::vector<double> m_edgeLengths;
    // Chord-length parameters of the range being fitted.
    std::vector<double> m_u;
};

ChainFitter::ChainFitter(const std::vector<QPointF>& points, double errorSq,
                         std::vector<FittedCubic>& out)
    : m_points(points)
    , m_errorSq(errorSq)
    , m_out(out) {
    // Entry k is the edge from point k to k + 1. An empty chain is handled apart because size() -
    // 1 would wrap around.
    m_edgeLengths.resize(points.empty() ? 0 : points.size() - 1);
    for (std::size_t k = 0; k < m_edgeLengths.size(); ++k)
        m_edgeLengths[k] = std::sqrt(distanceSq(points[k + 1], points[k]));
    m_u.reserve(points.size());
}

void ChainFitter::chordLengthParameters(std::size_t first, std::size_t last) {
    // Running edge lengths divided by their sum: edges of 1 and 3 give 0, 0.25, 1. If the points
    // all coincide the sum is 0, and the parameters stay 0 instead of being divided by it.
    m_u.assign(last - first + 1, 0.0);
    for (std::size_t k = 1; k < m_u.size(); ++k)
        m_u[k] = m_u[k - 1] + m_edgeLengths[first + k - 1];
    const double total = m_u.back();
    if (total > 0) {
        for (double& value : m_u)
            value /= total;
        m_u.back() = 1.0;
    }
}

// With both ends and both tangent directions fixed, only the handle lengths alpha1 and alpha2 are
// unknown. The loop sums the 2x2 normal equations for them and Cramer's rule solves these.
// tangent2 points from the end back into the range, so positive lengths suit both handles.
void ChainFitter::leastSquaresControlPoints(std::size_t first, std::size_t last,
                                            const QPointF& tangent1, const QPointF& tangent2,
                                            QPointF& p1, QPointF& p2) const {
    const QPointF a = m_points[first];
    const QPointF b = m_points[last];
    double c11 = 0, c12 = 0, c22 = 0, x1 = 0, x2 = 0;
    for (std::size_t i = first; i <= last; ++i) {
        const double t = m_u[i - first];
        const double s = 1.0 - t;
        const double b0 = s * s * s;
        const double b1 = 3 * t * s * s;
        const double b2 = 3 * t * t * s;
        const double b3 = t * t * t;
        const QPointF a1 = tangent1 * b1;
        const QPointF a2 = tangent2 * b2;
        const QPointF residual = m_points[i] - (a * (b0 + b1) + b * (b2 + b3));
        c11 += dot(a1, a1);
        c12 += dot(a1, a2);
        c22 += dot(a2, a2);
        x1 += dot(a1, residual);
        x2 += dot(a2, residual);
    }
    const double chord = lengthOf(b - a);
    double alpha1 = chord / 3.0;
    double alpha2 = chord / 3.0;
    const double det = c11 * c22 - c12 * c12;
    // A near-zero determinant leaves the lengths open, so a third of the chord stands. For (0,0),
    // (1,0), (2,0) the middle point gives c11 = c22 = 0.140625 and c12 = -0.140625: det is 0 and
    // the handles end at x = 2/3 and 4/3.
    if (std::abs(det) >= 1e-10) {
        alpha1 = (x1 * c22 - x2 * c12) / det;
        alpha2 = (c11 * x2 - c12 * x1) / det;
    }
    // Negative or huge handles would make loops; clamp them to the chord.
    const double cap = chord > 1e-6 ? chord : 1.0;
    // The lower bound keeps the handles pointing along their tangents. When the two ends coincide,
    // as in a closed loop, chord is 0 and the lengths are held to 0..1.
    const double floor = 1e-6 * chord;
    alpha1 = std::max(std::min(alpha1, cap), floor);
    alpha2 = std::max(std::min(alpha2, cap), floor);
    p1 = a + tangent1 * alpha1;
    p2 = b + tangent2 * alpha2;
}

double ChainFitter::maxFitError(std::size_t first, std::size_t last, const QPointF& p1,
                                const QPointF& p2, std::size_t& split) const {
    // The middle is a default for a range without error. The loop leaves out the two ends because
    // the curve passes through them.
    split = first + (last - first) / 2;
    double maximum = 0.0;
    for (std::size_t i = first + 1; i < last; ++i) {
        const QPointF onCurve = bezierPoint(m_points[first], p1, p2, m_points[last], m_u[i - first]);
        const double errorSq = distanceSq(m_points[i], onCurve);
        if (errorSq > maximum) {
            maximum = errorSq;
            split = i;
        }
    }
    return maximum;
}

// Appends pieces in chain order, the left half before the right, with t0 and span giving their
// place in the whole chain. A split of 0..1 at g = 0.4 gives 0..0.4 and 0.4..1; splitting the
// second at g = 0.5 starts its right half at 0.7 with span 0.3.
void ChainFitter::fitCubicRange(std::size_t first, std::size_t last, QPointF tangent1,
                                QPointF tangent2, double t0, double span) {
    if (first >= last)
        return;
    const QPointF a = m_points[first];
    const QPointF b = m_points[last];
    // Two points make a straight piece with handles at one and two thirds: (0,0) to (3,0) gives
    // (1,0) and (2,0). The passed tangents are not used.
    if (last == first + 1) {
        const double d = m_edgeLengths[first] / 3.0;
        const QPointF direction = d > 1e-8 ? (b - a) / (3.0 * d) : QPointF(1, 0);
        m_out.push_back({a, a + direction * d, b - direction * d, b, t0, t0 + span});
        return;
    }
    chordLengthParameters(first, last);
    QPointF p1, p2;
    leastSquaresControlPoints(first, last, tangent1, tangent2, p1, p2);
    std::size_t split = first;
    const double maxErrorSq = maxFitError(first, last, p1, p2, split);
    if (m_errorSq >= maxErrorSq) {
        m_out.push_back({a, p1, p2, b, t0, t0 + span});
        return;
    }
    // The split point lies strictly inside the range, so both halves shrink.
    const double g = m_u[split - first];
    // Direction from the split point to the next one. The left half gets it negated, since an end
    // tangent points back into its range; the shared line keeps the joint smooth, except where a
    // half is down to two points.
    QPointF centre;
    if (split + 1 < m_points.size())
        centre = m_points[split + 1] - m_points[split];
    centre = unitOrX(centre);
    // The recursion overwrites m_u, so g has to be read before this call.
    fitCubicRange(first, split, tangent1, -centre, t0, g * span);
    fitCubicRange(split, last, centre, tangent2, t0 + g * span, (1.0 - g) * span);
}

// The chain needs at least one point, as size() - 1 wraps for none. A single point adds no piece
// and gives false. On success the piece is also left in m_out.
bool ChainFitter::fitSingleCubic(const QPointF& tangent1, const QPointF& tangent2,
                                 FittedCubic& cubic) {
    const std::size_t before = m_out.size();
    const std::size_t last = m_points.size() - 1;
    if (last < 2) {
        fitCubicRange(0, last, tangent1, tangent2, 0.0, 1.0);
    } else {
        chordLengthParameters(0, last);
        QPointF p1, p2;
        leastSquaresControlPoints(0, last, tangent1, tangent2, p1, p2);
        std::size_t split = 0;
        if (maxFitError(0, last, p1, p2, split) > m_errorSq)
            return false;
        m_out.push_back({m_points.front(), p1, p2, m_points.back(), 0.0, 1.0});
    }
    if (m_out.size() != before + 1)
        return false;
    cubic = m_out.back();
    return true;
}

std::vector<QPointF> sampleCubicPoints(const FittedCubic& cubic, int n) {
    n = std::max(n, 2);
    std::vector<QPointF> samples;
    samples.reserve(n);
    for (int i = 0; i < n; ++i)
        samples.push_back(bezierPoint(cubic, double(i) / (n - 1)));
    return samples;
}

// Compares points at matching parameters, not nearest points: with a = 0.5 and b = 1, t = 0.25 on
// cubic meets 0.625 on reference. The maximum is squared and carried over between calls.
void accumulateCubicDeviation(const FittedCubic& cubic, const FittedCubic& reference, double a,
                              double b, double& runningMaximum) {
    for (int k = 0; k <= 8; ++k) {
        const double t = k / 8.0;
        runningMaximum =
            std::max(runningMaximum,
                     distanceSq(bezierPoint(cubic, t), bezierPoint(reference, a + (b - a) * t)));
    }
}

// Distance from p to the nearest point of the cubic: the best of a coarse sampling,
// refined by a golden-section search around it. The result is the distance to a
// real curve point, so it never underestimates.
double distanceToCubic(const QPointF& p, const FittedCubic& cubic) {
    constexpr int coarse = 64;
    int best = 0;
    double bestSq = distanceSq(p, cubic.p0);
    for (int k = 1; k <= coarse; ++k) {
        const double d = distanceSq(p, bezierPoint(cubic, double(k) / coarse));
        if (d < bestSq) {
            bestSq = d;
            best = k;
        }
    }
    // The interval spans the samples on either side of the best one: best = 10 gives 9/64..11/64.
    // At an end of the curve it is one step long.
    double lo = std::max(0, best - 1) / double(coarse);
    double hi = std::min(coarse, best + 1) / double(coarse);
    constexpr double ratio = 0.6180339887498949;
    for (int iteration = 0; iteration < 40; ++iteration) {
        const double a = hi - (hi - lo) * ratio;
        const double b = lo + (hi - lo) * ratio;
        if (distanceSq(p, bezierPoint(cubic, a)) < distanceSq(p, bezierPoint(cubic, b)))
            hi = b;
        else
            lo = a;
    }
    // The coarse result still counts, because the distance may dip twice in the interval and the
    // search can end in the worse dip.
    bestSq = std::min(bestSq, distanceSq(p, bezierPoint(cubic, (lo + hi) / 2)));
    return std::sqrt(bestSq);
}

// The input chain a set of pieces was fitted to, with its chord-length parameters,
// so that a merge can be checked against the samples themselves.
struct FitInput {
    const std::vector<QPointF>& points;
    std::vector<double> parameters;
};

FitInput fitInput(const std::vector<QPointF>& points) {
    FitInput input{points, std::vector<double>(points.size(), 0.0)};
    for (std::size_t k = 1; k < points.size(); ++k)
        input.parameters[k] = input.parameters[k - 1] + lengthOf(points[k] - points[k - 1]);
    const double total = input.parameters.empty() ? 0.0 : input.parameters.back();
    if (total > 0) {
        for (double& value : input.parameters)
            value /= total;
    }
    return input;
}

// Checks the input points within merged's span. The binary searches rely on parameters that never
// decrease, and the slack takes in the end points, whose parameters were rounded differently on
// the way to t0 and t1.
bool coversInputSpan(const FittedCubic& merged, const FitInput& input, double tolerance) {
    constexpr double slack = 1e-9;
    const auto begin =
        std::lower_bound(input.parameters.begin(), input.parameters.end(), merged.t0 - slack);
    const auto end = std::upper_bound(begin, input.parameters.end(), merged.t1 + slack);
    for (auto it = begin; it != end; ++it) {
        const QPointF& p = input.points[std::size_t(it - input.parameters.begin())];
        if (distanceToCubic(p, merged) > tolerance + slack)
            return false;
    }
    return true;
}

// merged may already be written when the answer is false, so it counts only after true.
bool tryMergeCubics(const FittedCubic& a, const FittedCubic& b, double tolerance,
                    const FitInput* input, FittedCubic& merged) {
    if (lengthOf(a.p3 - b.p0) > 0.25)
        return false;
    std::vector<QPointF> samples = sampleCubicPoints(a, 9);
    const std::vector<QPointF> second = sampleCubicPoints(b, 9);
    samples.insert(samples.end(), second.begin() + 1, second.end());
    // Most pairs fail here: one least-squares pass tells, without the
    // recursive fit that would only split them again.
    std::vector<FittedCubic> fit;
    FittedCubic m;
    if (!ChainFitter(samples, tolerance * tolerance, fit)
             .fitSingleCubic(unitOrX(samples[1] - samples[0]),
                             unitOrX(samples[samples.size() - 2] - samples.back()), m))
        return false;
    // a is held against the first half of m and b against the second, so the joint has to lie near
    // t = 0.5 of m for the merge to pass.
    double deviation = 0.0;
    accumulateCubicDeviation(a, m, 0.0, 0.5, deviation);
    accumulateCubicDeviation(b, m, 0.5, 1.0, deviation);
    // The limit is 0.85 for a tolerance of 1 but does not go below 0.5, which a tolerance of 0.4
    // gets.
    if (std::sqrt(deviation) > std::max(0.85 * tolerance, 0.5))
        return false;
    merged = {m.p0, m.p1, m.p2, m.p3, a.t0, b.t1};
    // Staying close to the two old pieces is not enough: their own error adds up
    // with the merge's, so the samples they stood for are checked as well.
    return !input || coversInputSpan(merged, *input, tolerance);
}

std::vector<FittedCubic> mergeCubics(const std::vector<FittedCubic>& pieces, double tolerance,
                                     const FitInput* input) {
    if (pieces.size() < 2)
        return pieces;
    std::vector<FittedCubic> current = pieces;
    // A merged piece is tried with the following one in the same pass. Further passes matter
    // because a refused pair can succeed later: A and B may fail, yet A may join B and C combined.
    // Each merge removes a piece, so this ends.
    for (;;) {
        std::vector<FittedCubic> next;
        next.reserve(current.size());
        bool mergedAny = false;
        for (const FittedCubic& piece : current) {
            FittedCubic merged;
            if (!next.empty() && tryMergeCubics(next.back(), piece, tolerance, input, merged)) {
                next.back() = merged;
                mergedAny = true;
            } else {
                next.push_back(piece);
            }
        }
        current = std::move(next);
        if (!mergedAny)
            return current;
    }
}

std::vector<FittedCubic> fitAndMergeInput(const std::vector<QPointF>& points, double tolerance) {
    std::vector<FittedCubic> pieces = fitOpenChainCubics(points, tolerance);
    if (pieces.size() > 1) {
        const FitInput input = fitInput(points);
        pieces = mergeCubics(pieces, tolerance, &input);
    }
    return pieces;
}

} // namespace

std::vector<FittedCubic> fitOpenChainCubics(const std::vector<QPointF>& points, double tolerance) {
    std::vector<FittedCubic> pieces;
    const std::size_t n = points.size();
    if (n < 2)
        return pieces;
    const QPointF startTangent = unitOrX(points[1] - points[0]);
    // Points backwards into the chain, as leastSquaresControlPoints expects of its second tangent.
    const QPointF endTangent = unitOrX(points[n - 2] - points[n - 1]);
    ChainFitter(points, tolerance * tolerance, pieces)
        .fitCubicRange(0, n - 1, startTangent, endTangent, 0.0, 1.0);
    return pieces;
}

std::vector<FittedCubic> fitClosedChainCubics(const std::vector<QPointF>& points,
                                              double tolerance) {
    const std::size_t n = points.size();
    if (n < 3 || !(tolerance > 0))
        return {};
    std::size_t sharpest = 0;
    // Larger than a cosine can be, so the first usable point is taken; if the edges are all too
    // short, point 0 stays the start.
    double smallest = 2.0;
    for (std::size_t i = 0; i < n; ++i) {
        const QPointF incoming = points[i] - points[(i + n - 1) % n];
        const QPointF outgoing = points[(i + 1) % n] - points[i];
        const double li = lengthOf(incoming);
        const double lo = lengthOf(outgoing);
        if (li <= 1e-6 || lo <= 1e-6)
            continue;
        // Cosine of the turn: 1 is straight on, 0 a right angle, -1 a reversal. The smallest marks
        // the sharpest corner, and the earliest wins a tie.
        const double value = dot(incoming / li, outgoing / lo);
        if (value < smallest) {
            smallest = value;
            sharpest = i;
        }
    }
    // Starting at the sharpest corner hides the seam where the fit cannot be smooth.
    std::vector<QPointF> rotated;
    rotated.reserve(n + 1);
    // The loop becomes an open chain: 4 points with the sharpest at 2 give 2, 3, 0, 1, 2. Piece
    // parameters therefore count from that corner, not from points[0].
    for (std::size_t j = 0; j < n; ++j)
        rotated.push_back(points[(sharpest + j) % n]);
    rotated.push_back(points[sharpest]);
    return fitAndMergeInput(rotated, tolerance);
}

std::vector<FittedCubic> fitAndMergeCubics(const std::vector<QPointF>& points,
                                           const StrokeFitOptions& options) {
    return fitAndMergeInput(points, options.fitTolerance);
}

std::vector<FittedCubic> mergeAdjacentCubics(const std::vector<FittedCubic>& pieces,
                                             double tolerance) {
    return mergeCubics(pieces, tolerance, nullptr);
}

std::vector<int> detectChainCorners(const std::vector<QPointF>& points, double maxRadius,
                                    int maxSamples, double angleThreshold) {
    const int n = int(points.size());
    if (n == 0)
        return {};
    // How far each point turns, measured to the farthest neighbours in reach.
    std::vector<double> turn(std::size_t(n), 0.0);
    std::vector<int> reach(std::size_t(n), 0);
    for (int i = 1; i + 1 < n; ++i) {
        const QPointF& p = points[std::size_t(i)];
        // The window grows on both sides together. In the middle of a straight chain with points 1
        // apart, maxRadius 3 and maxSamples 10 end it at j = 3. Starting at 1 makes the direct
        // neighbours count even beyond maxRadius.
        int j = 1;
        while (j < maxSamples && i - j - 1 >= 0 && i + j + 1 < n &&
               lengthOf(points[std::size_t(i - j - 1)] - p) <= maxRadius &&
               lengthOf(points[std::size_t(i + j + 1)] - p) <= maxRadius)
            ++j;
        const QPointF a = points[std::size_t(i - j)] - p;
        const QPointF b = points[std::size_t(i + j)] - p;
        if (lengthOf(a) < 1e-9 || lengthOf(b) < 1e-9)
            continue;
        const double cosine =
            std::clamp((a.x() * b.x() + a.y() * b.y()) / (lengthOf(a) * lengthOf(b)), -1.0, 1.0);
        // acos gives the angle between the two arms, pi on a straight line, so the turn is 0 there
        // and pi/2 at a right angle.
        turn[std::size_t(i)] = M_PI - std::acos(cosine);
        reach[std::size_t(i)] = j;
    }
    std::vector<int> corners{0};
    for (int i = 1; i + 1 < n; ++i) {
        if (turn[std::size_t(i)] <= angleThreshold)
            continue;
        // A point stays only if no inner point within its own reach turns more. Among equal turns
        // the earlier wins: with the same value at 5 and 6, 6 is rejected.
        bool sharpest = true;
        for (int k = std::max(1, i - reach[std::size_t(i)]);
             k <= std::min(n - 2, i + reach[std::size_t(i)]) && sharpest; ++k)
            sharpest = turn[std::size_t(k)] < turn[std::size_t(i)] ||
                       (turn[std::size_t(k)] == turn[std::size_t(i)] && k >= i);
        if (sharpest)
            corners.push_back(i);
    }
    // A one-point chain gives just {0}, without repeating it as the last index.
    if (n > 1)
        corners.push_back(n - 1);
    return corners;
}
