// Both skin solvers on a strip bent by a two-bone arm, and the batch runner.
#include "SkinTestMeshes.h"

#include "rig/ArapSkinSolver.h"
#include "rig/SkinDeformJobs.h"
#include "rig/SkinKeys.h"
#include "rig/TwoStepSkinSolver.h"
#include "rig/WarpMesh.h"

#include <QTransform>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>

namespace {

// A 200 x 40 strip along x with bones 1 (0..100) and 2 (100..200); the host
// bone runs along the whole strip.
struct Arm {
    CachedMesh mesh;
    // Upper arm at index 0, forearm at 1 and the host record last. The tests index the bones by
    // these positions.
    std::vector<SkinBone> bones;
    // Names the solver state that later calls can reuse. Tests use separate ranges of keys, so
    // that one does not start from a state another has prepared.
    std::uint64_t key;

    Arm(bool arap, std::uint64_t jobKey, double width = 200)
        : key(jobKey) {
        const AlphaPlane plane = AlphaPlane(int(width), 40).rect(QRect(0, 0, int(width), 40));
        buildWarpMeshFromAlpha(plane.alpha, plane.width, plane.height, 12, mesh);
        // Rest and posed ends start out equal, so a new arm is in its rest pose. The solver is
        // chosen by the flag on the bones, and each record gets the same one.
        const auto bone = [arap](int id, int parent, QPointF a, QPointF b) {
            SkinBone r;
            r.segmentId = id;
            r.segmentIndex = id;
            r.parentSegmentId = parent;
            r.restStart = r.posedStart = a;
            r.restEnd = r.posedEnd = b;
            r.flexiSolver = arap;
            r.updateFrames();
            return r;
        };
        bones = {bone(1, -1, {0, 20}, {width / 2, 20}), bone(2, 1, {width / 2, 20}, {width, 20})};
        // Done before the host is added: it lies on top of bone 1 and would otherwise take part in
        // the radii as a neighbour.
        assignAutoBoneRadii(bones);
        SkinBone host = bone(0, -1, {0, 20}, {width / 2, 20});
        host.host = true;
        bones.push_back(host);
    }
    void bendForearm(double degrees) {
        SkinBone& fore = bones[1];
        const QPointF d = fore.posedEnd - fore.posedStart;
        // Turns the posed end about the joint, starting from the current pose, so repeated calls
        // add up. For 90 degrees on the 200 wide strip the vector (100, 0) becomes (0, 100) and
        // the end lands at (100, 120).
        fore.posedEnd = fore.posedStart + QTransform().rotate(degrees).map(d);
        fore.updateFrames();
    }
    void transformAll(const QTransform& t) {
        // Moves the posed ends of all records, host included, and leaves the rest ends alone: the
        // bones keep their pose relative to the host.
        for (SkinBone& b : bones) {
            b.posedStart = t.map(b.posedStart);
            b.posedEnd = t.map(b.posedEnd);
            b.updateFrames();
        }
    }
    // A second call with the same key and pose can be answered from the state the first one left,
    // so a test that wants an independent solve must change the key first.
    std::vector<QPointF> deform() {
        std::vector<QPointF> out;
        deformSkinMeshAuto(bones, mesh, nullptr, false, false, out, nullptr, nullptr, key);
        return out;
    }
};

SkinSolverCounts counts(bool arap) {
    // The counters are running totals that other tests add to as well, so they are compared with a
    // reading taken shortly before, not with fixed numbers.
    return arap ? arapSolverCounts() : twoStepSolverCounts();
}

// The parameter picks the solver: false for the two-step one, true for ARAP.
class BothSolvers : public ::testing::TestWithParam<bool> {};

} // namespace

TEST_P(BothSolvers, RestPoseGivesTheRestMeshAndAWholeFigureMoveCostsNoSolve) {
    const bool arap = GetParam();
    // The flag adds 0 or 1, which gives the two solvers different keys.
    Arm arm(arap, 1000 + arap);
    ASSERT_TRUE(arm.mesh.usable());
    const std::vector<QPointF> rest = arm.deform();
    ASSERT_EQ(rest.size(), arm.mesh.points.size());
    for (std::size_t i = 0; i < rest.size(); ++i) {
        EXPECT_NEAR(rest[i].x(), arm.mesh.points[i].x(), 0.05);
        EXPECT_NEAR(rest[i].y(), arm.mesh.points[i].y(), 0.05);
    }

    arm.bendForearm(40);
    const std::vector<QPointF> bent = arm.deform();
    // Read after the bent pose is solved, so that the whole-figure move alone is measured.
    const SkinSolverCounts before = counts(arap);
    // Qt applies the last added step first: points are turned by 30 degrees about the origin, then
    // shifted.
    const QTransform move = QTransform().translate(300, -50).rotate(30);
    arm.transformAll(move);
    const std::vector<QPointF> moved = arm.deform();
    EXPECT_EQ(counts(arap).solves, before.solves) << "a rigid move reuses the solution";
    EXPECT_EQ(counts(arap).preparations, before.preparations);
    for (std::size_t i = 0; i < moved.size(); ++i) {
        // Reusing the solution must not return the old positions: they have to be carried along by
        // the same move.
        const QPointF expected = move.map(bent[i]);
        EXPECT_NEAR(moved[i].x(), expected.x(), 1e-6);
        EXPECT_NEAR(moved[i].y(), expected.y(), 1e-6);
    }
}

