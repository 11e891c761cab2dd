// The mathematics of the default skin solver: anchors, patches, binding,
// the two factorised systems and the per-pose solve of one patch.
#include "rig/TwoStepSkinSolver.h"

#include "rig/CachedMesh.h"
#include "rig/SkinKeys.h"
#include "rig/SkinMath.h"

#include <Eigen/Dense>
#include <Eigen/Sparse>
#include <Eigen/SparseLU>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

using namespace SkinMath;

using SparseMatrix = Eigen::SparseMatrix<double>;
using Triplet = Eigen::Triplet<double>;
using LuSolver = Eigen::SparseLU<SparseMatrix, Eigen::COLAMDOrdering<int>>;

struct PatchFactorisations {
    std::unique_ptr<LuSolver> stepOne;
    std::unique_ptr<LuSolver> stepTwo;
};

void PatchFactorisationsDeleter::operator()(PatchFactorisations* f) const {
    delete f;
}

void TwoStepSolverState::reset() {
    *this = TwoStepSolverState();
}

namespace {

constexpr double RigidWeight = 10000.0;

// The quarter turn of this solver: R(u) = (u.y, -u.x).
QPointF quarter(const QPointF& u) {
    return {u.y(), -u.x()};
}

void addSimilarityTerm(int a, int b, int c, double x, double y, double w,
                       std::vector<Triplet>& triplets) {
    const int vars[6] = {2 * a, 2 * a + 1, 2 * b, 2 * b + 1, 2 * c, 2 * c + 1};
    const double u[6] = {x - 1.0, y, -x, -y, 1.0, 0.0};
    const double v[6] = {-y, x - 1.0, y, -x, 0.0, 1.0};
    for (int i = 0; i < 6; ++i) {
        for (int j = 0; j < 6; ++j) {
            const double value = w * (u[i] * u[j] + v[i] * v[j]);
            if (value != 0.0)
                triplets.emplace_back(vars[i], vars[j], value);
        }
    }
}

void accumulateEdgeFit(int a, int b, const QPointF& qa, const QPointF& qb,
                       const std::vector<double>& weights, Eigen::VectorXd& bx,
                       Eigen::VectorXd& by) {
    const double w = std::min(weights[std::size_t(a)], weights[std::size_t(b)]);
    const QPointF d = qa - qb;
    bx[a] += w * d.x();
    bx[b] -= w * d.x();
    by[a] += w * d.y();
    by[b] -= w * d.y();
}

std::unique_ptr<LuSolver> factorised(std::vector<Triplet>& triplets, int size) {
    SparseMatrix matrix(size, size);
    matrix.setFromTriplets(triplets.begin(), triplets.end());
    matrix.makeCompressed();
    auto solver = std::make_unique<LuSolver>();
    solver->analyzePattern(matrix);
    solver->factorize(matrix);
    if (solver->info() != Eigen::Success)
        return nullptr;
    return solver;
}

QPointF bindingRest(const SkinPatch& patch, const AnchorBinding& b) {
    return b.w0 * patch.restPoints[std::size_t(b.c0)] + b.w1 * patch.restPoints[std::size_t(b.c1)] +
           b.w2 * patch.restPoints[std::size_t(b.c2)];
}

bool usableBone(const SkinBone& bone) {
    return !bone.host && bone.restLength > 1e-4;
}

} // namespace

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
    if (l2 <= 1e-18)
        return a;
    return a + d * std::clamp(dot(p - a, d) / l2, 0.0, 1.0);
}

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
        const int count = std::min(16, int(std::floor(bone.restLength / b)));
        for (int k = 1; k < count; ++k) {
            const double t = double(k) / count;
            const QPointF p = bone.restStart + (bone.restEnd - bone.restStart) * t;
            if (!near(p, 0.75 * b))
                interior.push_back({int(i), t, p.x(), p.y(), false});
        }
    }
    anchors.insert(anchors.end(), interior.begin(), interior.end());
    return anchors;
}

