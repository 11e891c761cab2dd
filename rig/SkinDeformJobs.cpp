/*
 * Deforms a batch of skinned meshes on several threads and puts triangles in drawing order.
 * runSkinDeformJobs deals the jobs to one PoseBatch per solver, and each batch goes through begin,
 * prepare, group and solve in that order, since each phase works on the indices or states the one
 * before it left. The prepare and solve phases are spread by runTasks, which joins its threads
 * before it returns, so no phase overlaps the next. The poses hold pointers into the caller's
 * jobs, whose vector must keep its size and place during the run.
 */
#include "rig/SkinDeformJobs.h"

#include "rig/ArapSkinSolver.h"
#include "rig/CachedMesh.h"
#include "rig/SkinMath.h"
#include "rig/TwoStepSkinSolver.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <functional>
#include <thread>
#include <tuple>

namespace {

// The poses one solve takes at most.
constexpr std::size_t BatchColumns = 8;

// One bone with the flag sends the whole mesh to the ARAP solver; an empty list goes to the
// two-step one.
bool wantsArap(const std::vector<SkinBone>& bones) {
    return std::any_of(bones.begin(), bones.end(), [](const SkinBone& b) { return b.flexiSolver; });
}

} // namespace

void deformSkinMeshAuto(const std::vector<SkinBone>& bones, const CachedMesh& mesh,
                        const SkinBone* hostFrame, bool flipH, bool flipV,
                        std::vector<QPointF>& output, const std::vector<std::uint8_t>* rigidity,
                        const SkinPictureSpace* space, std::uint64_t key) {
    if (wantsArap(bones))
        arapDeformSkinMesh(bones, mesh, hostFrame, flipH, flipV, output, rigidity, space, key);
    else
        deformSkinMesh(bones, mesh, hostFrame, flipH, flipV, output, rigidity, space, key);
}

// The caller takes a share too, hence the minus one: 10 jobs on 8 hardware threads start 7
// workers, 3 jobs start 2. A hardware count of 0, which the standard library returns when it is
// unknown, starts none and leaves the work to the caller.
int skinDeformWorkerCount(std::size_t jobCount, unsigned hardwareThreads) {
    if (jobCount < 2 || hardwareThreads < 2)
        return 0;
    return int(std::min<std::size_t>(jobCount, hardwareThreads)) - 1;
}

