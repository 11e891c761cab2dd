#include "geometry/ClipperCompat.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>

using ClipperLib::cInt;
using ClipperLib::IntPoint;
using ClipperLib::Path;
using ClipperLib::Paths;

namespace ClipperCompat {

namespace {

// Exact turn of a -> b -> c; 128 bits so that the full Clipper range cannot overflow.
__int128 cross(const IntPoint& a, const IntPoint& b, const IntPoint& c) {
    const __int128 abx = __int128(b.X) - a.X;
    const __int128 aby = __int128(b.Y) - a.Y;
    const __int128 bcx = __int128(c.X) - b.X;
    const __int128 bcy = __int128(c.Y) - b.Y;
    return abx * bcy - aby * bcx;
}

// Squared distance of p from the line through a and b (from a when they coincide).
double perpendicularDistanceSquared(const IntPoint& p, const IntPoint& a, const IntPoint& b) {
    const double ax = double(a.X), ay = double(a.Y);
    const double dx = double(b.X) - ax, dy = double(b.Y) - ay;
    const double px = double(p.X) - ax, py = double(p.Y) - ay;
    const double len2 = dx * dx + dy * dy;
    if (len2 <= 0.0)
        return px * px + py * py;
    const double c = px * dy - py * dx;
    return c * c / len2;
}

// Circular doubly linked list over path indices, for removals in place.
struct Ring {
    std::vector<int> prev, next;
    std::vector<bool> removed;
    int count = 0;

    explicit Ring(int n, bool closed)
        : prev(n)
        , next(n)
        , removed(n, false)
        , count(n) {
        for (int i = 0; i < n; ++i) {
            prev[i] = i - 1;
            next[i] = i + 1;
        }
        if (closed) {
            prev[0] = n - 1;
            next[n - 1] = 0;
        } else {
            prev[0] = -1;
            next[n - 1] = -1;
        }
    }
    void remove(int i) {
        if (prev[i] >= 0)
            next[prev[i]] = next[i];
        if (next[i] >= 0)
            prev[next[i]] = prev[i];
        removed[i] = true;
        --count;
    }
    Path collect(const Path& path) const {
        Path out;
        out.reserve(count);
        for (size_t i = 0; i < path.size(); ++i)
            if (!removed[i])
                out.push_back(path[i]);
        return out;
    }
};

IntPoint roundPoint(double x, double y) {
    return IntPoint(cInt(std::llround(x)), cInt(std::llround(y)));
}

struct Normal {
    double x = 0.0;
    double y = 0.0;
};

Normal unitNormal(const IntPoint& a, const IntPoint& b) {
    const double dx = double(b.X - a.X);
    const double dy = double(b.Y - a.Y);
    if (dx == 0.0 && dy == 0.0)
        return {};
    const double f = 1.0 / std::sqrt(dx * dx + dy * dy);
    return {dy * f, -dx * f};
}

// One offset pass over a path, mirroring the offsetter's own construction with
// the delta taken from the vertex being joined.
class OutlineBuilder {
public:
    OutlineBuilder(const Path& points, const std::vector<double>& deltas, OutlineJoin join,
                   double miterLimit, double arcTolerance)
        : m_points(points)
        , m_deltas(deltas)
        , m_join(join)
        , m_miterLim(miterLimit > 2.0 ? 2.0 / (miterLimit * miterLimit) : 0.5)
        , m_arcTolerance(arcTolerance) {}

    Path out;
    std::vector<Normal> normals;

