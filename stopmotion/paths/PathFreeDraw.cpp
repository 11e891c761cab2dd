/*
 * Turns the mouse points of a stroke into evenly thinned samples, and at the end into cubic knots
 * with handles. Each added point goes through the smoother, which rebuilds its output and counts
 * how many leading points stayed as they were; only new ones from that front part are thinned into
 * the samples. Finishing releases the remaining tail, splits the samples at corners and fits each
 * part on its own. A stroke has to run through beginStroke, addPoint and finishStroke in that
 * order, since the smoother's counters carry over between calls.
 */
#include "stopmotion/paths/PathFreeDraw.h"

#include "geometry/CubicFitting.h"

#include <algorithm>
#include <cmath>

namespace {

// n points strictly between p1 and p2 at t = k / (n + 1).
void appendCatmullRom(const QPointF& p0, const QPointF& p1, const QPointF& p2, const QPointF& p3,
                      int n, std::vector<QPointF>& out) {
    // With n = 1 the only t is 0.5, so evenly spaced inputs 0, 10, 20, 30 give 15; n = 0 adds
    // nothing.
    for (int k = 1; k <= n; ++k) {
        const double t = double(k) / (n + 1);
        out.push_back(p1 + 0.5 * (p2 - p0) * t + (p0 - 2.5 * p1 + 2 * p2 - 0.5 * p3) * (t * t) +
                      (1.5 * p1 - 0.5 * p0 - 1.5 * p2 + 0.5 * p3) * (t * t * t));
    }
}

void smoothPoints(std::vector<QPointF>& points, int r, int lastEmitted, int pass) {
    const int m = int(points.size());
    if (m < 3)
        return;
    // With a radius of 4 and lastEmitted at 100, passes 2, 1 and 0 start at 62, 66 and 70. Each
    // later pass starts a radius further on, so its averages reach back only to points the pass
    // before has smoothed.
    const int first = std::max(1, lastEmitted - 30 - r * pass);
    // The means are collected apart from the points, so each average sees only values from before
    // this pass.
    std::vector<QPointF> means;
    for (int c = first; c <= m - 2; ++c) {
        QPointF sum;
        // Indices beyond the ends repeat the end point: with r = 4 and c = 1, point 0 counts four
        // times among the nine.
        for (int j = c - r; j <= c + r; ++j)
            sum += points[std::size_t(std::clamp(j, 0, m - 1))];
        means.push_back(sum / (2 * r + 1));
    }
    std::copy(means.begin(), means.end(), points.begin() + first);
    std::vector<QPointF> head;
    appendCatmullRom(points[0], points[0], points[1], points[2], 10, head);
    points.insert(points.begin() + 1, head.begin(), head.end());
    const std::size_t n = points.size();
    std::vector<QPointF> tail;
    appendCatmullRom(points[n - 3], points[n - 2], points[n - 1], points[n - 1], 10, tail);
    points.insert(points.end() - 1, tail.begin(), tail.end());
}

bool samePoint(const QPointF& a, const QPointF& b) {
    const auto same = [](double x, double y) {
        // qFuzzyCompare is relative and hardly ever matches against zero, hence the absolute limit
        // there.
        return (x == 0.0 || y == 0.0) ? std::abs(x - y) <= 1e-12 : qFuzzyCompare(x, y);
    };
    return same(a.x(), b.x()) && same(a.y(), b.y());
}

} // namespace

void StrokeSmoother::reset(int smoothingRadius) {
    radius = smoothingRadius;
    stableCount = 0;
    lastEmitted = -1;
    processedSegments = 0;
    input.clear();
    output.clear();
    dense.clear();
}

