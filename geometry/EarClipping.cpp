#include "geometry/EarClipping.h"

#include <QRectF>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

// Twice the signed area of a -> b -> c: positive for a left turn.
double orient(double ax, double ay, double bx, double by, double cx, double cy) {
    return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}

double orient(const QPointF& a, const QPointF& b, const QPointF& c) {
    return orient(a.x(), a.y(), b.x(), b.y(), c.x(), c.y());
}

double ringArea2(const std::vector<QPointF>& ring) {
    double sum = 0.0;
    for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++)
        sum += ring[j].x() * ring[i].y() - ring[i].x() * ring[j].y();
    return sum;
}

// --- Ring layout checks -----------------------------------------------------------------------

bool inBox(const QPointF& p, const QPointF& a, const QPointF& b) {
    return p.x() >= std::min(a.x(), b.x()) && p.x() <= std::max(a.x(), b.x()) &&
           p.y() >= std::min(a.y(), b.y()) && p.y() <= std::max(a.y(), b.y());
}

// Whether segments ab and cd share a point that is not an end point of both,
// or are the same segment.
bool segmentsMeetOffVertices(const QPointF& a, const QPointF& b, const QPointF& c,
                             const QPointF& d) {
    if (std::max(a.x(), b.x()) < std::min(c.x(), d.x()) ||
        std::max(c.x(), d.x()) < std::min(a.x(), b.x()) ||
        std::max(a.y(), b.y()) < std::min(c.y(), d.y()) ||
        std::max(c.y(), d.y()) < std::min(a.y(), b.y()))
        return false;
    if ((a == c && b == d) || (a == d && b == c))
        return true;
    const double d1 = orient(c, d, a);
    const double d2 = orient(c, d, b);
    const double d3 = orient(a, b, c);
    const double d4 = orient(a, b, d);
    const auto opposite = [](double u, double v) { return (u > 0 && v < 0) || (u < 0 && v > 0); };
    if (opposite(d1, d2) && opposite(d3, d4))
        return true;
    const auto inside = [](const QPointF& p, const QPointF& s0, const QPointF& s1) {
        return p != s0 && p != s1 && inBox(p, s0, s1);
    };
    return (d1 == 0 && inside(a, c, d)) || (d2 == 0 && inside(b, c, d)) ||
           (d3 == 0 && inside(c, a, b)) || (d4 == 0 && inside(d, a, b));
}

// 1 inside the ring, -1 outside, 0 on one of its vertices.
int sideOfRing(const QPointF& p, const std::vector<QPointF>& ring) {
    bool inside = false;
    for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        const QPointF& a = ring[j];
        const QPointF& b = ring[i];
        if (b == p)
            return 0;
        if ((p.y() < b.y()) != (p.y() < a.y()) &&
            p.x() < b.x() + (a.x() - b.x()) * (p.y() - b.y()) / (a.y() - b.y()))
            inside = !inside;
    }
    return inside ? 1 : -1;
}

// The side of other on which ring lies, from its first vertex not shared with other.
int sideOfRingAgainst(const std::vector<QPointF>& ring, const std::vector<QPointF>& other) {
    for (const QPointF& p : ring) {
        if (const int side = sideOfRing(p, other))
            return side;
    }
    return 0;
}

