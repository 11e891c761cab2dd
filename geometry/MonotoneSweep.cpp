#include "geometry/MonotoneSweep.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr std::uint32_t none = 0xffffffffu;

class MonotoneSweep {
public:
    explicit MonotoneSweep(std::vector<std::uint32_t>& indices)
        : m_indices(indices) {}
    bool run(const std::vector<std::vector<QPointF>>& rings);

private:
    struct Vertex {
        double x = 0;
        double y = 0;
        std::uint32_t index = 0; // counted through the rings as given
        std::uint32_t prev = 0;
        std::uint32_t next = 0;
    };

    double orient(std::uint32_t a, std::uint32_t b, std::uint32_t c) const {
        const Vertex& p = m_v[a];
        const Vertex& q = m_v[b];
        const Vertex& r = m_v[c];
        return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
    }
    bool addRing(const std::vector<QPointF>& ring, std::uint32_t base);
    // Edge e runs from vertex e to its next; its top is the end the sweep meets first.
    std::uint32_t top(std::uint32_t e) const {
        return m_rank[e] < m_rank[m_v[e].next] ? e : m_v[e].next;
    }
    std::uint32_t bottom(std::uint32_t e) const {
        return m_rank[e] < m_rank[m_v[e].next] ? m_v[e].next : e;
    }
    bool edgesMeet(std::uint32_t e, std::uint32_t f) const;
    bool neighboursMeet(std::size_t left) const {
        return left + 1 < m_status.size() && edgesMeet(m_status[left], m_status[left + 1]);
    }
    std::size_t statusPosition(std::uint32_t v) const;
    void connectIfMerge(std::uint32_t v, std::uint32_t edge);
    bool sweep();
    bool triangulatePieces();
    std::uint32_t nextAround(std::uint32_t from, std::uint32_t at) const;
    bool triangulateMonotone(const std::vector<std::uint32_t>& face);
    void addTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c);

    std::vector<std::uint32_t>& m_indices;
    std::vector<Vertex> m_v;
    std::vector<std::uint32_t> m_order; // vertices top to bottom
    std::vector<std::uint32_t> m_rank;
    std::vector<std::uint32_t> m_status; // edges crossing the sweep line, left to right
    std::vector<std::uint32_t> m_helper;
    std::vector<char> m_merge;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> m_diagonals;
    std::vector<std::uint32_t> m_diagonalStart; // per vertex, into m_diagonalEnds
    std::vector<std::pair<std::uint32_t, std::uint32_t>> m_diagonalEnds; // far end, half-edge
    std::vector<std::pair<std::uint32_t, bool>> m_sorted;                // one piece's, reused
    std::vector<std::pair<std::uint32_t, bool>> m_stack;
    double m_area = 0;
    double m_triangleArea = 0;
};

// Links the ring's points, leaving out repeated points and straight or
// folded-back corners; a ring with fewer than three corners left adds nothing.
bool MonotoneSweep::addRing(const std::vector<QPointF>& ring, std::uint32_t base) {
    const std::uint32_t first = std::uint32_t(m_v.size());
    const std::uint32_t n = std::uint32_t(ring.size());
    for (std::uint32_t i = 0; i < n; ++i) {
        const QPointF& p = ring[i];
        if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
            return false;
        m_v.push_back(Vertex{p.x(), p.y(), base + i, first + i - 1, first + i + 1});
    }
    if (n > 0) {
        m_v[first].prev = first + n - 1;
        m_v.back().next = first;
    }
    std::uint32_t count = n;
    std::uint32_t v = first;
    std::uint32_t end = first;
    bool removed = false;
    do {
        removed = false;
        if (count < 3)
            break;
        const Vertex& at = m_v[v];
        const Vertex& nx = m_v[at.next];
        if ((at.x == nx.x && at.y == nx.y) || orient(at.prev, v, at.next) == 0) {
            m_v[at.prev].next = at.next;
            m_v[at.next].prev = at.prev;
            --count;
            v = end = at.prev;
            removed = true;
        } else {
            v = at.next;
        }
    } while (removed || v != end);
    if (count < 3) {
        m_v.resize(first);
        return true;
    }
    // Keep only the linked vertices, renumbered.
    if (count < n) {
        std::vector<Vertex> kept;
        kept.reserve(count);
        std::uint32_t at = v;
        for (std::uint32_t k = 0; k < count; ++k, at = m_v[at].next) {
            const std::uint32_t id = first + k;
            kept.push_back(Vertex{m_v[at].x, m_v[at].y, m_v[at].index,
                                  k == 0 ? first + count - 1 : id - 1,
                                  k + 1 == count ? first : id + 1});
        }
        m_v.resize(first);
        m_v.insert(m_v.end(), kept.begin(), kept.end());
    }
    double area = 0;
    for (std::uint32_t k = first; k < first + count; ++k) {
        const Vertex& p = m_v[k];
        const Vertex& q = m_v[p.next];
        area += p.x * q.y - q.x * p.y;
    }
    m_area += 0.5 * area;
    return true;
}

