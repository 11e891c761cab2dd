// The per-pose half of the as-rigid-as-possible skin solver.
#include "rig/ArapSkinSolver.h"

#include "model/HashCombine.h"
#include "rig/CachedMesh.h"
#include "rig/SkinKeys.h"
#include "rig/SkinMath.h"
#include "rig/SkinPairs.h"

#include <algorithm>
#include <cmath>
#include <utility>

using namespace SkinMath;

namespace {

// Built on first use and shared by all calls. Its states are found by key, and acquire returns the
// lock a caller holds while it reads or writes one.
SkinSolverPool<ArapSolverState>& pool() {
    static SkinSolverPool<ArapSolverState> instance;
    return instance;
}

// An upper bound. A pose leaves earlier once it has settled, but not before its second iteration.
constexpr int MaxIterations = 4;
constexpr int CgIterations = 32;

// length(v) < 0.25, deciding as length does; the squared length settles all
// but a hair-thin band around the limit without the slower hypot.
bool shorterThanQuarter(const QPointF& v) {
    // With v = (0.15, 0.2) the squared length lands on 0.0625 up to rounding, so neither test
    // below decides and length does. A NaN also falls through, and counts as not shorter.
    const double q = v.x() * v.x() + v.y() * v.y();
    if (q < 0.0625 * (1.0 - 1e-12))
        return true;
    if (q > 0.0625 * (1.0 + 1e-12))
        return false;
    return length(v) < 0.25;
}

} // namespace

SkinSolverCounts arapSolverCounts() {
    return pool().counts();
}

// Takes the 2x2 matrix in row order and drops the stretch from its singular value decomposition:
// p, q and f are the entries of its transpose times itself, s1 >= s2 the singular values, v and u
// the matching directions before and after. For {0, -2, 2, 0} both values are 2 and the result is
// the quarter turn {0, -1, 1, 0}.
std::array<double, 4> closestRotation2x2(const std::array<double, 4>& m) {
    const double a = m[0], b = m[1], c = m[2], d = m[3];
    const double p = a * a + c * c, q = b * b + d * d, f = a * b + c * d;
    const double g = std::hypot(p - q, 2.0 * f);
    // Rounding can push the smaller eigenvalue slightly below zero, hence the clamp before the
    // root.
    const double s1 = std::sqrt(std::max(0.0, (p + q + g) / 2.0));
    const double s2 = std::sqrt(std::max(0.0, (p + q - g) / 2.0));
    QPointF v;
    // With f near zero the columns are orthogonal and the main direction is an axis. The general
    // formula would then give a zero vector whenever p >= q.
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
    // A vanishing singular value gives no direction, so a fixed or perpendicular one stands in. An
    // all-zero matrix, as for a point without edges, thus yields the identity.
    const QPointF u = s1 > 1e-10 ? apply(v) / s1 : QPointF(1.0, 0.0);
    const QPointF u2 = s2 > 1e-10 ? apply(v2) / s2 : QPointF(-u.y(), u.x());
    std::array<double, 4> r{u.x() * v.x() + u2.x() * v2.x(), u.x() * v.y() + u2.x() * v2.y(),
                            u.y() * v.x() + u2.y() * v2.x(), u.y() * v.y() + u2.y() * v2.y()};
    // A negative determinant means a reflection. Turning round the part of the smaller singular
    // value makes it a rotation at the least cost: {2, 0, 0, -1} first gives {1, 0, 0, -1}, then
    // the identity.
    if (r[0] * r[3] - r[1] * r[2] < 0.0)
        r = {u.x() * v.x() - u2.x() * v2.x(), u.x() * v.y() - u2.x() * v2.y(),
             u.y() * v.x() - u2.y() * v2.x(), u.y() * v.y() - u2.y() * v2.y()};
    return r;
}