// Whether every ring lies inside other, judged as sideOfRingAgainst does, in
// one pass over other's edges for all of them: each edge visits only the test
// points level with it.
bool allInside(const std::vector<const std::vector<QPointF>*>& rings,
               const std::vector<QPointF>& other) {
    struct Probe {
        QPointF p;
        std::size_t ring;
    };
    std::vector<Probe> probes;
    probes.reserve(rings.size());
    for (std::size_t r = 0; r < rings.size(); ++r)
        probes.push_back({rings[r]->front(), r});
    std::sort(probes.begin(), probes.end(),
              [](const Probe& a, const Probe& b) { return a.p.y() < b.p.y(); });
    std::vector<char> inside(probes.size(), 0);
    std::vector<char> onVertex(probes.size(), 0);
    const auto byY = [](const Probe& probe, double y) { return probe.p.y() < y; };
    for (std::size_t i = 0, j = other.size() - 1; i < other.size(); j = i++) {
        const QPointF& a = other[j];
        const QPointF& b = other[i];
        // The probes level with the edge, and those level with its end b: a
        // probe on a vertex is judged by sideOfRingAgainst below, and only a
        // nearly level probe can be one.
        const double slack = std::abs(b.y()) * 1e-12;
        const double low = std::min(a.y(), b.y());
        const double high = std::max(a.y(), b.y());
        for (auto it =
                 std::lower_bound(probes.begin(), probes.end(), std::min(low, b.y() - slack), byY);
             it != probes.end() && it->p.y() <= std::max(high, b.y() + slack); ++it) {
            const QPointF& p = it->p;
            const std::size_t k = std::size_t(it - probes.begin());
            if (p.y() >= b.y() - slack && p.y() <= b.y() + slack && p == b)
                onVertex[k] = 1;
            if (p.y() >= low && p.y() < high &&
                p.x() < b.x() + (a.x() - b.x()) * (p.y() - b.y()) / (a.y() - b.y()))
                inside[k] ^= 1;
        }
    }
    for (std::size_t k = 0; k < probes.size(); ++k) {
        const int side =
            onVertex[k] ? sideOfRingAgainst(*rings[probes[k].ring], other) : (inside[k] ? 1 : -1);
        if (side != 1)
            return false;
    }
    return true;
}