// Whether two edges cross or touch anywhere but at a vertex they share.
bool MonotoneSweep::edgesMeet(std::uint32_t e, std::uint32_t f) const {
    const std::uint32_t e1 = m_v[e].next;
    const std::uint32_t f1 = m_v[f].next;
    if (e == f || e == f1 || e1 == f)
        return false;
    // Edges side by side on the sweep line are mostly far apart.
    if (std::max(m_v[e].x, m_v[e1].x) < std::min(m_v[f].x, m_v[f1].x) ||
        std::max(m_v[f].x, m_v[f1].x) < std::min(m_v[e].x, m_v[e1].x))
        return false;
    const auto sign = [](double d) { return (d > 0) - (d < 0); };
    const int o1 = sign(orient(e, e1, f));
    const int o2 = sign(orient(e, e1, f1));
    const int o3 = sign(orient(f, f1, e));
    const int o4 = sign(orient(f, f1, e1));
    if (o1 * o2 > 0 || o3 * o4 > 0)
        return false;
    if (o1 != 0 || o2 != 0)
        return true;
    // On one line: they meet where their extents overlap.
    const auto overlap = [](double a0, double a1, double b0, double b1) {
        return std::max(std::min(a0, a1), std::min(b0, b1)) <=
               std::min(std::max(a0, a1), std::max(b0, b1));
    };
    return overlap(m_v[e].x, m_v[e1].x, m_v[f].x, m_v[f1].x) &&
           overlap(m_v[e].y, m_v[e1].y, m_v[f].y, m_v[f1].y);
}

// The number of edges in the status that lie left of v, not counting those
// that end at v.
std::size_t MonotoneSweep::statusPosition(std::uint32_t v) const {
    const auto at = std::partition_point(m_status.begin(), m_status.end(), [&](std::uint32_t e) {
        return bottom(e) != v && orient(top(e), bottom(e), v) > 0;
    });
    return std::size_t(at - m_status.begin());
}

void MonotoneSweep::connectIfMerge(std::uint32_t v, std::uint32_t edge) {
    const std::uint32_t helper = m_helper[edge];
    if (m_merge[helper])
        m_diagonals.emplace_back(v, helper);
}

