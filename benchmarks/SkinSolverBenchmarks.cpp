// The skin solvers on a mesh of about 5,000 triangles bent by a three-bone arm.
//
// Targets, as ratios within one run, per solver (TwoStep, Arap):
// - SkinSolver/<solver>/newPose on a prepared state stays within 1/24 s;
// - SkinSolver/<solver>/samePose is at least 20x cheaper than newPose;
// - SkinSolver/<solver>/batchOf8 takes at most 0.75x SkinSolver/<solver>/eightSingles
//   with two or more hardware threads, and its processCpuMs (the CPU time of all
//   its threads per iteration) is at most 0.75x that of eightSingles too.
#include "rig/SkinDeformJobs.h"
#include "rig/WarpMesh.h"

#include <QTransform>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <ctime>

namespace {

struct ThreeBoneArm {
    CachedMesh mesh;
    std::vector<SkinBone> bones;

    explicit ThreeBoneArm(bool arap) {
        const int width = 600, height = 140;
        const std::vector<std::uint8_t> alpha(std::size_t(width) * height, 255);
        buildWarpMeshFromAlpha(alpha, width, height, 6.5, mesh);
        const auto bone = [arap](int id, QPointF a, QPointF b, bool host) {
            SkinBone r;
            r.segmentId = r.segmentIndex = id;
            r.parentSegmentId = id - 1;
            r.restStart = r.posedStart = a;
            r.restEnd = r.posedEnd = b;
            r.flexiSolver = arap;
            r.host = host;
            r.updateFrames();
            return r;
        };
        bones = {bone(1, {0, 70}, {200, 70}, false), bone(2, {200, 70}, {400, 70}, false),
                 bone(3, {400, 70}, {600, 70}, false)};
        assignAutoBoneRadii(bones);
        bones.push_back(bone(0, {0, 70}, {200, 70}, true));
    }
    void pose(double degrees) {
        for (int i = 1; i < 3; ++i) {
            SkinBone& b = bones[std::size_t(i)];
            b.posedStart = bones[std::size_t(i - 1)].posedEnd;
            b.posedEnd =
                b.posedStart + QTransform().rotate(degrees * i).map(b.restEnd - b.restStart);
            b.updateFrames();
        }
    }
};

// New poses for every iteration: the arm bends back and forth between 10 and
// 30 degrees in half-degree steps. A pose's cost grows with its bend, so an
// ever-growing bend would charge the form that runs more iterations more per
// pose; within this range the cost stays nearly flat.
class PoseSweep {
public:
    double next() {
        if (m_angle + m_step > 30.0 || m_angle + m_step < 10.0)
            m_step = -m_step;
        m_angle += m_step;
        return m_angle;
    }

private:
    double m_angle = 10.0;
    double m_step = -0.5;
};

double processCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

void run(ThreeBoneArm& arm, std::vector<QPointF>& out, std::uint64_t key) {
    deformSkinMeshAuto(arm.bones, arm.mesh, nullptr, false, false, out, nullptr, nullptr, key);
}

void newPose(benchmark::State& state, bool arap) {
    ThreeBoneArm arm(arap);
    std::vector<QPointF> out;
    PoseSweep sweep;
    arm.pose(sweep.next());
    run(arm, out, 1);
    for (auto _ : state) {
        arm.pose(sweep.next());
        run(arm, out, 1);
    }
    state.counters["triangles"] = double(arm.mesh.triangles.size() / 3);
}

void samePose(benchmark::State& state, bool arap) {
    ThreeBoneArm arm(arap);
    arm.pose(30);
    std::vector<QPointF> out;
    run(arm, out, 2);
    for (auto _ : state)
        run(arm, out, 2);
}

void eight(benchmark::State& state, bool arap, bool batched) {
    std::vector<ThreeBoneArm> arms;
    for (int i = 0; i < 8; ++i)
        arms.emplace_back(arap);
    std::vector<SkinDeformJob> jobs(8);
    PoseSweep sweep;
    const auto poseAll = [&arms, &jobs, &sweep] {
        const double angle = sweep.next();
        for (std::size_t i = 0; i < 8; ++i) {
            arms[i].pose(angle);
            jobs[i].bones = arms[i].bones;
            jobs[i].mesh = &arms[i].mesh;
            jobs[i].key = 100 + i;
        }
    };
    // The states are prepared before timing, so both forms time new poses only.
    poseAll();
    runSkinDeformJobs(jobs);
    const double cpuBefore = processCpuSeconds();
    for (auto _ : state) {
        poseAll();
        if (batched) {
            runSkinDeformJobs(jobs);
        } else {
            for (SkinDeformJob& job : jobs)
                run(arms[std::size_t(&job - jobs.data())], job.output, job.key);
        }
    }
    state.counters["processCpuMs"] = 1000.0 * (processCpuSeconds() - cpuBefore) /
                                     double(std::max<std::int64_t>(1, state.iterations()));
}

} // namespace

BENCHMARK_CAPTURE(newPose, TwoStep, false)
    ->Name("SkinSolver/TwoStep/newPose")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(samePose, TwoStep, false)
    ->Name("SkinSolver/TwoStep/samePose")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(eight, TwoStepSingles, false, false)
    ->Name("SkinSolver/TwoStep/eightSingles")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(eight, TwoStepBatch, false, true)
    ->Name("SkinSolver/TwoStep/batchOf8")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(newPose, Arap, true)
    ->Name("SkinSolver/Arap/newPose")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(samePose, Arap, true)
    ->Name("SkinSolver/Arap/samePose")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(eight, ArapSingles, true, false)
    ->Name("SkinSolver/Arap/eightSingles")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(eight, ArapBatch, true, true)
    ->Name("SkinSolver/Arap/batchOf8")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