namespace {

// Runs task(0 .. count - 1) on min(count, hardware threads) threads, the
// calling one included.
void runTasks(std::size_t count, const std::function<void(std::size_t)>& task) {
    const int workers = skinDeformWorkerCount(count, std::thread::hardware_concurrency());
    // The shared counter hands out each index once, so a thread that ends a short task takes the
    // next one instead of being tied to a fixed share.
    std::atomic<std::size_t> next{0};
    const auto work = [count, &next, &task] {
        for (std::size_t i = next.fetch_add(1); i < count; i = next.fetch_add(1))
            task(i);
    };
    std::vector<std::thread> threads;
    threads.reserve(std::size_t(workers));
    for (int i = 0; i < workers; ++i) {
        try {
            threads.emplace_back(work);
        } catch (const std::system_error&) {
            // The threads that did start, and this one, share the rest.
            break;
        }
    }
    work();
    // Joined before the return because the workers hold references to next and task, which live no
    // longer than this call.
    for (std::thread& thread : threads)
        thread.join();
}

// Fills the request part of a pose; the fields the solver works out keep their defaults. An absent
// host frame, an empty rigidity grid and an absent picture become null pointers.
template <typename Pose> Pose poseJob(SkinDeformJob& job) {
    Pose pose;
    // The values follow the member order of SkinPoseRequest. flipH and flipV are both bool, so a
    // swapped pair would still compile.
    static_cast<SkinPoseRequest&>(pose) = {&job.bones,
                                           job.mesh,
                                           job.hasHostFrame ? &job.hostFrame : nullptr,
                                           job.flipH,
                                           job.flipV,
                                           job.rigidity.empty() ? nullptr : &job.rigidity,
                                           job.hasPicture ? &job.picture : nullptr,
                                           job.key,
                                           &job.output};
    return pose;
}

// Gives the two-step solver's functions the names PoseBatch calls. ArapSolver has the same shape,
// so the batch code is written once and bound at compile time.
struct TwoStepSolver {
    using Pose = TwoStepPoseJob;
    using Begun = TwoStepBegun;
    static Begun begin(Pose& pose, bool prepare) { return beginTwoStepPose(pose, prepare); }
    // The address is the identity of the preparation: poses with equal addresses can share a
    // group.
    static const void* preparation(const Pose& pose) { return pose.prepared.get(); }
    static void solve(const std::vector<Pose*>& poses) { solveTwoStepPoses(poses); }
    static void finish(Pose& pose) { finishTwoStepPose(pose); }
};

struct ArapSolver {
    using Pose = ArapPoseJob;
    using Begun = ArapBegun;
    static Begun begin(Pose& pose, bool prepare) { return beginArapPose(pose, prepare); }
    static const void* preparation(const Pose& pose) { return pose.binding.get(); }
    static void solve(const std::vector<Pose*>& poses) { solveArapPoses(poses); }
    static void finish(Pose& pose) { finishArapPose(pose); }
};

// One solver's share of a batch. Meshes prepared already begin on the calling
// thread, those to prepare on the threads; then the poses of meshes sharing a
// preparation (copies of one figure) solve together, which reads it once for
// all of them. A step that throws (out of memory) leaves its jobs without
// output, which draws the rest mesh, instead of ending the program from a
// worker thread.
template <typename Solver> class PoseBatch {
public:
    using Pose = typename Solver::Pose;
    using Begun = typename Solver::Begun;

    void add(SkinDeformJob& job) { m_poses.push_back(poseJob<Pose>(job)); }

    // The poses left to prepare.
    std::size_t begin() {
        // Done stands until start stores another state, and start puts it back after a throw, so
        // group passes over such poses.
        m_begun.assign(m_poses.size(), Begun::Done);
        for (std::size_t i = 0; i < m_poses.size(); ++i) {
            // A first try without leave to prepare. A pose that answers Prepare is noted and gets
            // its second start from prepare().
            start(i, false);
            if (m_begun[i] == Begun::Prepare)
                m_toPrepare.push_back(i);
        }
        return m_toPrepare.size();
    }
    // Runs on several threads at once. The indices in m_toPrepare differ, so each call writes its
    // own entries of m_begun and m_poses, and neither vector is resized meanwhile.
    void prepare(std::size_t i) { start(m_toPrepare[i], true); }

    // The groups to solve.
    std::size_t group() {
        for (std::size_t i = 0; i < m_poses.size(); ++i) {
            if (m_begun[i] != Begun::Solve)
                continue;
            const void* shared = Solver::preparation(m_poses[i]);
            // A full group no longer matches, so the ninth pose of one preparation opens another
            // group: 20 such poses make groups of 8, 8 and 4.
            const auto same = [shared](const std::vector<Pose*>& group) {
                return Solver::preparation(*group.front()) == shared && group.size() < BatchColumns;
            };
            auto found = std::find_if(m_groups.begin(), m_groups.end(), same);
            // The groups point into m_poses, so no job may be added from here on.
            if (found == m_groups.end())
                m_groups.push_back({&m_poses[i]});
            else
                found->push_back(&m_poses[i]);
        }
        return m_groups.size();
    }
    void solve(std::size_t g) {
        try {
            Solver::solve(m_groups[g]);
            for (Pose* pose : m_groups[g])
                Solver::finish(*pose);
        } catch (const std::exception&) {
            // The whole group loses its output, including poses already finished before the throw.
            for (Pose* pose : m_groups[g])
                pose->output->clear();
        }
    }

private:
    void start(std::size_t i, bool prepare) {
        try {
            m_begun[i] = Solver::begin(m_poses[i], prepare);
        } catch (const std::exception&) {
            m_begun[i] = Begun::Done;
            m_poses[i].output->clear();
        }
    }

    std::vector<Pose> m_poses;
    std::vector<Begun> m_begun;
    std::vector<std::size_t> m_toPrepare;
    std::vector<std::vector<Pose*>> m_groups;
};

} // namespace