void bindPatchAnchors(SkinPatch& patch, const std::vector<SkinAnchor>& anchors,
                      double maxDistance) {
    patch.ready = false;
    patch.bindings.clear();
    patch.solvers.reset();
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
            if (w.wa >= -1e-9 && w.wb >= -1e-9 && w.wc >= -1e-9) {
                bestDistance = 0.0;
                best = i;
                bestWeights = w;
                break;
            }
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
        if (best < 0 || bestDistance > maxDistance ||
            (!anchors[g].endpoint && interiorCount[std::size_t(best)] >= 2))
            continue;
        const auto& tri = patch.triangles[std::size_t(best)];
        const AnchorBinding binding{int(g),         tri[0],         tri[1],        tri[2],
                                    bestWeights.wa, bestWeights.wb, bestWeights.wc};
        // Two bindings at one point would give the system two equal rows.
        const QPointF at = bindingRest(patch, binding);
        if (std::any_of(patch.bindings.begin(), patch.bindings.end(),
                        [&](const AnchorBinding& other) {
                            return length(bindingRest(patch, other) - at) <= 1e-6;
                        }))
            continue;
        ++interiorCount[std::size_t(best)];
        patch.bindings.push_back(binding);
    }
    const int m = int(patch.bindings.size());
    if (m < 2) {
        patch.ready = true;
        return;
    }
    std::vector<Triplet> triplets;
    triplets.reserve(std::size_t(12 * m + 108 * nt));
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
    for (int k = 0; k < m; ++k) {
        const AnchorBinding& b = patch.bindings[std::size_t(k)];
        const int r = 2 * nv + 2 * k;
        for (const auto& [v, w] :
             {std::pair(b.c0, b.w0), std::pair(b.c1, b.w1), std::pair(b.c2, b.w2)}) {
            triplets.emplace_back(r, 2 * v, w);
            triplets.emplace_back(2 * v, r, w);
            triplets.emplace_back(r + 1, 2 * v + 1, w);
            triplets.emplace_back(2 * v + 1, r + 1, w);
        }
    }
    auto solvers =
        std::unique_ptr<PatchFactorisations, PatchFactorisationsDeleter>(new PatchFactorisations);
    solvers->stepOne = factorised(triplets, 2 * (nv + m));
    if (!solvers->stepOne)
        return;
    patch.apex.clear();
    patch.fittingInverses.clear();
    for (const auto& [t0, t1, t2] : patch.triangles) {
        const QPointF c = edgeFrameCoordinates(patch.restPoints[std::size_t(t2)],
                                               patch.restPoints[std::size_t(t0)],
                                               patch.restPoints[std::size_t(t1)]);
        patch.apex.push_back(c);
        const double x = c.x(), y = c.y(), u = 1.0 - x;
        const double a = 1.0 + u * u + y * y, b = u * x - y * y, d = 1.0 + x * x + y * y;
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
    for (const auto& tri : patch.triangles) {
        for (int e = 0; e < 3; ++e) {
            const int a = tri[std::size_t(e)], b = tri[std::size_t((e + 1) % 3)];
            const double w = std::min(patch.weights[std::size_t(a)], patch.weights[std::size_t(b)]);
            triplets.emplace_back(a, a, w);
            triplets.emplace_back(b, a, -w);
            triplets.emplace_back(a, b, -w);
            triplets.emplace_back(b, b, w);
        }
    }
    for (int k = 0; k < m; ++k) {
        const AnchorBinding& b = patch.bindings[std::size_t(k)];
        for (const auto& [v, w] :
             {std::pair(b.c0, b.w0), std::pair(b.c1, b.w1), std::pair(b.c2, b.w2)}) {
            triplets.emplace_back(nv + k, v, w);
            triplets.emplace_back(v, nv + k, w);
        }
    }
    solvers->stepTwo = factorised(triplets, nv + m);
    if (!solvers->stepTwo)
        return;
    patch.solvers = std::move(solvers);
    patch.ready = true;
}

