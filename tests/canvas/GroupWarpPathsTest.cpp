// The group warp's spine sampling, local frames and set-up, and the paths,
// shapes and dabs carried through it.
#include "render/GroupWarp.h"
#include "render/WarpedPaths.h"

#include "brushes/StampDabs.h"
#include "geometry/Utilities.h"
#include "model/Group.h"
#include "model/Segment.h"
#include "model/SegmentShape.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

double gap(const QPointF& a, const QPointF& b) {
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// A clip of 100 x 100 whose axis runs down its middle, laid on a spine.
GroupWarpData spineWarp(const QPainterPath& spine, double thickness = 1.0) {
    Group clip;
    clip.width = 100;
    clip.length = 100;
    Segment segment;
    segment.thickness = thickness;
    GroupWarpData warp;
    EXPECT_TRUE(setUpSpineWarp(warp, spine, segment, clip, 1.0));
    return warp;
}

QPainterPath straightSpine(QPointF from, QPointF to) {
    QPainterPath path(from);
    path.lineTo(to);
    return path;
}

// A half circle of radius 100 from (-100, 0) to (100, 0), bulging upwards.
QPainterPath arcSpine() {
    QPainterPath path(QPointF(-100, 0));
    path.arcTo(QRectF(-100, -100, 200, 200), 180, -180);
    return path;
}

int curveCount(const QPainterPath& path) {
    int curves = 0;
    for (int i = 0; i < path.elementCount(); ++i)
        curves += path.elementAt(i).isCurveTo();
    return curves;
}

} // namespace

TEST(WarpSpineSampling, curvesTakeMoreSamplesWithLengthWithinBounds) {
    struct Case {
        double length;
        int intervals;
    };
    for (const Case& c : {Case{30, 24}, Case{600, 108}, Case{5000, 240}}) {
        QPainterPath path(QPointF(0, 0));
        path.cubicTo(QPointF(c.length / 3, 0), QPointF(2 * c.length / 3, 0), QPointF(c.length, 0));
        double total = 0;
        const SpineSamples samples = sampleWarpSpine(path, total);
        SCOPED_TRACE(c.length);
        EXPECT_EQ(int(samples.points.size()), c.intervals + 1);
        EXPECT_NEAR(total, c.length, c.length * 1e-3);
        EXPECT_DOUBLE_EQ(samples.parameters.front(), 0.0);
        EXPECT_DOUBLE_EQ(samples.parameters.back(), 1.0);
    }
}

TEST(WarpSpineSampling, straightPathsUseTheirCornersAndDegeneratePathsGiveNothing) {
    QPainterPath corners(QPointF(0, 0));
    corners.lineTo(30, 0);
    corners.lineTo(30, 40);
    double total = 0;
    const SpineSamples samples = sampleWarpSpine(corners, total);
    ASSERT_EQ(samples.points.size(), 3u);
    EXPECT_DOUBLE_EQ(total, 70.0);
    EXPECT_NEAR(samples.parameters[1], 30.0 / 70.0, 1e-12);
    // The middle tangent is the central difference (30, 40) normalised.
    EXPECT_NEAR(samples.tangents[1].x(), 0.6, 1e-12);
    EXPECT_NEAR(samples.normals[1].x(), -0.8, 1e-12);

    QPainterPath single(QPointF(5, 5));
    EXPECT_TRUE(sampleWarpSpine(single, total).points.empty());
    EXPECT_EQ(total, 0.0);
    EXPECT_TRUE(sampleWarpSpine(QPainterPath(), total).points.empty());

}

