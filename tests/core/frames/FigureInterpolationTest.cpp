/*
 * Checks how the state between two keys is computed, from single segments up to whole figures.
 * Segments are blended by angle, length, curve and weights; figures add placement, paint, skin
 * bones and a stack of effects. Blending angles alone lets the end of a limb drift off its path,
 * so the anchor step runs afterwards on the blended figure and bends the chain back. In these
 * tests t is 0 at the first state and 1 at the second, and many cases use t = 0 to show what is
 * taken over at once.
 */
#include "../HubTestSupport.h"

#include "core/frames/FigureInterpolation.h"
#include "core/frames/FrameService.h"
#include "core/frames/IKChain.h"
#include "core/frames/Interpolation.h"
#include "core/frames/SegmentInterpolation.h"
#include "geometry/Utilities.h"

#include <QLineF>

#include <cmath>
#include <limits>
#include <numbers>

namespace {

constexpr double pi = std::numbers::pi;

// The blend writes into an existing segment, so the result starts as a copy of the first state.
Segment blendedSegment(const Segment& a, const Segment& b, double t) {
    Segment r = a;
    interpolateSegmentInto(r, a, b, t);
    return r;
}

// updateVector() derives dx and dy from angle and length, so it has to come after both are set.
Segment segmentAt(double angle, double length = 10.0) {
    Segment segment;
    segment.id = 1;
    segment.angle = angle;
    segment.length = length;
    segment.updateVector();
    return segment;
}

FigureFx effect(int kind) {
    FigureFx fx;
    fx.kind = kind;
    return fx;
}

// A chain of three segments of length 10 from the origin, pointing along x.
Figure chain() {
    // Each pair is a segment id and its parent's id, with -1 for the root.
    Figure figure = makeFigure(1, {{1, -1}, {2, 1}, {3, 2}});
    for (Segment& segment : figure.segments) {
        segment.angle = 0.0;
        segment.updateVector();
    }
    return figure;
}

} // namespace

TEST(SegmentInterpolation, PoseShapeAndHandles) {
    const Segment a = segmentAt(0.3);
    Segment same = a;
    same.thickness = 3.0;
    const Segment r = blendedSegment(a, same, 0.5);
    // Exact comparison is intended: a segment whose pose is equal in both keys must not pick up
    // rounding drift in between.
    EXPECT_EQ(r.dx, a.dx);
    EXPECT_EQ(r.angle, a.angle);
    EXPECT_DOUBLE_EQ(r.thickness, 2.0);

    const double deg170 = 170.0 * pi / 180.0;
    // The plain difference from 170 to -170 is -340 degrees, which the short way turns into +20.
    // Half of that added to 170 gives 180.
    const Segment across = blendedSegment(segmentAt(deg170), segmentAt(-deg170), 0.5);
    EXPECT_NEAR(across.angle, pi, 1e-12) << "through 180 degrees, not through 0";

    Segment bezier = segmentAt(0.0, 30.0);
    bezier.setCurveGeometry(2);
    bezier.editBezierHandles().cp1 = QPointF(5, 5);
    bezier.editBezierHandles().cp2 = QPointF(25, 5);
    // The first state is straight, so its missing handles are placed at thirds of its length, 10
    // and 20 of 30. At t = 0 the segment is already a curve but still looks straight.
    const Segment curved = blendedSegment(segmentAt(0.0, 30.0), bezier, 0.0);
    EXPECT_EQ(curved.curveGeometry, 2);
    EXPECT_EQ(curved.bezierHandleMode, 2);
    EXPECT_NEAR(curved.bezierHandles().cp1.x(), 10.0, 1e-12);
    EXPECT_NEAR(curved.bezierHandles().cp2.x(), 20.0, 1e-12);

    Segment broken = a;
    // A blend with infinity is not finite, and the first state's value is kept instead of passing
    // it on to the drawing.
    broken.thickness = std::numeric_limits<double>::infinity();
    EXPECT_DOUBLE_EQ(blendedSegment(a, broken, 0.5).thickness, a.thickness);
}