TEST_P(BothSolvers, BendingTheForearmNinetyDegreesFoldsNoTriangle) {
    const bool arap = GetParam();
    Arm arm(arap, 2000 + arap);
    arm.bendForearm(90);
    const std::vector<QPointF> out = arm.deform();
    const auto crossAt = [](const std::vector<QPointF>& p, const CachedMesh& m, std::size_t t) {
        const QPointF a = p[m.triangles[t]], b = p[m.triangles[t + 1]], c = p[m.triangles[t + 2]];
        // Twice the signed area of a triangle. Its product with the rest value is positive only if
        // the triangle keeps its orientation; a flipped or flattened one fails.
        return (b.x() - a.x()) * (c.y() - a.y()) - (b.y() - a.y()) * (c.x() - a.x());
    };
    for (std::size_t t = 0; t < arm.mesh.triangles.size(); t += 3)
        EXPECT_GT(crossAt(out, arm.mesh, t) * crossAt(arm.mesh.points, arm.mesh, t), 0.0)
            << "triangle " << t / 3;
    // The forearm's end follows it round the corner.
    const QPointF tip = arm.bones[1].posedEnd;
    // The bent forearm ends at (100, 120). A strip that kept its shape but ignored the bend would
    // have no point near there.
    double nearest = 1e9;
    for (const QPointF& p : out)
        nearest = std::min(nearest, std::hypot(p.x() - tip.x(), p.y() - tip.y()));
    EXPECT_LT(nearest, 15.0);
}

TEST_P(BothSolvers, TwoThreadsOnOneKeyAgree) {
    const bool arap = GetParam();
    Arm arm(arap, 3000 + arap);
    arm.bendForearm(60);
    std::vector<QPointF> a, b;
    // Both threads read the same arm, and each writes its own vector. The arm must not change
    // until both are joined.
    std::thread first([&] {
        deformSkinMeshAuto(arm.bones, arm.mesh, nullptr, false, false, a, nullptr, nullptr,
                           arm.key);
    });
    std::thread second([&] {
        deformSkinMeshAuto(arm.bones, arm.mesh, nullptr, false, false, b, nullptr, nullptr,
                           arm.key);
    });
    first.join();
    second.join();
    // Without the size check two empty results would agree as well.
    ASSERT_EQ(a.size(), arm.mesh.points.size());
    EXPECT_EQ(a, b);
}

TEST_P(BothSolvers, SeventeenMeshesOnOneThreadRecycleTheOldestState) {
    const bool arap = GetParam();
    // Seventeen arms are one more than the solver keeps prepared per thread, so the last one
    // pushes out the first.
    std::vector<Arm> arms;
    for (int i = 0; i < 17; ++i)
        arms.emplace_back(arap, 5000 + 100 * arap + std::uint64_t(i));
    for (Arm& arm : arms) {
        arm.bendForearm(20);
        arm.deform();
    }
    const SkinSolverCounts before = counts(arap);
    // The newest is asked for first, while no further state has been recycled; asking for arm 0
    // then prepares it again and takes another slot.
    arms[16].deform();
    EXPECT_EQ(counts(arap).preparations, before.preparations) << "the newest is still prepared";
    arms[0].deform();
    EXPECT_EQ(counts(arap).preparations, before.preparations + 1) << "the first was recycled";
}

// Exact equality: QPointF's own == is fuzzy.
bool sameBits(const std::vector<QPointF>& a, const std::vector<QPointF>& b) {
    // The form of std::equal with both end iterators also returns false for different lengths. A
    // NaN coordinate fails too, since it does not equal itself.
    return std::equal(
        a.begin(), a.end(), b.begin(), b.end(),
        [](const QPointF& p, const QPointF& q) { return p.x() == q.x() && p.y() == q.y(); });
}

