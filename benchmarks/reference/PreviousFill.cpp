// The fill of an outline with holes as it stood before it was sped up, on
// rings that nest simply (those the benchmark times); other rings go the
// product's way, which that speed-up left alone. Benchmark and test code only.
#include "reference/PreviousGeometry.h"

#include "geometry/EarClipping.h"
#include "geometry/PointMath.h"
#include "geometry/PolylineThinning.h"

#include <algorithm>
#include <cmath>

namespace PreviousMethod {

namespace {

using Contour = std::vector<QPointF>;

bool isFinite(const Contour& contour) {
    return std::all_of(contour.begin(), contour.end(), [](const QPointF& p) {
        return std::isfinite(p.x()) && std::isfinite(p.y());
    });
}

// Thins the contours and gives them the winding the ear clipping is handed: positive signed area
// for the outer ring, negative for holes. An outline that is not finite or has almost no area ends
// the attempt, while a hole like that is just left out.
bool preparedRings(const std::vector<Contour>& contours, std::vector<Contour>& rings) {
    rings.clear();
    if (contours.empty() || contours.front().size() < 3)
        return false;
    for (std::size_t i = 0; i < contours.size(); ++i) {
        Contour ring = thinnedLoop(contours[i]);
        if (ring.size() < 3)
            continue;
        // Has to come before the area test, which a NaN would pass because its comparison is
        // false.
        if (!isFinite(ring)) {
            if (i == 0)
                return false;
            continue;
        }
        const double area = polygonSignedArea(ring);
        if (std::abs(area) < 1e-6) {
            if (i == 0)
                return false;
            continue;
        }
        const bool isOuter = rings.empty();
        // An outer ring of area -100 is reversed to +100, and a hole of +4 to -4.
        if ((isOuter && area < 0) || (!isOuter && area > 0))
            std::reverse(ring.begin(), ring.end());
        rings.push_back(std::move(ring));
    }
    return !rings.empty() && rings.front().size() >= 3;
}

void appendTriangles(const std::vector<QPointF>& points, const std::vector<std::uint32_t>& indices,
                     InkMesh& mesh) {
    // Taken before the vertices grow, so that indices are shifted past those already there: with 4
    // vertices in the mesh, index 0 becomes 4.
    const std::uint32_t base = mesh.vertexCount();
    std::size_t at = mesh.vertices.size();
    mesh.vertices.resize(at + 2 * points.size());
    for (const QPointF& p : points) {
        mesh.vertices[at++] = float(p.x());
        mesh.vertices[at++] = float(p.y());
    }
    const std::size_t first = mesh.indices.size();
    mesh.indices.resize(first + indices.size());
    std::transform(indices.begin(), indices.end(), mesh.indices.begin() + std::ptrdiff_t(first),
                   [base](std::uint32_t index) { return base + index; });
}

} // namespace

InkMesh fillMeshWithHoles(const std::vector<Contour>& contours) {
    InkMesh mesh;
    std::vector<Contour> rings;
    if (preparedRings(contours, rings) && PreviousMethod::ringsNestSimply(rings)) {
        std::size_t total = 0;
        for (const Contour& ring : rings)
            total += ring.size();
        // The indices are applied to this joined list, so it must keep the order of the rings.
        std::vector<QPointF> points;
        points.reserve(total);
        for (const Contour& ring : rings)
            points.insert(points.end(), ring.begin(), ring.end());
        std::vector<std::uint32_t> indices;
        // The benchmark's 5,240 vertices fit under the cap, with a work limit of 256 * 5,240 =
        // 1,341,440 if thinning removes none. The mesh is filled only after clipping succeeds, so
        // a failed try leaves nothing in it.
        if (total >= 3 && total <= 6000 &&
            PreviousMethod::earClipRings(rings, indices, EarSearch::Automatic, 256 * total) &&
            indices.size() >= 3) {
            appendTriangles(points, indices, mesh);
            return mesh;
        }
    }
    // The leading :: matters: without it this function would call itself without end. It gets the
    // contours as they came, not the prepared rings.
    return ::fillMeshWithHoles(contours);
}

} // namespace PreviousMethod