bool ringsCross(const std::vector<std::vector<QPointF>>& rings) {
    // All rings as one open polyline, each closed by repeating its first point;
    // the edges from one ring's end to the next ring's start are not edges.
    std::vector<QPointF> chain;
    std::size_t points = 0;
    for (const auto& ring : rings)
        points += ring.size() + 1;
    chain.reserve(points);
    std::vector<std::uint32_t> ringStart; // first edge of each ring, plus the end
    for (const auto& ring : rings) {
        if (ring.size() < 3)
            continue;
        for (const QPointF& p : ring) {
            if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
                return true; // nothing can be said of such rings
        }
        ringStart.push_back(std::uint32_t(chain.size()));
        chain.insert(chain.end(), ring.begin(), ring.end());
        chain.push_back(ring.front());
    }
    ringStart.push_back(std::uint32_t(chain.size()));
    std::vector<std::uint32_t> ringOfEdge(chain.size(), 0);
    for (std::size_t r = 0; r + 1 < ringStart.size(); ++r)
        std::fill(ringOfEdge.begin() + ringStart[r], ringOfEdge.begin() + ringStart[r + 1],
                  std::uint32_t(r));
    const auto isEdge = [&](std::size_t e) {
        return e + 1 != ringStart[ringOfEdge[e] + 1] && chain[e] != chain[e + 1];
    };
    const auto adjacent = [&](std::size_t e, std::size_t k) {
        if (ringOfEdge[e] != ringOfEdge[k])
            return false;
        const std::size_t first = ringStart[ringOfEdge[e]];
        const std::size_t last = ringStart[ringOfEdge[e] + 1] - 2;
        return k == e + 1 || (e == first && k == last);
    };
    // A sweep down over the edge boxes: only edges whose boxes overlap can meet,
    // and a level line meets few edges of an outline at a time. Edges are
    // taken in bands of their top by a counting sort; an edge leaves the sweep
    // once it ends above the band being taken.
    struct Span {
        double minY, maxY, minX, maxX;
        std::uint32_t edge;
    };
    std::vector<Span> spans;
    spans.reserve(chain.size());
    double top = std::numeric_limits<double>::infinity();
    double bottom = -top;
    for (std::size_t e = 0; e + 1 < chain.size(); ++e) {
        if (!isEdge(e))
            continue;
        const QPointF& a = chain[e];
        const QPointF& b = chain[e + 1];
        spans.push_back({std::min(a.y(), b.y()), std::max(a.y(), b.y()), std::min(a.x(), b.x()),
                         std::max(a.x(), b.x()), std::uint32_t(e)});
        top = std::min(top, spans.back().minY);
        bottom = std::max(bottom, spans.back().maxY);
    }
    if (spans.size() < 2)
        return false;
    const auto meet = [&](const Span& one, const Span& other) {
        if (one.maxX < other.minX || other.maxX < one.minX || one.maxY < other.minY ||
            other.maxY < one.minY)
            return false;
        const std::size_t e = std::min(one.edge, other.edge);
        const std::size_t k = std::max(one.edge, other.edge);
        return !adjacent(e, k) &&
               segmentsMeetOffVertices(chain[e], chain[e + 1], chain[k], chain[k + 1]);
    };
    // A few dozen edges, as most stroke outlines have, are cheaper paired
    // off directly than sorted into bands.
    constexpr std::size_t fewEdges = 48;
    if (spans.size() <= fewEdges) {
        for (std::size_t i = 1; i < spans.size(); ++i)
            for (std::size_t j = 0; j < i; ++j)
                if (meet(spans[i], spans[j]))
                    return true;
        return false;
    }
    const std::size_t bands = spans.size();
    const double bandsPerUnit = bottom > top ? double(bands) / (bottom - top) : 0.0;
    const auto bandOf = [&](double y) {
        return std::size_t(std::min(double(bands - 1), (y - top) * bandsPerUnit));
    };
    std::vector<std::uint32_t> bandStart(bands + 1, 0);
    for (const Span& span : spans)
        ++bandStart[bandOf(span.minY) + 1];
    for (std::size_t b = 1; b <= bands; ++b)
        bandStart[b] += bandStart[b - 1];
    std::vector<const Span*> order(spans.size());
    {
        std::vector<std::uint32_t> fill(bandStart.begin(), bandStart.end() - 1);
        for (const Span& span : spans)
            order[fill[bandOf(span.minY)]++] = &span;
    }
    std::vector<const Span*> active;
    for (std::size_t b = 0; b < bands; ++b) {
        if (bandStart[b] == bandStart[b + 1])
            continue;
        // Every edge still to come starts at or below the highest top in this band.
        double bandTop = order[bandStart[b]]->minY;
        for (std::uint32_t i = bandStart[b] + 1; i < bandStart[b + 1]; ++i)
            bandTop = std::min(bandTop, order[i]->minY);
        std::erase_if(active, [bandTop](const Span* open) { return open->maxY < bandTop; });
        for (std::uint32_t i = bandStart[b]; i < bandStart[b + 1]; ++i) {
            const Span& span = *order[i];
            for (const Span* open : active)
                if (meet(*open, span))
                    return true;
            active.push_back(&span);
        }
    }
    return false;
}

// --- Ear clipping -------------------------------------------------------------------------------

struct Vertex {
    double x = 0.0;
    double y = 0.0;
    std::uint32_t index = 0;     // the point's place in the rings
    std::uint32_t slot = noSlot; // place in the band table, once the curve is indexed
    bool extra = false;          // listed among the corners outside the table
    Vertex* prev = nullptr;
    Vertex* next = nullptr;

    static constexpr std::uint32_t noSlot = std::numeric_limits<std::uint32_t>::max();
};

// A corner in the band table, its position copied so that a scan reads the
// table in order instead of chasing links; a corner taken out keeps its entry
// with y not a number, which no box holds.
struct BandEntry {
    double x = 0.0;
    double y = 0.0;
    Vertex* vertex = nullptr;
};

double orient(const Vertex* a, const Vertex* b, const Vertex* c) {
    return orient(a->x, a->y, b->x, b->y, c->x, c->y);
}

bool samePlace(const Vertex* a, const Vertex* b) {
    return a->x == b->x && a->y == b->y;
}

// Inside or on the triangle abc, which turns left.
bool inTriangle(const Vertex* a, const Vertex* b, const Vertex* c, const Vertex* p) {
    return orient(a->x, a->y, b->x, b->y, p->x, p->y) >= 0 &&
           orient(b->x, b->y, c->x, c->y, p->x, p->y) >= 0 &&
           orient(c->x, c->y, a->x, a->y, p->x, p->y) >= 0;
}

