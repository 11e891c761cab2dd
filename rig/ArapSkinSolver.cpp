// Binding and factorisation of the as-rigid-as-possible skin solver.
#include "rig/ArapSkinSolver.h"

#include "model/HashCombine.h"
#include "rig/CachedMesh.h"
#include "rig/SharedPreparations.h"
#include "rig/SkinKeys.h"
#include "rig/SkinMath.h"
#include "rig/SkinPairs.h"

#include <algorithm>
#include <cmath>
#include <utility>

using namespace SkinMath;

// Prepares a mesh and its bones for as-rigid-as-possible solves by building a sparse symmetric
// system once and factorising it for reuse. arapBindInputs reduces the rig to plain numbers,
// sharedArapBinding uses them as the key to a shared binding, and bind derives bone weights, edge
// lists and the diagonal before calling factorise. Solves work on free points, those with at least
// one edge, so their vectors follow freePoints and not the mesh. solveFactored needs a successful
// factorisation, while solveConjugateGradient works from the edge lists alone.
void ArapSolverState::reset() {
    *this = ArapSolverState();
}

// List lengths are not mixed in, so different inputs can share a hash and it takes operator== to
// tell them apart.
std::uint64_t ArapBindInputs::hash() const {
    std::uint64_t h = HashCombine::kSeed;
    for (const QPointF& p : restPoints) {
        HashCombine::add(h, p.x());
        HashCombine::add(h, p.y());
    }
    for (double w : stiffness)
        HashCombine::add(h, w);
    for (std::uint32_t t : triangles)
        HashCombine::add(h, std::uint64_t(t));
    for (std::uint32_t e : edges)
        HashCombine::add(h, std::uint64_t(e));
    for (const auto& bone : bones)
        for (double v : bone)
            HashCombine::add(h, v);
    return h;
}

// QPointF's own comparison is fuzzy. Coordinates are compared exactly here so that a slightly
// different mesh does not count as the same key.
bool ArapBindInputs::operator==(const ArapBindInputs& other) const {
    return stiffness == other.stiffness && triangles == other.triangles && edges == other.edges &&
           bones == other.bones &&
           std::equal(restPoints.begin(), restPoints.end(), other.restPoints.begin(),
                      other.restPoints.end(), [](const QPointF& a, const QPointF& b) {
                          return a.x() == b.x() && a.y() == b.y();
                      });
}

ArapBindInputs arapBindInputs(const std::vector<SkinBone>& bones, const CachedMesh& mesh,
                              const SkinBone* hostFrame, bool flipH, bool flipV,
                              const std::vector<std::uint8_t>* rigidity,
                              const SkinPictureSpace* space) {
    ArapBindInputs inputs;
    const std::size_t n = mesh.points.size();
    inputs.stiffness.assign(n, 1.0);
    // Without paint, or without the space to look it up in, every point keeps stiffness 1.
    const bool painted = rigidity && space && rigidityGridHasPaint(*rigidity);
    inputs.restPoints.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        // Rigidity is looked up at the unmirrored mesh point, while the rest point stored below
        // may be mirrored in the host's frame.
        if (painted)
            inputs.stiffness[i] =
                rigidityWeightAt(*rigidity, skinLocalToPicture(mesh.points[i], *space));
        inputs.restPoints[i] = hostFrame
                                   ? mirrorInBoneFrame(mesh.points[i], *hostFrame, flipH, flipV)
                                   : mesh.points[i];
    }
    inputs.triangles = mesh.triangles;
    inputs.edges = mesh.edges;
    for (const SkinBone& bone : bones) {
        // Host and near-zero bones keep a placeholder so that indices still match the bones passed
        // in. Its radius of 0 makes bind skip it, and real radii are raised to at least 1, so the
        // two cannot be confused.
        if (bone.host || bone.restLength <= 1e-4)
            inputs.bones.push_back({0.0, 0.0, 0.0, 0.0, 0.0});
        else
            inputs.bones.push_back({bone.restStart.x(), bone.restStart.y(), bone.restEnd.x(),
                                    bone.restEnd.y(), std::max(1.0, bone.radius)});
    }
    return inputs;
}

std::shared_ptr<const ArapBinding> sharedArapBinding(ArapBindInputs inputs) {
    // One table serves the whole process. Bindings are handed out as const because several holders
    // may share one.
    static SharedPreparations<ArapBindInputs, ArapBinding> shared;
    return shared.get(std::move(inputs), [](ArapBindInputs made) {
        auto binding = std::make_shared<ArapBinding>();
        // bind reads the binding's own inputs, so they have to be moved in first.
        binding->inputs = std::move(made);
        binding->bind();
        return std::shared_ptr<const ArapBinding>(std::move(binding));
    });
}