void runSkinDeformJobs(std::vector<SkinDeformJob>& jobs) {
    PoseBatch<TwoStepSolver> twoStep;
    PoseBatch<ArapSolver> arap;
    for (SkinDeformJob& job : jobs) {
        if (!job.mesh)
            continue;
        if (wantsArap(job.bones))
            arap.add(job);
        else
            twoStep.add(job);
    }
    // Kept as the boundary in the shared index range: with 3 two-step and 2 ARAP preparations,
    // tasks 0 to 2 go to twoStep, and tasks 3 and 4 reach arap as 0 and 1.
    const std::size_t twoStepPrepares = twoStep.begin();
    runTasks(twoStepPrepares + arap.begin(), [&](std::size_t i) {
        if (i < twoStepPrepares)
            twoStep.prepare(i);
        else
            arap.prepare(i - twoStepPrepares);
    });
    // Grouping has to wait for the preparations to be joined, because it compares the addresses
    // they leave in the poses.
    const std::size_t twoStepGroups = twoStep.group();
    runTasks(twoStepGroups + arap.group(), [&](std::size_t i) {
        if (i < twoStepGroups)
            twoStep.solve(i);
        else
            arap.solve(i - twoStepGroups);
    });
}

void sortTrianglesByBone(std::vector<std::uint32_t>& triangles, const std::vector<QPointF>& rest,
                         const std::vector<SkinBone>& bones) {
    const std::size_t count = triangles.size() / 3;
    if (rest.empty() || count < 2 || bones.empty())
        return;
    std::vector<std::tuple<int, float, int>> keys;
    keys.reserve(count);
    for (std::size_t t = 0; t < count; ++t) {
        const std::uint32_t a = triangles[3 * t], b = triangles[3 * t + 1],
                            c = triangles[3 * t + 2];
        // A triangle with a corner index out of range, or without a usable bone, keeps -1 and
        // sorts ahead of bones with index 0 or more.
        std::tuple<int, float, int> key(-1, 0.0f, int(t));
        if (a < rest.size() && b < rest.size() && c < rest.size()) {
            const QPointF centroid = (rest[a] + rest[b] + rest[c]) / 3.0;
            double best = 0.0;
            const SkinBone* nearest = nullptr;
            for (const SkinBone& bone : bones) {
                // The length limit also guards the division by restLength below.
                if (bone.host || bone.restLength <= 1e-4)
                    continue;
                const double d = pointSegmentDistance(centroid, bone.restStart, bone.restEnd);
                if (!nearest || d < best) {
                    best = d;
                    nearest = &bone;
                }
            }
            if (nearest) {
                // The share of the bone at which the centroid projects: 2.5 units along a bone of
                // length 10 gives 0.25. Beyond the ends it is clamped to 0 or 1.
                const double along =
                    SkinMath::dot(centroid - nearest->restStart, nearest->restDirection) /
                    nearest->restLength;
                key = {nearest->segmentIndex, float(std::clamp(along, 0.0, 1.0)), int(t)};
            }
        }
        keys.push_back(key);
    }
    // The old triangle number comes last in the key, so ties keep their former order although
    // std::sort is not stable.
    std::sort(keys.begin(), keys.end());
    std::vector<std::uint32_t> sorted;
    sorted.reserve(count * 3);
    for (const auto& key : keys) {
        const std::size_t t = std::size_t(std::get<2>(key));
        sorted.insert(sorted.end(), triangles.begin() + std::ptrdiff_t(3 * t),
                      triangles.begin() + std::ptrdiff_t(3 * t + 3));
    }
    triangles = std::move(sorted);
}