namespace {

// least - s * cross(p1 - p0, p2 - p0) of each of P poses, two at a time.
template <std::size_t P>
void foldDeficits(const QPointF* p0, const QPointF* p1, const QPointF* p2, double s, double least,
                  std::array<double, P>& deficits) {
    using namespace SkinPairs;
    std::size_t j = 0;
    for (; j + 1 < P; j += 2) {
        // (a.x * b.y, a.y * b.x) of each pose; their difference is the cross.
        const auto products = [&](std::size_t k) {
            const Pair origin = load(p0[k]);
            return (load(p1[k]) - origin) * swapped(load(p2[k]) - origin);
        };
        const Pair first = products(j), second = products(j + 1);
        // One store fills the deficits of poses j and j + 1. A positive value says how far the
        // triangle's doubled signed area lies below the least allowed.
        store(&deficits[j], least - s * (firsts(first, second) - seconds(first, second)));
    }
    // The last pose of an odd P has no partner and takes the same formula in scalar form.
    for (; j < P; ++j)
        deficits[j] = least - s * cross(p1[j] - p0[j], p2[j] - p0[j]);
}

// Pushes folded triangles back to their rest winding, for every pose still
// `open`; current holds the P poses' points side by side (current[k * P +
// pose]) and each pose takes the steps it takes alone.
template <std::size_t P>
void repairFoldedTriangles(const std::vector<std::uint32_t>& triangles,
                           const std::vector<QPointF>& rest, const std::vector<int>& freeIndex,
                           std::vector<QPointF>& current, std::array<bool, P> open) {
    const std::size_t n = rest.size();
    if (triangles.size() < 3 || current.size() != n * P)
        return;
    // Moving one triangle's corners can fold a neighbour that was already checked, so the sweep
    // repeats until nothing notable is left or ten passes are done.
    for (int pass = 0; pass < 10; ++pass) {
        if (std::find(open.begin(), open.end(), true) == open.end())
            break;
        std::array<double, P> worst{};
        for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
            const std::uint32_t i[3] = {triangles[t], triangles[t + 1], triangles[t + 2]};
            if (i[0] >= n || i[1] >= n || i[2] >= n)
                continue;
            // Twice the signed rest area. A triangle that is flat at rest has no winding to
            // restore and is skipped.
            const double c0 = cross(rest[i[1]] - rest[i[0]], rest[i[2]] - rest[i[0]]);
            if (std::abs(c0) <= 1e-8)
                continue;
            // s makes the rest winding count as positive, and least asks for 2% of the rest area.
            // With rest legs of 10 at a right angle c0 is 100 and least is 2, so a current cross
            // of -3 has a deficit of 5.
            const double s = c0 >= 0.0 ? 1.0 : -1.0;
            const double least = std::max(1e-7, 0.02 * std::abs(c0));
            // Points without a free index are fixed: they count in the area but must not be
            // shifted.
            const bool moves[3] = {freeIndex[i[0]] >= 0, freeIndex[i[1]] >= 0,
                                   freeIndex[i[2]] >= 0};
            // All poses at once first: most triangles are folded in none.
            std::array<double, P> deficits;
            foldDeficits<P>(&current[i[0] * P], &current[i[1] * P], &current[i[2] * P], s, least,
                            deficits);
            bool folded = false;
            for (std::size_t j = 0; j < P; ++j)
                folded = folded || (open[j] && deficits[j] > 0.0);
            if (!folded)
                continue;
            for (std::size_t j = 0; j < P; ++j) {
                const double deficit = deficits[j];
                if (!open[j] || deficit <= 0.0)
                    continue;
                QPointF& p0 = current[i[0] * P + j];
                QPointF& p1 = current[i[1] * P + j];
                QPointF& p2 = current[i[2] * P + j];
                // Recorded before the early exit below, so a triangle that cannot be moved still
                // keeps its pose open for the next pass.
                worst[j] = std::max(worst[j], deficit);
                // The gradients of s times the cross product for each corner. All three are taken
                // before a corner moves, since each depends on the other two.
                const QPointF g[3] = {s * QPointF(p1.y() - p2.y(), p2.x() - p1.x()),
                                      s * QPointF(p2.y() - p0.y(), p0.x() - p2.x()),
                                      s * QPointF(p0.y() - p1.y(), p1.x() - p0.x())};
                double total = 0.0, largest = 0.0;
                for (int k = 0; k < 3; ++k) {
                    if (moves[k]) {
                        total += dot(g[k], g[k]);
                        largest = std::max(largest, length(g[k]));
                    }
                }
                // No free corner, or corners fallen together: there is no direction to push in,
                // and the division below would blow up.
                if (total <= 1e-12)
                    continue;
                // To first order, moving each free corner by its gradient times step raises the
                // area by step * total, which is just the deficit.
                double step = deficit / total;
                // Caps the longest corner move at half the triangle's rest scale, but not below
                // 0.25. With c0 = 100 the cap is 5.
                const double limit = std::max(0.25, 0.5 * std::sqrt(std::abs(c0)));
                if (largest * step > limit)
                    step = limit / largest;
                QPointF* corner[3] = {&p0, &p1, &p2};
                for (int k = 0; k < 3; ++k)
                    if (moves[k])
                        *corner[k] += g[k] * step;
            }
        }
        // A pose closes after a pass whose largest deficit was negligible, and later passes leave
        // its points alone.
        for (std::size_t j = 0; j < P; ++j)
            if (worst[j] <= 1e-6)
                open[j] = false;
    }
}

} // namespace