TEST_P(BothSolvers, CopiesOfOneMeshSolvedTogetherMatchEachSolvedAlone) {
    // Nine copies of one arm, bent far enough to fold triangles, share one
    // preparation and solve in groups of at most eight; an arm of the other
    // solver rides along on its own.
    const bool arap = GetParam();
    std::vector<Arm> arms;
    for (int i = 0; i < 9; ++i) {
        arms.emplace_back(arap, 9100 + 20 * arap + std::uint64_t(i));
        // The bends run from -120 to 120 degrees in steps of 30, so copy 4 stays at rest.
        arms.back().bendForearm(30.0 * i - 120.0);
    }
    arms.emplace_back(!arap, 9140 + arap);
    arms.back().bendForearm(30);
    // The jobs keep pointers to the meshes inside the arms, so the vector must not grow from here
    // on.
    std::vector<SkinDeformJob> jobs(arms.size());
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        jobs[i].bones = arms[i].bones;
        jobs[i].mesh = &arms[i].mesh;
        jobs[i].key = arms[i].key;
    }
    const SkinSolverCounts before = counts(arap);
    runSkinDeformJobs(jobs);
    // Solves are counted per pose, not per group: nine copies give nine although they run as more
    // than one group. The arm of the other solver goes to the other counter.
    EXPECT_EQ(counts(arap).solves, before.solves + 9);
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        Arm alone = arms[i];
        // The shift by 50 leaves the range of keys used by the batch, so the pose is really solved
        // again and not read back from the batch's state.
        alone.key += 50;
        ASSERT_EQ(jobs[i].output.size(), alone.mesh.points.size());
        EXPECT_TRUE(sameBits(jobs[i].output, alone.deform())) << "pose " << i;
    }
    // Guards the comparison above: it would prove little if different bends gave the same output.
    EXPECT_FALSE(sameBits(jobs[0].output, jobs[1].output));
}