TEST(SegmentInterpolation, MorphWeightsOfOneSideAreNotFaded) {
    Segment a = segmentAt(0.0);
    a.segGroupId = 4;
    a.morphWeights = {{QStringLiteral("both"), 0.0}, {QStringLiteral("onlyA"), 0.4}};
    Segment b = a;
    b.morphWeights = {{QStringLiteral("both"), 1.0}, {QStringLiteral("onlyB"), 0.8}};
    // A weight known to both sides is blended, so it is 0 here. A weight known to one side is
    // taken over at full value: onlyB is 0.8 even at t = 0, where a fade from nothing would give
    // 0.
    const Segment r = blendedSegment(a, b, 0.0);
    EXPECT_DOUBLE_EQ(r.morphWeights.value(QStringLiteral("both")), 0.0);
    EXPECT_DOUBLE_EQ(r.morphWeights.value(QStringLiteral("onlyA")), 0.4);
    EXPECT_DOUBLE_EQ(r.morphWeights.value(QStringLiteral("onlyB")), 0.8);
    EXPECT_DOUBLE_EQ(blendedSegment(a, b, 0.25).morphWeights.value(QStringLiteral("both")),
                     0.25);
}

TEST_F(HubTest, FigurePlacementPaintsAndClamp) {
    Figure a = makeFigure(1, {{1, -1}});
    Figure b = a;
    a.rotation = 350.0;
    b.rotation = 10.0;
    b.location = QPointF(100.0, 0.0);
    b.scale = 2.0;
    b.setColor(QColor(0, 0, 200));
    a.setStrokeText(true);
    b.setStrokeText(true);
    a.setTextStrokeWidth(5);
    b.setTextStrokeWidth(8);

    // Halfway from 350 to 10 is the plain mean, 180, unlike segment angles, which take the short
    // way. The text stroke goes from 5 to 8, and the 6.5 in the middle comes out as 6.
    const Figure half = hub->frames().interpolateFigure(a, b, 0.5, false);
    EXPECT_DOUBLE_EQ(half.rotation, 180.0) << "figure rotation has no wrap-around";
    EXPECT_DOUBLE_EQ(half.location.x(), 50.0);
    EXPECT_EQ(half.textStrokeWidth(), 6);
    EXPECT_EQ(half.effectiveColor(), lerpColor(a.effectiveColor(), b.effectiveColor(), 0.5));

    // interpolateFigure accepts t beyond 1 and overshoots: 100 * 1.1 is 110, and scale 1 + 1 * 1.1
    // is 2.1. blendFigures limits t to 0..1, so -0.2 and 1.7 land on the two end states.
    const Figure past = hub->frames().interpolateFigure(a, b, 1.1, false);
    EXPECT_DOUBLE_EQ(past.location.x(), 110.0);
    EXPECT_DOUBLE_EQ(past.scale, 2.1);
    EXPECT_DOUBLE_EQ(hub->frames().blendFigures(a, b, -0.2).location.x(), 0.0);
    EXPECT_DOUBLE_EQ(hub->frames().blendFigures(a, b, 1.7).location.x(), 100.0);

    // An equal colour keeps the first state's swatch link.
    Figure linked = a;
    linked.colorLink.edit().link(QStringLiteral("swatch"));
    Figure plain = a;
    plain.colorLink.reset();
    // Both figures now show the same colour and differ just in the link, so there is nothing to
    // blend that would justify dropping it.
    plain.color = linked.effectiveColor();
    EXPECT_TRUE(hub->frames().interpolateFigure(linked, plain, 0.5, false).colorLink->linked);
}