// Whether the diagonal from a towards b leaves a into the polygon's inside.
bool locallyInside(const Vertex* a, const Vertex* b) {
    if (orient(a->prev, a, a->next) < 0) // reflex corner
        return orient(a, a->next, b) >= 0 || orient(a, b, a->prev) >= 0;
    return orient(a, a->next, b) >= 0 && orient(a, b, a->prev) >= 0;
}

class EarClipper {
public:
    EarClipper(std::vector<std::uint32_t>& indices, EarSearch search, std::size_t workLimit)
        : m_indices(indices)
        , m_search(search)
        , m_workLimit(workLimit) {}

    bool run(const std::vector<std::vector<QPointF>>& rings);

private:
    Vertex* linkRing(const std::vector<QPointF>& ring, std::uint32_t base, bool leftTurning);
    Vertex* insertAfter(Vertex* last, double x, double y, std::uint32_t index);
    void unlink(Vertex* v);
    void forget(Vertex* v);
    void recheckCorner(Vertex* v);
    Vertex* dropDegenerate(Vertex* start, Vertex* end = nullptr);
    Vertex* joinHoles(Vertex* outer, const std::vector<Vertex*>& holes);
    static Vertex* bridgeFrom(Vertex* hole, Vertex* outer);
    Vertex* splitAlong(Vertex* a, Vertex* b);
    void indexCurve(Vertex* start);
    void compactBand(std::size_t band);
    bool clipEars(Vertex* ear, bool retried);
    bool isEar(const Vertex* ear) const;
    bool isBandedEar(const Vertex* ear) const;
    bool blocks(const Vertex* p, const Vertex* a, const Vertex* b, const Vertex* c) const;
    std::size_t bandOf(double y) const {
        return std::size_t(std::clamp((y - m_minY) * m_bandsPerUnit, 0.0, double(m_bandCount - 1)));
    }

    std::vector<std::uint32_t>& m_indices;
    const EarSearch m_search;
    // Corners visited and corners looked up so far, and how many may be
    // (none: no limit).
    mutable std::size_t m_work = 0;
    const std::size_t m_workLimit;
    // Reserved up front for every vertex a run can add, so the links' addresses
    // stay put.
    std::vector<Vertex> m_vertices;
    // Once the curve is indexed, its reflex corners (only they can keep a
    // triangle from being an ear) in level bands a few edges high, each band's
    // by x: band b's entries are m_table[m_bandStart[b]] up to m_bandEnd[b],
    // m_bandDead[b] of them taken out. A cut mostly makes its neighbours more
    // convex; one it leaves reflex without an entry (a straight corner, a
    // bridge's end, rings that cross) goes to m_extra.
    bool m_indexed = false;
    std::vector<BandEntry> m_table;
    std::vector<std::uint32_t> m_bandStart;
    std::vector<std::uint32_t> m_bandEnd;
    std::vector<std::uint32_t> m_bandDead;
    std::vector<Vertex*> m_extra;
    std::size_t m_bandCount = 0;
    double m_minY = 0.0;
    double m_bandsPerUnit = 0.0;
};

// Links the ring after nothing, turning the requested way; consecutive repeats are left out.
Vertex* EarClipper::linkRing(const std::vector<QPointF>& ring, std::uint32_t base,
                             bool leftTurning) {
    const std::size_t n = ring.size();
    Vertex* last = nullptr;
    const bool forward = (ringArea2(ring) > 0) == leftTurning;
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t i = forward ? k : n - 1 - k;
        if (last && last->x == ring[i].x() && last->y == ring[i].y())
            continue;
        last = insertAfter(last, ring[i].x(), ring[i].y(), base + std::uint32_t(i));
    }
    if (last && last != last->next && samePlace(last, last->next)) {
        Vertex* before = last->prev;
        unlink(last);
        last = before;
    }
    return last;
}

