// The mathematics of the default skin solver: anchors, patches, binding,
// the two factorised systems and the per-pose solve of one patch.
#include "rig/TwoStepSkinSolver.h"

#include "rig/CachedMesh.h"
#include "rig/SharedPreparations.h"
#include "rig/SkinKeys.h"
#include "rig/SkinMath.h"

#include "model/HashCombine.h"

#include <Eigen/Dense>

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <numeric>

using namespace SkinMath;

using Triplet = SparseLuFactors::Entry;

// Assigning a fresh state puts all members back to their defaults, so a member added later is
// cleared without a change here.
void TwoStepSolverState::reset() {
    *this = TwoStepSolverState();
}

namespace {

// Weight of a vertex painted rigid, against 1 for the others. It makes distorting painted parts
// costly, so the bending goes to the rest of the patch.
constexpr double RigidWeight = 10000.0;

// The quarter turn of this solver: R(u) = (u.y, -u.x).
QPointF quarter(const QPointF& u) {
    return {u.y(), -u.x()};
}

// Adds w times the squared error of c = a + x * (b - a) + y * R(b - a) to the matrix. `u` holds
// the coefficients of the error's x part and `v` those of its y part, over the unknowns a.x, a.y,
// b.x, b.y, c.x, c.y. The signs in `v` follow from R, so quarter(), edgeFrameCoordinates() and
// this method must change together.
void addSimilarityTerm(int a, int b, int c, double x, double y, double w,
                       std::vector<Triplet>& triplets) {
    const int vars[6] = {2 * a, 2 * a + 1, 2 * b, 2 * b + 1, 2 * c, 2 * c + 1};
    const double u[6] = {x - 1.0, y, -x, -y, 1.0, 0.0};
    const double v[6] = {-y, x - 1.0, y, -x, 0.0, 1.0};
    for (int i = 0; i < 6; ++i) {
        for (int j = 0; j < 6; ++j) {
            const double value = w * (u[i] * u[j] + v[i] * v[j]);
            if (value != 0.0)
                triplets.push_back({vars[i], vars[j], value});
        }
    }
}

// x of a pose in column 2c, y in 2c + 1 of `rows`, `stride` values a row.
void accumulateEdgeFit(int a, int b, const QPointF& qa, const QPointF& qb,
                       const std::vector<double>& weights, double* rows, std::size_t stride) {
    // The smaller weight counts, so an edge is stiff when both its ends are painted: 10000 and 1
    // give 1. The step-two matrix in bindPatchAnchors() uses the same rule, and the two must agree
    // or the solution no longer fits the wanted edges.
    const double w = std::min(weights[std::size_t(a)], weights[std::size_t(b)]);
    const QPointF d = qa - qb;
    double* ra = rows + std::size_t(a) * stride;
    double* rb = rows + std::size_t(b) * stride;
    // The right side of the edge's least-squares term: the wanted edge vector is added at one end
    // and taken off at the other. Calls accumulate, so the rows must start at zero.
    ra[0] += w * d.x();
    rb[0] -= w * d.x();
    ra[1] += w * d.y();
    rb[1] -= w * d.y();
}

// The rest position of the bound point on the mesh. For an anchor outside the patch this is the
// nearest mesh point, not the anchor itself.
QPointF bindingRest(const SkinPatch& patch, const AnchorBinding& b) {
    return b.w0 * patch.restPoints[std::size_t(b.c0)] + b.w1 * patch.restPoints[std::size_t(b.c1)] +
           b.w2 * patch.restPoints[std::size_t(b.c2)];
}

// Host bones and bones of almost no length give no anchors and are not candidates for a patch's
// nearest bone.
bool usableBone(const SkinBone& bone) {
    return !bone.host && bone.restLength > 1e-4;
}

} // namespace

