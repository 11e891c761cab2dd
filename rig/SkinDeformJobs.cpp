#include "rig/SkinDeformJobs.h"

#include "rig/ArapSkinSolver.h"
#include "rig/CachedMesh.h"
#include "rig/SkinMath.h"
#include "rig/TwoStepSkinSolver.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>
#include <tuple>

namespace {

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

void runSkinDeformJobs(std::vector<SkinDeformJob>& jobs) {
    const int workers = skinDeformWorkerCount(jobs.size(), std::thread::hardware_concurrency());
    if (workers == 0) {
        for (SkinDeformJob& job : jobs)
            runJobSafely(job);
        return;
    }
    std::atomic<std::uint32_t> next{0};
    const auto work = [&jobs, &next] {
        for (std::uint32_t i = next.fetch_add(1); i < jobs.size(); i = next.fetch_add(1))
            runJobSafely(jobs[i]);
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