bool solvePatch(const SkinPatch& patch, const std::vector<QPointF>& P,
                std::vector<QPointF>& output) {
    const int nv = int(patch.restPoints.size());
    const int m = int(patch.bindings.size());
    output.resize(std::size_t(nv));
    if (!patch.ready || m == 0)
        return false;
    for (const AnchorBinding& b : patch.bindings)
        if (b.anchor < 0 || std::size_t(b.anchor) >= P.size())
            return false;
    if (m == 1) {
        const AnchorBinding& b = patch.bindings.front();
        const QPointF delta = P[std::size_t(b.anchor)] - bindingRest(patch, b);
        for (int i = 0; i < nv; ++i)
            output[std::size_t(i)] = patch.restPoints[std::size_t(i)] + delta;
        return true;
    }
    if (!patch.solvers || !patch.solvers->stepOne || !patch.solvers->stepTwo)
        return false;
    Eigen::VectorXd rhs = Eigen::VectorXd::Zero(2 * (nv + m));
    for (int k = 0; k < m; ++k) {
        const QPointF& target = P[std::size_t(patch.bindings[std::size_t(k)].anchor)];
        rhs[2 * nv + 2 * k] = target.x();
        rhs[2 * nv + 2 * k + 1] = target.y();
    }
    const Eigen::VectorXd first = patch.solvers->stepOne->solve(rhs);
    if (patch.solvers->stepOne->info() != Eigen::Success)
        return false;
    Eigen::VectorXd bx = Eigen::VectorXd::Zero(nv + m), by = Eigen::VectorXd::Zero(nv + m);
    for (std::size_t j = 0; j < patch.triangles.size(); ++j) {
        const auto& [t0, t1, t2] = patch.triangles[j];
        const QPointF p0(first[2 * t0], first[2 * t0 + 1]);
        const QPointF p1(first[2 * t1], first[2 * t1 + 1]);
        const QPointF p2(first[2 * t2], first[2 * t2 + 1]);
        const double x = patch.apex[j].x(), y = patch.apex[j].y(), u = 1.0 - x;
        const double g[4] = {p0.x() + u * p2.x() + y * p2.y(), p0.y() - y * p2.x() + u * p2.y(),
                             p1.x() + x * p2.x() - y * p2.y(), p1.y() + y * p2.x() + x * p2.y()};
        double s[4] = {0, 0, 0, 0};
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                s[r] += patch.fittingInverses[j][std::size_t(4 * r + c)] * g[c];
        QPointF q0(s[0], s[1]), q1(s[2], s[3]);
        QPointF q2 = q0 + x * (q1 - q0) + y * quarter(q1 - q0);
        double k = 1.0;
        const double span = dot(q1 - q0, q1 - q0);
        if (span > 1e-18) {
            const QPointF rest =
                patch.restPoints[std::size_t(t1)] - patch.restPoints[std::size_t(t0)];
            k = std::sqrt(dot(rest, rest) / span);
        }
        const QPointF centre = (q0 + q1 + q2) / 3.0;
        q0 = centre + (q0 - centre) * k;
        q1 = centre + (q1 - centre) * k;
        q2 = centre + (q2 - centre) * k;
        accumulateEdgeFit(t0, t1, q0, q1, patch.weights, bx, by);
        accumulateEdgeFit(t1, t2, q1, q2, patch.weights, bx, by);
        accumulateEdgeFit(t2, t0, q2, q0, patch.weights, bx, by);
    }
    for (int k = 0; k < m; ++k) {
        const QPointF& target = P[std::size_t(patch.bindings[std::size_t(k)].anchor)];
        bx[nv + k] = target.x();
        by[nv + k] = target.y();
    }
    const Eigen::VectorXd xs = patch.solvers->stepTwo->solve(bx);
    if (patch.solvers->stepTwo->info() != Eigen::Success)
        return false;
    const Eigen::VectorXd ys = patch.solvers->stepTwo->solve(by);
    if (patch.solvers->stepTwo->info() != Eigen::Success)
        return false;
    for (int i = 0; i < nv; ++i) {
        if (!std::isfinite(xs[i]) || !std::isfinite(ys[i]))
            return false;
        output[std::size_t(i)] = QPointF(xs[i], ys[i]);
    }
    return true;
}