Vertex* EarClipper::insertAfter(Vertex* last, double x, double y, std::uint32_t index) {
    Vertex& v = m_vertices.emplace_back();
    v.x = x;
    v.y = y;
    v.index = index;
    if (!last) {
        v.prev = v.next = &v;
    } else {
        v.next = last->next;
        v.prev = last;
        last->next->prev = &v;
        last->next = &v;
    }
    return &v;
}

void EarClipper::unlink(Vertex* v) {
    v->next->prev = v->prev;
    v->prev->next = v->next;
    forget(v);
}

// Takes the vertex out of the index.
void EarClipper::forget(Vertex* v) {
    if (v->slot != Vertex::noSlot) {
        m_table[v->slot].y = std::numeric_limits<double>::quiet_NaN();
        v->slot = Vertex::noSlot;
        const std::size_t band = bandOf(v->y);
        // Once half a band is gone its scans would mostly read the gone.
        if (2 * ++m_bandDead[band] > m_bandEnd[band] - m_bandStart[band])
            compactBand(band);
    } else if (v->extra) {
        std::erase(m_extra, v);
        v->extra = false;
    }
}

// Brings the index up to date with a corner whose neighbour was cut away.
void EarClipper::recheckCorner(Vertex* v) {
    if (orient(v->prev, v, v->next) > 0)
        forget(v);
    else if (v->slot == Vertex::noSlot && !v->extra) {
        v->extra = true;
        m_extra.push_back(v);
    }
}

// Removes repeated points and straight or folded-back corners between start
// and end (the whole ring when end is null); returns a vertex still linked.
Vertex* EarClipper::dropDegenerate(Vertex* start, Vertex* end) {
    if (!start)
        return start;
    if (!end)
        end = start;
    Vertex* v = start;
    bool removed = false;
    do {
        removed = false;
        if (samePlace(v, v->next) || orient(v->prev, v, v->next) == 0) {
            unlink(v);
            v = end = v->prev;
            if (v == v->next)
                break;
            removed = true;
        } else {
            v = v->next;
        }
    } while (removed || v != end);
    return end;
}

// Joins each hole to the outer ring, leftmost hole first, so that every
// bridge runs left into a ring already joined.
Vertex* EarClipper::joinHoles(Vertex* outer, const std::vector<Vertex*>& holes) {
    std::vector<Vertex*> leftmost;
    leftmost.reserve(holes.size());
    for (Vertex* hole : holes) {
        Vertex* best = hole;
        for (Vertex* v = hole->next; v != hole; v = v->next) {
            if (v->x < best->x || (v->x == best->x && v->y < best->y))
                best = v;
        }
        leftmost.push_back(best);
    }
    std::sort(leftmost.begin(), leftmost.end(), [](const Vertex* a, const Vertex* b) {
        return a->x < b->x || (a->x == b->x && a->y < b->y);
    });
    for (Vertex* hole : leftmost) {
        Vertex* bridge = bridgeFrom(hole, outer);
        if (!bridge)
            return nullptr;
        Vertex* back = splitAlong(bridge, hole);
        dropDegenerate(back, back->next);
        outer = dropDegenerate(bridge, bridge->next);
    }
    return outer;
}