// The weights sum to 1 and are negative across an edge. For a = (0, 0), b = (4, 0), c = (0, 4) and
// p = (1, 1), e is 16 and the weights are 0.5, 0.25 and 0.25. A triangle with almost no area
// returns before `ok` is set, as its division would blow up.
Barycentric barycentricCoordinates(const QPointF& p, const QPointF& a, const QPointF& b,
                                   const QPointF& c) {
    const double e = (a.y() - c.y()) * (c.x() - b.x()) + (a.x() - c.x()) * (b.y() - c.y());
    if (std::abs(e) <= 1e-14)
        return {};
    Barycentric r;
    r.ok = true;
    r.wa = ((p.y() - c.y()) * (c.x() - b.x()) + (p.x() - c.x()) * (b.y() - c.y())) / e;
    r.wb = ((c.y() - a.y()) * (p.x() - c.x()) + (p.y() - c.y()) * (a.x() - c.x())) / e;
    r.wc = 1.0 - r.wa - r.wb;
    return r;
}

QPointF closestPointOnSegment(const QPointF& p, const QPointF& a, const QPointF& b) {
    const QPointF d = b - a;
    const double l2 = dot(d, d);
    // A segment shrunk to a point has no direction to project on.
    if (l2 <= 1e-18)
        return a;
    return a + d * std::clamp(dot(p - a, d) / l2, 0.0, 1.0);
}

// Solves p = a + x * d + y * R(d) for x and y, in units of the edge, so they survive turning,
// moving and uniform scaling. With a = (0, 0), b = (2, 0) and p = (1, 1) the result is (0.5,
// -0.5): R(d) is (0, -2), so y is negative here.
QPointF edgeFrameCoordinates(const QPointF& p, const QPointF& a, const QPointF& b) {
    const QPointF d = b - a;
    const double s = std::max(dot(d, d), 1e-18);
    const QPointF q = p - a;
    return {dot(q, d) / s, (q.x() * d.y() - q.y() * d.x()) / s};
}

std::vector<SkinAnchor> collectSkinAnchors(const std::vector<SkinBone>& bones, double spacing) {
    std::vector<SkinAnchor> anchors;
    const auto near = [&anchors](const QPointF& p, double reach) {
        return std::any_of(anchors.begin(), anchors.end(), [&](const SkinAnchor& a) {
            return a.endpoint && length(QPointF(a.x, a.y) - p) <= reach;
        });
    };
    // Endpoints of all bones come first, so that the interior points below can be checked against
    // every one of them. Where bones meet within 0.5, the joint keeps one anchor, owned by the
    // bone listed first.
    for (std::size_t i = 0; i < bones.size(); ++i) {
        const SkinBone& bone = bones[i];
        if (!usableBone(bone))
            continue;
        for (const auto& [t, p] : {std::pair(0.0, bone.restStart), std::pair(1.0, bone.restEnd)}) {
            if (!near(p, 0.5))
                anchors.push_back({int(i), t, p.x(), p.y(), true});
        }
    }
    const double b = std::max(4.0, 1.5 * spacing);
    std::vector<SkinAnchor> interior;
    for (std::size_t i = 0; i < bones.size(); ++i) {
        const SkinBone& bone = bones[i];
        if (!usableBone(bone) || !bone.curvedChain)
            continue;
        // For spacing 10, b is 15, and a length of 70 gives count 4: points at t = 0.25, 0.5 and
        // 0.75, 17.5 apart. A count of 0 or 1 gives none, and the cap leaves at most 15 per bone.
        const int count = std::min(16, int(std::floor(bone.restLength / b)));
        for (int k = 1; k < count; ++k) {
            const double t = double(k) / count;
            const QPointF p = bone.restStart + (bone.restEnd - bone.restStart) * t;
            // Compares with endpoint anchors alone. Interior points wait in their own list and do
            // not push each other out.
            if (!near(p, 0.75 * b))
                interior.push_back({int(i), t, p.x(), p.y(), false});
        }
    }
    anchors.insert(anchors.end(), interior.begin(), interior.end());
    return anchors;
}