    // Offsets vertex j, reached from k; next is the vertex after j.
    void offsetPoint(int j, int& k, int next) {
        const double delta = m_deltas[j];
        const Normal& nk = normals[k];
        const Normal& nj = normals[j];
        double sinA = nk.x * nj.y - nj.x * nk.y;
        if (std::fabs(sinA * delta) < 1.0) {
            const double cosA = nk.x * nj.x + nj.y * nk.y;
            if (cosA > 0) {
                push(j, nk, delta);
                m_cutVertex = -1;
                return;
            }
        } else if (sinA > 1.0) {
            sinA = 1.0;
        } else if (sinA < -1.0) {
            sinA = -1.0;
        }
        if (sinA * delta < 0) {
            // Inner side. Where the two offset edges cross, the crossing is the
            // outline; otherwise a loop through the vertex is left to the union.
            if (!cutInnerCorner(j, k, next)) {
                push(j, nk, delta);
                out.push_back(m_points[j]);
                push(j, nj, delta);
                m_cutVertex = -1;
            }
        } else {
            m_cutVertex = -1;
            switch (m_join) {
            case OutlineJoin::Miter: {
                const double r = 1.0 + (nj.x * nk.x + nj.y * nk.y);
                if (r >= m_miterLim)
                    doMiter(j, k, r);
                else
                    doSquare(j, k, sinA);
                break;
            }
            case OutlineJoin::Square:
                doSquare(j, k, sinA);
                break;
            case OutlineJoin::Round:
                doRound(j, k, sinA);
                break;
            }
        }
        k = j;
    }

    void doSquare(int j, int k, double sinA) {
        const double delta = m_deltas[j];
        const Normal& nk = normals[k];
        const Normal& nj = normals[j];
        const double dx = std::tan(std::atan2(sinA, nk.x * nj.x + nk.y * nj.y) / 4.0);
        const IntPoint& p = m_points[j];
        out.push_back(roundPoint(double(p.X) + delta * (nk.x - nk.y * dx),
                                 double(p.Y) + delta * (nk.y + nk.x * dx)));
        out.push_back(roundPoint(double(p.X) + delta * (nj.x + nj.y * dx),
                                 double(p.Y) + delta * (nj.y - nj.x * dx)));
    }

    void doMiter(int j, int k, double r) {
        const double q = m_deltas[j] / r;
        const IntPoint& p = m_points[j];
        out.push_back(roundPoint(double(p.X) + (normals[k].x + normals[j].x) * q,
                                 double(p.Y) + (normals[k].y + normals[j].y) * q));
    }

    void doRound(int j, int k, double sinA) {
        const double delta = m_deltas[j];
        const Normal& nk = normals[k];
        const Normal& nj = normals[j];
        // A gentle turn (most of a densely sampled stroke) needs no arc: where
        // the two offset edges meet lies within the tolerance of it, since
        // that point is delta / cos(a / 2) from the vertex. One point instead
        // of two keeps the outline, and the union after it, small.
        const double cosA = nk.x * nj.x + nk.y * nj.y;
        const double reach = 1.0 + arcTolerance(delta) / std::fabs(delta);
        if (0.5 * (1.0 + cosA) * reach * reach >= 1.0) {
            const double q = delta / (1.0 + cosA);
            const IntPoint& p = m_points[j];
            out.push_back(
                roundPoint(double(p.X) + (nk.x + nj.x) * q, double(p.Y) + (nk.y + nj.y) * q));
            return;
        }
        double stepSin = 0.0, stepCos = 1.0, stepsPerRad = 0.0;
        arcSteps(delta, stepSin, stepCos, stepsPerRad);
        const double a = std::atan2(sinA, nk.x * nj.x + nk.y * nj.y);
        const int steps = std::max(int(std::lround(stepsPerRad * std::fabs(a))), 1);
        double x = nk.x, y = nk.y;
        const IntPoint& p = m_points[j];
        for (int i = 0; i < steps; ++i) {
            out.push_back(roundPoint(double(p.X) + x * delta, double(p.Y) + y * delta));
            const double x2 = x;
            x = x * stepCos - stepSin * y;
            y = x2 * stepSin + y * stepCos;
        }
        push(j, nj, delta);
    }