// A smooth fall from 1 on the bone to 0 at radius r, with a weak near field that lets thin bones
// reach out to 10.8. For r = 20 and d = 10 the smooth part gives 0.5 and wins; for r = 2 and d =
// 5.4 it is 0 and the near field gives 0.35 * 0.25 = 0.0875.
double boneFalloff(double d, double r) {
    double base = 0.0;
    if (r > 1e-6 && d < r) {
        const double t = d / r;
        base = 1.0 - (3.0 - 2.0 * t) * t * t;
    }
    if (d < 10.8) {
        const double near = 1.0 - d / 10.8;
        return std::max(base, 0.35 * near * near);
    }
    return base;
}

void ArapBinding::bind() {
    const std::vector<QPointF>& restPoints = inputs.restPoints;
    const std::vector<double>& stiffness = inputs.stiffness;
    const std::size_t n = restPoints.size();
    pointCount = n;
    // Weights are found bone by bone but needed point by point, so they are gathered here and
    // flattened afterwards.
    std::vector<std::vector<std::pair<int, double>>> perPoint(n);
    for (std::size_t b = 0; b < inputs.bones.size(); ++b) {
        const auto& [sx, sy, ex, ey, r] = inputs.bones[b];
        if (r <= 0.0)
            continue;
        for (std::size_t i = 0; i < n; ++i) {
            const double w =
                boneFalloff(pointSegmentDistance(restPoints[i], {sx, sy}, {ex, ey}), r);
            if (w > 1e-6)
                perPoint[i].emplace_back(int(b), w);
        }
    }
    // Point i owns the entries from boneOffsets[i] up to boneOffsets[i + 1]. Points with 2, 0 and
    // 1 bones give the offsets 0, 2, 2, 3. edgeOffsets below works the same way.
    boneOffsets.assign(1, 0);
    boneEntries.clear();
    weightSum.assign(n, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
        for (const auto& entry : perPoint[i]) {
            boneEntries.push_back(entry);
            weightSum[i] += entry.second;
        }
        boneOffsets.push_back(boneEntries.size());
    }
    area.assign(n, 0.0);
    const std::vector<std::uint32_t>& triangles = inputs.triangles;
    for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
        const std::uint32_t a = triangles[t], b = triangles[t + 1], c = triangles[t + 2];
        if (a >= n || b >= n || c >= n)
            continue;
        // The cross product is twice the triangle's area, so a sixth of it is one corner's third.
        // Legs of 6 and 4 at a right angle give 24 / 6 = 4 for each corner. The absolute value
        // makes winding irrelevant.
        const double share =
            std::abs(cross(restPoints[b] - restPoints[a], restPoints[c] - restPoints[a])) / 6.0;
        area[a] += share;
        area[b] += share;
        area[c] += share;
    }
    std::vector<std::vector<std::pair<int, double>>> neighbours(n);
    for (std::size_t e = 0; e + 1 < inputs.edges.size(); e += 2) {
        const std::uint32_t a = inputs.edges[e], b = inputs.edges[e + 1];
        if (a >= n || b >= n || a == b)
            continue;
        // An edge is as stiff as its softer end: 1 and 0.25 give 0.25. It is entered at both ends
        // to keep the matrix symmetric, and a repeated edge adds its weight again in the diagonal
        // and in the products alike.
        const double w = std::min(stiffness[a], stiffness[b]);
        neighbours[a].emplace_back(int(b), w);
        neighbours[b].emplace_back(int(a), w);
    }
    edgeOffsets.assign(1, 0);
    edgeEntries.clear();
    freeIndex.assign(n, -1);
    freePoints.clear();
    for (std::size_t i = 0; i < n; ++i) {
        edgeEntries.insert(edgeEntries.end(), neighbours[i].begin(), neighbours[i].end());
        edgeOffsets.push_back(edgeEntries.size());
        // A point without edges would give an empty row, so it gets no unknown and keeps the index
        // -1.
        if (!neighbours[i].empty()) {
            freeIndex[i] = int(freePoints.size());
            freePoints.push_back(int(i));
        }
    }
    diagonal.assign(freePoints.size(), 0.0);
    pinWeight.assign(freePoints.size(), 0.0);
    for (std::size_t f = 0; f < freePoints.size(); ++f) {
        const std::size_t p = std::size_t(freePoints[f]);
        double s = 0.0;
        for (std::size_t k = edgeOffsets[p]; k < edgeOffsets[p + 1]; ++k)
            s += edgeEntries[k].second;
        const double b = weightSum[p];
        // The pin grows with edge stiffness, bone weight up to 1, and area. With s = 6, a weight
        // sum of 2 and area 144 it is 6 * 0.5 * 1 * 1 = 3, making the diagonal 9. Points no bone
        // reaches are not pinned.
        pinWeight[f] = b > 1e-8 ? s * 0.5 * std::min(b, 1.0) * (area[p] / 144.0) : 0.0;
        // Off-diagonal weights sum to s, so a pin makes the diagonal dominant. The floor keeps it
        // positive for the solver that divides by it.
        diagonal[f] = std::max(1e-6, s + pinWeight[f]);
    }
    factorise();
}