// Ties anchors to triangles of the patch and factorises both systems. `ready` turns true at the
// successful ends alone, so a tiny patch or a failed factorisation leaves it false and
// solvePatchPoses() solves nothing.
void bindPatchAnchors(SkinPatch& patch, const std::vector<SkinAnchor>& anchors,
                      double maxDistance) {
    patch.ready = false;
    patch.bindings.clear();
    const int nv = int(patch.restPoints.size());
    const int nt = int(patch.triangles.size());
    if (nv <= 2 || nt <= 0)
        return;
    std::vector<int> interiorCount(std::size_t(nt), 0);
    for (std::size_t g = 0; g < anchors.size(); ++g) {
        const QPointF p(anchors[g].x, anchors[g].y);
        double bestDistance = std::numeric_limits<double>::infinity();
        int best = -1;
        Barycentric bestWeights;
        for (int i = 0; i < nt && bestDistance > 0.0; ++i) {
            const auto& tri = patch.triangles[std::size_t(i)];
            const QPointF& a = patch.restPoints[std::size_t(tri[0])];
            const QPointF& b = patch.restPoints[std::size_t(tri[1])];
            const QPointF& c = patch.restPoints[std::size_t(tri[2])];
            const Barycentric w = barycentricCoordinates(p, a, b, c);
            if (!w.ok)
                continue;
            // The small tolerance lets rounding on a shared edge still count as inside. The first
            // triangle that holds the point ends the search.
            if (w.wa >= -1e-9 && w.wb >= -1e-9 && w.wc >= -1e-9) {
                bestDistance = 0.0;
                best = i;
                bestWeights = w;
                break;
            }
            // For an outside point the nearest edge point stands in, and the weights are taken
            // again there, so the binding lies on the triangle instead of extrapolating from it.
            for (const auto& [e0, e1] : {std::pair(a, b), std::pair(b, c), std::pair(c, a)}) {
                const QPointF q = closestPointOnSegment(p, e0, e1);
                const double d = length(q - p);
                if (d < bestDistance) {
                    const Barycentric wq = barycentricCoordinates(q, a, b, c);
                    if (wq.ok) {
                        bestDistance = d;
                        best = i;
                        bestWeights = wq;
                    }
                }
            }
        }
        // `interiorCount` rises for endpoint bindings too, but just interior anchors are refused
        // once a triangle has two. Endpoints standing first in the anchor list therefore get their
        // places before interior ones.
        if (best < 0 || bestDistance > maxDistance ||
            (!anchors[g].endpoint && interiorCount[std::size_t(best)] >= 2))
            continue;
        const auto& tri = patch.triangles[std::size_t(best)];
        const AnchorBinding binding{int(g),         tri[0],         tri[1],        tri[2],
                                    bestWeights.wa, bestWeights.wb, bestWeights.wc};
        // Two bindings at one point would give the system two equal rows.
        const QPointF at = bindingRest(patch, binding);
        // Anchors outside the patch can land on the same corner even when they are well apart
        // themselves. The first one keeps the place.
        if (std::any_of(patch.bindings.begin(), patch.bindings.end(),
                        [&](const AnchorBinding& other) {
                            return length(bindingRest(patch, other) - at) <= 1e-6;
                        }))
            continue;
        ++interiorCount[std::size_t(best)];
        patch.bindings.push_back(binding);
    }
    const int m = int(patch.bindings.size());
    // No factors are needed here: one binding moves the patch as a whole, and none leaves it
    // unsolved.
    if (m < 2) {
        patch.ready = true;
        return;
    }
    std::vector<Triplet> triplets;
    triplets.reserve(std::size_t(12 * m + 108 * nt));
    // Step one keeps the shape of each triangle up to turning and scaling. Each corner in turn is
    // described in the frame of the opposite edge, weighted by that corner's own weight.
    for (const auto& [t0, t1, t2] : patch.triangles) {
        const auto rest = [&patch](int i) { return patch.restPoints[std::size_t(i)]; };
        const auto weight = [&patch](int i) { return patch.weights[std::size_t(i)]; };
        QPointF c = edgeFrameCoordinates(rest(t2), rest(t0), rest(t1));
        addSimilarityTerm(t0, t1, t2, c.x(), c.y(), weight(t2), triplets);
        c = edgeFrameCoordinates(rest(t0), rest(t1), rest(t2));
        addSimilarityTerm(t1, t2, t0, c.x(), c.y(), weight(t0), triplets);
        c = edgeFrameCoordinates(rest(t1), rest(t2), rest(t0));
        addSimilarityTerm(t2, t0, t1, c.x(), c.y(), weight(t1), triplets);
    }
    // The anchors are exact conditions with multipliers, two rows each after the 2 * nv
    // coordinates. The weights go in on both sides of the diagonal to keep the matrix symmetric.
    // With nv = 4, binding 1 has rows 10 and 11.
    for (int k = 0; k < m; ++k) {
        const AnchorBinding& b = patch.bindings[std::size_t(k)];
        const int r = 2 * nv + 2 * k;
        for (const auto& [v, w] :
             {std::pair(b.c0, b.w0), std::pair(b.c1, b.w1), std::pair(b.c2, b.w2)}) {
            triplets.push_back({r, 2 * v, w});
            triplets.push_back({2 * v, r, w});
            triplets.push_back({r + 1, 2 * v + 1, w});
            triplets.push_back({2 * v + 1, r + 1, w});
        }
    }
    if (!patch.stepOne.factorise(triplets, 2 * (nv + m)))
        return;
    patch.apex.clear();
    patch.fittingInverses.clear();
    // Per-triangle data for the fit between the steps. It is kept in the order of `triangles`,
    // since the solve looks it up by the same index.
    for (const auto& [t0, t1, t2] : patch.triangles) {
        const QPointF c = edgeFrameCoordinates(patch.restPoints[std::size_t(t2)],
                                               patch.restPoints[std::size_t(t0)],
                                               patch.restPoints[std::size_t(t1)]);
        patch.apex.push_back(c);
        const double x = c.x(), y = c.y(), u = 1.0 - x;
        const double a = 1.0 + u * u + y * y, b = u * x - y * y, d = 1.0 + x * x + y * y;
        // Normal equations for q0 and q1, the unknowns q0.x, q0.y, q1.x, q1.y, when q2 is fixed by
        // them through the apex coordinates. The matrix is the identity plus a product B^T B, so
        // it has an inverse for finite x and y.
        Eigen::Matrix4d matrix;
        matrix << a, 0.0, b, y, 0.0, a, -y, b, b, -y, d, 0.0, y, b, 0.0, d;
        const Eigen::Matrix4d inverse = matrix.inverse();
        std::array<double, 16> stored{};
        for (int r = 0; r < 4; ++r)
            for (int col = 0; col < 4; ++col)
                stored[std::size_t(4 * r + col)] = inverse(r, col);
        patch.fittingInverses.push_back(stored);
    }
    triplets.clear();
    triplets.reserve(std::size_t(12 * nt + 6 * m));
    // Step two fits edge vectors, and x and y do not mix there, so one matrix with one row per
    // vertex serves both. An edge shared by two triangles is pushed twice and its weights add up,
    // just as accumulateEdgeFit() adds it twice on the right side.
    for (const auto& tri : patch.triangles) {
        for (int e = 0; e < 3; ++e) {
            const int a = tri[std::size_t(e)], b = tri[std::size_t((e + 1) % 3)];
            const double w = std::min(patch.weights[std::size_t(a)], patch.weights[std::size_t(b)]);
            triplets.push_back({a, a, w});
            triplets.push_back({b, a, -w});
            triplets.push_back({a, b, -w});
            triplets.push_back({b, b, w});
        }
    }
    // One condition row per anchor suffices here, since x and y are separate columns of the right
    // side.
    for (int k = 0; k < m; ++k) {
        const AnchorBinding& b = patch.bindings[std::size_t(k)];
        for (const auto& [v, w] :
             {std::pair(b.c0, b.w0), std::pair(b.c1, b.w1), std::pair(b.c2, b.w2)}) {
            triplets.push_back({nv + k, v, w});
            triplets.push_back({v, nv + k, w});
        }
    }
    if (!patch.stepTwo.factorise(triplets, nv + m))
        return;
    patch.ready = true;
}