// The outer vertex a bridge from the hole's leftmost vertex can reach: cast a
// ray to the left, take the nearest edge it hits and that edge's end further
// right; if reflex vertices lie in the triangle between the hole vertex, the
// hit and that end, the one closest in angle to the ray is visible instead.
Vertex* EarClipper::bridgeFrom(Vertex* hole, Vertex* outer) {
    const double hx = hole->x;
    const double hy = hole->y;
    double hitX = -std::numeric_limits<double>::infinity();
    Vertex* candidate = nullptr;
    Vertex* v = outer;
    do {
        // Edges on the left of an inside point run downwards.
        const Vertex* n = v->next;
        if (hy <= v->y && hy >= n->y && n->y != v->y) {
            const double x = v->x + (hy - v->y) * (n->x - v->x) / (n->y - v->y);
            if (x <= hx && x > hitX) {
                hitX = x;
                candidate = v->x < n->x ? v->next : v;
                if (x == hx) {
                    // The hole touches the edge: join where it touches.
                    if (hy == v->y)
                        return v;
                    if (hy == n->y)
                        return v->next;
                }
            }
        }
        v = v->next;
    } while (v != outer);
    if (!candidate)
        return nullptr;

    Vertex* stop = candidate;
    const double mx = candidate->x;
    const double my = candidate->y;
    double bestTan = std::numeric_limits<double>::infinity();
    Vertex* best = candidate;
    // The triangle hole vertex, hit, candidate, wound to turn left.
    Vertex tip, hit, end;
    tip.x = hx;
    tip.y = hy;
    hit.x = hitX;
    hit.y = hy;
    end.x = mx;
    end.y = my;
    const bool below = hy < my;
    v = candidate;
    do {
        if (v->x >= mx && v->x <= hx && v->x != hx &&
            (below ? inTriangle(&tip, &end, &hit, v) : inTriangle(&hit, &end, &tip, v))) {
            const double tan = std::fabs(hy - v->y) / (hx - v->x);
            if (locallyInside(v, hole) && (tan < bestTan || (tan == bestTan && v->x > best->x))) {
                best = v;
                bestTan = tan;
            }
        }
        v = v->next;
    } while (v != stop);
    return best;
}

// Links a to b with a two-way edge, doubling both; returns b's double, on the
// ring that leads back to a's double.
Vertex* EarClipper::splitAlong(Vertex* a, Vertex* b) {
    Vertex& a2 = m_vertices.emplace_back(Vertex{a->x, a->y, a->index});
    Vertex& b2 = m_vertices.emplace_back(Vertex{b->x, b->y, b->index});
    Vertex* an = a->next;
    Vertex* bp = b->prev;
    a->next = b;
    b->prev = a;
    a2.next = an;
    an->prev = &a2;
    b2.next = &a2;
    a2.prev = &b2;
    bp->next = &b2;
    b2.prev = bp;
    return &b2;
}

// Sorts every reflex corner into its band, by x within it.
void EarClipper::indexCurve(Vertex* start) {
    double maxY = start->y;
    m_minY = start->y;
    double edgeLengths = 0.0;
    std::size_t corners = 0;
    std::vector<Vertex*> reflex;
    Vertex* v = start;
    do {
        m_minY = std::min(m_minY, v->y);
        maxY = std::max(maxY, v->y);
        {
            const double dx = v->next->x - v->x;
            const double dy = v->next->y - v->y;
            edgeLengths += std::sqrt(dx * dx + dy * dy);
        }
        ++corners;
        v->slot = Vertex::noSlot;
        if (orient(v->prev, v, v->next) <= 0)
            reflex.push_back(v);
        v = v->next;
    } while (v != start);
    // Bands about eight edges high: fewer bands to visit for a large ear, few
    // corners of a curve crossing each.
    const double bandHeight = edgeLengths / double(corners) * 8.0;
    const double height = maxY - m_minY;
    m_bandCount = bandHeight > 0.0 && height > 0.0
                      ? std::size_t(std::clamp(height / bandHeight, 1.0, 65536.0))
                      : 1;
    m_bandsPerUnit = height > 0.0 ? double(m_bandCount) / height : 0.0;
    m_bandStart.assign(m_bandCount + 1, 0);
    for (const Vertex* corner : reflex)
        ++m_bandStart[bandOf(corner->y) + 1];
    for (std::size_t b = 1; b <= m_bandCount; ++b)
        m_bandStart[b] += m_bandStart[b - 1];
    m_table.resize(reflex.size());
    m_bandEnd.assign(m_bandStart.begin(), m_bandStart.end() - 1);
    for (Vertex* corner : reflex)
        m_table[m_bandEnd[bandOf(corner->y)]++] = BandEntry{corner->x, corner->y, corner};
    for (std::size_t b = 0; b < m_bandCount; ++b) {
        const auto first = m_table.begin() + m_bandStart[b];
        const auto last = m_table.begin() + m_bandEnd[b];
        std::sort(first, last, [](const BandEntry& l, const BandEntry& r) { return l.x < r.x; });
    }
    for (std::size_t slot = 0; slot < m_table.size(); ++slot)
        m_table[slot].vertex->slot = std::uint32_t(slot);
    m_bandDead.assign(m_bandCount, 0);
    for (Vertex* listed : m_extra)
        listed->extra = false;
    m_extra.clear();
    m_indexed = true;
}