// Applies the matrix straight from the edge lists, so it works without a factor. out is cleared
// before x is read, so they must be different vectors.
void ArapBinding::multiply(const std::vector<double>& x, std::vector<double>& out) const {
    out.assign(freePoints.size(), 0.0);
    for (std::size_t f = 0; f < freePoints.size(); ++f) {
        const std::size_t p = std::size_t(freePoints[f]);
        double v = diagonal[f] * x[f];
        for (std::size_t k = edgeOffsets[p]; k < edgeOffsets[p + 1]; ++k) {
            const int g = freeIndex[std::size_t(edgeEntries[k].first)];
            if (g >= 0)
                v -= edgeEntries[k].second * x[std::size_t(g)];
        }
        out[f] = v;
    }
}

// Builds a Cholesky factor in local arrays and moves it into the members only at the end. Every
// early return therefore leaves empty lists and factorised false.
void ArapBinding::factorise() {
    factorised = false;
    permutation.clear();
    firstColumn.clear();
    rowStart.clear();
    factor.clear();
    const std::size_t m = freePoints.size();
    if (m == 0)
        return;
    std::vector<std::vector<int>> adjacency(m);
    for (std::size_t f = 0; f < m; ++f) {
        const std::size_t p = std::size_t(freePoints[f]);
        for (std::size_t k = edgeOffsets[p]; k < edgeOffsets[p + 1]; ++k) {
            const int g = freeIndex[std::size_t(edgeEntries[k].first)];
            if (g >= 0 && std::size_t(g) != f)
                adjacency[f].push_back(g);
        }
        std::sort(adjacency[f].begin(), adjacency[f].end());
        // Repeated edges count once for the ordering; their weights are still all added when the
        // matrix is filled.
        adjacency[f].erase(std::unique(adjacency[f].begin(), adjacency[f].end()),
                           adjacency[f].end());
    }
    const auto degree = [&adjacency](int i) { return adjacency[std::size_t(i)].size(); };
    // Neighbours of low degree come first, as the ordering wants. The index breaks ties, so equal
    // input gives the same order.
    for (auto& list : adjacency)
        std::stable_sort(list.begin(), list.end(), [&](int a, int b) {
            return degree(a) != degree(b) ? degree(a) < degree(b) : a < b;
        });
    // Reverse Cuthill-McKee keeps the envelope narrow.
    std::vector<int> order;
    order.reserve(m);
    std::vector<bool> visited(m, false);
    // Each pass orders one connected piece, starting from an unvisited point of lowest degree.
    // order itself is the breadth-first queue, with head as the read position.
    while (order.size() < m) {
        int start = -1;
        for (std::size_t i = 0; i < m; ++i)
            if (!visited[i] && (start < 0 || degree(int(i)) < degree(start)))
                start = int(i);
        visited[std::size_t(start)] = true;
        std::size_t head = order.size();
        order.push_back(start);
        while (head < order.size()) {
            const int v = order[head++];
            for (int w : adjacency[std::size_t(v)]) {
                if (!visited[std::size_t(w)]) {
                    visited[std::size_t(w)] = true;
                    order.push_back(w);
                }
            }
        }
    }
    std::reverse(order.begin(), order.end());
    // The inverse of order: order[r] is the free point in row r, and rowOf leads back to the row.
    std::vector<int> rowOf(m);
    for (std::size_t r = 0; r < m; ++r)
        rowOf[std::size_t(order[r])] = int(r);
    std::vector<int> first(m);
    std::vector<std::size_t> starts(m + 1, 0);
    for (std::size_t r = 0; r < m; ++r) {
        int lowest = int(r);
        for (int w : adjacency[std::size_t(order[r])])
            lowest = std::min(lowest, rowOf[std::size_t(w)]);
        first[r] = lowest;
        // A row is stored from its leftmost entry to the diagonal, so row 5 starting at column 2
        // takes 4 values. Elimination creates no values left of that first column, so the space
        // suffices.
        starts[r + 1] = starts[r] + (r - std::size_t(lowest) + 1);
        // Checked before the values are allocated, so an oversized envelope costs no memory and is
        // left unfactorised.
        if (starts[r + 1] > ArapEnvelopeCap)
            return;
    }
    std::vector<double> values(starts[m], 0.0);
    // Valid only for columns from first[r] to r; anything outside would land in another row's
    // values.
    const auto at = [&](std::size_t r, std::size_t c) -> double& {
        return values[starts[r] + (c - std::size_t(first[r]))];
    };
    for (std::size_t r = 0; r < m; ++r) {
        const std::size_t p = std::size_t(freePoints[std::size_t(order[r])]);
        at(r, r) = diagonal[std::size_t(order[r])];
        for (std::size_t k = edgeOffsets[p]; k < edgeOffsets[p + 1]; ++k) {
            const int g = freeIndex[std::size_t(edgeEntries[k].first)];
            if (g < 0 || g == order[r])
                continue;
            const std::size_t c = std::size_t(rowOf[std::size_t(g)]);
            // Only the lower triangle is kept. Subtracting instead of assigning lets repeated
            // edges add up.
            if (c < r)
                at(r, c) -= edgeEntries[k].second;
        }
    }
    // Goes row by row because each entry needs finished rows above it. For the matrix 4, -2 / -2,
    // 5 the factor is 2 in the first row, then -1 and sqrt(5 - 1) = 2 in the second.
    for (std::size_t r = 0; r < m; ++r) {
        const std::size_t fr = std::size_t(first[r]);
        for (std::size_t c = fr; c < r; ++c) {
            // Columns before either row's first entry hold zeros, so the product sum starts at the
            // later of the two.
            const std::size_t k0 = std::max(fr, std::size_t(first[c]));
            double sum = at(r, c);
            for (std::size_t k = k0; k < c; ++k)
                sum -= at(r, k) * at(c, k);
            const double d = at(c, c);
            if (d <= 1e-14)
                return;
            at(r, c) = sum / d;
        }
        double radicand = at(r, r);
        for (std::size_t k = fr; k < r; ++k)
            radicand -= at(r, k) * at(r, k);
        // A radicand that is not clearly positive means the matrix is not numerically positive
        // definite, as can happen when a connected piece has no pin.
        if (radicand <= 1e-18)
            return;
        at(r, r) = std::sqrt(radicand);
    }
    permutation = std::move(order);
    firstColumn = std::move(first);
    rowStart = std::move(starts);
    factor = std::move(values);
    factorised = true;
}