    // A closed polygon around a lone point: a circle, or a square for the
    // angular joins of a closed chain.
    void singlePoint(bool round) {
        const double delta = m_deltas[0];
        const IntPoint& p = m_points[0];
        if (round) {
            double stepSin = 0.0, stepCos = 1.0, stepsPerRad = 0.0;
            arcSteps(delta, stepSin, stepCos, stepsPerRad);
            const int steps = std::max(int(std::lround(stepsPerRad * 2.0 * std::numbers::pi)), 3);
            double x = 1.0, y = 0.0;
            for (int i = 0; i < steps; ++i) {
                out.push_back(roundPoint(double(p.X) + x * delta, double(p.Y) + y * delta));
                const double x2 = x;
                x = x * stepCos - stepSin * y;
                y = x2 * stepSin + y * stepCos;
            }
        } else {
            const double xs[4] = {-1, 1, 1, -1};
            const double ys[4] = {-1, -1, 1, 1};
            for (int i = 0; i < 4; ++i)
                out.push_back(roundPoint(double(p.X) + xs[i] * delta, double(p.Y) + ys[i] * delta));
        }
    }

    void startPass() { m_cutVertex = -1; }

private:
    // Resolves the inner corner at j, reached from k, without the loop through
    // the vertex when the offset edges of k-j and j-next meet plainly: where
    // they cross, or where one crosses the other's end side (from the vertex to
    // its offset point). Only parts of edges not yet used by an earlier cut
    // count. Saves the union from resolving one small loop per inner corner.
    bool cutInnerCorner(int j, int k, int next) {
        const Normal& nk = normals[k];
        const Normal& nj = normals[j];
        const IntPoint& pk = m_points[k];
        const IntPoint& pj = m_points[j];
        const IntPoint& pn = m_points[next];
        const Point2 vertex{double(pj.X), double(pj.Y)};
        const Point2 a0{double(pk.X) + nk.x * m_deltas[k], double(pk.Y) + nk.y * m_deltas[k]};
        const Point2 a1{vertex.x + nk.x * m_deltas[j], vertex.y + nk.y * m_deltas[j]};
        const Point2 b0{vertex.x + nj.x * m_deltas[j], vertex.y + nj.y * m_deltas[j]};
        const Point2 b1{double(pn.X) + nj.x * m_deltas[next], double(pn.Y) + nj.y * m_deltas[next]};
        const double sMin = m_cutVertex == k ? m_cutFrom : 0.0;
        double s = 0.0, u = 0.0;
        if (!crossing(a0, a1, b0, b1, s, u))
            return false;
        if (s >= sMin && s <= 1.0 && u >= 0.0 && u <= 1.0) {
            pushAt(a0, a1, s);
            return cutAt(j, u);
        }
        double e = 0.0;
        if (u < 0.0 && crossing(a0, a1, vertex, b0, s, e) && s >= sMin && s <= 1.0 && e >= 0.0 &&
            e <= 1.0) {
            // The incoming edge meets the outgoing edge's end side first.
            pushAt(a0, a1, s);
            out.push_back(roundPoint(b0.x, b0.y));
            return cutAt(j, 0.0);
        }
        if (s > 1.0 && crossing(a1, vertex, b0, b1, e, u) && e >= 0.0 && e <= 1.0 && u >= 0.0 &&
            u <= 1.0) {
            // The incoming edge's end side meets the outgoing edge.
            out.push_back(roundPoint(a1.x, a1.y));
            pushAt(b0, b1, u);
            return cutAt(j, u);
        }
        return false;
    }

    struct Point2 {
        double x;
        double y;
    };

    // Parameters of the crossing of the lines a0-a1 and b0-b1; false when parallel.
    static bool crossing(const Point2& a0, const Point2& a1, const Point2& b0, const Point2& b1,
                         double& s, double& u) {
        const double rx = a1.x - a0.x, ry = a1.y - a0.y;
        const double sx = b1.x - b0.x, sy = b1.y - b0.y;
        const double denom = rx * sy - ry * sx;
        if (denom == 0.0)
            return false;
        const double qx = b0.x - a0.x, qy = b0.y - a0.y;
        s = (qx * sy - qy * sx) / denom;
        u = (qx * ry - qy * rx) / denom;
        return true;
    }