// Closes the gaps the band's corners taken out have left; x order stays.
void EarClipper::compactBand(std::size_t band) {
    std::uint32_t kept = m_bandStart[band];
    for (std::uint32_t from = kept; from < m_bandEnd[band]; ++from) {
        const BandEntry& entry = m_table[from];
        if (std::isnan(entry.y))
            continue;
        entry.vertex->slot = kept;
        m_table[kept++] = entry;
    }
    m_bandEnd[band] = kept;
    m_bandDead[band] = 0;
}

// Whether p keeps abc from being an ear: a corner that is not convex inside or
// on the triangle, other than the triangle's own corners or their doubles.
bool EarClipper::blocks(const Vertex* p, const Vertex* a, const Vertex* b, const Vertex* c) const {
    return p != a && p != c && !samePlace(p, a) && !samePlace(p, c) && !samePlace(p, b) &&
           inTriangle(a, b, c, p) && orient(p->prev, p, p->next) <= 0;
}

bool EarClipper::isEar(const Vertex* ear) const {
    const Vertex* a = ear->prev;
    const Vertex* c = ear->next;
    if (orient(a, ear, c) <= 0)
        return false;
    for (const Vertex* p = c->next; p != a; p = p->next) {
        if (blocks(p, a, ear, c))
            return false;
    }
    return true;
}

// isEar, visiting only the corners in the bands the triangle's box spans
// whose x lies in the box.
bool EarClipper::isBandedEar(const Vertex* ear) const {
    const Vertex* a = ear->prev;
    const Vertex* c = ear->next;
    if (orient(a, ear, c) <= 0)
        return false;
    const double minX = std::min({a->x, ear->x, c->x});
    const double minY = std::min({a->y, ear->y, c->y});
    const double maxX = std::max({a->x, ear->x, c->x});
    const double maxY = std::max({a->y, ear->y, c->y});
    const BandEntry* table = m_table.data();
    const std::size_t lastBand = bandOf(maxY);
    for (std::size_t band = bandOf(minY); band <= lastBand; ++band) {
        const BandEntry* end = table + m_bandEnd[band];
        // A band holds a few corners: walking to the box beats a binary search.
        const BandEntry* p = table + m_bandStart[band];
        m_work += 1 + std::size_t(end - p);
        while (p != end && p->x < minX)
            ++p;
        for (; p != end && p->x <= maxX; ++p) {
            if (p->y >= minY && p->y <= maxY && blocks(p->vertex, a, ear, c))
                return false;
        }
    }
    for (const Vertex* p : m_extra) {
        if (blocks(p, a, ear, c))
            return false;
    }
    return true;
}

// Cuts ears until one triangle is left; a round without an ear first drops
// corners that became degenerate and tries once more.
bool EarClipper::clipEars(Vertex* ear, bool retried) {
    Vertex* stop = ear;
    while (ear->prev != ear->next) {
        if (++m_work > m_workLimit && m_workLimit)
            return false;
        Vertex* a = ear->prev;
        Vertex* c = ear->next;
        if (m_indexed ? isBandedEar(ear) : isEar(ear)) {
            m_indices.push_back(a->index);
            m_indices.push_back(ear->index);
            m_indices.push_back(c->index);
            const bool wasReflex = orient(ear, c, c->next) <= 0;
            unlink(ear);
            if (m_indexed) {
                recheckCorner(a);
                recheckCorner(c);
            }
            // Skipping a vertex spreads the cuts and avoids fans of slivers;
            // a reflex corner the cut made convex is tried at once, or a
            // concave run would lose only one corner at either end a round.
            ear = wasReflex && orient(a, c, c->next) > 0 ? c : c->next;
            stop = ear;
            continue;
        }
        ear = c;
        if (ear == stop) {
            if (retried)
                return false;
            // Dropping corners turns their neighbours either way.
            ear = dropDegenerate(ear);
            if (m_indexed && ear != ear->next)
                indexCurve(ear);
            stop = ear;
            retried = true;
        }
    }
    return true;
}

