// The per-pose half of the as-rigid-as-possible skin solver.
#include "rig/ArapSkinSolver.h"

#include "model/HashCombine.h"
#include "rig/CachedMesh.h"
#include "rig/SkinKeys.h"
#include "rig/SkinMath.h"

#include <algorithm>
#include <cmath>

using namespace SkinMath;

namespace {

SkinSolverPool<ArapSolverState>& pool() {
    static SkinSolverPool<ArapSolverState> instance;
    return instance;
}

constexpr int MaxIterations = 4;
constexpr int CgIterations = 32;

QPointF rotate(const std::array<double, 4>& r, const QPointF& v) {
    return {r[0] * v.x() + r[1] * v.y(), r[2] * v.x() + r[3] * v.y()};
}

} // namespace

SkinSolverCounts arapSolverCounts() {
    return pool().counts();
}

std::array<double, 4> closestRotation2x2(const std::array<double, 4>& m) {
    const double a = m[0], b = m[1], c = m[2], d = m[3];
    const double p = a * a + c * c, q = b * b + d * d, f = a * b + c * d;
    const double g = std::hypot(p - q, 2.0 * f);
    const double s1 = std::sqrt(std::max(0.0, (p + q + g) / 2.0));
    const double s2 = std::sqrt(std::max(0.0, (p + q - g) / 2.0));
    QPointF v;
    if (f * f > 1e-24) {
        v = QPointF(f, s1 * s1 - p);
        const double l = length(v);
        if (l > 1e-14)
            v /= l;
    } else {
        v = p < q ? QPointF(0.0, 1.0) : QPointF(1.0, 0.0);
    }
    const QPointF v2(-v.y(), v.x());
    const auto apply = [&](const QPointF& x) {
        return QPointF(a * x.x() + b * x.y(), c * x.x() + d * x.y());
    };
    const QPointF u = s1 > 1e-10 ? apply(v) / s1 : QPointF(1.0, 0.0);
    const QPointF u2 = s2 > 1e-10 ? apply(v2) / s2 : QPointF(-u.y(), u.x());
    std::array<double, 4> r{u.x() * v.x() + u2.x() * v2.x(), u.x() * v.y() + u2.x() * v2.y(),
                            u.y() * v.x() + u2.y() * v2.x(), u.y() * v.y() + u2.y() * v2.y()};
    if (r[0] * r[3] - r[1] * r[2] < 0.0)
        r = {u.x() * v.x() - u2.x() * v2.x(), u.x() * v.y() - u2.x() * v2.y(),
             u.y() * v.x() - u2.y() * v2.x(), u.y() * v.y() - u2.y() * v2.y()};
    return r;
}

void repairFoldedTriangles(const std::vector<std::uint32_t>& triangles,
                           const std::vector<QPointF>& rest, const std::vector<int>& freeIndex,
                           std::vector<QPointF>& current) {
    const std::size_t n = rest.size();
    if (triangles.size() < 3 || current.size() != n)
        return;
    for (int pass = 0; pass < 10; ++pass) {
        double worst = 0.0;
        for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
            const std::uint32_t i[3] = {triangles[t], triangles[t + 1], triangles[t + 2]};
            if (i[0] >= n || i[1] >= n || i[2] >= n)
                continue;
            const double c0 = cross(rest[i[1]] - rest[i[0]], rest[i[2]] - rest[i[0]]);
            if (std::abs(c0) <= 1e-8)
                continue;
            const double s = c0 >= 0.0 ? 1.0 : -1.0;
            QPointF& p0 = current[i[0]];
            QPointF& p1 = current[i[1]];
            QPointF& p2 = current[i[2]];
            const double deficit =
                std::max(1e-7, 0.02 * std::abs(c0)) - s * cross(p1 - p0, p2 - p0);
            if (deficit <= 0.0)
                continue;
            worst = std::max(worst, deficit);
            const QPointF g[3] = {s * QPointF(p1.y() - p2.y(), p2.x() - p1.x()),
                                  s * QPointF(p2.y() - p0.y(), p0.x() - p2.x()),
                                  s * QPointF(p0.y() - p1.y(), p1.x() - p0.x())};
            double total = 0.0, largest = 0.0;
            for (int k = 0; k < 3; ++k) {
                if (freeIndex[i[k]] >= 0) {
                    total += dot(g[k], g[k]);
                    largest = std::max(largest, length(g[k]));
                }
            }
            if (total <= 1e-12)
                continue;
            double step = deficit / total;
            const double limit = std::max(0.25, 0.5 * std::sqrt(std::abs(c0)));
            if (largest * step > limit)
                step = limit / largest;
            for (int k = 0; k < 3; ++k)
                if (freeIndex[i[k]] >= 0)
                    current[i[k]] += g[k] * step;
        }
        if (worst <= 1e-6)
            break;
    }
}