    void pushAt(const Point2& a, const Point2& b, double t) {
        out.push_back(roundPoint(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)));
    }

    bool cutAt(int j, double u) {
        m_cutVertex = j;
        m_cutFrom = u;
        return true;
    }

    void push(int j, const Normal& n, double delta) {
        const IntPoint& p = m_points[j];
        out.push_back(roundPoint(double(p.X) + n.x * delta, double(p.Y) + n.y * delta));
    }

    // Arc subdivision for a radius, no finer than one step per unit.
    void arcSteps(double delta, double& stepSin, double& stepCos, double& stepsPerRad) const {
        const double radius = std::fabs(delta);
        double steps = std::numbers::pi / std::acos(1.0 - arcTolerance(delta) / radius);
        if (steps > radius * std::numbers::pi)
            steps = radius * std::numbers::pi;
        stepSin = std::sin(2.0 * std::numbers::pi / steps);
        stepCos = std::cos(2.0 * std::numbers::pi / steps);
        stepsPerRad = steps / (2.0 * std::numbers::pi);
    }

    // The offsetter's limit: the arc tolerance is at most a quarter of the radius.
    double arcTolerance(double delta) const {
        const double radius = std::fabs(delta);
        if (m_arcTolerance <= 0.0)
            return 0.25;
        return std::min(m_arcTolerance, radius * 0.25);
    }

    const Path& m_points;
    const std::vector<double>& m_deltas;
    OutlineJoin m_join;
    double m_miterLim;
    double m_arcTolerance;
    // The vertex whose inner corner was cut last, and where on its outgoing edge.
    int m_cutVertex = -1;
    double m_cutFrom = 0.0;
};

double signedAreaOf(const Path& path) {
    double a = 0.0;
    const size_t n = path.size();
    for (size_t i = 0, j = n - 1; i < n; j = i++)
        a += (double(path[j].X) + double(path[i].X)) * (double(path[j].Y) - double(path[i].Y));
    return -a * 0.5;
}

} // namespace

Path trimCollinear(const Path& path) {
    const int n = int(path.size());
    if (n < 3)
        return {};
    // Most paths have nothing to trim, which one plain pass finds out.
    bool anyStraight = false;
    for (int i = 0; i < n && !anyStraight; ++i)
        anyStraight =
            cross(path[i == 0 ? n - 1 : i - 1], path[i], path[i + 1 == n ? 0 : i + 1]) == 0;
    if (!anyStraight)
        return path;
    Ring ring(n, true);
    std::vector<int> work(n);
    for (int i = 0; i < n; ++i)
        work[i] = n - 1 - i;
    while (!work.empty() && ring.count >= 3) {
        const int i = work.back();
        work.pop_back();
        if (ring.removed[i])
            continue;
        const int a = ring.prev[i];
        const int b = ring.next[i];
        if (cross(path[a], path[i], path[b]) == 0) {
            ring.remove(i);
            work.push_back(a);
            work.push_back(b);
        }
    }
    if (ring.count < 3)
        return {};
    return ring.collect(path);
}