// The single pose runs through the batch path, so both give the same bits.
bool solvePatch(const SkinPatch& patch, const std::vector<QPointF>& P,
                std::vector<QPointF>& output) {
    std::vector<std::vector<QPointF>> outputs;
    std::vector<bool> solved;
    solvePatchPoses(patch, {&P}, outputs, solved);
    output = std::move(outputs.front());
    return solved.front();
}

// Solves step one for all poses, fits each triangle at its rest size, then solves step two for the
// final points. Outputs get nv points whether or not the pose is solved; where `solved` is false
// their contents are no result.
void solvePatchPoses(const SkinPatch& patch, const std::vector<const std::vector<QPointF>*>& poses,
                     std::vector<std::vector<QPointF>>& outputs, std::vector<bool>& solved) {
    const int nv = int(patch.restPoints.size());
    const int m = int(patch.bindings.size());
    outputs.resize(poses.size());
    solved.assign(poses.size(), false);
    for (auto& output : outputs)
        output.resize(std::size_t(nv));
    if (!patch.ready || m == 0)
        return;
    std::vector<std::size_t> columns;
    for (std::size_t c = 0; c < poses.size(); ++c) {
        // A pose that lacks a bound anchor is left out here and stays unsolved without stopping
        // the others. `columns` maps the packed solver columns back to pose indices.
        if (std::all_of(patch.bindings.begin(), patch.bindings.end(), [&](const AnchorBinding& b) {
                return b.anchor >= 0 && std::size_t(b.anchor) < poses[c]->size();
            }))
            columns.push_back(c);
    }
    const std::size_t k = columns.size();
    // Poses are indexed by anchor, not by binding, because anchors too far from the patch have no
    // binding.
    const auto target = [&](std::size_t column, int binding) -> const QPointF& {
        return (*poses[columns[column]])[std::size_t(patch.bindings[std::size_t(binding)].anchor)];
    };
    // One point fixes neither angle nor size, so the patch moves without turning.
    if (m == 1) {
        for (std::size_t c = 0; c < k; ++c) {
            const QPointF delta = target(c, 0) - bindingRest(patch, patch.bindings.front());
            std::vector<QPointF>& output = outputs[columns[c]];
            for (int i = 0; i < nv; ++i)
                output[std::size_t(i)] = patch.restPoints[std::size_t(i)] + delta;
            solved[columns[c]] = true;
        }
        return;
    }
    if (k == 0)
        return;
    // Step one: every pose a column of one solve.
    std::vector<double> first(std::size_t(2 * (nv + m)) * k, 0.0);
    // The vertex rows stay zero, since the shape terms have no constant part. With nv = 4 and k =
    // 3, binding 1 of pose 2 puts x at 10 * 3 + 2 = 32 and y at 35.
    for (int b = 0; b < m; ++b) {
        for (std::size_t c = 0; c < k; ++c) {
            first[std::size_t(2 * nv + 2 * b) * k + c] = target(c, b).x();
            first[std::size_t(2 * nv + 2 * b + 1) * k + c] = target(c, b).y();
        }
    }
    patch.stepOne.solve(first, int(k));
    // Step two: x and y of every pose, two columns each.
    const std::size_t stride = 2 * k;
    std::vector<double> second(std::size_t(nv + m) * stride, 0.0);
    const auto at = [&first, k](int row, std::size_t c) { return first[std::size_t(row) * k + c]; };
    for (std::size_t j = 0; j < patch.triangles.size(); ++j) {
        const auto& [t0, t1, t2] = patch.triangles[j];
        const double x = patch.apex[j].x(), y = patch.apex[j].y(), u = 1.0 - x;
        const std::array<double, 16>& inverse = patch.fittingInverses[j];
        double rest2 = 0.0;
        {
            const QPointF rest =
                patch.restPoints[std::size_t(t1)] - patch.restPoints[std::size_t(t0)];
            rest2 = dot(rest, rest);
        }
        // The triangle's constants are computed once above and serve all poses.
        for (std::size_t c = 0; c < k; ++c) {
            const QPointF p0(at(2 * t0, c), at(2 * t0 + 1, c));
            const QPointF p1(at(2 * t1, c), at(2 * t1 + 1, c));
            const QPointF p2(at(2 * t2, c), at(2 * t2 + 1, c));
            // The right side of the fit: the step-one corners multiplied by the transposed
            // coefficients that built the matrix inverted in bindPatchAnchors().
            const double g[4] = {p0.x() + u * p2.x() + y * p2.y(), p0.y() - y * p2.x() + u * p2.y(),
                                 p1.x() + x * p2.x() - y * p2.y(),
                                 p1.y() + y * p2.x() + x * p2.y()};
            double s[4] = {0, 0, 0, 0};
            for (int r = 0; r < 4; ++r)
                for (int col = 0; col < 4; ++col)
                    s[r] += inverse[std::size_t(4 * r + col)] * g[col];
            QPointF q0(s[0], s[1]), q1(s[2], s[3]);
            // The third corner follows from the other two, so the fitted triangle is similar to
            // the rest one and a single scale corrects all three edges.
            QPointF q2 = q0 + x * (q1 - q0) + y * quarter(q1 - q0);
            double scale = 1.0;
            const double span = dot(q1 - q0, q1 - q0);
            // Step one may have grown or shrunk the triangle. A rest edge of 2 fitted at length 4
            // gives sqrt(4 / 16) = 0.5. A collapsed edge keeps scale 1 to avoid dividing by almost
            // zero.
            if (span > 1e-18)
                scale = std::sqrt(rest2 / span);
            // Scaling about the centre keeps the triangle in place; step two uses just the edge
            // vectors, so the position itself drops out.
            const QPointF centre = (q0 + q1 + q2) / 3.0;
            q0 = centre + (q0 - centre) * scale;
            q1 = centre + (q1 - centre) * scale;
            q2 = centre + (q2 - centre) * scale;
            // Pose c owns columns 2c and 2c + 1, so its triangles add up apart from the other
            // poses.
            double* rows = second.data() + 2 * c;
            accumulateEdgeFit(t0, t1, q0, q1, patch.weights, rows, stride);
            accumulateEdgeFit(t1, t2, q1, q2, patch.weights, rows, stride);
            accumulateEdgeFit(t2, t0, q2, q0, patch.weights, rows, stride);
        }
    }
    // The shape terms alone fix the points up to a shift; these targets settle where the patch
    // lies.
    for (int b = 0; b < m; ++b) {
        for (std::size_t c = 0; c < k; ++c) {
            second[std::size_t(nv + b) * stride + 2 * c] = target(c, b).x();
            second[std::size_t(nv + b) * stride + 2 * c + 1] = target(c, b).y();
        }
    }
    patch.stepTwo.solve(second, int(stride));
    for (std::size_t c = 0; c < k; ++c) {
        std::vector<QPointF>& output = outputs[columns[c]];
        // Stops at the first point that is not finite, so such an output is partly written. The
        // rows past nv hold multipliers and are not read.
        bool finite = true;
        for (int i = 0; i < nv && finite; ++i) {
            const double px = second[std::size_t(i) * stride + 2 * c];
            const double py = second[std::size_t(i) * stride + 2 * c + 1];
            finite = std::isfinite(px) && std::isfinite(py);
            output[std::size_t(i)] = QPointF(px, py);
        }
        solved[columns[c]] = finite;
    }
}

