// The path simplification as it stood before its heap kept one 128-bit key
// per candidate: the union reference's contour clean-up, and what the tests
// hold the faster form equal to.
#include "reference/PreviousGeometry.h"

#include <bit>
#include <cstdint>

using ClipperLib::IntPoint;
using ClipperLib::Path;

namespace PreviousMethod {

namespace {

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

} // namespace

Path simplifyPath(const Path& path, double epsilon, bool closed) {
    const int n = int(path.size());
    if (n < 4 || !(epsilon > 0.0))
        return path;
    const double limit = epsilon * epsilon;
    Ring ring(n, closed);
    // Candidates for removal in a heap ordered by distance, then index; each
    // vertex is in it at most once and knows where, so re-measuring moves it.
    // The entries carry their distances, so comparing them reads no other array.
    // Distances are never negative, so their bit patterns order as they do,
    // and integers compare without the care a double needs.
    struct Candidate {
        std::uint64_t distBits;
        int vertex;
    };
    const auto before = [](const Candidate& a, const Candidate& b) {
        return a.distBits < b.distBits || (a.distBits == b.distBits && a.vertex < b.vertex);
    };
    std::vector<Candidate> heap;
    heap.reserve(n);
    std::vector<int> heapPos(n, -1);
    const auto place = [&](int slot, const Candidate& candidate) {
        heap[slot] = candidate;
        heapPos[candidate.vertex] = slot;
    };
    const auto siftUp = [&](int slot, const Candidate candidate) {
        while (slot > 0) {
            const int parent = (slot - 1) / 2;
            if (!before(candidate, heap[parent]))
                break;
            place(slot, heap[parent]);
            slot = parent;
        }
        place(slot, candidate);
    };
    const auto siftDown = [&](int slot, const Candidate candidate) {
        const int size = int(heap.size());
        for (;;) {
            int child = 2 * slot + 1;
            if (child >= size)
                break;
            if (child + 1 < size && before(heap[child + 1], heap[child]))
                ++child;
            if (!before(heap[child], candidate))
                break;
            place(slot, heap[child]);
            slot = child;
        }
        place(slot, candidate);
    };
    // Moves a candidate to the slot, up or down as its distance asks.
    const auto settle = [&](int slot, const Candidate candidate) {
        if (slot > 0 && before(candidate, heap[(slot - 1) / 2]))
            siftUp(slot, candidate);
        else
            siftDown(slot, candidate);
    };
    const auto eraseAt = [&](int slot) {
        heapPos[heap[slot].vertex] = -1;
        const Candidate last = heap.back();
        heap.pop_back();
        if (slot < int(heap.size()))
            settle(slot, last);
    };
    const auto distanceOf = [&](int i) {
        return perpendicularDistanceSquared(path[i], path[ring.prev[i]], path[ring.next[i]]);
    };
    const auto measure = [&](int i) {
        if (ring.prev[i] < 0 || ring.next[i] < 0)
            return; // an open path's ends stay
        const double dist = distanceOf(i);
        const Candidate candidate{std::bit_cast<std::uint64_t>(dist), i};
        const int slot = heapPos[i];
        if (dist < limit) {
            if (slot < 0) {
                heap.push_back(candidate);
                siftUp(int(heap.size()) - 1, candidate);
            } else {
                settle(slot, candidate);
            }
        } else if (slot >= 0) {
            eraseAt(slot);
        }
    };
    // The first measures go in all at once, the heap built bottom-up.
    for (int i = 0; i < n; ++i) {
        if (ring.prev[i] < 0 || ring.next[i] < 0)
            continue;
        const double dist = distanceOf(i);
        if (dist < limit) {
            heapPos[i] = int(heap.size());
            heap.push_back({std::bit_cast<std::uint64_t>(dist), i});
        }
    }
    for (int slot = int(heap.size()) / 2 - 1; slot >= 0; --slot)
        siftDown(slot, heap[slot]);
    const int floor = closed ? 3 : 2;
    while (!heap.empty() && ring.count > floor) {
        const int i = heap.front().vertex;
        eraseAt(0);
        const int a = ring.prev[i];
        const int b = ring.next[i];
        ring.remove(i);
        measure(a);
        measure(b);
    }
    return ring.collect(path);
}

} // namespace PreviousMethod