Path simplifyPath(const Path& path, double epsilon, bool closed) {
    const int n = int(path.size());
    if (n < 4 || !(epsilon > 0.0))
        return path;
    const double limit = epsilon * epsilon;
    // Candidates for removal in a heap ordered by distance, then index; each
    // vertex is in it at most once and knows where, so re-measuring moves it.
    // Distances are never negative, so their bit patterns order as they do:
    // bits and index make one 128-bit key, and a comparison of two keys needs
    // no branch, which the sifts' unpredictable choices cost most.
    using Key = unsigned __int128;
    const auto keyOf = [](double dist, int vertex) {
        return Key(std::bit_cast<std::uint64_t>(dist)) << 32 | Key(unsigned(vertex));
    };
    const auto vertexOf = [](Key key) { return int(unsigned(key)); };
    // Most paths are short: their links and heap stay on the stack.
    constexpr int onStack = 256;
    std::array<int, 3 * onStack> linksOnStack;
    std::array<Key, onStack> heapOnStack;
    std::vector<int> linksOnHeap;
    std::vector<Key> heapOnHeap;
    if (n > onStack) {
        linksOnHeap.resize(std::size_t(3) * n);
        heapOnHeap.resize(n);
    }
    int* const prev = n > onStack ? linksOnHeap.data() : linksOnStack.data();
    int* const next = prev + n; // -2 once removed
    int* const heapPos = next + n;
    Key* const heap = n > onStack ? heapOnHeap.data() : heapOnStack.data();
    for (int i = 0; i < n; ++i) {
        prev[i] = i - 1;
        next[i] = i + 1;
        heapPos[i] = -1;
    }
    if (closed) {
        prev[0] = n - 1;
        next[n - 1] = 0;
    } else {
        next[n - 1] = -1;
    }
    int count = n;
    int size = 0;
    const auto place = [&](int slot, Key key) {
        heap[slot] = key;
        heapPos[vertexOf(key)] = slot;
    };
    const auto siftUp = [&](int slot, Key key) {
        while (slot > 0) {
            const int parent = (slot - 1) / 2;
            if (!(key < heap[parent]))
                break;
            place(slot, heap[parent]);
            slot = parent;
        }
        place(slot, key);
    };
    const auto siftDown = [&](int slot, Key key) {
        for (;;) {
            int child = 2 * slot + 1;
            if (child >= size)
                break;
            if (child + 1 < size)
                child += int(heap[child + 1] < heap[child]);
            if (!(heap[child] < key))
                break;
            place(slot, heap[child]);
            slot = child;
        }
        place(slot, key);
    };
    // Moves a candidate to the slot, up or down as its distance asks.
    const auto settle = [&](int slot, Key key) {
        if (slot > 0 && key < heap[(slot - 1) / 2])
            siftUp(slot, key);
        else
            siftDown(slot, key);
    };
    const auto eraseAt = [&](int slot) {
        heapPos[vertexOf(heap[slot])] = -1;
        const Key last = heap[--size];
        if (slot < size)
            settle(slot, last);
    };
    const auto distanceOf = [&](int i) {
        return perpendicularDistanceSquared(path[i], path[prev[i]], path[next[i]]);
    };
    const auto measure = [&](int i) {
        if (prev[i] < 0 || next[i] < 0)
            return; // an open path's ends stay
        const double dist = distanceOf(i);
        const int slot = heapPos[i];
        if (dist < limit) {
            const Key key = keyOf(dist, i);
            if (slot < 0) {
                heap[size++] = key;
                siftUp(size - 1, key);
            } else {
                settle(slot, key);
            }
        } else if (slot >= 0) {
            eraseAt(slot);
        }
    };
    // The first measures go in all at once, the heap built bottom-up.
    for (int i = 0; i < n; ++i) {
        if (prev[i] < 0 || next[i] < 0)
            continue;
        const double dist = distanceOf(i);
        if (dist < limit) {
            heapPos[i] = size;
            heap[size++] = keyOf(dist, i);
        }
    }
    for (int slot = size / 2 - 1; slot >= 0; --slot)
        siftDown(slot, heap[slot]);
    const int floor = closed ? 3 : 2;
    while (size > 0 && count > floor) {
        const int i = vertexOf(heap[0]);
        eraseAt(0);
        const int a = prev[i];
        const int b = next[i];
        if (a >= 0)
            next[a] = b;
        if (b >= 0)
            prev[b] = a;
        next[i] = -2;
        --count;
        measure(a);
        measure(b);
    }
    Path out;
    out.reserve(count);
    for (int i = 0; i < n; ++i)
        if (next[i] != -2)
            out.push_back(path[i]);
    return out;
}

