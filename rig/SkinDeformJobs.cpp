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

void runJob(SkinDeformJob& job) {
    if (!job.mesh)
        return;
    deformSkinMeshAuto(job.bones, *job.mesh, job.hasHostFrame ? &job.hostFrame : nullptr, job.flipH,
                       job.flipV, job.output, job.rigidity.empty() ? nullptr : &job.rigidity,
                       job.hasPicture ? &job.picture : nullptr, job.key);
}

// A solve that throws (out of memory) leaves its job without output, which
// draws the rest mesh, instead of ending the program from a worker thread.
void runJobSafely(SkinDeformJob& job) {
    try {
        runJob(job);
    } catch (const std::exception&) {
        job.output.clear();
    }
}

} // namespace

void deformSkinMeshAuto(const std::vector<SkinBone>& bones, const CachedMesh& mesh,
                        const SkinBone* hostFrame, bool flipH, bool flipV,
                        std::vector<QPointF>& output, const std::vector<std::uint8_t>* rigidity,
                        const SkinPictureSpace* space, std::uint64_t key) {
    const bool arap =
        std::any_of(bones.begin(), bones.end(), [](const SkinBone& b) { return b.flexiSolver; });
    if (arap)
        arapDeformSkinMesh(bones, mesh, hostFrame, flipH, flipV, output, rigidity, space, key);
    else
        deformSkinMesh(bones, mesh, hostFrame, flipH, flipV, output, rigidity, space, key);
}

int skinDeformWorkerCount(std::size_t jobCount, unsigned hardwareThreads) {
    if (jobCount < 2 || hardwareThreads < 2)
        return 0;
    return int(std::min<std::size_t>(jobCount, hardwareThreads)) - 1;
}

namespace {

bool wantsArap(const std::vector<SkinBone>& bones) {
    return std::any_of(bones.begin(), bones.end(), [](const SkinBone& b) { return b.flexiSolver; });
}

// Runs task(0 .. count - 1) on min(count, hardware threads) threads, the
// calling one included.
void runTasks(std::size_t count, const std::function<void(std::size_t)>& task) {
    const int workers = skinDeformWorkerCount(count, std::thread::hardware_concurrency());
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
    for (std::thread& thread : threads)
        thread.join();
}

TwoStepPoseJob twoStepPoseJob(SkinDeformJob& job) {
    TwoStepPoseJob pose;
    pose.bones = &job.bones;
    pose.mesh = job.mesh;
    pose.hostFrame = job.hasHostFrame ? &job.hostFrame : nullptr;
    pose.flipH = job.flipH;
    pose.flipV = job.flipV;
    pose.rigidity = job.rigidity.empty() ? nullptr : &job.rigidity;
    pose.space = job.hasPicture ? &job.picture : nullptr;
    pose.jobKey = job.key;
    pose.output = &job.output;
    return pose;
}

} // namespace

void runSkinDeformJobs(std::vector<SkinDeformJob>& jobs) {
    // Meshes of the default solver that share a preparation (copies of one
    // figure) solve their poses together, which reads the factors once for
    // all of them; the rest run one by one.
    std::vector<SkinDeformJob*> single;
    std::vector<TwoStepPoseJob> poses;
    for (SkinDeformJob& job : jobs) {
        if (!job.mesh)
            continue;
        if (wantsArap(job.bones))
            single.push_back(&job);
        else
            poses.push_back(twoStepPoseJob(job));
    }
    // Meshes prepared already begin here; those to prepare, on the threads.
    std::vector<TwoStepBegun> begun(poses.size(), TwoStepBegun::Done);
    std::vector<std::size_t> toPrepare;
    const auto begin = [&poses, &begun](std::size_t i, bool prepare) {
        try {
            begun[i] = beginTwoStepPose(poses[i], prepare);
        } catch (const std::exception&) {
            begun[i] = TwoStepBegun::Done;
            poses[i].output->clear();
        }
    };
    for (std::size_t i = 0; i < poses.size(); ++i) {
        begin(i, false);
        if (begun[i] == TwoStepBegun::Prepare)
            toPrepare.push_back(i);
    }
    runTasks(toPrepare.size(), [&toPrepare, &begin](std::size_t i) { begin(toPrepare[i], true); });
    std::vector<std::vector<TwoStepPoseJob*>> groups;
    for (std::size_t i = 0; i < poses.size(); ++i) {
        if (begun[i] != TwoStepBegun::Solve)
            continue;
        const auto same = [&](const std::vector<TwoStepPoseJob*>& group) {
            return group.front()->prepared == poses[i].prepared && group.size() < BatchColumns;
        };
        auto found = std::find_if(groups.begin(), groups.end(), same);
        if (found == groups.end())
            groups.push_back({&poses[i]});
        else
            found->push_back(&poses[i]);
    }
    runTasks(groups.size() + single.size(), [&groups, &single](std::size_t i) {
        if (i >= groups.size()) {
            runJobSafely(*single[i - groups.size()]);
            return;
        }
        try {
            solveTwoStepPoses(groups[i]);
            for (TwoStepPoseJob* pose : groups[i])
                finishTwoStepPose(*pose);
        } catch (const std::exception&) {
            for (TwoStepPoseJob* pose : groups[i])
                pose->output->clear();
        }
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
        std::tuple<int, float, int> key(-1, 0.0f, int(t));
        if (a < rest.size() && b < rest.size() && c < rest.size()) {
            const QPointF centroid = (rest[a] + rest[b] + rest[c]) / 3.0;
            double best = 0.0;
            const SkinBone* nearest = nullptr;
            for (const SkinBone& bone : bones) {
                if (bone.host || bone.restLength <= 1e-4)
                    continue;
                const double d = pointSegmentDistance(centroid, bone.restStart, bone.restEnd);
                if (!nearest || d < best) {
                    best = d;
                    nearest = &bone;
                }
            }
            if (nearest) {
                const double along =
                    SkinMath::dot(centroid - nearest->restStart, nearest->restDirection) /
                    nearest->restLength;
                key = {nearest->segmentIndex, float(std::clamp(along, 0.0, 1.0)), int(t)};
            }
        }
        keys.push_back(key);
    }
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