namespace {

// Compares exactly, and unequal lengths give false. QPointF's own == is tolerant and would treat
// slightly different meshes as one.
bool samePoints(const std::vector<QPointF>& a, const std::vector<QPointF>& b) {
    return std::equal(
        a.begin(), a.end(), b.begin(), b.end(),
        [](const QPointF& p, const QPointF& q) { return p.x() == q.x() && p.y() == q.y(); });
}

} // namespace

// Lengths are not mixed in, so equal hashes do not prove equal inputs; operator== decides. A field
// that affects the preparation belongs in both.
std::uint64_t TwoStepPrepareInputs::hash() const {
    std::uint64_t h = HashCombine::kSeed;
    for (const QPointF& p : restPoints) {
        HashCombine::add(h, p.x());
        HashCombine::add(h, p.y());
    }
    for (double w : weights)
        HashCombine::add(h, w);
    for (std::uint32_t t : triangles)
        HashCombine::add(h, std::uint64_t(t));
    for (const SkinAnchor& a : anchors) {
        HashCombine::add(h, a.bone);
        for (double v : {a.t, a.x, a.y})
            HashCombine::add(h, v);
        HashCombine::add(h, a.endpoint);
    }
    for (int id : boneIds)
        HashCombine::add(h, id);
    for (const QPointF& p : boneEnds) {
        HashCombine::add(h, p.x());
        HashCombine::add(h, p.y());
    }
    HashCombine::add(h, spacing);
    return h;
}