void StrokeSmoother::update() {
    if (input.empty())
        return;
    std::vector<QPointF> w = dense;
    const int count = int(input.size());
    for (int i = processedSegments; i <= count - 2; ++i) {
        const QPointF& p1 = input[std::size_t(i)];
        const QPointF& p2 = input[std::size_t(i + 1)];
        const QPointF& p0 = input[std::size_t(std::max(i - 1, 0))];
        const QPointF& p3 = input[std::size_t(std::min(i + 2, count - 1))];
        std::vector<QPointF> segment{p1};
        const QPointF d = p2 - p1;
        // A gap of 5.7 units gets 5 points in between, one below 1 gets none, and 8 is the most.
        const int k = int(std::min(std::floor(std::hypot(d.x(), d.y())), 8.0));
        appendCatmullRom(p0, p1, p2, p3, k, segment);
        // A segment is kept for good once the point after it is known. The newest one used a
        // repeated end point, so it goes only into w and is computed again on the next call.
        if (i + 2 < count) {
            dense.insert(dense.end(), segment.begin(), segment.end());
            processedSegments = i + 1;
        }
        w.insert(w.end(), segment.begin(), segment.end());
    }
    w.push_back(input.back());
    for (int pass : {2, 1, 0})
        smoothPoints(w, radius, lastEmitted, pass);
    while (stableCount < int(output.size()) && stableCount < int(w.size()) &&
           samePoint(output[std::size_t(stableCount)], w[std::size_t(stableCount)]))
        ++stableCount;
    output = std::move(w);
}

void StrokeSmoother::takeNewPoints(std::vector<QPointF>& out) {
    const int last = std::min(stableCount, int(output.size()) - 1);
    for (int i = lastEmitted + 1; i <= last; ++i)
        out.push_back(output[std::size_t(i)]);
    lastEmitted = stableCount;
}

PathFreeDraw::PathFreeDraw(const PathFreeDraw& other)
    : QObject()
    , m_samples(other.m_samples) {}

PathFreeDraw& PathFreeDraw::operator=(const PathFreeDraw& other) {
    m_samples = other.m_samples;
    return *this;
}

void PathFreeDraw::beginStroke(const QPointF& point) {
    m_samples.clear();
    m_curvePoints.clear();
    m_smoother.reset(int(smoothingRadius));
    addPoint(point);
}

void PathFreeDraw::addPoint(const QPointF& point, double spacingFactor) {
    if (m_smoother.input.empty() || m_smoother.input.back() != point) {
        m_smoother.input.push_back(point);
        m_smoother.update();
    }
    std::vector<QPointF> fresh;
    m_smoother.takeNewPoints(fresh);
    thinInto(fresh, spacingFactor);
}

void PathFreeDraw::thinInto(const std::vector<QPointF>& points, double spacingFactor) {
    for (const QPointF& p : points) {
        if (!m_samples.empty()) {
            const QPointF d = p - m_samples.back();
            // Compares squared lengths, measured from the last kept sample, so slow movement adds
            // up until it is far enough. A factor of 1 means 2 units, a factor of 4 means 4.
            if (QPointF::dotProduct(d, d) < 4.0 * spacingFactor)
                continue;
        }
        m_samples.push_back(p);
    }
}

void PathFreeDraw::finishStroke() {
    m_smoother.update();
    // No more input will change the tail, so the whole output counts as final.
    m_smoother.stableCount = int(m_smoother.output.size()) - 1;
    std::vector<QPointF> rest;
    m_smoother.takeNewPoints(rest);
    thinInto(rest, 1.0);

    const std::vector<int> corners = detectChainCorners(m_samples, 50.0, 10, 0.5);
    std::vector<FittedCubic> cubics;
    for (std::size_t c = 0; c + 1 < corners.size(); ++c) {
        // Neighbouring ranges share their corner sample: corners 0, 12 and 30 give samples 0 to 12
        // and 12 to 30, so the fitted pieces start and end on common samples.
        const std::vector<QPointF> range(m_samples.begin() + corners[c],
                                         m_samples.begin() + corners[c + 1] + 1);
        const std::vector<FittedCubic> pieces = fitOpenChainCubics(range, 5.0);
        cubics.insert(cubics.end(), pieces.begin(), pieces.end());
    }
    if (cubics.empty())
        return;
    m_curvePoints.clear();
    // The first knot has no incoming curve, so the knot itself stands in as its left handle; the
    // last knot does the same on its right. Two cubics give three knots, nine points in all.
    m_curvePoints << cubics.front().p0 << cubics.front().p0 << cubics.front().p1;
    for (std::size_t i = 0; i < cubics.size(); ++i) {
        const FittedCubic& c = cubics[i];
        m_curvePoints << c.p2 << c.p3 << (i + 1 < cubics.size() ? cubics[i + 1].p1 : c.p3);
    }
}

void PathFreeDraw::clear() {
    m_curvePoints.clear();
    m_samples.clear();
}