// Walks the vertices top to bottom with the edges the sweep line crosses in
// order. Edges wound downwards bound the inside on their left, so along the
// line they alternate, downwards first: a hole outside the outer ring or inside
// another breaks that, and neighbours in the order that meet are caught as
// they become neighbours. Each vertex where the boundary turns back up or down
// inside the polygon gets a diagonal to the last vertex seen between its
// neighbouring edges (their helper), which leaves pieces monotone in y.
bool MonotoneSweep::sweep() {
    const std::size_t count = m_v.size();
    m_helper.assign(count, 0);
    m_merge.assign(count, 0);
    for (const std::uint32_t v : m_order) {
        const std::uint32_t p = m_v[v].prev;
        const std::uint32_t n = m_v[v].next;
        const bool pAbove = m_rank[p] < m_rank[v];
        const bool nAbove = m_rank[n] < m_rank[v];
        const double turn = orient(p, v, n);
        const std::uint32_t ePrev = p;
        const std::uint32_t eNext = v;
        const std::size_t pos = statusPosition(v);
        const auto at = m_status.begin() + std::ptrdiff_t(pos);
        if (!pAbove && !nAbove) {
            if (turn > 0) { // a new piece starts
                if (pos % 2 != 0)
                    return false;
                m_status.insert(at, {eNext, ePrev});
            } else { // a piece splits: join the vertex above between the edges
                if (pos % 2 == 0)
                    return false;
                const std::uint32_t left = m_status[pos - 1];
                m_diagonals.emplace_back(v, m_helper[left]);
                m_helper[left] = v;
                m_status.insert(at, {ePrev, eNext});
            }
            m_helper[eNext] = v;
            if ((pos > 0 && neighboursMeet(pos - 1)) || neighboursMeet(pos + 1))
                return false;
        } else if (pAbove && nAbove) {
            if (pos + 1 >= m_status.size())
                return false;
            if (turn > 0) { // a piece ends
                if (pos % 2 != 0 || m_status[pos] != ePrev || m_status[pos + 1] != eNext)
                    return false;
                connectIfMerge(v, ePrev);
            } else { // two pieces merge
                if (pos % 2 == 0 || m_status[pos] != eNext || m_status[pos + 1] != ePrev)
                    return false;
                connectIfMerge(v, ePrev);
                const std::uint32_t left = m_status[pos - 1];
                connectIfMerge(v, left);
                m_helper[left] = v;
                m_merge[v] = 1;
            }
            m_status.erase(at, at + 2);
            if (pos > 0 && neighboursMeet(pos - 1))
                return false;
        } else {
            if (pos >= m_status.size())
                return false;
            if (pAbove) { // on a left boundary
                if (pos % 2 != 0 || m_status[pos] != ePrev)
                    return false;
                connectIfMerge(v, ePrev);
                m_status[pos] = eNext;
                m_helper[eNext] = v;
            } else { // on a right boundary
                if (pos % 2 == 0 || m_status[pos] != eNext)
                    return false;
                const std::uint32_t left = m_status[pos - 1];
                connectIfMerge(v, left);
                m_helper[left] = v;
                m_status[pos] = ePrev;
            }
            if ((pos > 0 && neighboursMeet(pos - 1)) || neighboursMeet(pos))
                return false;
        }
    }
    return m_status.empty();
}

// The vertex after at on the piece left of the half-edge from -> at: the first
// edge out of at clockwise from the way back.
std::uint32_t MonotoneSweep::nextAround(std::uint32_t from, std::uint32_t at) const {
    const std::uint32_t begin = m_diagonalStart[at];
    const std::uint32_t end = m_diagonalStart[at + 1];
    if (begin == end)
        return m_v[at].next;
    // A pseudo-angle, growing with the angle as atan2 does, is all the order needs.
    const Vertex& a = m_v[at];
    const auto direction = [&a, this](std::uint32_t to) {
        const double dx = m_v[to].x - a.x;
        const double dy = m_v[to].y - a.y;
        const double t = dx / (std::abs(dx) + std::abs(dy));
        return dy >= 0 ? 1 - t : 3 + t;
    };
    const double back = direction(from);
    const auto turn = [&](std::uint32_t to) {
        double angle = back - direction(to);
        while (angle <= 0)
            angle += 4;
        return angle;
    };
    std::uint32_t best = m_v[at].next;
    double bestTurn = best == from ? 8 : turn(best);
    for (std::uint32_t k = begin; k < end; ++k) {
        const std::uint32_t to = m_diagonalEnds[k].first;
        if (to == from)
            continue;
        const double t = turn(to);
        if (t < bestTurn) {
            best = to;
            bestTurn = t;
        }
    }
    return best;
}