bool TwoStepPrepareInputs::operator==(const TwoStepPrepareInputs& other) const {
    const auto sameAnchor = [](const SkinAnchor& a, const SkinAnchor& b) {
        return a.bone == b.bone && a.t == b.t && a.x == b.x && a.y == b.y &&
               a.endpoint == b.endpoint;
    };
    return spacing == other.spacing && weights == other.weights && triangles == other.triangles &&
           boneIds == other.boneIds && samePoints(restPoints, other.restPoints) &&
           samePoints(boneEnds, other.boneEnds) &&
           std::equal(anchors.begin(), anchors.end(), other.anchors.begin(), other.anchors.end(),
                      sameAnchor);
}

// Collects all that the preparation depends on, so buildPatches() needs neither bones nor mesh.
TwoStepPrepareInputs twoStepPrepareInputs(const std::vector<SkinBone>& bones,
                                          const CachedMesh& mesh, const SkinBone* hostFrame,
                                          bool flipH, bool flipV,
                                          const std::vector<std::uint8_t>* rigidity,
                                          const SkinPictureSpace* space) {
    TwoStepPrepareInputs inputs;
    const std::size_t n = mesh.points.size();
    inputs.restPoints.resize(n);
    inputs.weights.assign(n, 1.0);
    // Paint counts when the grid, the picture space and some actual paint are all there; otherwise
    // the weights stay 1.
    const bool painted = rigidity && space && rigidityGridHasPaint(*rigidity);
    for (std::size_t i = 0; i < n; ++i) {
        const QPointF& p = mesh.points[i];
        // The paint is looked up at the unmirrored point, while the stored rest point may be
        // mirrored. Swapping the two would read the paint on the wrong side.
        if (painted && rigidityWeightAt(*rigidity, skinLocalToPicture(p, *space)) > 1.0)
            inputs.weights[i] = RigidWeight;
        inputs.restPoints[i] = hostFrame ? mirrorInBoneFrame(p, *hostFrame, flipH, flipV) : p;
    }
    inputs.triangles = mesh.triangles;
    inputs.spacing = std::max(1.0, mesh.edgeLength);
    inputs.anchors = collectSkinAnchors(bones, inputs.spacing);
    for (std::size_t i = 0; i < bones.size(); ++i) {
        if (!usableBone(bones[i]))
            continue;
        // The original bone index is kept because unusable bones are skipped. Entry i has its ends
        // at 2 * i and 2 * i + 1 of `boneEnds`.
        inputs.boneIds.push_back(int(i));
        inputs.boneEnds.push_back(bones[i].restStart);
        inputs.boneEnds.push_back(bones[i].restEnd);
    }
    return inputs;
}

