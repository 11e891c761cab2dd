/*
 * Tests adding a drawn stroke to a figure and keeping stroke ids when a drawing is replaced. A
 * stroke comes in with world coordinates and is stored in the drawing space of a segment, so
 * several tests map it back with expectInWorld and compare it with what was drawn. The id tests
 * pair old strokes with new ones, first by equal id and then by distance. The last test checks the
 * bounds of a segment's drawing against values worked out by hand.
 */
#include "FigureFixtures.h"

#include "brushes/DrawingSegmentBounds.h"
#include "geometry/DrawingAnchors.h"
#include "geometry/DrawingSegments.h"
#include "geometry/FigureDrawingStrokes.h"
#include "geometry/Utilities.h"

#include <gtest/gtest.h>

#include <cmath>

using fixtures::drawingLimb;
using fixtures::figureAt;
using fixtures::limb;
using fixtures::strokeThrough;

namespace {

void expectNear(const QPointF& a, const QPointF& b, double tolerance = 1e-7) {
    EXPECT_NEAR(a.x(), b.x(), tolerance) << "x";
    EXPECT_NEAR(a.y(), b.y(), tolerance) << "y";
}

// Every point of the stroke as it lies in the world now.
void expectInWorld(const Figure& f, const Segment& s, size_t index, const DrawingStroke& drawn) {
    const std::vector<DrawingStroke> world = drawingStrokesInWorld(f, s, &Utilities::instance());
    // Index and piece count are asserted before they are used for access. A failed ASSERT leaves
    // only this helper, so the calling test goes on.
    ASSERT_LT(index, world.size());
    ASSERT_EQ(world[index].cubics.size(), drawn.cubics.size());
    for (size_t i = 0; i < drawn.cubics.size(); ++i) {
        expectNear(world[index].cubics[i].p0, drawn.cubics[i].p0);
        expectNear(world[index].cubics[i].cp1, drawn.cubics[i].cp1);
        expectNear(world[index].cubics[i].cp2, drawn.cubics[i].cp2);
        expectNear(world[index].cubics[i].p3, drawn.cubics[i].p3);
    }
}

const DrawingStroke wave = strokeThrough({{130, 60}, {160, 90}, {140, 130}, {170, 150}}, 6);

TEST(AddDrawingStroke, WithoutSegmentsOrUtilitiesCreatesARootSegment) {
    Figure f = figureAt({0, 0}, {});
    // With no segment to hold the stroke, one is made with id 1 and parent -1, and the stroke ends
    // up with an id.
    addDrawingStroke(f, wave);
    ASSERT_EQ(f.segments.size(), 1u);
    const Segment& s = f.segments[0];
    EXPECT_EQ(s.id, 1);
    EXPECT_EQ(s.parent, -1);
    EXPECT_EQ(s.thickness, 1);
    ASSERT_EQ(s.drawingStrokes.size(), 1u);
    EXPECT_FALSE(s.drawingStrokes[0].strokeId.isEmpty());
    EXPECT_TRUE(s.hasDrawingReferenceRect());
    // The figure sits at the centre of the drawing, which maps back onto itself.
    const QRectF bounds = drawingSegmentWorldBounds(f, s);
    expectNear(f.location, bounds.center(), 1e-6);
    expectInWorld(f, s, 0, wave);
}

TEST(AddDrawingStroke, FirstStrokeOnABareLimbGoesAlongItsAxis) {
    struct Case {
        double dx, dy;
        bool flipH, flipV;
        double scale;
    };
    for (const Case c : {Case{0, 100, false, false, 1}, Case{60, -80, false, false, 1.5},
                         Case{-40, 30, true, false, 0.5}, Case{70, 70, false, true, 2}}) {
        SCOPED_TRACE(testing::Message() << c.dx << " " << c.dy);
        Figure f = figureAt({100, 50}, {limb(1, -1, c.dx, c.dy), limb(2, 1, 10, 0)}, c.scale);
        // The reference points into f.segments, so it stays valid only as long as adding a stroke
        // does not grow that vector.
        Segment& s = f.segments[0];
        s.updateAngleAndLength();
        s.flippedH = c.flipH;
        s.flippedV = c.flipV;
        s.thickness = 3;
        // The first stroke resets the thickness from 3 to 1 but must leave dx and dy alone, so the
        // old values are kept for comparison.
        const Segment before = s;
        addDrawingStroke(f, wave, nullptr, 1);
        ASSERT_TRUE(s.hasDrawingReferenceRect());
        EXPECT_EQ(s.thickness, 1);
        EXPECT_EQ(s.dx, before.dx);
        EXPECT_EQ(s.dy, before.dy);
        // Equal x means that the limb's axis runs vertically in drawing space, whichever way the
        // limb points in the figure.
        EXPECT_EQ(s.imageStart().x(), s.imageEnd().x());
        expectInWorld(f, s, 0, wave);
        // A second stroke goes into the same drawing space and maps back too.
        const DrawingStroke more = strokeThrough({{90, 40}, {60, 20}}, 2);
        addDrawingStroke(f, more, &Utilities::instance(), 1);
        ASSERT_EQ(s.drawingStrokes.size(), 2u);
        // The first stroke is checked again because a change of the drawing space for the second
        // one would move it too.
        expectInWorld(f, s, 0, wave);
        expectInWorld(f, s, 1, more);
    }
}

TEST(AddDrawingStroke, MappedStrokesSurviveTaperAndThickness) {
    Figure f = figureAt({0, 0},
                        {drawingLimb(1, 0, 200, {40, 100}, {strokeThrough({{20, 0}, {20, 100}})})});
    Segment& s = f.segments[0];
    // Taper and thickness are set before the stroke is added; whatever they do to the segment, the
    // stroke must come back to the points where it was drawn.
    s.setTaperMiddle(0.4);
    s.thickness = 2;
    addDrawingStroke(f, strokeThrough({{-10, 30}, {12, 90}, {5, 160}}), nullptr, 1);
    ASSERT_EQ(s.drawingStrokes.size(), 2u);
    expectInWorld(f, s, 1, strokeThrough({{-10, 30}, {12, 90}, {5, 160}}));
}

TEST(AddDrawingStroke, ImageSegmentsAndPlaceholders) {
    // An image segment takes the stroke but not along its axis.
    Figure image = figureAt({0, 0}, {limb(1, -1, 0, 100)});
    image.segments[0].imageGroupId = 4;
    image.segments[0].updateAngleAndLength();
    addDrawingStroke(image, strokeThrough({{0, 10}, {0, 90}}, 2), nullptr, 1);
    const Segment& s = image.segments[0];
    ASSERT_TRUE(s.hasDrawingReferenceRect());
    // The stroke is vertical with thickness 2, so its points add nothing to the 6; that is the
    // thickness and the room around it.
    EXPECT_EQ(s.inkRestBounds().width(), 6);
    expectInWorld(image, s, 0, strokeThrough({{0, 10}, {0, 90}}));

    // A placeholder target falls back to the first segment with strokes.
    Figure f = figureAt({0, 0}, {limb(1, -1, 0, 100), limb(2, -1, 0, 100)});
    f.segments[0].polyfillPlaceholder = true;
    f.segments[1].drawingStrokes = {strokeThrough({{0, 0}, {5, 5}}, 1, "old")};
    // Segment 1 is asked for but is a placeholder, so the stroke goes behind "old" in segment 2.
    addDrawingStroke(f, strokeThrough({{1, 1}, {2, 2}}, 1, "new"), nullptr, 1);
    EXPECT_TRUE(f.segments[0].drawingStrokes.empty());
    ASSERT_EQ(f.segments[1].drawingStrokes.size(), 2u);
    EXPECT_EQ(f.segments[1].drawingStrokes[1].strokeId, "new");
}

TEST(AddDrawingStroke, InsertionPlaces) {
    Figure f = figureAt(
        {0, 0}, {drawingLimb(1, 0, 100, {40, 100}, {strokeThrough({{20, 0}, {20, 100}}, 1, "a")})});
    // The list grows from "a" to "front", "a", then index 1 puts "at1" between them, and index 9,
    // beyond the end, puts the last stroke behind the others.
    addDrawingStroke(f, strokeThrough({{0, 10}, {0, 20}}, 1, "front"), nullptr, 1, true);
    addDrawingStroke(f, strokeThrough({{0, 10}, {0, 20}}, 1, "at1"), nullptr, 1, true, 1);
    addDrawingStroke(f, strokeThrough({{0, 10}, {0, 20}}, 1, "end"), nullptr, 1, false, 9);
    std::vector<QString> ids;
    for (const DrawingStroke& s : f.segments[0].drawingStrokes)
        ids.push_back(s.strokeId);
    EXPECT_EQ(ids, (std::vector<QString>{"front", "at1", "a", "end"}));
}

TEST(CarryStrokeIds, NearestWithinTwiceTheChordPlus80) {
    // A stroke with chord 10: within 2 x 10 + 80 = 100 it takes the id.
    for (const auto& [offset, keeps] : {std::pair{100.0, true}, std::pair{101.0, false}}) {
        Segment old;
        old.drawingStrokes = {strokeThrough({{0, 0}, {10, 0}}, 1, "old")};
        Segment fresh;
        fresh.drawingStrokes = {strokeThrough({{offset, 0}, {offset + 10, 0}})};
        // The new stroke ends up with an id on both sides of the limit: the old one at distance
        // 100, another one at 101.
        carryStrokeIds(old, fresh);
        EXPECT_EQ(fresh.drawingStrokes[0].strokeId == "old", keeps) << offset;
        EXPECT_FALSE(fresh.drawingStrokes[0].strokeId.isEmpty());
    }
}

TEST(CarryStrokeIds, ExactIdsFirstThenOnlyTheNearer) {
    Segment old;
    old.drawingStrokes = {strokeThrough({{0, 0}, {10, 0}}, 1, "a"),
                          strokeThrough({{500, 0}, {510, 0}}, 1, "b")};
    Segment fresh;
    // The first new stroke is 40 from "a" and the second only 2. Both are within 100, but the
    // nearer one takes the id although it comes later in the list. The third is 400 from its match
    // and gets "b" by equal id alone.
    fresh.drawingStrokes = {strokeThrough({{40, 0}, {50, 0}}), strokeThrough({{2, 0}, {12, 0}}),
                            strokeThrough({{900, 0}, {910, 0}}, 1, "b")};
    carryStrokeIds(old, fresh);
    EXPECT_NE(fresh.drawingStrokes[0].strokeId, "a");
    EXPECT_FALSE(fresh.drawingStrokes[0].strokeId.isEmpty());
    EXPECT_EQ(fresh.drawingStrokes[1].strokeId, "a");
    EXPECT_EQ(fresh.drawingStrokes[2].strokeId, "b");

    // Old strokes without ids still pass on one, shared by nothing else.
    Segment idless;
    idless.drawingStrokes = {strokeThrough({{0, 0}, {10, 0}})};
    Segment next;
    next.drawingStrokes = {strokeThrough({{1, 0}, {11, 0}}), strokeThrough({{3, 0}, {13, 0}})};
    // Both new strokes lie near the old one, at 1 and 3, and must not end up sharing the id it
    // passes on.
    carryStrokeIds(idless, next);
    EXPECT_FALSE(next.drawingStrokes[0].strokeId.isEmpty());
    EXPECT_NE(next.drawingStrokes[0].strokeId, next.drawingStrokes[1].strokeId);
}

TEST(CarryStrokeIds, AStrokeWithItsOwnIdKeepsIt) {
    // "a" is gone from the new version; the nearest new stroke has an id of
    // its own and keeps it, the id-less one beside it takes "a".
    Segment old;
    old.drawingStrokes = {strokeThrough({{0, 0}, {10, 0}}, 1, "a")};
    Segment fresh;
    fresh.drawingStrokes = {strokeThrough({{1, 0}, {11, 0}}, 1, "own"),
                            strokeThrough({{4, 0}, {14, 0}})};
    carryStrokeIds(old, fresh);
    EXPECT_EQ(fresh.drawingStrokes[0].strokeId, "own");
    EXPECT_EQ(fresh.drawingStrokes[1].strokeId, "a");
}

TEST(CarryDrawingStrokeIds, SegmentBySegment) {
    Figure old = figureAt({0, 0}, {limb(1, -1, 0, 10), limb(2, -1, 0, 10)});
    old.segments[0].drawingStrokes = {strokeThrough({{0, 0}, {10, 0}}, 1, "one")};
    old.segments[1].drawingStrokes = {strokeThrough({{0, 0}, {10, 0}}, 1, "two")};
    // Segments are matched by id and not by position: segment 2 is second in the old figure and
    // first here. Segment 3 has no old partner, so its stroke gets an id other than "one",
    // although a stroke of that id lies just as near.
    Figure fresh = figureAt({0, 0}, {limb(2, -1, 0, 10), limb(3, -1, 0, 10)});
    fresh.segments[0].drawingStrokes = {strokeThrough({{1, 0}, {11, 0}})};
    fresh.segments[1].drawingStrokes = {strokeThrough({{1, 0}, {11, 0}})};
    carryDrawingStrokeIds(fresh, old);
    EXPECT_EQ(fresh.segments[0].drawingStrokes[0].strokeId, "two");
    EXPECT_FALSE(fresh.segments[1].drawingStrokes[0].strokeId.isEmpty());
    EXPECT_NE(fresh.segments[1].drawingStrokes[0].strokeId, "one");
}

TEST(DrawingSegmentBounds, AnchorsInkAndMargins) {
    Figure f = figureAt({0, 0}, {limb(1, -1, 0, 100)});
    // A limb without a drawing has no bounds, which is reported as a null rectangle.
    EXPECT_TRUE(drawingSegmentBounds(f, f.segments[0]).isNull());
    f = figureAt({0, 0},
                 {drawingLimb(1, 0, 100, {40, 100}, {strokeThrough({{20, 30}, {20, 60}}, 4)})});
    const QRectF b = drawingSegmentBounds(f, f.segments[0]);
    // The anchor squares reach 8 beyond the anchors (20, 0) and (20, 100),
    // and the margin is 8 + 4 more.
    EXPECT_NEAR(b.top(), -20, 1e-9);
    EXPECT_NEAR(b.bottom(), 120, 1e-9);
    // Sideways, 8 + 12 on both sides of x = 20 gives 0 to 40, just as it gives -20 to 120 along
    // the axis. The ink between y 30 and 60 lies well inside and changes nothing.
    EXPECT_NEAR(b.left(), 0, 1e-9);
    EXPECT_NEAR(b.right(), 40, 1e-9);

    // Stamp dabs count with their own size; wobble is the same every time.
    f.segments[0].drawingStrokes[0].setBrushSettings(StrokeBrushSettings{});
    f.segments[0].drawingStrokes[0].brush.edit().brushIndex = 100;
    f.wobble = true;
    EXPECT_EQ(drawingSegmentBounds(f, f.segments[0]), drawingSegmentBounds(f, f.segments[0]));
    // This is the rectangle from before, 40 wide and 140 high from (0, -20); the other brush and
    // the wobble may enlarge it but not cut into it.
    EXPECT_TRUE(drawingSegmentBounds(f, f.segments[0]).contains(QRectF(0, -20, 40, 140)));
}

} // namespace
