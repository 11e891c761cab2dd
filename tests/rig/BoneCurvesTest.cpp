/*
 * Picks, drags and straightens the curve handles of bones in a curved chain. The overlay bones
 * supply the scene points to press on, and the drag runs as beginBoneDrag, dragBone and
 * finishBoneDrag inside one rig edit. The results are read from the segments' own control points,
 * mapped back to the scene, rather than from the overlay.
 */
#include "RigSceneSupport.h"

#include "core/DisplayService.h"
#include "core/ToolService.h"
#include "geometry/SegmentGeometry.h"
#include "rig/RigFigureEdits.h"

namespace {

// A curved chain: bone 2 from the picture's end (0, 100) to (0, 160), bone 3
// on from there to (30, 220); the bone tool is current.
class BoneCurvesTest : public RigSceneTest {
protected:
    void SetUp() override {
        RigSceneTest::SetUp();
        addLimb(figure(), 2, 1, {0, 160});
        addLimb(figure(), 3, 2, {30, 220});
        for (int id : {2, 3})
            segment(id)->thickness = 0.0;
        host().curvedChain = true;
        host().setSkinBones({{1, {0.5, 0}, {0.5, 1}, true, 0},
                             {2, {0.5, 1}, {0.5, 1.6}, true, 0},
                             {3, {0.5, 1.6}, {0.65, 2.2}, true, 0}});
        hub->selection().selectedFigureIds = {1};
        hub->tools().activeTool = ToolId::Bind;
        ASSERT_TRUE(rig().editBones(1, 1));
        undo->clear();
    }
    // The tests switch the dots and the tool, so both are put back before the base class tears
    // down.
    void TearDown() override {
        hub->display().showDots = true;
        hub->tools().activeTool = ToolId::Move;
        RigSceneTest::TearDown();
    }
    // ASSERT macros need a void function, so a missing bone is recorded with ADD_FAILURE and the
    // test goes on with an empty overlay.
    RigOverlayBone overlay(int id) {
        for (const RigOverlayBone& bone : rig().rigOverlayBones())
            if (bone.segmentId == id)
                return bone;
        ADD_FAILURE() << "no overlay of bone " << id;
        return {};
    }
    // Where the segment's first or second control point lies in the scene.
    QPointF controlPoint(int id, bool second) {
        // The handles are stored relative to the segment's own vector, so they need its base, its
        // end and that vector to become scene points.
        const Segment& s = *segment(id);
        return mapSegmentControlPoint(rigBasePoint(figure(), s, &Utilities::instance()),
                                      worldEnd(id), {s.dx, s.dy},
                                      second ? s.bezierHandles().cp2 : s.bezierHandles().cp1);
    }
};

} // namespace

TEST_F(BoneCurvesTest, ControlPointsArePickedAwayFromJointsAndOnlyWithDots) {
    const RigOverlayBone bone = overlay(2);
    ASSERT_TRUE(bone.curveHandles);
    int figureId = -1, segmentId = -1;
    bool part = false;
    // One unit beside the handle still hits it, so picking has some tolerance.
    ASSERT_TRUE(rig().pickBoneAt(bone.endHandle + QPointF(1, 0), figureId, segmentId, part));
    EXPECT_EQ(figureId, 1);
    EXPECT_EQ(segmentId, 2);
    EXPECT_TRUE(part);
    // Pressing on the joint must stay free for other uses of it, so no curve handle is reported
    // there.
    EXPECT_FALSE(rig().pickBoneAt(bone.end, figureId, segmentId, part)) << "the joint wins";
    hub->display().showDots = false;
    EXPECT_FALSE(rig().pickBoneAt(bone.endHandle, figureId, segmentId, part));
}

TEST_F(BoneCurvesTest, DraggingAHandleMirrorsTheCustomPartnerThroughTheJoint) {
    segment(3)->setCurveGeometry(2);
    segment(3)->setBezierHandleMode(2);
    segment(3)->editBezierHandles().cp1 = {20, 0};
    segment(3)->editBezierHandles().cp2 = {40, 0};
    // Bone 2's end is bone 3's start, so the second handle of 2 and the first handle of 3 face
    // each other across this joint.
    const QPointF joint = worldEnd(2);
    const QPointF handle = overlay(3).startHandle;
    // Measured before the drag, because the drag turns this handle; only its length is to survive.
    const double partnerLength = std::hypot(handle.x() - joint.x(), handle.y() - joint.y());
    rig().beginRigEdit();
    ASSERT_TRUE(rig().beginBoneDrag(1, 2, true));
    // The offset (-12, -16) is 20 long, so (12, 16) / 20 below is the unit vector pointing the
    // opposite way.
    const QPointF pointer = joint + QPointF(-12, -16);
    rig().dragBone(pointer);
    ASSERT_TRUE(rig().finishBoneDrag());
    rig().commitRigEdit();
    // Bone 2 had no custom curve before; dragging its handle gives it one.
    EXPECT_EQ(segment(2)->curveGeometry, 2);
    expectNear(controlPoint(2, true), pointer, 1e-6);
    // Opposite the pointer, at the partner's old handle length.
    expectNear(controlPoint(3, false), joint + QPointF(12, 16) / 20.0 * partnerLength, 1e-6);
    EXPECT_EQ(undo->undoEntries().size(), 1u);
}

TEST_F(BoneCurvesTest, StraighteningEndsACustomCurve) {
    segment(2)->setCurveGeometry(2);
    rig().straightenBoneCurve(1, 2);
    EXPECT_EQ(segment(2)->curveGeometry, 0);
    EXPECT_EQ(undo->undoEntries().size(), 1u);
    EXPECT_TRUE(rig().takeCurveStraightened());
    // Taking the flag also resets it, so a second read gives false.
    EXPECT_FALSE(rig().takeCurveStraightened());
    rig().straightenBoneCurve(1, 2);
    EXPECT_EQ(undo->undoEntries().size(), 1u) << "nothing to straighten";
    // The flag is raised even when the bone was straight already and no undo step was made.
    EXPECT_TRUE(rig().takeCurveStraightened());
}
