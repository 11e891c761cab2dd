/*
 * Checks the geometry held for a segment: its default state, the transform that carries a locally
 * built path to its place, and the independence of a copy from its source. The shapes are filled
 * in by hand, with the path drawn around the local origin; center and rotationDegrees then feed
 * placement().
 */
#include "model/SegmentShape.h"

#include "model/Segment.h"

#include <gtest/gtest.h>

TEST(SegmentShapeTest, DefaultShapeNeedsNoPlacement) {
    const SegmentShape shape;
    EXPECT_EQ(shape.start, QPointF(-1, -1));
    EXPECT_EQ(shape.end, QPointF(0, 0));
    EXPECT_EQ(shape.center, QPointF(0, 0));
    EXPECT_TRUE(shape.path.isEmpty());
    EXPECT_TRUE(shape.centerLine.isEmpty());
    EXPECT_EQ(shape.rotationDegrees, 0.0);
    EXPECT_FALSE(shape.bakedOutlineValid);
    EXPECT_FALSE(shape.bakedSamplesValid);
    EXPECT_FALSE(shape.needsPlacement());
    EXPECT_TRUE(shape.placement().isIdentity());
}

TEST(SegmentShapeTest, EllipsePathIsPlacedBetweenItsEnds) {
    // An ellipse from (100, 50) to (100, 150): centred at (100, 100), its long
    // axis along x in local coordinates, turned a quarter.
    SegmentShape shape;
    shape.start = QPointF(100, 50);
    shape.end = QPointF(100, 150);
    shape.center = (shape.start + shape.end) / 2;
    shape.rotationDegrees = 90.0;
    shape.path.addEllipse(QPointF(0, 0), 50, 10);
    ASSERT_TRUE(shape.needsPlacement());
    // The local ellipse reaches 50 along x and 10 along y. The quarter turn swaps these, so around
    // (100, 100) the box runs 50..150 in y and 90..110 in x.
    const QRectF placed = shape.placement().map(shape.path).boundingRect();
    EXPECT_NEAR(placed.top(), 50.0, 1e-6);
    EXPECT_NEAR(placed.bottom(), 150.0, 1e-6);
    EXPECT_NEAR(placed.left(), 90.0, 1e-6);
    EXPECT_NEAR(placed.right(), 110.0, 1e-6);
}

TEST(SegmentShapeTest, AssignmentToASegmentLeavesTheSourceAlone) {
    SegmentShape computed;
    computed.path.moveTo(0, 0);
    computed.path.lineTo(10, 0);
    computed.bakedSamples = {{0, 0, 2}, {10, 0, 2}};
    computed.bakedSamplesValid = true;
    const SegmentShape original = computed;

    Segment segment;
    segment.shape = computed;
    // Writes go through edit(), and they must reach only the segment's own value, never the shape
    // it was assigned from.
    segment.shape.edit().path.lineTo(10, 10);
    segment.shape.edit().bakedSamples.clear();
    EXPECT_EQ(computed, original);
}
