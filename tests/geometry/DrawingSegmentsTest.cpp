/*
 * Takes drawings from world coordinates into ink local space, where strokes are held relative to
 * rest bounds and mapped back through the segment, and checks that they do not move on the way.
 * Several cases record world positions first, convert, and then compare point by point. Others aim
 * segments at their drawings, restore saved placements, or turn and shift strokes, and here it
 * matters whether a drawing is free, that is in world coordinates, or already local. The calls
 * that need the utilities take them as a pointer, and the cases that pass null expect nothing to
 * change.
 */
#include "FigureFixtures.h"

#include "geometry/DrawingAnchors.h"
#include "geometry/DrawingSegments.h"
#include "geometry/DrawingTransforms.h"
#include "geometry/Utilities.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

using fixtures::drawingLimb;
using fixtures::figureAt;
using fixtures::limb;
using fixtures::strokeThrough;

namespace {

constexpr double pi = std::numbers::pi;

// Compares each axis on its own, so a failure names the coordinate that is off.
void expectNear(const QPointF& a, const QPointF& b, double tolerance = 1e-9) {
    EXPECT_NEAR(a.x(), b.x(), tolerance) << "x";
    EXPECT_NEAR(a.y(), b.y(), tolerance) << "y";
}

// The world positions of every piece end of the segment's drawing.
std::vector<QPointF> worldEnds(const Figure& f, const Segment& s) {
    std::vector<QPointF> out;
    // Going through drawingStrokesInWorld makes the result comparable before and after a
    // conversion. The order follows strokes and pieces, so equal indexes mean the same point. Only
    // the ends are collected, not the control points.
    for (const DrawingStroke& stroke : drawingStrokesInWorld(f, s, &Utilities::instance()))
        for (const ThickCubic& c : stroke.cubics) {
            out.push_back(c.p0);
            out.push_back(c.p3);
        }
    return out;
}

TEST(InitInkLocalSpaceAlongAxis, MarginAndRestBoundsAlongAVerticalAxis) {
    Figure f = figureAt({0, 0}, {limb(1, -1, 0, 100)});
    Segment& s = f.segments[0];
    s.updateAngleAndLength();
    s.drawingStrokes = {strokeThrough({{0, 10}, {0, 90}}, 10)};
    // The snapshot is taken after updateAngleAndLength, so it carries the length that matches dx
    // and dy.
    const SegmentGeometrySnapshot snapshot = SegmentGeometrySnapshot::of(s);
    initInkLocalSpaceAlongAxis(f, s, &Utilities::instance(), {0, 0}, {0, 100}, snapshot);
    ASSERT_TRUE(s.hasDrawingReferenceRect());
    // Margin 8 (7.5 from the thickness is less): 100 + 2 x 8 high, 0 + 8 + 2 x 8 wide.
    EXPECT_EQ(s.inkRestBounds(), QRectF(0, 0, 24, 116));
    // The axis runs down the middle of the 24 wide rectangle, at x 12, and starts 8 below the top.
    // A point 10 along it therefore lies at y 8 + 10 = 18.
    EXPECT_EQ(s.drawingStrokes[0].cubics[0].p0, QPointF(12, 18));
    EXPECT_EQ(s.length, 100);
}

TEST(InitInkLocalSpaceAlongAxis, DrawingMapsBackOntoWhereItWasDrawn) {
    // A slanted limb, and a stroke off to one side of it.
    Figure f = figureAt({50, 40}, {limb(1, -1, 60, 80)});
    Segment& s = f.segments[0];
    s.updateAngleAndLength();
    s.drawingStrokes = {strokeThrough({{70, 60}, {140, 90}, {100, 140}}, 6)};
    // Has to be read before the conversion, which rewrites the strokes in local coordinates.
    const std::vector<QPointF> drawn = worldEnds(f, s);
    const QPointF start = f.location;
    const QPointF end = Utilities::instance().segmentPosition(f, s);
    initInkLocalSpaceAlongAxis(f, s, &Utilities::instance(), start, end,
                               SegmentGeometrySnapshot::of(s));
    ASSERT_TRUE(s.hasDrawingReferenceRect());
    const std::vector<QPointF> mapped = worldEnds(f, s);
    ASSERT_EQ(mapped.size(), drawn.size());
    for (size_t i = 0; i < drawn.size(); ++i)
        expectNear(mapped[i], drawn[i], 1e-9);
}

// An axis without length has no direction to lay the rectangle along, so the plain bounds of the
// strokes are used: 0 + 4.5 wide and 80 + 4.5 high.
TEST(InitInkLocalSpaceAlongAxis, ShortAxisFallsBackToBoundsAndRestoresGeometry) {
    Figure f = figureAt({0, 0}, {limb(1, -1, 0, 100)});
    Segment& s = f.segments[0];
    s.drawingStrokes = {strokeThrough({{0, 10}, {0, 90}}, 0)};
    SegmentGeometrySnapshot snapshot = SegmentGeometrySnapshot::of(s);
    // Differs from the limb's own dx of 0, so the check at the end can tell that the snapshot was
    // written back.
    snapshot.dx = 7;
    initInkLocalSpaceAlongAxis(f, s, &Utilities::instance(), {5, 5}, {5, 5}, snapshot);
    ASSERT_TRUE(s.hasDrawingReferenceRect());
    EXPECT_EQ(s.inkRestBounds(), QRectF(0, 0, 4.5, 84.5));
    EXPECT_EQ(s.dx, 7);
}

// Each field is handled on its own: a NaN thickness leaves the old 3 in place, a geometry kind of
// 9 is brought down to 2, and the remaining values are still taken over.
TEST(RestoreGeometrySnapshot, SkipsANonFiniteThicknessAndClampsTheGeometryKind) {
    Segment s;
    s.thickness = 3;
    SegmentGeometrySnapshot snapshot;
    snapshot.dx = 4;
    snapshot.type = 1;
    snapshot.isStatic = true;
    snapshot.thickness = std::numeric_limits<double>::quiet_NaN();
    snapshot.curveGeometry = 9;
    s.restoreGeometrySnapshot(snapshot);
    EXPECT_EQ(s.dx, 4);
    EXPECT_EQ(s.type, 1);
    EXPECT_TRUE(s.isStatic);
    EXPECT_EQ(s.thickness, 3);
    EXPECT_EQ(s.curveGeometry, 2);
}

TEST(InitInkLocalSpaceOnLoad, LoadedDrawingsKeepTheirWorldPositions) {
    // The second limb starts at its parent's end, which the scale puts at (30, 30 + 1.5 x 40) =
    // (30, 90). The mapping has to allow for both parent and scale to hit the old positions.
    Figure f = figureAt({30, 30}, {limb(1, -1, 0, 40), limb(2, 1, 20, 0)}, 1.5);
    f.segments[1].drawingStrokes = {strokeThrough({{40, 90}, {90, 120}}, 3),
                                    strokeThrough({{60, 70}, {65, 130}})};
    const std::vector<QPointF> drawn = worldEnds(f, f.segments[1]);
    initInkLocalSpaceOnLoad(f, &Utilities::instance());
    const Segment& s = f.segments[1];
    ASSERT_TRUE(s.hasDrawingReferenceRect());
    EXPECT_EQ(s.type, Segment::Line);
    const std::vector<QPointF> mapped = worldEnds(f, s);
    ASSERT_EQ(mapped.size(), drawn.size());
    for (size_t i = 0; i < drawn.size(); ++i)
        expectNear(mapped[i], drawn[i], 1e-9);
    // The bare limb is left alone; nothing happens without utilities.
    EXPECT_FALSE(f.segments[0].inkLocalSpace);
    // The same kind of free drawing, but without the utilities it stays in world coordinates.
    Figure other = figureAt({0, 0}, {limb(1, -1, 0, 40)});
    other.segments[0].drawingStrokes = {strokeThrough({{0, 0}, {5, 5}})};
    initInkLocalSpaceOnLoad(other, nullptr);
    EXPECT_FALSE(other.segments[0].inkLocalSpace);
}

TEST(AlignSegmentToDrawing, AimsAtTheEndAnchorUnlessItCoincidesWithTheStart) {
    Figure f = figureAt({0, 0}, {limb(1, -1, 0, 5)}, 2.0);
    Segment& s = f.segments[0];
    s.updateAngleAndLength();
    s.type = 1;
    s.isStatic = true;
    // The bounds' bottom centre lies on the segment's start.
    s.drawingStrokes = {strokeThrough({{-10, -2.25}, {10, -2.25}}, 0)};
    alignSegmentToDrawing(f, s, &Utilities::instance());
    EXPECT_EQ(s.dy, 5);
    EXPECT_EQ(s.type, 1);

    s.drawingStrokes = {strokeThrough({{0, 0}, {0, 100}}, 0)};
    alignSegmentToDrawing(f, s, &Utilities::instance());
    EXPECT_DOUBLE_EQ(s.dx, 0);
    // The bottom centre is at y 100 + 2.25 in the world. Segment offsets are stored before
    // scaling, so the distance is divided by the figure's scale of 2.
    EXPECT_DOUBLE_EQ(s.dy, 102.25 / 2);
    EXPECT_DOUBLE_EQ(s.length, 102.25 / 2);
    EXPECT_EQ(s.type, Segment::Line);
    EXPECT_FALSE(s.isStatic);
}

// The map {3, 5} leads the snapshot of segment 3 to the segment whose id is now 5. The world
// distance of 40 becomes an offset of 20 at scale 2, and the old dy of 10 is dropped.
TEST(RestoreDrawingPlacements, WritesAnchorsAndAimsAtTheOldEnd) {
    Figure f = figureAt({0, 0}, {limb(5, -1, 0, 10)}, 2.0);
    f.segments[0].drawingStrokes = {strokeThrough({{0, 0}, {0, 10}})};
    DrawingPlacementSnapshot snapshot;
    snapshot.segmentId = 3;
    snapshot.worldStart = {0, 0};
    snapshot.worldEnd = {40, 0};
    snapshot.imageStart = {0.5, 0.1};
    snapshot.imageEnd = {0.5, 0.9};
    snapshot.inkRestBounds = QRectF(0, 0, 20, 50);
    snapshot.inkLocalSpace = true;
    snapshot.thickness = 2.5;
    restoreDrawingPlacements(f, &Utilities::instance(), {snapshot}, {{3, 5}});
    const Segment& s = f.segments[0];
    EXPECT_TRUE(s.hasDrawingReferenceRect());
    EXPECT_EQ(s.inkRestBounds(), QRectF(0, 0, 20, 50));
    EXPECT_EQ(s.imageEnd(), QPointF(0.5, 0.9));
    EXPECT_EQ(s.thickness, 2.5);
    EXPECT_EQ(s.dx, 20);
    EXPECT_EQ(s.dy, 0);
    EXPECT_EQ(s.length, 20);
}

TEST(RotateChildDrawings, TurnsFreeDescendantsAboutTheSegmentStart) {
    Figure f =
        figureAt({0, 0}, {limb(1, -1, 10, 0), limb(2, 1, 10, 0), limb(3, 2, 10, 0),
                          drawingLimb(4, 0, 10, {10, 10}, {strokeThrough({{0, 0}, {5, 0}})})});
    // Makes the local drawing a child of the turned segment as well, so that being local is the
    // only reason left for its strokes to stay as they are.
    f.segments[3].parent = 1;
    f.segments[1].drawingStrokes = {strokeThrough({{20, 0}, {30, 0}})};
    f.segments[2].drawingStrokes = {strokeThrough({{30, 0}, {40, 0}})};
    f.segments[0].drawingStrokes = {strokeThrough({{0, 0}, {10, 0}})};
    const Figure before = f;
    rotateChildDrawings(f, 1, pi / 2, &Utilities::instance());
    // Pivot: segment 1's start (the figure's location).
    expectNear(f.segments[1].drawingStrokes[0].cubics[0].p3, QPointF(0, 30));
    expectNear(f.segments[2].drawingStrokes[0].cubics[0].p0, QPointF(0, 30));
    // The turned segment's own strokes are left out, even though they are free; only its
    // descendants turn.
    EXPECT_EQ(f.segments[0].drawingStrokes, before.segments[0].drawingStrokes);
    EXPECT_EQ(f.segments[3].drawingStrokes, before.segments[3].drawingStrokes);
}

// Segments 1 and 2 name each other as parent, so a walk that did not remember where it had been
// would go round forever. Returning at all is the result that counts here.
TEST(RotateChildDrawings, EndsOnCyclicParents) {
    Figure f = figureAt({0, 0}, {limb(1, 2, 10, 0), limb(2, 1, 10, 0)});
    f.segments[1].drawingStrokes = {strokeThrough({{20, 0}, {30, 0}})};
    rotateChildDrawings(f, 1, 0.5, &Utilities::instance());
    rotateChildDrawings(f, 1, 0.5, nullptr);
    SUCCEED();
}

// Local strokes are relative to their rest bounds, so adding a world offset to them would shift
// them inside their own rectangle.
TEST(OffsetUnanchoredDrawings, MovesOnlyFreeDrawings) {
    Figure f =
        figureAt({0, 0}, {limb(1, -1, 10, 0),
                          drawingLimb(2, 0, 10, {10, 10}, {strokeThrough({{0, 0}, {5, 0}})})});
    f.segments[0].drawingStrokes = {strokeThrough({{0, 0}, {10, 0}})};
    offsetUnanchoredDrawings(f, {3, 4});
    EXPECT_EQ(f.segments[0].drawingStrokes[0].cubics[0].p0, QPointF(3, 4));
    EXPECT_EQ(f.segments[1].drawingStrokes[0].cubics[0].p0, QPointF(0, 0));
}

TEST(StrokeTransforms, RotationScaleAndSimilarity) {
    const std::vector<DrawingStroke> original{strokeThrough({{10, 0}, {20, 0}})};
    std::vector<DrawingStroke> strokes = original;
    // A turn this small is skipped altogether, which is why the strokes can be compared for exact
    // equality.
    rotateDrawingStrokes(strokes, {0, 0}, 1e-10);
    EXPECT_EQ(strokes, original);
    rotateDrawingStrokes(strokes, {10, 0}, pi);
    expectNear(strokes[0].cubics[0].p3, QPointF(0, 0));

    strokes = original;
    // The vector from the pivot goes from (10, 0) to (0, 20): a quarter turn and twice the length,
    // so (20, 0) lands on (0, 40).
    rotateScaleDrawingStrokes(strokes, {0, 0}, {10, 0}, {0, 20});
    expectNear(strokes[0].cubics[0].p0, QPointF(0, 20));
    expectNear(strokes[0].cubics[0].p3, QPointF(0, 40));
    // A starting vector of length zero gives neither an angle nor a factor, so the strokes stay
    // put.
    rotateScaleDrawingStrokes(strokes, {0, 0}, {0, 0}, {0, 20});
    expectNear(strokes[0].cubics[0].p3, QPointF(0, 40));

    strokes = original;
    // With both old points the same there is no axis to turn or scale from. Only the start's
    // movement counts, and here it is zero, although the new end differs.
    remapDrawingStrokes(strokes, {5, 5}, {5, 5}, {5, 5}, {9, 9});
    EXPECT_EQ(strokes, original);
    // The start moves by (1, 2), so the strokes do too: (10, 0) becomes (11, 2).
    remapDrawingStrokes(strokes, {5, 5}, {5, 5}, {6, 7}, {9, 9});
    EXPECT_EQ(strokes[0].cubics[0].p0, QPointF(11, 2));
    strokes = original;
    // An axis 10 long is mapped onto one 5 long that points to negative y. The first control
    // point, a third of the way along, follows to -5 / 3.
    remapDrawingStrokes(strokes, {10, 0}, {20, 0}, {0, 0}, {0, -5});
    expectNear(strokes[0].cubics[0].p0, QPointF(0, 0));
    expectNear(strokes[0].cubics[0].p3, QPointF(0, -5));
    expectNear(strokes[0].cubics[0].cp1, QPointF(0, -5.0 / 3));
}

TEST(Angles, WrapPolarAndVector) {
    EXPECT_NEAR(wrapAngleDelta(0, 3 * pi / 2), -pi / 2, 1e-12);
    // An exact half turn comes back as -pi here, not as +pi.
    EXPECT_NEAR(wrapAngleDelta(pi / 2, -pi / 2), -pi, 1e-12);
    EXPECT_NEAR(wrapAngleDelta(0.2, 0.5), 0.3, 1e-12);
    // The second argument only supplies the direction when the vector is zero; the length stays 0.
    // The case with (-3, 0) shows that a real vector wins over it.
    const PolarVector p = vectorToPolar({0, 0}, {0, 1});
    EXPECT_NEAR(p.angle, pi / 2, 1e-12);
    EXPECT_EQ(p.length, 0);
    EXPECT_EQ(vectorToPolar({0, 0}, {0, 0}).angle, 0);
    EXPECT_NEAR(vectorToPolar({-3, 0}, {0, 1}).angle, pi, 1e-12);
    expectNear(polarToVector(pi / 2, 2), QPointF(0, 2));
}

TEST(DrawingPredicates, SegmentsAndFigures) {
    Segment bare = limb(1, -1, 10, 0);
    Segment drawn = bare;
    drawn.drawingStrokes = {strokeThrough({{0, 0}, {1, 1}})};
    Segment placeholder = bare;
    placeholder.polyfillPlaceholder = true;
    Segment image = bare;
    image.imageGroupId = 3;
    Segment shape = bare;
    shape.type = 2;
    struct Case {
        const Segment* segment;
        bool accepts, emptyTarget, bareLimb, noStrokes, drawing;
    };
    // The predicates are not opposites of each other. The placeholder has no strokes, yet is
    // neither an empty target nor a bare limb, while the image segment is an empty target that
    // accepts no strokes.
    for (const Case c :
         {Case{&bare, true, true, true, true, false}, Case{&drawn, true, false, false, false, true},
          Case{&placeholder, false, false, false, true, false},
          Case{&image, false, true, false, true, false},
          Case{&shape, false, true, false, true, false}}) {
        EXPECT_EQ(c.segment->acceptsDrawingStrokes(), c.accepts);
        EXPECT_EQ(c.segment->isEmptyDrawingTarget(), c.emptyTarget);
        EXPECT_EQ(c.segment->isBareLimb(), c.bareLimb);
        EXPECT_EQ(c.segment->hasNoDrawingStrokes(), c.noStrokes);
        EXPECT_EQ(isDrawingSegment(*c.segment), c.drawing);
    }
    // The same type refused strokes while it was empty; having some already makes it accept more.
    Segment drawnShape = shape;
    drawnShape.drawingStrokes = drawn.drawingStrokes;
    EXPECT_TRUE(drawnShape.acceptsDrawingStrokes());

    Figure f = figureAt({0, 0}, {bare, drawn});
    f.segments[1].id = 2;
    EXPECT_TRUE(figureHasDrawingStrokes(f));
    EXPECT_TRUE(f.hasBareSegment());
    EXPECT_FALSE(f.hasOnlyBareSegments());
    // A figure without segments does not count as having only bare ones.
    EXPECT_FALSE(figureAt({0, 0}, {}).hasOnlyBareSegments());
    EXPECT_TRUE(figureAt({0, 0}, {bare}).hasOnlyBareSegments());
    EXPECT_FALSE(figureHasDrawingStrokes(figureAt({0, 0}, {bare})));

    // Targets: the named segment, else the first drawing segment.
    EXPECT_EQ(f.drawingTargetSegment(1), &f.segments[0]);
    // Neither -1 nor the unknown id 99 names a segment, so the choice falls to the first one that
    // holds a drawing and skips the bare segment before it.
    EXPECT_EQ(f.drawingTargetSegment(-1), &f.segments[1]);
    EXPECT_EQ(f.drawingTargetSegment(99), &f.segments[1]);
    // A named segment that does not accept strokes is passed over in the same way.
    f.segments[0].polyfillPlaceholder = true;
    EXPECT_EQ(f.drawingTargetSegment(1), &f.segments[1]);
    EXPECT_EQ(figureAt({0, 0}, {bare}).drawingTargetSegment(-1), nullptr);
}

TEST(UpdateDrawingSegmentAnchors, SetsUpAFreeDrawingOrResyncsALocalOne) {
    Figure f = figureAt({0, 0}, {limb(1, -1, 0, 50)});
    Segment& s = f.segments[0];
    s.drawingStrokes = {strokeThrough({{0, 0}, {0, 60}}, 2)};
    updateDrawingSegmentAnchors(f, s, nullptr);
    EXPECT_FALSE(s.inkLocalSpace);
    updateDrawingSegmentAnchors(f, s, &Utilities::instance());
    ASSERT_TRUE(s.hasDrawingReferenceRect());
    const QRectF rest = s.inkRestBounds();
    // Moves the last point outside the rest bounds, so the second update has something to correct.
    s.drawingStrokes[0].cubics[0].p3 += QPointF(0, 30);
    updateDrawingSegmentAnchors(f, s, &Utilities::instance());
    EXPECT_GT(s.inkRestBounds().height(), rest.height());
    // The update just before has already fitted the bounds, so a refresh finds nothing to do and
    // returns false.
    EXPECT_TRUE(refreshDrawingSegment(f, s, &Utilities::instance()) == false);
}

TEST(AllDrawingSegments, RefreshAndAlignReachEveryDrawingSegmentAndNothingElse) {
    const Utilities* u = &Utilities::instance();
    Figure f = figureAt({0, 0}, {limb(1, -1, 0, 50), limb(2, 1, 0, 50), limb(3, 2, 0, 30)});
    for (Segment& s : f.segments)
        s.updateAngleAndLength();
    // Segment 1 in ink local space, drawn on since its rest bounds were taken.
    Segment& local = f.segments[0];
    local.drawingStrokes = {strokeThrough({{0, 0}, {0, 60}}, 2)};
    updateDrawingSegmentAnchors(f, local, u);
    ASSERT_TRUE(local.hasDrawingReferenceRect());
    const QRectF rest = local.inkRestBounds();
    local.drawingStrokes[0].cubics[0].p3 += QPointF(0, 30);
    // Segment 2 holds a world-space drawing down to y 120.
    Segment& worldSpace = f.segments[1];
    worldSpace.drawingStrokes = {strokeThrough({{0, 50}, {0, 120}}, 0)};
    // Set to something else first, so that the change to Line by the alignment can be seen.
    worldSpace.type = 1;
    // A copy, not a reference, so it keeps the values from before the calls.
    const Segment bare = f.segments[2];
    // Compares offsets and not world positions: segment 3 hangs on segment 2, whose end moves
    // during the alignment.
    const auto unchanged = [&](const Segment& s) {
        EXPECT_EQ(s.dx, bare.dx);
        EXPECT_EQ(s.dy, bare.dy);
        EXPECT_EQ(s.type, bare.type);
        EXPECT_FALSE(s.hasDrawingReferenceRect());
    };

    refreshAllDrawingSegments(f, nullptr);
    EXPECT_EQ(local.inkRestBounds(), rest);
    refreshAllDrawingSegments(f, u);
    EXPECT_GT(local.inkRestBounds().height(), rest.height());
    EXPECT_FALSE(worldSpace.hasDrawingReferenceRect()) << "a world-space drawing is not refreshed";
    unchanged(f.segments[2]);

    alignSegmentsToDrawings(f, u);
    // Aimed at the bottom centre of the drawing's bounds, just below its end.
    const QPointF end = Utilities::instance().segmentPosition(f, worldSpace);
    EXPECT_NEAR(end.x(), 0, 1e-9);
    EXPECT_GE(end.y(), 120);
    EXPECT_LT(end.y(), 125);
    // The segment points straight down, so its length and its dy are the same.
    EXPECT_DOUBLE_EQ(worldSpace.length, worldSpace.dy);
    EXPECT_EQ(worldSpace.type, Segment::Line);
    unchanged(f.segments[2]);
}

} // namespace