TEST(WarpTaper, profileRunsThroughItsThreeValuesAndHoldsOutside) {
    EXPECT_EQ(groupWarpTaper(1, 1, 1, 0.37), 1.0);
    EXPECT_NEAR(groupWarpTaper(0.5, 2, 1.5, 0.0), 0.5, 1e-12);
    EXPECT_NEAR(groupWarpTaper(0.5, 2, 1.5, 0.5), 2.0, 1e-12);
    EXPECT_NEAR(groupWarpTaper(0.5, 2, 1.5, 1.0), 1.5, 1e-12);
    EXPECT_NEAR(groupWarpTaper(0.5, 2, 1.5, -3.0), 0.5, 1e-12);
    EXPECT_NEAR(groupWarpTaper(0.5, 2, 1.5, 4.0), 1.5, 1e-12);
    // Flat at both ends.
    EXPECT_NEAR(groupWarpTaper(0.5, 2, 1.5, 1e-4), 0.5, 1e-6);

    // A tapered warp scales across distances by the profile at each end.
    Group clip;
    clip.width = clip.length = 100;
    Segment segment;
    segment.setTaperStart(0.5);
    segment.setTaperEnd(2.0);
    GroupWarpData warp;
    ASSERT_TRUE(setUpSpineWarp(warp, straightSpine({0, 0}, {0, 100}), segment, clip, 1.0));
    EXPECT_NEAR(gap(mapGroupWarpPoint(warp, QPointF(10, -50)), QPointF(5, 0)), 0, 1e-9);
    EXPECT_NEAR(gap(mapGroupWarpPoint(warp, QPointF(10, 50)), QPointF(20, 100)), 0, 1e-9);
}

TEST(WarpSetUp, laysTheClipAxisOnTheSpineAndRefusesDegenerateInput) {
    // Axis (0, -50) to (0, 50) onto a spine from (0, 0) to (200, 0): the clip
    // doubles in length, and across distances double with it.
    const GroupWarpData warp = spineWarp(straightSpine({0, 0}, {200, 0}));
    EXPECT_TRUE(warp.active);
    EXPECT_DOUBLE_EQ(warp.sourceLength, 100.0);
    EXPECT_DOUBLE_EQ(warp.acrossScale, 2.0);
    EXPECT_NEAR(gap(mapGroupWarpPoint(warp, QPointF(0, -50)), QPointF(0, 0)), 0, 1e-9);
    EXPECT_NEAR(gap(mapGroupWarpPoint(warp, QPointF(0, 50)), QPointF(200, 0)), 0, 1e-9);
    // Across the axis (-x) is the spine's normal (y) times 2.
    EXPECT_NEAR(gap(mapGroupWarpPoint(warp, QPointF(-10, 0)), QPointF(100, 20)), 0, 1e-9);

    // Beyond the anchors the point continues straight along the end tangents.
    const GroupWarpData bent = spineWarp(arcSpine());
    // (The end tangents are chords of the first and last sample steps.)
    const QPointF before = mapGroupWarpPoint(bent, QPointF(0, -100));
    EXPECT_NEAR(before.x(), -100, 6);
    EXPECT_NEAR(before.y(), bent.spineLength * 0.5, 1);
    const QPointF after = mapGroupWarpPoint(bent, QPointF(0, 100));
    EXPECT_NEAR(after.x(), 100, 6);
    EXPECT_NEAR(after.y(), bent.spineLength * 0.5, 1);

    Group clip;
    clip.width = clip.length = 100;
    Segment coincident;
    coincident.setImageEnd(coincident.imageStart());
    GroupWarpData refused;
    refused.active = true;
    EXPECT_FALSE(setUpSpineWarp(refused, arcSpine(), coincident, clip, 1.0));
    EXPECT_FALSE(refused.active);
    EXPECT_FALSE(setUpSpineWarp(refused, QPainterPath(), Segment(), clip, 1.0));
    // A figure rendered alone at a scale keeps its clip's width on screen.
    GroupWarpData scaled;
    ASSERT_TRUE(setUpSpineWarp(scaled, straightSpine({0, 0}, {200, 0}), Segment(), clip, 2.0));
    EXPECT_DOUBLE_EQ(scaled.acrossScale, 1.0);
    EXPECT_DOUBLE_EQ(scaled.uniformScale, 1.0);
}

TEST(WarpMapping, inactiveAndShortSpinesLeavePointsAfterTheirPreTransform) {
    const GroupWarpData plain;
    EXPECT_EQ(mapGroupWarpPoint(plain, QPointF(3, 4)), QPointF(3, 4));
    GroupWarpData oneSample;
    oneSample.active = true;
    oneSample.spinePoints = {QPointF(9, 9)};
    oneSample.spineTangents = {QPointF(1, 0)};
    oneSample.spineNormals = {QPointF(0, 1)};
    oneSample.spineParams = {0.0};
    oneSample.hasPreTransform = true;
    oneSample.preTransform = QTransform::fromTranslate(10, 0);
    EXPECT_EQ(mapGroupWarpPoint(oneSample, QPointF(3, 4)), QPointF(13, 4));
}