void arapDeformSkinMesh(const std::vector<SkinBone>& bones, const CachedMesh& mesh,
                        const SkinBone* hostFrame, bool flipH, bool flipV,
                        std::vector<QPointF>& output, const std::vector<std::uint8_t>* rigidity,
                        const SkinPictureSpace* space, std::uint64_t jobKey) {
    const SkinSimilarity similarity =
        hostSimilarityOrRest(bones, mesh, hostFrame, flipH, flipV, output);
    if (!similarity.valid)
        return;
    const std::size_t n = mesh.points.size();
    const std::uint64_t key = meshShapeHash(mesh, skinBindHash(bones, flipH, flipV),
                                            rigidity ? hashGrid48(*rigidity) : 0, jobKey);
    ArapSolverState* state = nullptr;
    bool fresh = false;
    const std::unique_lock<std::mutex> held = pool().acquire(key, state, fresh);
    if (fresh || state->pointCount != n || state->boneOffsets.size() != n + 1) {
        state->bind(bones, mesh, hostFrame, flipH, flipV, rigidity, space);
        pool().countPreparation();
    }
    const std::vector<SkinBone> local = bonesInHostRestFrame(bones, similarity);
    std::uint64_t h = HashCombine::kSeed;
    for (const SkinBone& bone : local) {
        if (bone.host)
            continue;
        HashCombine::add(h, bone.segmentId);
        for (const QPointF& p : {bone.posedStart, bone.posedEnd, bone.control1, bone.control2})
            addRestFramePoseHash(h, p);
        HashCombine::add(h, bone.curved);
    }
    if (!(state->hasPose && h == state->poseHash && state->solved.size() == n)) {
        pool().countSolve();
        ArapSolverState& s = *state;
        s.initial = s.restPoints;
        s.current = s.restPoints;
        s.targets.assign(n, QPointF());
        bool anySkinned = false;
        for (std::size_t k = 0; k < n; ++k) {
            QPointF sum(0.0, 0.0);
            for (std::size_t e = s.boneOffsets[k]; e < s.boneOffsets[k + 1]; ++e) {
                const auto [b, w] = s.boneEntries[e];
                if (b < 0 || std::size_t(b) >= local.size())
                    continue;
                const SkinBone& bone = local[std::size_t(b)];
                const QPointF d = s.restPoints[k] - bone.restStart;
                sum +=
                    w * bone.evaluate(dot(d, bone.restDirection) / std::max(1e-6, bone.restLength),
                                      dot(d, bone.restNormal));
            }
            if (s.weightSum[k] > 1e-8) {
                s.targets[k] = sum / s.weightSum[k];
                s.current[k] = s.targets[k];
                anySkinned = true;
            }
        }
        repairFoldedTriangles(mesh.triangles, s.restPoints, s.freeIndex, s.current);
        const std::size_t m = s.freePoints.size();
        if (anySkinned && m > 0) {
            s.solutionX.resize(m);
            s.solutionY.resize(m);
            for (std::size_t f = 0; f < m; ++f) {
                s.solutionX[f] = s.current[std::size_t(s.freePoints[f])].x();
                s.solutionY[f] = s.current[std::size_t(s.freePoints[f])].y();
            }
            s.rotations.resize(n, {1.0, 0.0, 0.0, 1.0});
            for (int iteration = 0; iteration < MaxIterations; ++iteration) {
                for (std::size_t k = 0; k < n; ++k) {
                    std::array<double, 4> mat{0.0, 0.0, 0.0, 0.0};
                    for (std::size_t e = s.edgeOffsets[k]; e < s.edgeOffsets[k + 1]; ++e) {
                        const auto [nb, w] = s.edgeEntries[e];
                        const QPointF dc = s.current[k] - s.current[std::size_t(nb)];
                        const QPointF di = s.initial[k] - s.initial[std::size_t(nb)];
                        mat[0] += w * dc.x() * di.x();
                        mat[1] += w * dc.x() * di.y();
                        mat[2] += w * dc.y() * di.x();
                        mat[3] += w * dc.y() * di.y();
                    }
                    s.rotations[k] = closestRotation2x2(mat);
                }
                bool failed = false;
                for (int axis = 0; axis < 2 && !failed; ++axis) {
                    s.rhs.assign(m, 0.0);
                    for (std::size_t f = 0; f < m; ++f) {
                        const std::size_t v = std::size_t(s.freePoints[f]);
                        double value = 0.0;
                        for (std::size_t e = s.edgeOffsets[v]; e < s.edgeOffsets[v + 1]; ++e) {
                            const auto [nb, w] = s.edgeEntries[e];
                            const auto& rv = s.rotations[v];
                            const auto& rn = s.rotations[std::size_t(nb)];
                            const std::array<double, 4> sum{rv[0] + rn[0], rv[1] + rn[1],
                                                            rv[2] + rn[2], rv[3] + rn[3]};
                            const QPointF r =
                                rotate(sum, s.initial[v] - s.initial[std::size_t(nb)]);
                            value += w * 0.5 * (axis == 0 ? r.x() : r.y());
                            if (s.freeIndex[std::size_t(nb)] < 0) {
                                const QPointF& c = s.current[std::size_t(nb)];
                                value += w * (axis == 0 ? c.x() : c.y());
                            }
                        }
                        if (s.pinWeight[f] > 0.0)
                            value +=
                                s.pinWeight[f] * (axis == 0 ? s.targets[v].x() : s.targets[v].y());
                        s.rhs[f] = value;
                    }
                    std::vector<double>& x = axis == 0 ? s.solutionX : s.solutionY;
                    if (s.factorised)
                        s.solveFactored(s.rhs, x);
                    else if (!s.solveConjugateGradient(s.rhs, x, CgIterations))
                        failed = true;
                }
                if (failed)
                    break;
                double largest = 0.0;
                bool finiteStep = true;
                for (std::size_t f = 0; f < m && finiteStep; ++f) {
                    const QPointF next(s.solutionX[f], s.solutionY[f]);
                    if (!finite(next)) {
                        finiteStep = false;
                        break;
                    }
                    QPointF& c = s.current[std::size_t(s.freePoints[f])];
                    largest = std::max(largest, length(next - c));
                    c = next;
                }
                if (!finiteStep)
                    break;
                repairFoldedTriangles(mesh.triangles, s.restPoints, s.freeIndex, s.current);
                for (std::size_t f = 0; f < m; ++f) {
                    const QPointF& c = s.current[std::size_t(s.freePoints[f])];
                    largest =
                        std::max(largest, length(c - QPointF(s.solutionX[f], s.solutionY[f])));
                    s.solutionX[f] = c.x();
                    s.solutionY[f] = c.y();
                }
                if (iteration > 0 && largest < 0.25)
                    break;
            }
        }
        s.solved = s.current;
        s.poseHash = h;
        s.hasPose = true;
    }
    for (std::size_t i = 0; i < n; ++i)
        output[i] = similarity.restToPosed(state->solved[i]);
}
