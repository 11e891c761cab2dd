#include "strokes/FillMesh.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace {

double cross(const QPointF& o, const QPointF& a, const QPointF& b) {
    return (a.x() - o.x()) * (b.y() - o.y()) - (a.y() - o.y()) * (b.x() - o.x());
}

double shoelace(const std::vector<QPointF>& points) {
    double sum = 0.0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const QPointF& a = points[i];
        const QPointF& b = points[(i + 1) % points.size()];
        sum += a.x() * b.y() - b.x() * a.y();
    }
    return sum / 2.0;
}

// Inside or on the triangle: all three edge tests agree in sign or are zero.
bool insideOrOnTriangle(const QPointF& p, const QPointF& a, const QPointF& b, const QPointF& c) {
    const double d1 = cross(a, b, p);
    const double d2 = cross(b, c, p);
    const double d3 = cross(c, a, p);
    const bool hasNegative = d1 < 0 || d2 < 0 || d3 < 0;
    const bool hasPositive = d1 > 0 || d2 > 0 || d3 > 0;
    return !(hasNegative && hasPositive);
}

std::size_t withoutClosingPoint(const std::vector<QPointF>& polygon) {
    std::size_t n = polygon.size();
    if (n >= 2 && polygon.front() == polygon.back())
        --n;
    return n;
}

} // namespace

void earClipPolygon(const std::vector<QPointF>& polygon, InkMesh& mesh) {
    const std::size_t n = withoutClosingPoint(polygon);
    if (n < 3)
        return;
    std::vector<QPointF> points(polygon.begin(), polygon.begin() + std::ptrdiff_t(n));
    if (shoelace(points) < 0)
        std::reverse(points.begin(), points.end()); // ears are counter-clockwise
    const std::uint32_t base = mesh.vertexCount();
    for (const QPointF& p : points)
        mesh.addVertex(p);

    std::vector<std::size_t> remaining(n);
    for (std::size_t i = 0; i < n; ++i)
        remaining[i] = i;
    const std::size_t attempts = n * n;
    for (std::size_t attempt = 0; attempt < attempts && remaining.size() > 3; ++attempt) {
        const std::size_t m = remaining.size();
        bool found = false;
        for (std::size_t j = 0; j < m && !found; ++j) {
            const std::size_t prev = remaining[(j + m - 1) % m];
            const std::size_t cur = remaining[j];
            const std::size_t next = remaining[(j + 1) % m];
            const QPointF& a = points[prev];
            const QPointF& b = points[cur];
            const QPointF& c = points[next];
            if (cross(a, b, c) <= 1e-9)
                continue;
            bool blocked = false;
            for (std::size_t other : remaining) {
                if (other != prev && other != cur && other != next &&
                    insideOrOnTriangle(points[other], a, b, c)) {
                    blocked = true;
                    break;
                }
            }
            if (blocked)
                continue;
            mesh.addTriangle(base + std::uint32_t(prev), base + std::uint32_t(cur),
                             base + std::uint32_t(next));
            remaining.erase(remaining.begin() + std::ptrdiff_t(j));
            found = true;
        }
        if (!found)
            break;
    }
    if (remaining.size() == 3)
        mesh.addTriangle(base + std::uint32_t(remaining[0]), base + std::uint32_t(remaining[1]),
                         base + std::uint32_t(remaining[2]));
}

bool earClipPolygonChecked(const std::vector<QPointF>& polygon, InkMesh& mesh) {
    const std::size_t n = withoutClosingPoint(polygon);
    const std::size_t before = mesh.triangleCount();
    earClipPolygon(polygon, mesh);
    return n >= 3 && mesh.triangleCount() - before >= n - 2;
}

void fanTriangulate(const std::vector<QPointF>& points, InkMesh& mesh) {
    if (points.size() < 3)
        return;
    const std::uint32_t base = mesh.vertexCount();
    for (const QPointF& p : points)
        mesh.addVertex(p);
    for (std::uint32_t k = 1; k + 1 < points.size(); ++k)
        mesh.addTriangle(base, base + k, base + k + 1);
}

bool segmentsCrossStrictly(const QPointF& a0, const QPointF& a1, const QPointF& b0,
                           const QPointF& b1, QPointF* crossing, double* t, double* u) {
    const QPointF r = a1 - a0;
    const QPointF s = b1 - b0;
    const double den = r.x() * s.y() - r.y() * s.x();
    if (std::abs(den) <= 1e-12)
        return false;
    const QPointF q = b0 - a0;
    const double tt = (q.x() * s.y() - q.y() * s.x()) / den;
    const double uu = (q.x() * r.y() - q.y() * r.x()) / den;
    constexpr double lo = 1e-9;
    constexpr double hi = 0.999999999;
    if (!(tt > lo && tt < hi && uu > lo && uu < hi))
        return false;
    if (crossing)
        *crossing = a0 + r * tt;
    if (t)
        *t = tt;
    if (u)
        *u = uu;
    return true;
}

std::uint64_t hashPainterPath(const QPainterPath& path) {
    constexpr std::uint64_t offset = 14695981039346656037ull;
    constexpr std::uint64_t prime = 1099511628211ull;
    const int count = path.elementCount();
    std::uint64_t h = (std::uint64_t(std::int64_t(count)) ^ offset) * prime;
    for (int i = 0; i < count; ++i) {
        const QPainterPath::Element element = path.elementAt(i);
        h = (h ^ std::bit_cast<std::uint64_t>(double(element.x))) * prime;
        h = (h ^ std::bit_cast<std::uint64_t>(double(element.y))) * prime;
    }
    return h;
}