bool MonotoneSweep::triangulatePieces() {
    const std::uint32_t count = std::uint32_t(m_v.size());
    m_diagonalStart.assign(count + 1, 0);
    for (const auto& [a, b] : m_diagonals) {
        ++m_diagonalStart[a + 1];
        ++m_diagonalStart[b + 1];
    }
    for (std::uint32_t v = 0; v < count; ++v)
        m_diagonalStart[v + 1] += m_diagonalStart[v];
    m_diagonalEnds.resize(2 * m_diagonals.size());
    {
        std::vector<std::uint32_t> fill(m_diagonalStart.begin(), m_diagonalStart.end() - 1);
        for (std::uint32_t k = 0; k < m_diagonals.size(); ++k) {
            const auto [a, b] = m_diagonals[k];
            m_diagonalEnds[fill[a]++] = {b, count + 2 * k};
            m_diagonalEnds[fill[b]++] = {a, count + 2 * k + 1};
        }
    }
    // Half-edge ids: a ring edge has its start's id, a diagonal one per way.
    const auto halfEdge = [&](std::uint32_t from, std::uint32_t to) {
        if (m_v[from].next == to)
            return from;
        for (std::uint32_t k = m_diagonalStart[from]; k < m_diagonalStart[from + 1]; ++k) {
            if (m_diagonalEnds[k].first == to)
                return m_diagonalEnds[k].second;
        }
        return none;
    };
    std::vector<char> done(count + 2 * m_diagonals.size(), 0);
    std::vector<std::uint32_t> face;
    const auto walk = [&](std::uint32_t from, std::uint32_t to) {
        face.clear();
        std::uint32_t a = from;
        std::uint32_t b = to;
        for (std::size_t steps = 0; steps <= done.size(); ++steps) {
            const std::uint32_t id = halfEdge(a, b);
            if (id == none)
                return false;
            if (done[id])
                return a == from && b == to && triangulateMonotone(face);
            done[id] = 1;
            face.push_back(a);
            const std::uint32_t c = nextAround(a, b);
            a = b;
            b = c;
        }
        return false;
    };
    for (std::uint32_t v = 0; v < count; ++v) {
        if (!done[v] && !walk(v, m_v[v].next))
            return false;
    }
    for (std::uint32_t k = 0; k < m_diagonals.size(); ++k) {
        const auto [a, b] = m_diagonals[k];
        if ((!done[count + 2 * k] && !walk(a, b)) || (!done[count + 2 * k + 1] && !walk(b, a)))
            return false;
    }
    return true;
}

void MonotoneSweep::addTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    const double o = orient(a, b, c);
    if (o == 0)
        return;
    if (o < 0)
        std::swap(b, c);
    m_triangleArea += 0.5 * std::abs(o);
    m_indices.push_back(m_v[a].index);
    m_indices.push_back(m_v[b].index);
    m_indices.push_back(m_v[c].index);
}

// The stack walk over a piece monotone in y, its vertices in ring order.
bool MonotoneSweep::triangulateMonotone(const std::vector<std::uint32_t>& face) {
    const std::size_t k = face.size();
    if (k < 3)
        return false;
    std::size_t t = 0;
    std::size_t b = 0;
    for (std::size_t i = 1; i < k; ++i) {
        if (m_rank[face[i]] < m_rank[face[t]])
            t = i;
        if (m_rank[face[i]] > m_rank[face[b]])
            b = i;
    }
    // Forwards from the top runs down the left boundary, backwards down the right.
    auto& sorted = m_sorted; // vertex, on the left
    sorted.clear();
    sorted.emplace_back(face[t], true);
    std::size_t l = (t + 1) % k;
    std::size_t r = (t + k - 1) % k;
    std::uint32_t lastLeft = m_rank[face[t]];
    std::uint32_t lastRight = lastLeft;
    while (l != b || r != b) {
        const bool takeLeft = r == b || (l != b && m_rank[face[l]] < m_rank[face[r]]);
        const std::uint32_t v = takeLeft ? face[l] : face[r];
        std::uint32_t& last = takeLeft ? lastLeft : lastRight;
        if (m_rank[v] < last)
            return false; // not monotone after all
        last = m_rank[v];
        sorted.emplace_back(v, takeLeft);
        if (takeLeft)
            l = (l + 1) % k;
        else
            r = (r + k - 1) % k;
    }
    if (m_rank[face[b]] < std::max(lastLeft, lastRight))
        return false;
    sorted.emplace_back(face[b], false);

    auto& stack = m_stack;
    stack.assign({sorted[0], sorted[1]});
    for (std::size_t j = 2; j + 1 < sorted.size(); ++j) {
        const auto [v, left] = sorted[j];
        if (left != stack.back().second) {
            for (std::size_t s = 0; s + 1 < stack.size(); ++s)
                addTriangle(v, stack[s].first, stack[s + 1].first);
            const auto previous = sorted[j - 1];
            stack.assign({previous, sorted[j]});
        } else {
            auto last = stack.back();
            stack.pop_back();
            while (!stack.empty()) {
                const double o = orient(stack.back().first, last.first, v);
                if (left ? o <= 0 : o >= 0)
                    break;
                addTriangle(v, last.first, stack.back().first);
                last = stack.back();
                stack.pop_back();
            }
            stack.push_back(last);
            stack.push_back(sorted[j]);
        }
    }
    const std::uint32_t v = sorted.back().first;
    for (std::size_t s = 0; s + 1 < stack.size(); ++s)
        addTriangle(v, stack[s].first, stack[s + 1].first);
    return true;
}