namespace {

// Splits the mesh into connected patches with their own vertex numbering, then binds each of them.
// Vertices without a valid triangle end up in no patch.
std::vector<SkinPatch> buildPatches(const TwoStepPrepareInputs& inputs) {
    const std::vector<QPointF>& restPoints = inputs.restPoints;
    const int n = int(restPoints.size());
    std::vector<SkinPatch> patches;
    std::vector<std::array<int, 3>> valid;
    // An incomplete triple at the end is ignored. Triangles with bad or repeated indices, or
    // almost no area, are dropped before connecting, so they cannot join two patches.
    for (std::size_t t = 0; t + 2 < inputs.triangles.size(); t += 3) {
        const std::uint32_t a = inputs.triangles[t], b = inputs.triangles[t + 1],
                            c = inputs.triangles[t + 2];
        if (a >= std::uint32_t(n) || b >= std::uint32_t(n) || c >= std::uint32_t(n) || a == b ||
            b == c || a == c)
            continue;
        const QPointF& pa = restPoints[a];
        if (std::abs(cross(restPoints[b] - pa, restPoints[c] - pa)) < 1e-8)
            continue;
        valid.push_back({int(a), int(b), int(c)});
    }
    std::vector<int> parent(restPoints.size());
    std::iota(parent.begin(), parent.end(), 0);
    // The second loop points the walked vertices straight at the root, which keeps later searches
    // short.
    const auto find = [&parent](int i) {
        int root = i;
        while (parent[std::size_t(root)] != root)
            root = parent[std::size_t(root)];
        while (parent[std::size_t(i)] != root) {
            const int next = parent[std::size_t(i)];
            parent[std::size_t(i)] = root;
            i = next;
        }
        return root;
    };
    // Joining corners 1 and 2 to corner 0 connects the whole triangle, so triangles that share a
    // single vertex already belong to one patch.
    for (const auto& tri : valid) {
        for (int corner : {tri[1], tri[2]}) {
            const int r0 = find(tri[0]), r1 = find(corner);
            if (r0 != r1)
                parent[std::size_t(r1)] = r0;
        }
    }
    // One `local` array serves all patches, because a vertex belongs to exactly one connected
    // group.
    std::vector<int> patchOfRoot(std::size_t(n), -1), local(std::size_t(n), -1);
    for (const auto& tri : valid) {
        const int root = find(tri[0]);
        if (patchOfRoot[std::size_t(root)] < 0) {
            patchOfRoot[std::size_t(root)] = int(patches.size());
            patches.emplace_back();
        }
        SkinPatch& patch = patches[std::size_t(patchOfRoot[std::size_t(root)])];
        std::array<int, 3> localTri{};
        for (int k = 0; k < 3; ++k) {
            const int v = tri[std::size_t(k)];
            if (local[std::size_t(v)] < 0) {
                local[std::size_t(v)] = int(patch.vertexIds.size());
                patch.vertexIds.push_back(v);
                patch.restPoints.push_back(restPoints[std::size_t(v)]);
                patch.weights.push_back(inputs.weights[std::size_t(v)]);
            }
            localTri[std::size_t(k)] = local[std::size_t(v)];
        }
        patch.triangles.push_back(localTri);
    }
    for (SkinPatch& patch : patches) {
        // The reach grows with the mesh spacing but stays at least 6: spacing 4 gives 6, spacing
        // 10 gives 10.
        bindPatchAnchors(patch, inputs.anchors, std::max(6.0, inputs.spacing));
        QPointF centroid(0.0, 0.0);
        for (const QPointF& p : patch.restPoints)
            centroid += p;
        centroid /= std::max<double>(1.0, double(patch.restPoints.size()));
        double best = std::numeric_limits<double>::infinity();
        // Stays -1 when there is no usable bone. On equal distance the bone listed first wins.
        patch.nearestBone = -1;
        for (std::size_t i = 0; i < inputs.boneIds.size(); ++i) {
            const double d =
                pointSegmentDistance(centroid, inputs.boneEnds[2 * i], inputs.boneEnds[2 * i + 1]);
            if (d < best) {
                best = d;
                patch.nearestBone = inputs.boneIds[i];
            }
        }
    }
    return patches;
}

} // namespace

// The static store is shared by all callers in the process, and its construction is thread-safe by
// the language.
std::shared_ptr<const TwoStepPrepared> sharedTwoStepPreparation(TwoStepPrepareInputs inputs) {
    static SharedPreparations<TwoStepPrepareInputs, TwoStepPrepared> shared;
    return shared.get(std::move(inputs), [](TwoStepPrepareInputs made) {
        auto prepared = std::make_shared<TwoStepPrepared>();
        // The patches are built before the inputs are moved into the result; the other order would
        // read emptied lists.
        prepared->patches = buildPatches(made);
        prepared->inputs = std::move(made);
        return std::shared_ptr<const TwoStepPrepared>(std::move(prepared));
    });
}
