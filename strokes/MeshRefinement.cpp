/*
 * Refines a triangle mesh by cutting edges at their midpoints. The entry method measures the mesh,
 * settles on an edge length and returns the input as it is when nothing needs cutting. Otherwise
 * it works on a copy, either splitting just the long edges pass by pass or cutting each triangle
 * into four a computed number of times. Both kinds of pass build a new index list while the
 * midpoint cache appends to the vertex buffer, so the cache must be bound to the mesh being
 * refined.
 */
#include "strokes/MeshRefinement.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace {

constexpr std::size_t indexLimit = 60000;
constexpr std::size_t triangleLimit = 60000;
constexpr int adaptivePasses = 6;
constexpr int uniformLevels = 5;

// Within one pass every split edge gets exactly one midpoint, shared by both
// triangles beside it, so the mesh stays free of cracks.
class MidpointCache {
public:
    explicit MidpointCache(std::vector<float>& vertices)
        : m_vertices(vertices) {}

    // A split edge is gone from the next index list, so its entry is of no further use; clearing
    // between passes keeps the map small.
    void clear() { m_midpoints.clear(); }

    std::uint32_t midpoint(std::uint32_t i, std::uint32_t j) {
        // The smaller index goes into the high half, so the neighbour that walks the edge the
        // other way finds the same entry: (7, 3) and (3, 7) both give 3 << 32 | 7.
        const std::uint64_t key = (std::uint64_t(std::min(i, j)) << 32) | std::max(i, j);
        const auto found = m_midpoints.find(key);
        if (found != m_midpoints.end())
            return found->second;
        // Two floats make a vertex, so the index is taken before the coordinates are appended:
        // with 20 floats stored, the midpoint becomes vertex 10.
        const std::uint32_t index = std::uint32_t(m_vertices.size() / 2);
        const float x = (m_vertices[2 * i] + m_vertices[2 * j]) * 0.5f;
        const float y = (m_vertices[2 * i + 1] + m_vertices[2 * j + 1]) * 0.5f;
        m_vertices.push_back(x);
        m_vertices.push_back(y);
        m_midpoints.emplace(key, index);
        return index;
    }

private:
    std::vector<float>& m_vertices;
    std::unordered_map<std::uint64_t, std::uint32_t> m_midpoints;
};

double edgeLength(const std::vector<float>& v, std::uint32_t i, std::uint32_t j) {
    return std::hypot(double(v[2 * i]) - v[2 * j], double(v[2 * i + 1]) - v[2 * j + 1]);
}

void pushTriangle(std::vector<std::uint32_t>& out, std::uint32_t a, std::uint32_t b,
                  std::uint32_t c) {
    out.push_back(a);
    out.push_back(b);
    out.push_back(c);
}

// An edge is judged by its own length alone, so both triangles beside it decide alike. Returns
// false when no edge was longer than w, which ends the caller's loop.
bool refineAdaptivePass(InkMesh& mesh, MidpointCache& cache, double w) {
    std::vector<std::uint32_t> next;
    next.reserve(mesh.indices.size() * 2);
    bool splitAny = false;
    const auto& v = mesh.vertices;
    for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const std::uint32_t a = mesh.indices[t];
        const std::uint32_t b = mesh.indices[t + 1];
        const std::uint32_t c = mesh.indices[t + 2];
        const bool ab = edgeLength(v, a, b) > w;
        const bool bc = edgeLength(v, b, c) > w;
        const bool ca = edgeLength(v, c, a) > w;
        if (!ab && !bc && !ca) {
            pushTriangle(next, a, b, c);
            continue;
        }
        splitAny = true;
        // The 0 is a filler, not vertex 0: the branches below use a midpoint only where its flag
        // is set. Their triangles keep the winding of a, b, c.
        const std::uint32_t mab = ab ? cache.midpoint(a, b) : 0;
        const std::uint32_t mbc = bc ? cache.midpoint(b, c) : 0;
        const std::uint32_t mca = ca ? cache.midpoint(c, a) : 0;
        if (ab && bc && ca) {
            pushTriangle(next, a, mab, mca);
            pushTriangle(next, mab, b, mbc);
            pushTriangle(next, mca, mbc, c);
            pushTriangle(next, mab, mbc, mca);
        } else if (ab && bc) {
            pushTriangle(next, a, mab, c);
            pushTriangle(next, mab, mbc, c);
            pushTriangle(next, mab, b, mbc);
        } else if (bc && ca) {
            pushTriangle(next, a, b, mbc);
            pushTriangle(next, a, mbc, mca);
            pushTriangle(next, mbc, c, mca);
        } else if (ab && ca) {
            pushTriangle(next, mab, b, c);
            pushTriangle(next, mab, c, mca);
            pushTriangle(next, a, mab, mca);
        } else if (ab) {
            // The new inner edge from mab to c may itself be longer than w; the next pass deals
            // with it.
            pushTriangle(next, a, mab, c);
            pushTriangle(next, mab, b, c);
        } else if (bc) {
            pushTriangle(next, a, b, mbc);
            pushTriangle(next, a, mbc, c);
        } else {
            pushTriangle(next, a, b, mca);
            pushTriangle(next, b, c, mca);
        }
    }
    mesh.indices = std::move(next);
    return splitAny;
}