namespace {

using SkinPairs::Pair;

// Forward and backward through the factor for 2H interleaved right-hand
// sides; each column takes the steps a lone one takes, in the same order, and
// the factor is read once for all of them.
template <std::size_t H>
void solveColumns(const ArapBinding& s, const std::vector<double>& b, std::vector<double>& x) {
    // Column j of free point f sits at f * K + j in both b and x.
    constexpr std::size_t K = 2 * H;
    const std::size_t m = s.permutation.size();
    std::vector<double> y(m * K);
    const auto at = [&s](std::size_t r, std::size_t c) {
        return s.factor[s.rowStart[r] + (c - std::size_t(s.firstColumn[r]))];
    };
    // The right-hand side is read through the permutation, so y is in row order from here until
    // the final copy.
    for (std::size_t r = 0; r < m; ++r) {
        Pair sum[H];
        const double* br = &b[std::size_t(s.permutation[r]) * K];
        for (std::size_t h = 0; h < H; ++h)
            sum[h] = SkinPairs::load(br + 2 * h);
        for (std::size_t c = std::size_t(s.firstColumn[r]); c < r; ++c) {
            const double f = at(r, c);
            const double* yc = &y[c * K];
            for (std::size_t h = 0; h < H; ++h)
                sum[h] -= f * SkinPairs::load(yc + 2 * h);
        }
        const double d = at(r, r);
        for (std::size_t h = 0; h < H; ++h)
            SkinPairs::store(&y[r * K + 2 * h], sum[h] / d);
    }
    // Backward through the columns of L: each row scatters into the rows above.
    for (std::size_t r = m; r-- > 0;) {
        Pair yr[H];
        const double d = at(r, r);
        for (std::size_t h = 0; h < H; ++h) {
            yr[h] = SkinPairs::load(&y[r * K + 2 * h]) / d;
            SkinPairs::store(&y[r * K + 2 * h], yr[h]);
        }
        // Row r of the factor is column r of its transpose. Subtracting the finished value from
        // the earlier rows keeps the reads running along stored rows.
        for (std::size_t c = std::size_t(s.firstColumn[r]); c < r; ++c) {
            const double f = at(r, c);
            double* yc = &y[c * K];
            for (std::size_t h = 0; h < H; ++h)
                SkinPairs::store(yc + 2 * h, SkinPairs::load(yc + 2 * h) - f * yr[h]);
        }
    }
    // Undoes the permutation, so x is indexed by free point again.
    x.resize(m * K);
    for (std::size_t r = 0; r < m; ++r)
        for (std::size_t j = 0; j < K; ++j)
            x[std::size_t(s.permutation[r]) * K + j] = y[r * K + j];
}

// Picks the kernel compiled for the column count: with eight indices these are 2, 4 and so on up
// to 16 columns. The count must be even, and for 0 columns x is left untouched.
template <std::size_t... P>
void solveColumnsOf(std::size_t columns, const ArapBinding& s, const std::vector<double>& b,
                    std::vector<double>& x, std::index_sequence<P...>) {
    // Columns beyond the widest kernel go through it in slices.
    constexpr std::size_t Widest = 2 * sizeof...(P);
    // 40 columns become slices of 16, 16 and 8. A slice is never wider than the widest kernel, so
    // the recursion goes one level deep.
    if (columns > Widest) {
        const std::size_t m = s.permutation.size();
        std::vector<double> slice(m * Widest), solved;
        x.resize(m * columns);
        for (std::size_t first = 0; first < columns; first += Widest) {
            const std::size_t width = std::min(Widest, columns - first);
            slice.resize(m * width);
            for (std::size_t f = 0; f < m; ++f)
                for (std::size_t j = 0; j < width; ++j)
                    slice[f * width + j] = b[f * columns + first + j];
            solveColumnsOf(width, s, slice, solved, std::index_sequence<P...>());
            for (std::size_t f = 0; f < m; ++f)
                for (std::size_t j = 0; j < width; ++j)
                    x[f * columns + first + j] = solved[f * width + j];
        }
        return;
    }
    ((columns == 2 * (P + 1) ? solveColumns<P + 1>(s, b, x) : void()), ...);
}

} // namespace

