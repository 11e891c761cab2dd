/*
 * Checks the centre line built for a limb and the width samples taken along a segment. Straight,
 * Bezier, bowed and bendy limbs each give their own kind of path, while an ellipse has no limb
 * path and is covered through the sampler. Expected points are worked out by hand with y pointing
 * down, so a negative y lies above the limb.
 */
#include "geometry/LimbPath.h"
#include "geometry/Utilities.h"
#include "model/StrokeSample.h"

#include "FigureFixtures.h"

#include <gtest/gtest.h>

#include <numbers>

using fixtures::figureAt;
using fixtures::limb;

namespace {

void expectNear(const QPointF& actual, const QPointF& expected, double tolerance = 1e-6) {
    EXPECT_NEAR(actual.x(), expected.x(), tolerance);
    EXPECT_NEAR(actual.y(), expected.y(), tolerance);
}

bool hasCurves(const QPainterPath& path) {
    for (int i = 0; i < path.elementCount(); ++i)
        if (path.elementAt(i).isCurveTo())
            return true;
    return false;
}

TEST(LimbPath, RootStartsAtTheLocationAndMissingParentsGiveNothing) {
    const Figure f = figureAt({10, 20}, {limb(1, -1, 30, 0), limb(2, 99, 0, 10)});
    const QPainterPath root = segmentLimbPath(f, f.segments[0]);
    expectNear(root.elementAt(0), {10, 20});
    expectNear(root.currentPosition(), {40, 20});
    EXPECT_TRUE(segmentLimbPath(f, f.segments[1]).isEmpty());
    Figure e = f;
    e.segments[0].type = Segment::Ellipse;
    EXPECT_TRUE(segmentLimbPath(e, e.segments[0]).isEmpty());
}

TEST(LimbPath, BezierControlPointsFollowTheChord) {
    Segment s = limb(1, -1, 100, 0);
    s.curveGeometry = 2;
    s.editBezierHandles().cp1 = QPointF(25, 10);
    s.editBezierHandles().cp2 = QPointF(75, -10);
    Figure f = figureAt({0, 0}, {s});
    QPainterPath path = segmentLimbPath(f, f.segments[0]);
    expectNear(path.elementAt(1), {25, 10});
    expectNear(path.elementAt(2), {75, -10});
    // Stretched to twice the rest length: twice as far along and across.
    f.scale = 2;
    // Element 0 is the start, 1 and 2 are the control points and 3 is the end.
    path = segmentLimbPath(f, f.segments[0]);
    expectNear(path.elementAt(1), {50, 20});
    expectNear(path.elementAt(3), {200, 0});
    // Turned a quarter: the offsets turn with the chord.
    f.scale = 1;
    f.segments[0].dx = 0;
    f.segments[0].dy = 100;
    path = segmentLimbPath(f, f.segments[0]);
    // The chord now points along +y: 25 along it gives y = 25, and 10 across it turns from +y to
    // -x.
    expectNear(path.elementAt(1), {-10, 25});
    // A zero rest vector uses the control points as plain offsets.
    f.segments[0].dy = 0;
    path = segmentLimbPath(f, f.segments[0]);
    expectNear(path.elementAt(1), {25, 10});
}

TEST(LimbPath, BowedLimbsBulgeToTheLeftOfTheirDirection) {
    Segment s = limb(1, -1, 100, 0);
    s.curve = 20;
    const Figure right = figureAt({0, 0}, {s});
    // The middle bows out by half the curve value, 20 / 2 = 10. Left of a limb running right is
    // up, hence -10; running left, the same side is down.
    EXPECT_NEAR(segmentLimbPath(right, right.segments[0]).pointAtPercent(0.5).y(), -10, 1e-3);
    s.dx = -100;
    const Figure left = figureAt({0, 0}, {s});
    EXPECT_NEAR(segmentLimbPath(left, left.segments[0]).pointAtPercent(0.5).y(), 10, 1e-3);
}

TEST(LimbPath, BendyLimbIsAnArcOrAPolyline) {
    Segment s = limb(1, -1, 100, 0);
    s.bendy = true;
    s.curve = 90;
    Figure f = figureAt({0, 0}, {s});
    const QPainterPath arc = segmentLimbPath(f, f.segments[0]);
    EXPECT_TRUE(hasCurves(arc));
    // A length of 100 bent through 90 degrees has the radius 100 / (pi / 2) = 63.662, and a
    // quarter turn ends one radius across and one up.
    expectNear(arc.currentPosition(), {63.662, -63.662}, 1e-2);
    f.setColor(QColor(0, 0, 0, 100));
    EXPECT_FALSE(hasCurves(segmentLimbPath(f, f.segments[0])));
    // Opaque again, so that the square cap alone accounts for the polyline below.
    f.setColor(QColor(0, 0, 0));
    f.segments[0].capStyle = Segment::SquareCap;
    const QPainterPath polyline = segmentLimbPath(f, f.segments[0]);
    EXPECT_FALSE(hasCurves(polyline));
    expectNear(polyline.currentPosition(), {63.662, -63.662}, 1e-2);
}

struct EllipseSamplesCase {
    double thickness;
    size_t expected;
};

class EllipseSamples : public ::testing::TestWithParam<EllipseSamplesCase> {};

// The circumference is pi * 95.4 = 299.7, so 60 samples lie about 5 units apart and 100 samples
// about 3: a thinner line is sampled more densely.
TEST_P(EllipseSamples, CountFollowsCircumferenceAndWidth) {
    // A circle of circumference just under 300.
    Segment s = limb(1, -1, 95.4, 0);
    s.type = Segment::Ellipse;
    const Figure f = figureAt({0, 0}, {s}, 1.0, GetParam().thickness);
    std::vector<StrokeSample> samples;
    sampleSegmentPath(f, f.segments[0], 35, nullptr, samples);
    EXPECT_EQ(samples.size(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, EllipseSamples,
                         ::testing::Values(EllipseSamplesCase{20, 60}, EllipseSamplesCase{4, 100}));

TEST(SampleSegmentPath, LimbSamplesAndWidths) {
    Segment s = limb(1, -1, 100, 0);
    s.thickness = 2;
    Figure f = figureAt({0, 0}, {s}, 1.5, 10);
    std::vector<StrokeSample> samples;
    sampleSegmentPath(f, f.segments[0], 100, nullptr, samples);
    EXPECT_EQ(samples.size(), 67u);
    // Figure thickness times segment thickness times scale: 10 * 2 * 1.5 = 30.
    EXPECT_DOUBLE_EQ(samples[3].width, 30);
    // The same vector is passed again and its old samples are replaced, not added to. Over the
    // length of 150 the spacing grows from about 2.2 units to about 8.
    sampleSegmentPath(f, f.segments[0], 0, nullptr, samples);
    EXPECT_EQ(samples.size(), 19u);

    f.segments[0].setTaperEnd(0.5);
    sampleSegmentPath(f, f.segments[0], 0, nullptr, samples);
    EXPECT_DOUBLE_EQ(samples.front().width, 30);
    // The taper leads towards 30 * 0.5 = 15 at the far end.
    EXPECT_LT(samples.back().width, 17);

    Segment tiny = limb(1, -1, 0.5, 0);
    tiny.type = Segment::Ellipse;
    const Figure t = figureAt({0, 0}, {tiny});
    sampleSegmentPath(t, t.segments[0], 35, nullptr, samples);
    // The circumference is only about 1.6, yet the outline still gets 12 points.
    EXPECT_EQ(samples.size(), 12u);

    f.thickness = 0;
    // Without any width the samples left from the call before are cleared as well.
    sampleSegmentPath(f, f.segments[0], 35, nullptr, samples);
    EXPECT_TRUE(samples.empty());
}

} // namespace