// The four triangles are half-size copies of their parent, which lets the caller foretell the
// longest edge by halving.
void subdivideUniformPass(InkMesh& mesh, MidpointCache& cache) {
    std::vector<std::uint32_t> next;
    next.reserve(mesh.indices.size() * 4);
    for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const std::uint32_t a = mesh.indices[t];
        const std::uint32_t b = mesh.indices[t + 1];
        const std::uint32_t c = mesh.indices[t + 2];
        const std::uint32_t mab = cache.midpoint(a, b);
        const std::uint32_t mbc = cache.midpoint(b, c);
        const std::uint32_t mca = cache.midpoint(c, a);
        pushTriangle(next, a, mab, mca);
        pushTriangle(next, mab, b, mbc);
        pushTriangle(next, mca, mbc, c);
        pushTriangle(next, mab, mbc, mca);
    }
    mesh.indices = std::move(next);
}

} // namespace

InkMesh refineInkMesh(const InkMesh& mesh, double targetEdge) {
    if (mesh.indices.size() < 3 || mesh.vertices.size() < 6)
        return mesh;
    double minX = mesh.vertices[0], maxX = minX, minY = mesh.vertices[1], maxY = minY;
    for (std::size_t i = 0; i + 1 < mesh.vertices.size(); i += 2) {
        minX = std::min(minX, double(mesh.vertices[i]));
        maxX = std::max(maxX, double(mesh.vertices[i]));
        minY = std::min(minY, double(mesh.vertices[i + 1]));
        maxY = std::max(maxY, double(mesh.vertices[i + 1]));
    }
    const double diagonal = std::hypot(maxX - minX, maxY - minY);
    // Written as a negation so that a NaN diagonal is turned back too.
    if (!(diagonal > 0.001))
        return mesh;
    // Without a target the length is 2.5 % of the diagonal: 400 gives 10, while 100 gives 2.5 and
    // is raised to 4.
    const double w = targetEdge > 0 ? std::clamp(targetEdge, 4.0, 32.0)
                                    : std::clamp(0.025 * diagonal, 4.0, 24.0);
    double longest = 0.0;
    for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const std::uint32_t a = mesh.indices[t];
        const std::uint32_t b = mesh.indices[t + 1];
        const std::uint32_t c = mesh.indices[t + 2];
        longest = std::max({longest, edgeLength(mesh.vertices, a, b),
                            edgeLength(mesh.vertices, b, c), edgeLength(mesh.vertices, c, a)});
    }
    if (w >= longest)
        return mesh;

    InkMesh result = mesh;
    MidpointCache cache(result.vertices);
    if (targetEdge > 0) {
        // The index count is tested before a pass, not after it, so the last pass may end above
        // the limit.
        for (int pass = 0; pass < adaptivePasses && result.indices.size() < indexLimit; ++pass) {
            cache.clear();
            if (!refineAdaptivePass(result, cache, w))
                break;
        }
        return result;
    }

    int levels = 0;
    // With a longest edge of 100 and w = 10 this runs 50, 25, 12.5, 6.25 and stops at 4 levels.
    while (longest > w && levels < uniformLevels) {
        ++levels;
        longest /= 2;
    }
    const std::size_t triangles = result.triangleCount();
    // Each level multiplies the triangles by 4. For 500 triangles, 4 levels would make 128000, so
    // 3 levels with 32000 are used.
    while (levels > 0 && triangles * (std::size_t(1) << (2 * levels)) > triangleLimit)
        --levels;
    if (levels == 0)
        return mesh;
    for (int level = 0; level < levels; ++level) {
        cache.clear();
        subdivideUniformPass(result, cache);
    }
    return result;
}