// Returns Done when no solve is needed, Prepare when a binding is missing and may not be made
// here, and Solve once binding, local bones and pose hash are in the job.
ArapBegun beginArapPose(ArapPoseJob& job, bool prepare) {
    const std::vector<SkinBone>& bones = *job.bones;
    const CachedMesh& mesh = *job.mesh;
    job.similarity =
        hostSimilarityOrRest(bones, mesh, job.hostFrame, job.flipH, job.flipV, *job.output);
    if (!job.similarity.valid)
        return ArapBegun::Done;
    const std::size_t n = mesh.points.size();
    // Kept in the job because finishArapPose looks up the state again by this key.
    job.stateKey = meshShapeHash(mesh, skinBindHash(bones, job.flipH, job.flipV),
                                 job.rigidity ? hashGrid48(*job.rigidity) : 0, job.jobKey);
    ArapSolverState* state = nullptr;
    bool fresh = false;
    // Held until return, so the cached points can be read below. The solve itself runs after the
    // lock is gone.
    const std::unique_lock<std::mutex> held = pool().acquire(job.stateKey, state, fresh);
    // The point count is compared too, because the loops here and in solvePoses index by it.
    if (fresh || !state->binding || state->binding->pointCount != n) {
        // Left for the call that binds, which finds it by its key.
        if (!prepare)
            return ArapBegun::Prepare;
        state->binding = sharedArapBinding(arapBindInputs(bones, mesh, job.hostFrame, job.flipH,
                                                          job.flipV, job.rigidity, job.space));
        // The old result belongs to the former binding. Left in place, it could pass for a match
        // of the pose hash further down.
        state->hasPose = false;
        state->solved.clear();
        pool().countPreparation();
    }
    // The job shares ownership, so the binding outlives any change to the state while the pose is
    // being solved.
    job.binding = state->binding;
    // The hash is taken from bones in the host's rest frame, so a pose that only moves along with
    // its host can reuse the last result.
    job.local = bonesInHostRestFrame(bones, job.similarity);
    std::uint64_t h = HashCombine::kSeed;
    for (const SkinBone& bone : job.local) {
        // A host bone binds no points, so its pose has no influence on the solve.
        if (bone.host)
            continue;
        HashCombine::add(h, bone.segmentId);
        for (const QPointF& p : {bone.posedStart, bone.posedEnd, bone.control1, bone.control2})
            addRestFramePoseHash(h, p);
        HashCombine::add(h, bone.curved);
    }
    job.poseHash = h;
    if (!(state->hasPose && h == state->poseHash && state->solved.size() == n))
        return ArapBegun::Solve;
    // The stored points are in the rest frame, and the job's own similarity carries them to where
    // the host is now. The output is written by index and must already hold n points.
    for (std::size_t i = 0; i < n; ++i)
        (*job.output)[i] = job.similarity.restToPosed(state->solved[i]);
    return ArapBegun::Done;
}

