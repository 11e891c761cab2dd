#include "fx/AuraChain.h"

#include <QLineF>

#include <algorithm>
#include <cmath>

namespace {
constexpr double kMinPointGap = 0.45;
constexpr double kMinChainLength = 3.0;
constexpr double kTinyLength = 1e-6;
} // namespace

bool buildAuraChain(std::vector<QPointF> points, bool closed, int segmentId, AuraChain& chain) {
    chain = AuraChain();
    chain.closed = closed;
    chain.segmentId = segmentId;
    for (const QPointF& p : points) {
        if (chain.points.empty() || QLineF(chain.points.back(), p).length() >= kMinPointGap)
            chain.points.push_back(p);
    }
    if (chain.points.size() < 2)
        return false;
    chain.cumulativeLengths.reserve(chain.points.size());
    double running = 0.0;
    chain.cumulativeLengths.push_back(0.0);
    for (size_t i = 1; i < chain.points.size(); ++i) {
        running += QLineF(chain.points[i - 1], chain.points[i]).length();
        chain.cumulativeLengths.push_back(running);
    }
    if (closed)
        running += QLineF(chain.points.back(), chain.points.front()).length();
    chain.totalLength = running;
    return chain.totalLength >= kMinChainLength;
}

void auraChainPointAt(const AuraChain& chain, double distance, QPointF& point, QPointF& direction) {
    const size_t n = chain.points.size();
    const double total = chain.totalLength;
    direction = QPointF(1.0, 0.0);
    if (n < 2 || !(total >= 1e-4) || chain.cumulativeLengths.size() != n) {
        point = n > 0 ? chain.points.front() : QPointF();
        return;
    }
    double d = std::isfinite(distance) ? distance : 0.0;
    size_t edges = n - 1;
    if (chain.closed) {
        d = std::fmod(d, total);
        if (d < 0.0)
            d += total;
        edges = n;
    } else {
        d = std::clamp(d, 0.0, total);
    }
    size_t i = 0;
    double edgeLength = 0.0;
    for (;; ++i) {
        edgeLength = QLineF(chain.points[i], chain.points[(i + 1) % n]).length();
        const double reach = chain.cumulativeLengths[i] + std::max(edgeLength, kTinyLength);
        if (!(d > reach) || i + 1 >= edges)
            break;
    }
    const QPointF& a = chain.points[i];
    const QPointF& b = chain.points[(i + 1) % n];
    const double span = std::max(edgeLength, kTinyLength);
    const double t = std::clamp((d - chain.cumulativeLengths[i]) / span, 0.0, 1.0);
    point = a + (b - a) * t;
    if (edgeLength > kTinyLength)
        direction = (b - a) / edgeLength;
}

void AuraTarget::pointAndDirectionAt(double distance, QPointF& point, QPointF& direction) const {
    AuraChain chain;
    if (buildAuraChain(points, closed, segmentId, chain)) {
        auraChainPointAt(chain, distance, point, direction);
        return;
    }
    point = points.empty() ? QPointF() : points.front();
    direction = QPointF(1.0, 0.0);
}