bool MonotoneSweep::run(const std::vector<std::vector<QPointF>>& rings) {
    if (rings.empty())
        return false;
    std::size_t capacity = 0;
    for (const auto& ring : rings)
        capacity += ring.size();
    m_v.reserve(capacity);
    std::uint32_t base = 0;
    for (std::size_t r = 0; r < rings.size(); ++r) {
        const std::size_t before = m_v.size();
        if (!addRing(rings[r], base))
            return false;
        if (r == 0 && m_v.size() == before)
            return false; // no outer ring left
        base += std::uint32_t(rings[r].size());
    }
    if (!(m_area > 0))
        return false;
    const std::uint32_t count = std::uint32_t(m_v.size());
    // The keys sit beside the ids: sorting through the vertices costs twice as much.
    struct Key {
        double y;
        double x;
        std::uint32_t v;
    };
    std::vector<Key> keys(count);
    for (std::uint32_t v = 0; v < count; ++v)
        keys[v] = Key{m_v[v].y, m_v[v].x, v};
    const auto before = [](const Key& a, const Key& b) {
        return a.y > b.y || (a.y == b.y && a.x < b.x);
    };
    // Rings run up and down in long stretches: merging those sorted runs
    // compares far less often than sorting the keys afresh.
    std::vector<std::size_t> runs{0};
    for (std::size_t i = 1; i < count;) {
        const bool falling = before(keys[i], keys[i - 1]);
        std::size_t end = i + 1;
        while (end < count && before(keys[end], keys[end - 1]) == falling)
            ++end;
        if (falling)
            std::reverse(keys.begin() + std::ptrdiff_t(runs.back()),
                         keys.begin() + std::ptrdiff_t(end));
        runs.push_back(end);
        i = end + 1;
    }
    if (runs.back() != count)
        runs.push_back(count);
    std::vector<Key> merged(count);
    while (runs.size() > 2) {
        std::vector<std::size_t> joined{0};
        for (std::size_t r = 0; r + 1 < runs.size(); r += 2) {
            const auto a = keys.begin() + std::ptrdiff_t(runs[r]);
            const auto b = keys.begin() + std::ptrdiff_t(runs[r + 1]);
            const auto c =
                keys.begin() + std::ptrdiff_t(r + 2 < runs.size() ? runs[r + 2] : runs[r + 1]);
            std::merge(a, b, b, c, merged.begin() + std::ptrdiff_t(runs[r]), before);
            joined.push_back(std::size_t(c - keys.begin()));
        }
        keys.swap(merged);
        runs.swap(joined);
    }
    m_order.resize(count);
    m_rank.resize(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        if (i > 0 && keys[i].x == keys[i - 1].x && keys[i].y == keys[i - 1].y)
            return false; // rings that meet at a point
        m_order[i] = keys[i].v;
        m_rank[keys[i].v] = i;
    }
    m_indices.reserve(3 * count);
    if (!sweep() || !triangulatePieces())
        return false;
    // The pieces cover the polygon exactly once or something went wrong.
    return std::abs(m_triangleArea - m_area) <= 1e-9 * m_area;
}

} // namespace

bool sweepTriangulateRings(const std::vector<std::vector<QPointF>>& rings,
                           std::vector<std::uint32_t>& indices) {
    indices.clear();
    if (MonotoneSweep(indices).run(rings) && !indices.empty())
        return true;
    indices.clear();
    return false;
}