Path ramerDouglasPeucker(const Path& path, double epsilon) {
    const size_t n = path.size();
    if (n < 5)
        return path;
    const double limit = epsilon * epsilon;
    std::vector<bool> keep(n, false);
    keep.front() = keep.back() = true;
    std::vector<std::pair<size_t, size_t>> stack{{0, n - 1}};
    while (!stack.empty()) {
        const auto [first, last] = stack.back();
        stack.pop_back();
        double best = -1.0;
        size_t bestIndex = first;
        for (size_t i = first + 1; i < last; ++i) {
            const double d = perpendicularDistanceSquared(path[i], path[first], path[last]);
            if (d > best) {
                best = d;
                bestIndex = i;
            }
        }
        if (bestIndex != first && best > limit) {
            keep[bestIndex] = true;
            stack.emplace_back(first, bestIndex);
            stack.emplace_back(bestIndex, last);
        }
    }
    Path out;
    for (size_t i = 0; i < n; ++i)
        if (keep[i])
            out.push_back(path[i]);
    return out;
}

Paths variableWidthOutline(const Path& path, const std::vector<double>& halfWidths,
                           OutlineJoin join, bool closed, double miterLimit, double arcTolerance) {
    if (path.empty() || halfWidths.size() != path.size())
        return {};

    // Merge repeated points, keeping each vertex paired with its own width.
    Path points;
    std::vector<double> deltas;
    points.reserve(path.size());
    deltas.reserve(path.size());
    for (size_t i = 0; i < path.size(); ++i) {
        if (!points.empty() && points.back() == path[i]) {
            deltas.back() = std::max(deltas.back(), halfWidths[i]);
            continue;
        }
        points.push_back(path[i]);
        deltas.push_back(halfWidths[i]);
    }
    if (closed) {
        while (points.size() > 1 && points.front() == points.back()) {
            deltas.front() = std::max(deltas.front(), deltas.back());
            points.pop_back();
            deltas.pop_back();
        }
        // The ring is built from a positively wound loop.
        if (points.size() > 2 && signedAreaOf(points) < 0) {
            std::reverse(points.begin(), points.end());
            std::reverse(deltas.begin(), deltas.end());
        }
    }

    const int len = int(points.size());
    OutlineBuilder b(points, deltas, join, miterLimit, arcTolerance);
    Paths result;
    if (len == 1) {
        b.singlePoint(!closed || join == OutlineJoin::Round);
        result.push_back(std::move(b.out));
        return result;
    }

    b.normals.reserve(len);
    for (int j = 0; j < len - 1; ++j)
        b.normals.push_back(unitNormal(points[j], points[j + 1]));
    b.normals.push_back(closed ? unitNormal(points[len - 1], points[0]) : b.normals[len - 2]);

    if (closed) {
        int k = len - 1;
        b.startPass();
        for (int j = 0; j < len; ++j)
            b.offsetPoint(j, k, (j + 1) % len);
        result.push_back(std::move(b.out));
        b.out.clear();
        const Normal last = b.normals[len - 1];
        for (int j = len - 1; j > 0; --j)
            b.normals[j] = {-b.normals[j - 1].x, -b.normals[j - 1].y};
        b.normals[0] = {-last.x, -last.y};
        k = 0;
        b.startPass();
        for (int j = len - 1; j >= 0; --j)
            b.offsetPoint(j, k, (j + len - 1) % len);
        result.push_back(std::move(b.out));
        return result;
    }

    int k = 0;
    b.startPass();
    for (int j = 1; j < len - 1; ++j)
        b.offsetPoint(j, k, j + 1);
    // Round cap at the last point: half a turn from one side to the other.
    b.normals[len - 1] = {-b.normals[len - 1].x, -b.normals[len - 1].y};
    b.doRound(len - 1, len - 2, 0.0);
    for (int j = len - 1; j > 0; --j)
        b.normals[j] = {-b.normals[j - 1].x, -b.normals[j - 1].y};
    b.normals[0] = {-b.normals[1].x, -b.normals[1].y};
    k = len - 1;
    b.startPass();
    for (int j = k - 1; j > 0; --j)
        b.offsetPoint(j, k, j - 1);
    b.doRound(0, 1, 0.0);
    result.push_back(std::move(b.out));
    return result;
}

} // namespace ClipperCompat