TEST(WarpMapping, nestedFramesAndScalesComposeWithTheParent) {
    GroupWarpData warp = spineWarp(straightSpine({0, 0}, {200, 0}));
    auto parent = std::make_shared<GroupWarpData>();
    parent->active = true;
    parent->transformOnly = true;
    parent->preTransform = QTransform().scale(3, 3);
    warp.parent = parent;
    const GroupWarpFrame frame = groupWarpLocalFrameNested(warp, QPointF(0, 0));
    EXPECT_NEAR(gap(frame.point, QPointF(300, 0)), 0, 1e-9);
    // A unit step along the clip axis is 2 along the spine, times the parent's 3.
    EXPECT_NEAR(gap(frame.axisColumn, QPointF(6, 0)), 0, 1e-9);
    EXPECT_NEAR(frame.scale, 3.0, 1e-9);
    // Spine scale 2 (along and across) times the parent's 3.
    EXPECT_NEAR(groupWarpLocalScale(warp, QPointF(0, 0), 10), 6.0, 1e-9);
    EXPECT_NEAR(gap(mapGroupWarpPointNested(warp, QPointF(0, 50)), QPointF(600, 0)), 0, 1e-9);
}

TEST(WarpedPaths, oneCubicUnderOneSpineStaysOneCubicWithExactEnds) {
    const GroupWarpData warp = spineWarp(arcSpine());
    // An S over a fifth of the clip: a third of the bend.
    QPainterPath source(QPointF(5, -10));
    source.cubicTo(QPointF(12, -4), QPointF(-12, 4), QPointF(-5, 10));
    const QPainterPath mapped = mapGroupWarpPath(warp, source, false);
    EXPECT_EQ(curveCount(mapped), 1);
    ASSERT_EQ(mapped.elementCount(), 4);
    EXPECT_NEAR(gap(QPointF(mapped.elementAt(0).x, mapped.elementAt(0).y),
                    mapGroupWarpPoint(warp, QPointF(5, -10))),
                0, 1e-9);
    EXPECT_NEAR(gap(QPointF(mapped.elementAt(3).x, mapped.elementAt(3).y),
                    mapGroupWarpPoint(warp, QPointF(-5, 10))),
                0, 1e-9);
    // On a straight spine the warp is a similarity: the mapped cubic is the
    // source cubic mapped, everywhere, so its handles moved correctly.
    const GroupWarpData straight = spineWarp(straightSpine({0, 0}, {200, 0}));
    const QPainterPath exact = mapGroupWarpPath(straight, source, false);
    ASSERT_EQ(curveCount(exact), 1);
    for (double t : {0.2, 0.5, 0.8}) {
        SCOPED_TRACE(t);
        EXPECT_NEAR(gap(exact.pointAtPercent(t),
                        mapGroupWarpPoint(straight, source.pointAtPercent(t))),
                    0, 1e-6);
    }

    const GroupWarpData inactive;
    EXPECT_EQ(mapGroupWarpPath(inactive, source, false), source);
}

TEST(WarpedPaths, chainsFlattenAdaptivelyWithinTheDepthLimit) {
    GroupWarpData warp = spineWarp(arcSpine());
    auto parent = std::make_shared<GroupWarpData>();
    parent->active = true;
    parent->transformOnly = true;
    warp.parent = parent;
    // A long line splits to the depth limit: 2^8 pieces, never more.
    const QPainterPath longLine = straightSpine({0, -5000}, {0, 5000});
    EXPECT_EQ(mapGroupWarpPath(warp, longLine, false).elementCount(), 1 + 256);
    QPainterPath curve(QPointF(0, -5000));
    curve.cubicTo(QPointF(30, -2000), QPointF(-30, 2000), QPointF(0, 5000));
    const QPainterPath flat = mapGroupWarpPath(warp, curve, true);
    EXPECT_EQ(curveCount(flat), 0);
    EXPECT_EQ(flat.elementCount(), 1 + 256);

    // A line of length 3 is longer than the fine step 2 and splits; under the
    // coarse step 4 a nearly straight stretch stays one line.
    GroupWarpData straight = spineWarp(straightSpine({0, 0}, {200, 0}));
    straight.parent = parent;
    const QPainterPath shortLine = straightSpine({0, 0}, {0, 3});
    EXPECT_GT(mapGroupWarpPath(straight, shortLine, false).elementCount(), 2);
    EXPECT_EQ(mapGroupWarpPath(straight, shortLine, true).elementCount(), 2);
}