TEST(FigureEffects, PairedByKindAndOccurrence) {
    FigureFx blurA = effect(FigureFx::Blur);
    blurA.blurRadius = 0.0;
    blurA.blurAngle = 350.0;
    FigureFx secondBlur = effect(FigureFx::Blur);
    secondBlur.blurRadius = 3.0;
    FigureFx glowA = effect(FigureFx::Glow);
    glowA.glowStrength = 0.0;
    FigureFx glowB = effect(FigureFx::Glow);
    glowB.glowStrength = 1.0;
    FigureFx blurB = effect(FigureFx::Blur);
    blurB.blurRadius = 10.0;
    blurB.blurAngle = 10.0;
    blurB.blurZoom = true;

    // The second list has glow before blur, so pairing by position would mix kinds. The first blur
    // meets the other list's only blur, and the result keeps the order of the first list.
    const auto stack = interpolateFigureFxStack({blurA, secondBlur, glowA}, {glowB, blurB}, 0.5);
    ASSERT_EQ(stack.size(), 3u);
    EXPECT_EQ(stack[0].kind, FigureFx::Blur);
    EXPECT_DOUBLE_EQ(stack[0].blurRadius, 5.0);
    EXPECT_DOUBLE_EQ(stack[0].blurAngle, 360.0) << "the short way, not wrapped";
    EXPECT_FALSE(stack[0].blurZoom) << "off to on turns on only past the middle";
    EXPECT_DOUBLE_EQ(stack[1].blurRadius, 3.0) << "the second blur has no partner";
    EXPECT_DOUBLE_EQ(stack[2].glowStrength, 0.5);

    FigureFx motionA = effect(FigureFx::DirectionalBlur);
    motionA.motionBlurAngle = 170.0;
    FigureFx motionB = motionA;
    motionB.motionBlurAngle = -170.0;
    // This angle also takes the short way but is wrapped, unlike blurAngle. At 0.75 it is 170 + 15
    // = 185, given as -175, while exactly 180 stays positive.
    EXPECT_DOUBLE_EQ(interpolateFigureFxStack({motionA}, {motionB}, 0.5)[0].motionBlurAngle, 180.0);
    EXPECT_DOUBLE_EQ(interpolateFigureFxStack({motionA}, {motionB}, 0.75)[0].motionBlurAngle,
                     -175.0);
}

TEST_F(HubTest, SkinBonesReconcileOnceAndBezierSidesMeet) {
    // Bone lists that disagree are reconciled into the in-between.
    Figure a = makeFigure(1, {{1, -1}, {2, 1}});
    a.segments[0].imageGroupId = 0;
    Figure b = a;
    // Only the later key has a bone, pointing at segment 2. It must be present in the in-between
    // already at t = 0.
    b.segments[0].editSkinBones().push_back({2, QPointF(), QPointF(1, 0), true, 1.0});
    const Figure reconciled = hub->frames().interpolateFigure(a, b, 0.0, false);
    ASSERT_EQ(reconciled.segments[0].skinBones().size(), 1u);
    EXPECT_EQ(reconciled.segments[0].skinBones()[0].segmentId, 2);

    // A segment drawn as a curve in the later key only is a curve at once.
    Figure straight = makeFigure(1, {{1, -1}});
    straight.segments[0].dx = 30.0;
    straight.segments[0].length = 30.0;
    Figure curved = straight;
    curved.segments[0].setCurveGeometry(2);
    curved.segments[0].editBezierHandles().cp1 = QPointF(10, 8);
    curved.segments[0].editBezierHandles().cp2 = QPointF(20, 8);
    // The handles of the later key are 8 off the line. At t = 0 they must lie on it, so the change
    // to a curve causes no visible jump.
    const Figure r = hub->frames().interpolateFigure(straight, curved, 0.0, false);
    EXPECT_EQ(r.segments[0].curveGeometry, 2);
    EXPECT_EQ(r.segments[0].bezierHandleMode, 2);
    EXPECT_NEAR(r.segments[0].bezierHandles().cp1.y(), 0.0, 1e-12);
}

