/*
 * Checks the width factors along a limb and the small geometric helpers around them. A taper has
 * start, middle and end factors; a position along the limb, found by projecting a point onto an
 * axis, selects the value between them. The remaining tests pin down the fallbacks: neutral
 * factors, a missing parent and an axis of length zero.
 */
#include "geometry/DrawingAnchorMapping.h"
#include "geometry/SegmentGeometry.h"
#include "geometry/Utilities.h"

#include "FigureFixtures.h"

#include <gtest/gtest.h>

using fixtures::figureAt;
using fixtures::limb;

namespace {

TEST(SegmentTaper, ProfilePassesThroughTheThreeFactors) {
    Segment s;
    EXPECT_FALSE(s.hasTaper());
    s.setTaperStart(0.2);
    s.setTaperMiddle(1.4);
    s.setTaperEnd(0.6);
    EXPECT_TRUE(s.hasTaper());
    EXPECT_NEAR(taperProfileAt(s, 0), 0.2, 1e-12);
    EXPECT_NEAR(taperProfileAt(s, 0.5), 1.4, 1e-12);
    EXPECT_NEAR(taperProfileAt(s, 1), 0.6, 1e-12);
    // Positions outside 0 to 1 are clamped and take the nearer end's factor.
    EXPECT_NEAR(taperProfileAt(s, -3), 0.2, 1e-12);
    EXPECT_NEAR(taperProfileAt(s, 7), 0.6, 1e-12);
    // Flat at both ends.
    EXPECT_NEAR(taperProfileAt(s, 1e-4), 0.2, 1e-6);
    // A straight ramp from 1.4 to 0.6 over half the limb would already differ by 1.6e-4 here, far
    // over the tolerance, so the profile has to level off.
    EXPECT_NEAR(taperProfileAt(s, 1 - 1e-4), 0.6, 1e-6);
    s.setTaperStart(1 + 1e-10);
    s.setTaperMiddle(1);
    s.setTaperEnd(1);
    // A deviation of 1e-10 from 1 counts as no taper, so rounding noise does not switch tapering
    // on.
    EXPECT_FALSE(s.hasTaper());
}

TEST(SegmentTaper, FactorAtAPointProjectsOntoTheAxis) {
    Segment s = limb(1, -1, 100, 0);
    s.setTaperStart(1);
    s.setTaperMiddle(-0.5); // taken by its magnitude here
    s.setTaperEnd(1);
    const Figure f = figureAt({0, 0}, {s});
    const Utilities* u = &Utilities::instance();
    // (50, 30) projects onto the middle of the axis, where the magnitude of -0.5 applies. The next
    // point lies before the start and is clamped to it.
    EXPECT_NEAR(taperFactorAtPoint(s, nullptr, &f, u, {50, 30}, false), 0.5, 1e-12);
    EXPECT_NEAR(taperFactorAtPoint(s, nullptr, &f, u, {-20, 0}, false), 1.0, 1e-12);
    // With neither a mapping nor a figure there is no axis, so the neutral factor 1 comes back
    // even for a point at the middle.
    EXPECT_DOUBLE_EQ(taperFactorAtPoint(s, nullptr, nullptr, u, {50, 0}, false), 1.0);

    // A valid mapping gives the axis: local anchors in drawing space, world ones otherwise.
    DrawingAnchorMapping m;
    m.valid = true;
    m.localStart = {0, 0};
    m.localEnd = {0, 10};
    m.worldStart = {200, 0};
    m.worldEnd = {300, 0};
    // The last argument picks the anchors. (3, 5) is halfway along the local axis and (250, 9)
    // halfway along the world one, so both give 0.5, without a figure or utilities.
    EXPECT_NEAR(taperFactorAtPoint(s, &m, nullptr, nullptr, {3, 5}, true), 0.5, 1e-12);
    EXPECT_NEAR(taperFactorAtPoint(s, &m, nullptr, nullptr, {250, 9}, false), 0.5, 1e-12);
}

TEST(SegmentDrawingSpace, ThicknessFactorAndReferenceRect) {
    Segment s;
    s.thickness = 3;
    EXPECT_DOUBLE_EQ(s.drawingThicknessFactor(), 1.0);
    // A single empty stroke is enough for the thickness to act as a factor.
    s.drawingStrokes.resize(1);
    EXPECT_DOUBLE_EQ(s.drawingThicknessFactor(), 3.0);
    s.thickness = 0;
    EXPECT_DOUBLE_EQ(s.drawingThicknessFactor(), 1.0);

    EXPECT_FALSE(s.hasDrawingReferenceRect());
    s.inkLocalSpace = true;
    // A rectangle with almost no height cannot serve as a reference, even with local space
    // switched on.
    s.setInkRestBounds(QRectF(0, 0, 40, 1e-7));
    EXPECT_FALSE(s.hasDrawingReferenceRect());
    s.setInkRestBounds(QRectF(0, 0, 40, 20));
    EXPECT_TRUE(s.hasDrawingReferenceRect());
}

TEST(SegmentBasePoint, ParentEndOrFigureLocation) {
    const Figure f = figureAt({5, 5}, {limb(1, -1, 10, 0), limb(2, 1, 0, 10), limb(3, 42, 0, 10)});
    EXPECT_EQ(segmentBasePoint(f, f.segments[0]), QPointF(5, 5));
    // The parent's end: (5 + 10, 5 + 0) = (15, 5).
    EXPECT_EQ(segmentBasePoint(f, f.segments[1]), QPointF(15, 5));
    EXPECT_EQ(segmentBasePoint(f, f.segments[2]), QPointF(5, 5));
}

TEST(ProjectOntoSegment, ClampedParameter) {
    EXPECT_DOUBLE_EQ(projectOntoSegment({0, 0}, {10, 0}, {5, 3}), 0.5);
    EXPECT_DOUBLE_EQ(projectOntoSegment({0, 0}, {10, 0}, {-5, 3}), 0.0);
    EXPECT_DOUBLE_EQ(projectOntoSegment({0, 0}, {10, 0}, {15, 3}), 1.0);
    // Equal end points leave no direction to project onto; the parameter is then 0 rather than the
    // result of a division by zero.
    EXPECT_DOUBLE_EQ(projectOntoSegment({1, 1}, {1, 1}, {15, 3}), 0.0);
}

} // namespace