TEST(WarpedPaths, filledPolygonsDropTheirRepeatedCornerAndTinyPolygonsVanish) {
    const GroupWarpData warp = spineWarp(straightSpine({0, 0}, {100, 0}), 1.0);
    // The warp here is a rotation: every edge is mapped without splitting
    // under a large step.
    QPainterPath triangle;
    triangle.addPolygon(QPolygonF({QPointF(0, -50), QPointF(20, 0), QPointF(0, 50), QPointF(0, -50)}));
    const QPainterPath filled = mapGroupWarpFilledPath(warp, triangle, false, 1000);
    const QList<QPolygonF> polygons = filled.toFillPolygons();
    ASSERT_EQ(polygons.size(), 1);
    // Three edges: the start point, three corners (the last one the start again).
    EXPECT_EQ(polygons.front().size(), 4);
    EXPECT_EQ(filled.fillRule(), Qt::WindingFill);

    // Even resampling: at least two pieces, ends exact.
    const QPainterPath line = straightSpine({0, -50}, {0, -49});
    const QPainterPath resampled = mapGroupWarpResampledPath(warp, line, false, 0);
    EXPECT_EQ(resampled.elementCount(), 3);
    EXPECT_NEAR(gap(QPointF(resampled.elementAt(0).x, resampled.elementAt(0).y), QPointF(0, 0)), 0,
                1e-6);
    EXPECT_NEAR(gap(QPointF(resampled.elementAt(2).x, resampled.elementAt(2).y), QPointF(1, 0)), 0,
                1e-6);
}

TEST(WarpedPaths, segmentShapesArePlacedThenMapped) {
    const GroupWarpData warp = spineWarp(straightSpine({0, 0}, {100, 0}));
    SegmentShape shape;
    shape.start = QPointF(0, -50);
    shape.end = QPointF(0, 50);
    shape.center = QPointF(0, 10);
    shape.path.addEllipse(QPointF(0, 0), 5, 5);
    const SegmentShape mapped = mapGroupWarpSegmentShape(warp, shape, false);
    EXPECT_NEAR(gap(mapped.start, QPointF(0, 0)), 0, 1e-9);
    EXPECT_NEAR(gap(mapped.end, QPointF(100, 0)), 0, 1e-9);
    EXPECT_FALSE(mapped.needsPlacement());
    // The ellipse centred at (0, 10) lands around (60, 0).
    EXPECT_NEAR(gap(mapped.path.boundingRect().center(), QPointF(60, 0)), 0, 0.5);
}

TEST(WarpedDabs, dabsTurnWithTheSpineFromATipAtLeastFourUnitsAhead) {
    struct Case {
        float size;
        double tip;
    };
    const GroupWarpData warp = spineWarp(arcSpine());
    for (const Case& c : {Case{10, 4}, Case{200, 10}}) {
        StampInstance dab;
        dab.x = 0;
        dab.y = 0;
        dab.size = c.size;
        dab.rotation = -90; // pointing down the clip's axis
        const StampInstance mapped = mapStampDabThroughWarp(warp, dab);
        SCOPED_TRACE(c.size);
        const QPointF tip =
            mapGroupWarpPoint(warp, QPointF(0, c.tip)) - mapGroupWarpPoint(warp, QPointF(0, 0));
        double expected = std::atan2(-tip.y(), tip.x()) * 180.0 / M_PI;
        if (expected < 0)
            expected += 360;
        EXPECT_NEAR(mapped.rotation, expected, 1e-3);
        EXPECT_GE(mapped.rotation, 0.0f);
        EXPECT_LT(mapped.rotation, 360.0f);
        // No taper: the clip's length stretched onto the spine.
        EXPECT_NEAR(mapped.size, c.size * warp.spineLength / 100.0, 1e-3);
    }
}