// Each pose takes two neighbouring columns, so b must hold 2 * poses values per free point.
void ArapBinding::solveFactored(const std::vector<double>& b, std::vector<double>& x,
                                std::size_t poses) const {
    solveColumnsOf(2 * poses, *this, b, x, std::make_index_sequence<8>());
}

// Solves a single column, preconditioned by the diagonal. x is the starting guess on entry, with
// missing entries taken as 0. True also covers running out of iterations; false means a breakdown,
// and x may then be partly updated.
bool ArapBinding::solveConjugateGradient(const std::vector<double>& b, std::vector<double>& x,
                                         int iterationLimit) const {
    const std::size_t m = freePoints.size();
    x.resize(m, 0.0);
    std::vector<double> ax, r(m), z(m), p(m), q;
    multiply(x, ax);
    double r0 = 0.0, rz = 0.0;
    for (std::size_t i = 0; i < m; ++i) {
        r[i] = b[i] - ax[i];
        z[i] = r[i] / diagonal[i];
        p[i] = z[i];
        rz += r[i] * z[i];
        r0 += r[i] * r[i];
    }
    // In exact arithmetic the method finishes within m steps, so a higher limit is cut to m.
    const int limit = int(std::min<std::size_t>(std::size_t(std::max(1, iterationLimit)), m));
    for (int it = 0; it < limit; ++it) {
        // The limit is relative to the starting residual: r0 = 100 gives 0.001. Its absolute floor
        // also stops an already exact guess before rz = 0 is used as a divisor.
        if (std::max(1e-12, 1e-5 * r0) >= rz)
            break;
        multiply(p, q);
        double pq = 0.0;
        for (std::size_t i = 0; i < m; ++i)
            pq += p[i] * q[i];
        // The step length divides by this curvature, so a vanishing value ends the solve.
        if (std::abs(pq) <= 1e-20)
            return false;
        const double a = rz / pq;
        double next = 0.0;
        for (std::size_t i = 0; i < m; ++i) {
            x[i] += a * p[i];
            r[i] -= a * q[i];
            z[i] = r[i] / diagonal[i];
            next += r[i] * z[i];
        }
        // Catches overflow or NaN before it spreads into the next search direction.
        if (!std::isfinite(next))
            return false;
        // Adding the scaled old direction keeps the new one conjugate to it. This has to come
        // before rz is overwritten, since the ratio needs the old value.
        for (std::size_t i = 0; i < m; ++i)
            p[i] = z[i] + (next / rz) * p[i];
        rz = next;
    }
    return true;
}