namespace {

// P poses sharing one binding, side by side: point k of pose j at k * P + j.
template <std::size_t P> void solvePoses(ArapPoseJob* const* jobs) {
    // The first job's binding serves the whole group, so the caller must pass only jobs that share
    // it.
    const ArapBinding& s = *jobs[0]->binding;
    const std::vector<QPointF>& rest = s.inputs.restPoints;
    const std::vector<std::uint32_t>& triangles = s.inputs.triangles;
    const std::size_t n = s.pointCount, m = s.freePoints.size();
    std::vector<QPointF> current(n * P), targets(n * P);
    bool anySkinned = false;
    for (std::size_t j = 0; j < P; ++j) {
        pool().countSolve();
        const std::vector<SkinBone>& local = jobs[j]->local;
        for (std::size_t k = 0; k < n; ++k) {
            // A point that no bone reaches starts at its rest position.
            current[k * P + j] = rest[k];
            QPointF sum(0.0, 0.0);
            for (std::size_t e = s.boneOffsets[k]; e < s.boneOffsets[k + 1]; ++e) {
                const auto [b, w] = s.boneEntries[e];
                if (b < 0 || std::size_t(b) >= local.size())
                    continue;
                const SkinBone& bone = local[std::size_t(b)];
                const QPointF d = rest[k] - bone.restStart;
                // The point is expressed as a fraction along the rest bone and an offset along its
                // normal, then evaluated on the posed bone. On a bone of length 10 from the origin
                // along x, with normal (0, 1), the point (5, 2) becomes 0.5 and 2. The lower bound
                // prevents division by zero.
                sum +=
                    w * bone.evaluate(dot(d, bone.restDirection) / std::max(1e-6, bone.restLength),
                                      dot(d, bone.restNormal));
            }
            // Dividing by the sum makes the weights a true average. If no point of any pose passes
            // this test, the iterations are skipped altogether.
            if (s.weightSum[k] > 1e-8) {
                targets[k * P + j] = sum / s.weightSum[k];
                current[k * P + j] = targets[k * P + j];
                anySkinned = true;
            }
        }
    }
    std::array<bool, P> live;
    // live marks the poses still iterating. One leaves when it settles, when a solve breaks down
    // or when a value is not finite.
    live.fill(true);
    // Blending can fold triangles, and the first rotation fit should not start from them.
    repairFoldedTriangles<P>(triangles, rest, s.freeIndex, current, live);
    if (anySkinned && m > 0) {
        // Both axes of every pose: f * columns + 2 * j + axis.
        const std::size_t columns = 2 * P;
        // The solution starts at the current positions, which gives conjugate gradients a close
        // starting guess.
        std::vector<double> solution(m * columns), rhs(m * columns);
        for (std::size_t f = 0; f < m; ++f) {
            for (std::size_t j = 0; j < P; ++j) {
                const QPointF& c = current[std::size_t(s.freePoints[f]) * P + j];
                solution[f * columns + 2 * j] = c.x();
                solution[f * columns + 2 * j + 1] = c.y();
            }
        }
        std::vector<std::array<double, 4>> rotations(n * P);
        // Per pose the fit's rows: (m0, m1) and (m2, m3).
        std::array<SkinPairs::Pair, P> fitTops{}, fitBottoms{};
        std::vector<double> column, start;
        // Whether a pose moved a point by a quarter or more in this iteration.
        std::array<bool, P> far{};
        for (int iteration = 0; iteration < MaxIterations; ++iteration) {
            // A copy, because live changes during the iteration while its steps must agree on
            // which poses take part.
            const std::array<bool, P> running = live;
            if (std::find(running.begin(), running.end(), true) == running.end())
                break;
            // Local step: each point, fixed ones included, gets the rotation that best carries its
            // rest edges onto the current ones. A single edge (1, 0) now at (0, 1) with weight 1
            // gives {0, 0, 1, 0}, whose closest rotation is the quarter turn.
            for (std::size_t k = 0; k < n; ++k) {
                for (std::size_t j = 0; j < P; ++j)
                    if (running[j])
                        fitTops[j] = fitBottoms[j] = SkinPairs::Pair{0.0, 0.0};
                for (std::size_t e = s.edgeOffsets[k]; e < s.edgeOffsets[k + 1]; ++e) {
                    const auto [nb, w] = s.edgeEntries[e];
                    const SkinPairs::Pair di =
                        SkinPairs::load(rest[k]) - SkinPairs::load(rest[std::size_t(nb)]);
                    for (std::size_t j = 0; j < P; ++j)
                        if (running[j]) {
                            // (w * dc.x) * di and (w * dc.y) * di.
                            const SkinPairs::Pair wdc =
                                w * (SkinPairs::load(current[k * P + j]) -
                                     SkinPairs::load(current[std::size_t(nb) * P + j]));
                            fitTops[j] += wdc[0] * di;
                            fitBottoms[j] += wdc[1] * di;
                        }
                }
                for (std::size_t j = 0; j < P; ++j)
                    if (running[j])
                        rotations[k * P + j] = closestRotation2x2(
                            {fitTops[j][0], fitTops[j][1], fitBottoms[j][0], fitBottoms[j][1]});
            }
            // Global step: with the rotations held, gather the right side of the linear system for
            // the free points. It needs the rotations of neighbours, so the local step must be
            // complete for all points first.
            for (std::size_t f = 0; f < m; ++f) {
                const std::size_t v = std::size_t(s.freePoints[f]);
                double* value = &rhs[f * columns];
                for (std::size_t j = 0; j < P; ++j)
                    if (running[j])
                        value[2 * j] = value[2 * j + 1] = 0.0;
                for (std::size_t e = s.edgeOffsets[v]; e < s.edgeOffsets[v + 1]; ++e) {
                    using namespace SkinPairs;
                    const auto [nb, w] = s.edgeEntries[e];
                    const Pair di = load(rest[v]) - load(rest[std::size_t(nb)]);
                    // A fixed neighbour is not an unknown of the system, so its known position
                    // moves to the right side.
                    const bool pinned = s.freeIndex[std::size_t(nb)] < 0;
                    for (std::size_t j = 0; j < P; ++j)
                        if (running[j]) {
                            const double* rv = rotations[v * P + j].data();
                            const double* rn = rotations[std::size_t(nb) * P + j].data();
                            // The two rotations' sum turns di: each row's two
                            // products, added.
                            const Pair top = (load(rv) + load(rn)) * di;
                            const Pair bottom = (load(rv + 2) + load(rn + 2)) * di;
                            Pair sum = load(value + 2 * j) +
                                       w * 0.5 * (firsts(top, bottom) + seconds(top, bottom));
                            if (pinned)
                                sum += w * load(current[std::size_t(nb) * P + j]);
                            store(value + 2 * j, sum);
                        }
                }
                // The bones' pull is a soft goal, weighed against the edges. Note that pinWeight
                // is indexed by free point, targets by mesh point.
                if (s.pinWeight[f] > 0.0) {
                    for (std::size_t j = 0; j < P; ++j)
                        if (running[j]) {
                            value[2 * j] += s.pinWeight[f] * targets[v * P + j].x();
                            value[2 * j + 1] += s.pinWeight[f] * targets[v * P + j].y();
                        }
                }
            }
            if (s.factorised) {
                // This solves the columns of stopped poses as well, which does no harm: their
                // results are not copied into current.
                s.solveFactored(rhs, solution, P);
            } else {
                for (std::size_t j = 0; j < P; ++j)
                    if (running[j]) {
                        // One axis at a time. If the first breaks down the second is skipped, and
                        // the pose keeps the points of its previous iteration.
                        for (std::size_t axis = 0; axis < 2 && live[j]; ++axis) {
                            column.resize(m);
                            start.resize(m);
                            for (std::size_t f = 0; f < m; ++f) {
                                column[f] = rhs[f * columns + 2 * j + axis];
                                start[f] = solution[f * columns + 2 * j + axis];
                            }
                            if (!s.solveConjugateGradient(column, start, CgIterations))
                                live[j] = false;
                            for (std::size_t f = 0; f < m; ++f)
                                solution[f * columns + 2 * j + axis] = start[f];
                        }
                    }
            }
            std::array<bool, P> moved{};
            for (std::size_t j = 0; j < P; ++j) {
                if (!running[j] || !live[j])
                    continue;
                bool finiteStep = true;
                far[j] = false;
                for (std::size_t f = 0; f < m; ++f) {
                    const QPointF next(solution[f * columns + 2 * j],
                                       solution[f * columns + 2 * j + 1]);
                    // A value that is not finite is not stored. It ends the iterations of this
                    // pose and keeps it out of the repair.
                    if (!finite(next)) {
                        finiteStep = false;
                        break;
                    }
                    QPointF& c = current[std::size_t(s.freePoints[f]) * P + j];
                    far[j] = far[j] || !shorterThanQuarter(next - c);
                    c = next;
                }
                moved[j] = finiteStep;
                live[j] = finiteStep;
            }
            // Only poses that took a full step are repaired; the others must keep their points.
            repairFoldedTriangles<P>(triangles, rest, s.freeIndex, current, moved);
            for (std::size_t j = 0; j < P; ++j) {
                if (!moved[j])
                    continue;
                // The repair changed current but not the solution, so it is copied back as the
                // next start. A repair shift of a quarter or more also counts as movement.
                for (std::size_t f = 0; f < m; ++f) {
                    const QPointF& c = current[std::size_t(s.freePoints[f]) * P + j];
                    double& x = solution[f * columns + 2 * j];
                    double& y = solution[f * columns + 2 * j + 1];
                    far[j] = far[j] || !shorterThanQuarter(c - QPointF(x, y));
                    x = c.x();
                    y = c.y();
                }
                // Settled means that neither the solve nor the repair moved a point by a quarter.
                // The first iteration does not count, as its start is the plain blend of the
                // bones.
                if (iteration > 0 && !far[j])
                    live[j] = false;
            }
        }
    }
    for (std::size_t j = 0; j < P; ++j) {
        jobs[j]->solved.resize(n);
        for (std::size_t k = 0; k < n; ++k)
            jobs[j]->solved[k] = current[k * P + j];
    }
}

// Turns the run-time count into a template argument: a count of 3 matches P = 2 and calls
// solvePoses<3>. A count of zero matches nothing.
template <std::size_t... P>
void solvePosesOf(ArapPoseJob* const* jobs, std::size_t count, std::index_sequence<P...>) {
    ((count == P + 1 ? solvePoses<P + 1>(jobs) : void()), ...);
}

} // namespace