// The end goes from (30, 0) to (10, 20), so halfway it belongs at (20, 10). Blended angles alone,
// 0, 45 and 45 degrees, would put it near (24.1, 14.1); the anchor step has to close that gap.
TEST(AnchorIK, AnchoredEndsFollowTheStraightLineAndLengthsHold) {
    Figure a = chain();
    a.segments[2].anchor = true;
    Figure b = a;
    // In key B the chain bends up at its middle joint.
    b.segments[1].angle = b.segments[2].angle = pi / 2.0;
    b.segments[1].updateVector();
    b.segments[2].updateVector();
    Utilities& utilities = Utilities::instance();
    const QPointF endA = utilities.segmentPosition(a, a.segments[2]);
    const QPointF endB = utilities.segmentPosition(b, b.segments[2]);

    for (const double t : {0.0, 0.5, 1.0}) {
        Figure r = a;
        for (std::size_t i = 0; i < r.segments.size(); ++i)
            r.segments[i] = blendedSegment(a.segments[i], b.segments[i], t);
        // Runs after all segments are blended, since it corrects the pose already in r. It gets
        // both keys as well, from which the anchor's path follows.
        applyAnchorIK(r, a, b, t, false);
        const QPointF target = endA + (endB - endA) * t;
        const QPointF end = utilities.segmentPosition(r, r.segments[2]);
        EXPECT_NEAR(end.x(), target.x(), 0.05) << "t " << t;
        EXPECT_NEAR(end.y(), target.y(), 0.05) << "t " << t;
        // Lengths are held to a far tighter tolerance than the end position: the solver may miss
        // the target slightly, but must not stretch a limb.
        for (const Segment& segment : r.segments)
            EXPECT_NEAR(std::hypot(segment.dx, segment.dy), 10.0, 1e-9);
    }

    // Without anchors, and for the live-driven figure, nothing moves.
    Figure free = chain();
    // The later key still has its anchor here. An anchor missing from the first key therefore
    // pulls nothing.
    Figure untouched = free;
    applyAnchorIK(untouched, free, b, 0.5, false);
    EXPECT_EQ(untouched.segments[2].angle, free.segments[2].angle);
    Figure driven = a;
    applyAnchorIK(driven, a, b, 0.5, true);
    EXPECT_EQ(driven.segments[2].angle, a.segments[2].angle);
}

TEST(AnchorIK, AnAnchorMissingInTheNextKeyIsHeld) {
    Figure a = chain();
    a.segments[1].angle = pi / 2.0;
    a.segments[1].updateVector();
    a.segments[2].anchor = true;
    Figure b = chain();
    // The later key loses the anchored segment, so there is no second position to move towards.
    // The end must stay where the first key has it: 10 along x, 10 up y, 10 along x, which is (20,
    // 10).
    b.segments.pop_back();
    b.segments[0].angle = 0.4;
    b.segments[0].updateVector();
    Figure r = a;
    // Turns the root segment by 0.2, which would carry the end to about (19.8, 12.0) if the anchor
    // did not hold it.
    r.segments[0] = blendedSegment(a.segments[0], b.segments[0], 0.5);
    applyAnchorIK(r, a, b, 0.5, false);
    const QPointF end = Utilities::instance().segmentPosition(r, r.segments[2]);
    EXPECT_NEAR(end.x(), 20.0, 0.05);
    EXPECT_NEAR(end.y(), 10.0, 0.05);
}

TEST(IKChainSolver, FarTargetStretchesWithoutChangingLengths) {
    IKChain chain;
    chain.reset(QPointF(0, 0));
    // reset() makes the root joint 0, and addJoint() returns the index that the next joint names
    // as its parent.
    const int first = chain.addJoint(0, QPointF(10, 0), 10.0, 1, false);
    const int second = chain.addJoint(first, QPointF(20, 0), 10.0, 2, false);
    // The target is 100 away but the two links reach only 20. The chain must turn from the x axis
    // towards it and lie straight, ending at (0, 20).
    chain.pin(second, QPointF(0, 100));
    chain.solve(15);
    const auto& joints = chain.joints();
    EXPECT_EQ(joints[0].position, QPointF(0, 0)) << "the root stays";
    EXPECT_NEAR(QLineF(joints[0].position, joints[1].position).length(), 10.0, 1e-9);
    EXPECT_NEAR(QLineF(joints[1].position, joints[2].position).length(), 10.0, 1e-9);
    EXPECT_NEAR(joints[2].position.x(), 0.0, 1e-3);
    EXPECT_NEAR(joints[2].position.y(), 20.0, 1e-3);
}