bool EarClipper::run(const std::vector<std::vector<QPointF>>& rings) {
    std::size_t capacity = 0;
    for (const auto& ring : rings)
        capacity += ring.size() + 2; // each hole's bridge doubles two vertices
    m_vertices.reserve(capacity);
    m_indices.reserve(3 * capacity);
    std::uint32_t base = 0;
    Vertex* outer = nullptr;
    std::vector<Vertex*> holes;
    for (std::size_t r = 0; r < rings.size(); ++r) {
        const auto& ring = rings[r];
        if (ring.size() >= 3) {
            Vertex* list = dropDegenerate(linkRing(ring, base, r == 0));
            if (r == 0)
                outer = list;
            else if (list && list->next != list->prev)
                holes.push_back(list);
        }
        base += std::uint32_t(ring.size());
    }
    if (!outer || outer->next == outer->prev)
        return false;
    if (!holes.empty())
        outer = joinHoles(outer, holes);
    if (!outer)
        return false;

    constexpr std::size_t bandsFrom = 80; // below this a walk is quicker
    if (m_search == EarSearch::Bands || (m_search == EarSearch::Automatic && base > bandsFrom))
        indexCurve(outer);
    return clipEars(outer, false);
}

} // namespace

bool earClipRings(const std::vector<std::vector<QPointF>>& rings,
                  std::vector<std::uint32_t>& indices, EarSearch search, std::size_t workLimit) {
    indices.clear();
    for (const auto& ring : rings) {
        for (const QPointF& p : ring) {
            if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
                return false;
        }
    }
    if (rings.empty())
        return false;
    return EarClipper(indices, search, workLimit).run(rings) && !indices.empty();
}

bool ringsNestSimply(const std::vector<std::vector<QPointF>>& rings) {
    if (rings.empty() || rings.front().size() < 3)
        return false;
    if (ringsCross(rings))
        return false;
    std::vector<QRectF> boxes;
    boxes.reserve(rings.size());
    for (const auto& ring : rings) {
        double minX = 0, minY = 0, maxX = 0, maxY = 0;
        if (!ring.empty()) {
            minX = maxX = ring.front().x();
            minY = maxY = ring.front().y();
        }
        for (const QPointF& p : ring) {
            minX = std::min(minX, p.x());
            maxX = std::max(maxX, p.x());
            minY = std::min(minY, p.y());
            maxY = std::max(maxY, p.y());
        }
        boxes.emplace_back(QPointF(minX, minY), QPointF(maxX, maxY));
    }
    // Rings that cross nowhere lie wholly inside or outside one another, and
    // a ring can only be inside another whose box holds its own.
    const auto boxHolds = [](const QRectF& outer, const QRectF& inner) {
        return inner.left() >= outer.left() && inner.right() <= outer.right() &&
               inner.top() >= outer.top() && inner.bottom() <= outer.bottom();
    };
    std::vector<const std::vector<QPointF>*> inner;
    for (std::size_t r = 1; r < rings.size(); ++r) {
        if (rings[r].size() < 3)
            continue;
        if (!boxHolds(boxes.front(), boxes[r]))
            return false;
        inner.push_back(&rings[r]);
    }
    if (!allInside(inner, rings.front()))
        return false;
    for (std::size_t r = 1; r < rings.size(); ++r) {
        if (rings[r].size() < 3)
            continue;
        for (std::size_t s = 1; s < rings.size(); ++s) {
            if (s != r && rings[s].size() >= 3 && boxHolds(boxes[s], boxes[r]) &&
                sideOfRingAgainst(rings[r], rings[s]) != -1)
                return false;
        }
    }
    return true;
}