// Cuts the jobs into groups of at most eight, so 20 jobs run as 8, 8 and 4. All of them must share
// one binding.
void solveArapPoses(const std::vector<ArapPoseJob*>& jobs) {
    for (std::size_t first = 0; first < jobs.size(); first += ArapBatchPoses)
        solvePosesOf(jobs.data() + first, std::min(ArapBatchPoses, jobs.size() - first),
                     std::make_index_sequence<ArapBatchPoses>());
}

void finishArapPose(ArapPoseJob& job) {
    std::vector<QPointF>& output = *job.output;
    // Must come before the points are moved into the state below, which takes them from the job.
    for (std::size_t i = 0; i < output.size() && i < job.solved.size(); ++i)
        output[i] = job.similarity.restToPosed(job.solved[i]);
    ArapSolverState* state = nullptr;
    bool fresh = false;
    const std::unique_lock<std::mutex> held = pool().acquire(job.stateKey, state, fresh);
    // The pool may have handed out a fresh state since beginArapPose, so the binding is stored
    // again beside the result that belongs to it.
    state->binding = job.binding;
    state->solved = std::move(job.solved);
    state->poseHash = job.poseHash;
    state->hasPose = true;
}

void arapDeformSkinMesh(const std::vector<SkinBone>& bones, const CachedMesh& mesh,
                        const SkinBone* hostFrame, bool flipH, bool flipV,
                        std::vector<QPointF>& output, const std::vector<std::uint8_t>* rigidity,
                        const SkinPictureSpace* space, std::uint64_t jobKey) {
    ArapPoseJob job;
    // Fills only the request part of the job, in the order of its fields; beginArapPose derives
    // the rest.
    static_cast<SkinPoseRequest&>(job) = {&bones,   &mesh, hostFrame, flipH,  flipV,
                                          rigidity, space, jobKey,    &output};
    // With prepare left at true, Prepare cannot come back, so anything but Solve means the job is
    // done.
    if (beginArapPose(job) != ArapBegun::Solve)
        return;
    solveArapPoses({&job});
    finishArapPose(job);
}