void prepareTwoStepSolver(TwoStepSolverState& state, const std::vector<SkinBone>& bones,
                          const CachedMesh& mesh, const SkinBone* hostFrame, bool flipH, bool flipV,
                          const std::vector<std::uint8_t>* rigidity,
                          const SkinPictureSpace* space) {
    const int n = int(mesh.points.size());
    state.vertexCount = n;
    state.poseHash = 0;
    state.deformedPoints.clear();
    state.patches.clear();
    state.restPoints.resize(std::size_t(n));
    std::vector<double> weights(std::size_t(n), 1.0);
    const bool painted = rigidity && space && rigidityGridHasPaint(*rigidity);
    for (int i = 0; i < n; ++i) {
        const QPointF& p = mesh.points[std::size_t(i)];
        if (painted && rigidityWeightAt(*rigidity, skinLocalToPicture(p, *space)) > 1.0)
            weights[std::size_t(i)] = RigidWeight;
        state.restPoints[std::size_t(i)] =
            hostFrame ? mirrorInBoneFrame(p, *hostFrame, flipH, flipV) : p;
    }
    const double spacing = std::max(1.0, mesh.edgeLength);
    state.anchors = collectSkinAnchors(bones, spacing);
    std::vector<std::array<int, 3>> valid;
    for (std::size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
        const std::uint32_t a = mesh.triangles[t], b = mesh.triangles[t + 1],
                            c = mesh.triangles[t + 2];
        if (a >= std::uint32_t(n) || b >= std::uint32_t(n) || c >= std::uint32_t(n) || a == b ||
            b == c || a == c)
            continue;
        const QPointF& pa = state.restPoints[a];
        if (std::abs(cross(state.restPoints[b] - pa, state.restPoints[c] - pa)) < 1e-8)
            continue;
        valid.push_back({int(a), int(b), int(c)});
    }
    std::vector<int> parent(mesh.points.size());
    std::iota(parent.begin(), parent.end(), 0);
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
    for (const auto& tri : valid) {
        for (int corner : {tri[1], tri[2]}) {
            const int r0 = find(tri[0]), r1 = find(corner);
            if (r0 != r1)
                parent[std::size_t(r1)] = r0;
        }
    }
    std::vector<int> patchOfRoot(mesh.points.size(), -1), local(mesh.points.size(), -1);
    for (const auto& tri : valid) {
        const int root = find(tri[0]);
        if (patchOfRoot[std::size_t(root)] < 0) {
            patchOfRoot[std::size_t(root)] = int(state.patches.size());
            state.patches.emplace_back();
        }
        SkinPatch& patch = state.patches[std::size_t(patchOfRoot[std::size_t(root)])];
        std::array<int, 3> localTri{};
        for (int k = 0; k < 3; ++k) {
            const int v = tri[std::size_t(k)];
            if (local[std::size_t(v)] < 0) {
                local[std::size_t(v)] = int(patch.vertexIds.size());
                patch.vertexIds.push_back(v);
                patch.restPoints.push_back(state.restPoints[std::size_t(v)]);
                patch.weights.push_back(weights[std::size_t(v)]);
            }
            localTri[std::size_t(k)] = local[std::size_t(v)];
        }
        patch.triangles.push_back(localTri);
    }
    for (SkinPatch& patch : state.patches) {
        bindPatchAnchors(patch, state.anchors, std::max(6.0, spacing));
        QPointF centroid(0.0, 0.0);
        for (const QPointF& p : patch.restPoints)
            centroid += p;
        centroid /= std::max<double>(1.0, double(patch.restPoints.size()));
        double best = std::numeric_limits<double>::infinity();
        patch.nearestBone = -1;
        for (std::size_t i = 0; i < bones.size(); ++i) {
            if (!usableBone(bones[i]))
                continue;
            const double d = pointSegmentDistance(centroid, bones[i].restStart, bones[i].restEnd);
            if (d < best) {
                best = d;
                patch.nearestBone = int(i);
            }
        }
    }
}