INSTANTIATE_TEST_SUITE_P(SkinSolvers, BothSolvers, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Arap" : "TwoStep"; });

TEST(TwoStepSkinSolver, APatchWithoutAnchorsFollowsItsNearestBone) {
    // Two islands; the bones lie over the first one only.
    const AlphaPlane plane =
        AlphaPlane(400, 40).rect(QRect(0, 0, 120, 40)).rect(QRect(300, 0, 100, 40));
    CachedMesh mesh;
    ASSERT_TRUE(buildWarpMeshFromAlpha(plane.alpha, 400, 40, 12, mesh));
    Arm arm(false, 7000);
    // Replaced before the first solve. The bones still span 0 to 200, so the second island starts
    // 100 units past the forearm's end.
    arm.mesh = mesh;
    arm.bendForearm(30);
    const std::vector<QPointF> out = arm.deform();
    const SkinBone& fore = arm.bones[1];
    for (std::size_t i = 0; i < mesh.points.size(); ++i) {
        const QPointF r = mesh.points[i];
        // Skips the first island, which has anchors of its own.
        if (r.x() < 250)
            continue;
        const QPointF d = r - fore.restStart;
        // The position along the bone may exceed 1, since the bone's line is simply continued. For
        // the rest point (300, 20) it is 200 / 100 = 2 with no side offset, which the 30 degree
        // bend takes to about (273.2, 120).
        const QPointF expected = fore.evaluate(
            (d.x() * fore.restDirection.x() + d.y() * fore.restDirection.y()) / fore.restLength,
            d.x() * fore.restNormal.x() + d.y() * fore.restNormal.y());
        EXPECT_NEAR(out[i].x(), expected.x(), 1e-6);
        EXPECT_NEAR(out[i].y(), expected.y(), 1e-6);
    }
}

TEST(TwoStepSkinSolver, AnchorsOfAChainShareTheirJoint) {
    Arm arm(false, 0);
    // Two bones have four ends, and the joint at (100, 20) is one end of each. It is kept as the
    // end of the first bone (t = 1); `bone` is the index in the vector, not the segment id. The
    // host adds no anchor.
    const std::vector<SkinAnchor> anchors = collectSkinAnchors(arm.bones, 12);
    ASSERT_EQ(anchors.size(), 3u) << "the joint is anchored once";
    EXPECT_EQ(anchors[1].bone, 0);
    EXPECT_EQ(anchors[1].t, 1.0);
}

TEST(TwoStepSkinSolver, AnchorsClampedToOnePointBindOnce) {
    // A 20 x 20 square; two anchors left of it clamp to the same edge point,
    // which would give the system two equal rows.
    SkinPatch patch;
    patch.vertexIds = {0, 1, 2, 3};
    patch.restPoints = {{0, 0}, {20, 0}, {20, 20}, {0, 20}};
    patch.weights = {1, 1, 1, 1};
    patch.triangles = {{0, 1, 2}, {0, 2, 3}};
    // The first two, at x = -3 and x = -4, both clamp to (0, 10), and the third at x = 25 to (20,
    // 10). The second is dropped, so binding 1 refers to anchor 2.
    const std::vector<SkinAnchor> anchors{
        {0, 0.0, -3, 10, true}, {1, 0.0, -4, 10, true}, {1, 1.0, 25, 10, true}};
    bindPatchAnchors(patch, anchors, 6);
    ASSERT_TRUE(patch.ready);
    ASSERT_EQ(patch.bindings.size(), 2u);
    EXPECT_EQ(patch.bindings[1].anchor, 2);

    // Anchors moved 5 to the right carry the square with them.
    std::vector<QPointF> solution;
    // Targets are listed per anchor, the dropped one included, and found through the binding's
    // anchor index. The shift counts from the clamped points: (0, 10) to (5, 10) and (20, 10) to
    // (25, 10) are both 5 to the right.
    ASSERT_TRUE(solvePatch(patch, {{5, 10}, {5, 10}, {25, 10}}, solution));
    ASSERT_EQ(solution.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(solution[i].x(), patch.restPoints[i].x() + 5, 1e-6);
        EXPECT_NEAR(solution[i].y(), patch.restPoints[i].y(), 1e-6);
    }
}

TEST(ArapSkinSolver, FalloffAndRotationFit) {
    // A distance of 20 lies beyond the reach of 12 and gets no weight at all. The next line sets a
    // lower bound, not the exact value: at distance 5 it is 0.35 * 0.537^2, about 0.10.
    EXPECT_EQ(boneFalloff(20, 12), 0.0);
    EXPECT_GE(boneFalloff(5, 12), 0.35 * std::pow(1 - 5 / 10.8, 2));
    const double a = 0.4;
    // A rotation by 0.4 scaled by 2, row by row; the fit must drop the scale and keep the angle.
    const auto r =
        closestRotation2x2({2 * std::cos(a), -2 * std::sin(a), 2 * std::sin(a), 2 * std::cos(a)});
    EXPECT_NEAR(r[0], std::cos(a), 1e-12);
    EXPECT_NEAR(r[2], std::sin(a), 1e-12);
    // For this reflection all rotations are equally near, so the test asks for determinant 1 and
    // for no particular angle. A fit that divides by a zero length here would give NaN and fail.
    const auto flipped = closestRotation2x2({1, 0, 0, -1});
    EXPECT_NEAR(flipped[0] * flipped[3] - flipped[1] * flipped[2], 1.0, 1e-12)
        << "never a reflection";
}

TEST(ArapSkinSolver, CopiesOfOneMeshShareOneBindingAndNothingElseDoes) {
    const Arm arm(true, 0);
    const auto bind = [](const Arm& a, const std::vector<std::uint8_t>* rigidity = nullptr,
                         const SkinPictureSpace* space = nullptr) {
        return sharedArapBinding(
            arapBindInputs(a.bones, a.mesh, nullptr, false, false, rigidity, space));
    };
    // Compared by address below. Holding the pointer keeps the binding alive, so a later one
    // cannot turn up at the same address and look shared.
    const std::shared_ptr<const ArapBinding> first = bind(arm);
    ASSERT_TRUE(first && first->factorised);
    // The temporary arm has its own mesh object, so sharing must go by the content of the inputs
    // and not by the mesh's address.
    EXPECT_EQ(bind(Arm(true, 1)), first) << "a copy under another key";

    Arm longer(true, 0);
    // The rest end is changed and not the posed one, because a binding depends on the bones at
    // rest.
    longer.bones[1].restEnd += QPointF(10, 0);
    longer.bones[1].updateFrames();
    Arm wider(true, 0, 210);
    Arm flipped(true, 0);
    // Every cell is painted, so the paint reaches the mesh wherever its points fall in the 200 x
    // 40 picture space below.
    const std::vector<std::uint8_t> painted(std::size_t(RigidityGridSide) * RigidityGridSide, 255);
    SkinPictureSpace space;
    space.width = 200;
    space.height = 40;
    struct Case {
        const char* name;
        std::shared_ptr<const ArapBinding> binding;
    };
    for (const Case& c :
         {Case{"a longer bone at rest", bind(longer)}, Case{"another mesh", bind(wider)},
          Case{"painted rigidity", bind(arm, &painted, &space)},
          Case{"a flipped picture",
               sharedArapBinding(arapBindInputs(arm.bones, arm.mesh, &arm.bones[2], true, false,
                                                nullptr, nullptr))}})
        EXPECT_NE(c.binding, first) << c.name;
}

TEST(ArapSkinSolver, GroupsOfEveryWidthMatchEachPoseSolvedAlone) {
    // The pose loops take two poses at a time and a last one alone; each
    // group bends its copies far both ways, so that every pose, the last
    // one included, folds triangles and repairs them.
    for (const std::size_t count : {2u, 3u, 5u, 7u}) {
        std::vector<Arm> arms;
        for (std::size_t i = 0; i < count; ++i) {
            arms.emplace_back(true, 9300 + 10 * count + i);
            // The signs alternate and the size grows: 60, -85, 110, -135 and so on, so both poses
            // of a pair bend in opposite directions.
            arms.back().bendForearm((i % 2 ? -1.0 : 1.0) * (60.0 + 25.0 * double(i)));
        }
        std::vector<SkinDeformJob> jobs(count);
        for (std::size_t i = 0; i < count; ++i) {
            jobs[i].bones = arms[i].bones;
            jobs[i].mesh = &arms[i].mesh;
            jobs[i].key = arms[i].key;
        }
        runSkinDeformJobs(jobs);
        for (std::size_t i = 0; i < count; ++i) {
            Arm alone = arms[i];
            // A key outside the range of the groups, so that the single solve does not reuse the
            // group's state.
            alone.key += 500;
            EXPECT_TRUE(sameBits(jobs[i].output, alone.deform()))
                << "pose " << i << " of " << count;
        }
    }
}

TEST(SkinDeformJobs, WorkersAndNullMeshes) {
    struct Case {
        std::size_t jobs;
        unsigned hardware;
        int workers;
    };
    // The calling thread works too, so the count is the smaller of jobs and hardware threads, less
    // one: 3 jobs on 8 threads give 2, 20 on 4 give 3. No jobs must give 0, although 0 - 1 would
    // wrap around in an unsigned type.
    for (const Case& c :
         {Case{3, 8, 2}, Case{1, 8, 0}, Case{5, 1, 0}, Case{20, 4, 3}, Case{0, 8, 0}})
        EXPECT_EQ(skinDeformWorkerCount(c.jobs, c.hardware), c.workers)
            << c.jobs << " jobs, " << c.hardware;

    Arm arm(false, 9000);
    arm.bendForearm(45);
    std::vector<SkinDeformJob> jobs(3);
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        jobs[i].bones = arm.bones;
        jobs[i].mesh = i == 1 ? nullptr : &arm.mesh;
        jobs[i].key = 9000 + i;
        // A marker value: it shows whether the job without a mesh was skipped or had its output
        // cleared.
        jobs[i].output = {QPointF(-1, -1)};
    }
    runSkinDeformJobs(jobs);
    EXPECT_EQ(jobs[1].output, std::vector<QPointF>{QPointF(-1, -1)})
        << "a job without a mesh is left alone";
    EXPECT_EQ(jobs[0].output, arm.deform());
    EXPECT_EQ(jobs[2].output.size(), arm.mesh.points.size());
}

TEST(SkinDeformJobs, TrianglesDrawAlongTheirBones) {
    Arm arm(false, 0);
    std::vector<std::uint32_t> triangles = arm.mesh.triangles;
    sortTrianglesByBone(triangles, arm.mesh.points, arm.bones);
    ASSERT_EQ(triangles.size(), arm.mesh.triangles.size());
    // Starting with bone 0, which no triangle has, lets the first triangle pass without a
    // comparison.
    double last = -1;
    int lastBone = 0;
    for (std::size_t t = 0; t < triangles.size(); t += 3) {
        const double x =
            (arm.mesh.points[triangles[t]].x() + arm.mesh.points[triangles[t + 1]].x() +
             arm.mesh.points[triangles[t + 2]].x()) /
            3;
        const int bone = x < 100 ? 1 : 2;
        // The bone number may not fall, so each bone's triangles form one unbroken run.
        EXPECT_GE(bone, lastBone);
        if (bone == lastBone) {
            // Centres may step back by up to 13 within a bone, since neighbouring triangles
            // overlap along x. The check is left out where the bone changes.
            EXPECT_GE(x, last - 13) << "start to end along a bone";
        }
        last = x;
        lastBone = bone;
    }
    // A lone triangle must come back with its corners in the same order.
    std::vector<std::uint32_t> single{0, 1, 2};
    sortTrianglesByBone(single, arm.mesh.points, arm.bones);
    EXPECT_EQ(single, (std::vector<std::uint32_t>{0, 1, 2}));
}
