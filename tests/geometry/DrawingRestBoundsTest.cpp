/*
 * Checks how the rest bounds of a drawing, a rectangle at the origin that holds its strokes, are
 * measured, moved, grown and shrunk while the start and end anchors are stored as fractions of
 * that rectangle. Many cases start from a drawing that fits its bounds exactly, disturb one thing,
 * make one call and then compare the rectangle, the strokes and the anchors. The edit guard and
 * the anchor insert hook are set through free functions and stay set after the call, so a test
 * that sets one has to clear it before it ends.
 */
#include "FigureFixtures.h"

#include "geometry/DrawingRestBounds.h"
#include "geometry/StrokeEditGuard.h"
#include "geometry/Utilities.h"

#include <gtest/gtest.h>

using fixtures::drawingLimb;
using fixtures::figureAt;
using fixtures::strokeThrough;

namespace {

// A drawing of one horizontal stroke whose rest bounds are exactly its bounds,
// with the anchors well inside them.
struct FittedDrawing {
    Figure figure;

    // Ink 4 wide adds 2 + 2 on each side of the 50 long stroke, so the rest bounds come out as 58
    // x 8 and the first point lands on (4, 4).
    FittedDrawing() {
        figure = figureAt(
            {0, 0}, {drawingLimb(1, 0, 50, {1, 1}, {strokeThrough({{10, 20}, {60, 20}}, 4)})});
        Segment& s = segment();
        QRectF rest = drawingStrokesBounds(figure, s.drawingStrokes, &s);
        // The strokes have to move while rest still holds the measured corner; after moveTopLeft
        // the offset would be zero and the ink would stay outside its bounds.
        translateDrawingStrokes(s.drawingStrokes, -rest.topLeft());
        rest.moveTopLeft({0, 0});
        s.setInkRestBounds(rest);
        // At height 8 the anchors lie at y 1.6 and 6.4. That leaves more than the 1 unit a resync
        // keeps around an anchor, so the anchors alone do not make it widen the bounds.
        s.setImageStart({0.5, 0.2});
        s.setImageEnd({0.5, 0.8});
    }
    // Looks the segment up on each call, so it still finds the right one after segments have been
    // added to the figure.
    Segment& segment() { return figure.segments[0]; }
};

// Holds the stroke edit guard active for one block. Clearing it in the destructor keeps it from
// blocking the tests that run afterwards in the same process.
class StrokeEditGuardScope {
public:
    StrokeEditGuardScope() {
        setStrokeEditGuard([] { return true; });
    }
    ~StrokeEditGuardScope() { setStrokeEditGuard({}); }
};

TEST(DrawingStrokesBounds, GrowsEachPieceByHalfItsInkAndTwoAround) {
    const Figure f = figureAt({0, 0}, {}, 2.0, 10.0);
    // Thickness 3 at scale 2: ink 6 wide, so 3 on each side, then 2 more.
    const QRectF b = drawingStrokesBounds(f, {strokeThrough({{0, 0}, {100, 0}}, 3)});
    EXPECT_DOUBLE_EQ(b.left(), -5);
    EXPECT_DOUBLE_EQ(b.top(), -5);
    EXPECT_DOUBLE_EQ(b.right(), 105);
    EXPECT_DOUBLE_EQ(b.bottom(), 5);
    // No strokes give a null rectangle, not one made of margins.
    EXPECT_TRUE(drawingStrokesBounds(f, {}).isNull());
}

// A stroke of no length and thickness 0 still counts as 0.5 wide: 0.25 + 2 on each side makes 4.5.
TEST(DrawingStrokesBounds, DotIsAtLeastHalfAPixelPlusMargins) {
    const Figure f = figureAt({0, 0}, {});
    DrawingStroke dot = strokeThrough({{5, 5}, {5, 5}}, 0);
    const QRectF b = drawingStrokesBounds(f, {dot});
    EXPECT_NEAR(b.width(), 4.5, 1e-9);
    EXPECT_NEAR(b.height(), 4.5, 1e-9);
    EXPECT_EQ(b.center(), QPointF(5, 5));
}

TEST(DrawingStrokesBounds, HolesCountAtHalfAPixel) {
    const Figure f = figureAt({0, 0}, {});
    DrawingStroke stroke = strokeThrough({{0, 0}, {1, 0}}, 0);
    // Only the cubics go into the hole, and they reach beyond the outline, so the right and bottom
    // edges come from the hole: 60 + 0.25 + 2 and 50 + 0.25 + 2.
    stroke.holes.push_back(strokeThrough({{50, 50}, {60, 50}}).cubics);
    const QRectF b = drawingStrokesBounds(f, {stroke});
    EXPECT_DOUBLE_EQ(b.right(), 62.25);
    EXPECT_DOUBLE_EQ(b.bottom(), 52.25);
}

TEST(RebaseDrawingRestBounds, MovesStrokesAndKeepsAnchorPositions) {
    FittedDrawing d;
    Segment& s = d.segment();
    const QRectF old = s.inkRestBounds();
    const QPointF startBefore(old.width() * s.imageStart().x(), old.height() * s.imageStart().y());
    const QPointF firstPoint = s.drawingStrokes[0].cubics[0].p0;
    // Given in the old local coordinates. The corner at (-10, -5) becomes the new origin, so the
    // strokes shift by (10, 5).
    const QRectF wider(-10, -5, old.width() + 20, old.height() + 10);
    ASSERT_TRUE(rebaseDrawingRestBounds(s, wider, old));
    EXPECT_EQ(s.inkRestBounds(), QRectF(0, 0, wider.width(), wider.height()));
    EXPECT_EQ(s.drawingStrokes[0].cubics[0].p0, firstPoint + QPointF(10, 5));
    const QPointF startAfter(s.inkRestBounds().width() * s.imageStart().x(),
                             s.inkRestBounds().height() * s.imageStart().y());
    // The stored fraction has to change for the anchor to stay on the same spot of the drawing: y
    // 1.6 of 8 becomes 6.6 of 18.
    EXPECT_NEAR(startAfter.x(), startBefore.x() + 10, 1e-9);
    EXPECT_NEAR(startAfter.y(), startBefore.y() + 5, 1e-9);
}

TEST(RebaseDrawingRestBounds, RefusesUnusableRectsAndWhileGuarded) {
    FittedDrawing d;
    Segment& s = d.segment();
    const Segment before = s;
    const QRectF old = s.inkRestBounds();
    EXPECT_FALSE(rebaseDrawingRestBounds(s, QRectF(0, 0, 0.001, 50), old));
    EXPECT_FALSE(rebaseDrawingRestBounds(s, QRectF(0, 0, 50, 0.001), old));
    // The old rectangle has to be usable too, since the anchor fractions are read against it.
    EXPECT_FALSE(rebaseDrawingRestBounds(s, QRectF(0, 0, 50, 50), QRectF()));
    {
        StrokeEditGuardScope guard;
        EXPECT_TRUE(strokeEditGuardActive());
        EXPECT_FALSE(rebaseDrawingRestBounds(s, QRectF(-5, -5, 100, 100), old));
    }
    EXPECT_FALSE(strokeEditGuardActive());
    // Comparing the whole segment shows that a refused call leaves nothing half written.
    EXPECT_EQ(s, before);
}

// The tolerance lies between 0.0005 and 0.01. A drawing that sticks out by less keeps its bounds
// exactly, so tiny rounding differences do not cause a rebase.
TEST(ResyncDrawingRestBounds, OnlyWhenTheDrawingLeavesBeyondTolerance) {
    struct Case {
        double shift;
        bool rebased;
    };
    for (const Case c : {Case{0, false}, Case{-0.0005, false}, Case{-0.01, true}}) {
        FittedDrawing d;
        Segment& s = d.segment();
        const QRectF old = s.inkRestBounds();
        const QPointF start = s.drawingStrokes[0].cubics[0].p0;
        translateDrawingStrokes(s.drawingStrokes, {c.shift, 0});
        EXPECT_EQ(resyncDrawingRestBounds(d.figure, s), c.rebased) << c.shift;
        EXPECT_EQ(s.inkRestBounds().topLeft(), QPointF(0, 0));
        // Rebased onto the moved ink: the same size, the strokes back in place.
        EXPECT_NEAR(s.inkRestBounds().width(), old.width(), 1e-9);
        if (c.rebased)
            EXPECT_NEAR(s.drawingStrokes[0].cubics[0].p0.x(), start.x(), 1e-9);
        else
            EXPECT_EQ(s.inkRestBounds(), old);
    }
}

TEST(ResyncDrawingRestBounds, GrowsToTakeInAMovedAnchor) {
    FittedDrawing d;
    Segment& s = d.segment();
    const double h = s.inkRestBounds().height();
    // With h = 8 the anchor is at y -8. One unit more puts the new top at -9, and the bottom stays
    // at 8, so the height becomes 17 = 2 x 8 + 1.
    s.setImageStart({0.5, -1.0}); // h above the top
    ASSERT_TRUE(resyncDrawingRestBounds(d.figure, s));
    // The anchor plus 1 sits inside: it lies 1 below the new top.
    EXPECT_NEAR(s.inkRestBounds().height() * s.imageStart().y(), 1.0, 1e-9);
    EXPECT_NEAR(s.inkRestBounds().height(), 2 * h + 1, 1e-9);
}

TEST(FitDrawingReferenceRects, RefitsEveryDrawnSegmentOnlyWithTheUtilities) {
    FittedDrawing d;
    d.figure.segments.push_back(d.segment());
    d.figure.segments[1].id = 2;
    // Both segments get an anchor above their bounds, so a refit that stopped after the first one
    // would show.
    for (Segment& s : d.figure.segments)
        s.setImageStart({0.5, -1.0});
    const QRectF old = d.segment().inkRestBounds();
    fitDrawingReferenceRects(d.figure, nullptr);
    EXPECT_EQ(d.segment().inkRestBounds(), old) << "nothing without the utilities";
    fitDrawingReferenceRects(d.figure, &Utilities::instance());
    for (const Segment& s : d.figure.segments)
        EXPECT_GT(s.inkRestBounds().height(), old.height()) << s.id;
}

// Strokes that are still in world coordinates have no rest bounds to compare with, so the call
// reports no change.
TEST(ResyncDrawingRestBounds, NothingOutsideInkLocalSpace) {
    Figure f = figureAt({0, 0}, {fixtures::limb(1, -1, 0, 50)});
    f.segments[0].drawingStrokes = {strokeThrough({{0, 0}, {10, 0}})};
    EXPECT_FALSE(resyncDrawingRestBounds(f, f.segments[0]));
}

TEST(ResyncInkRestBounds, ShrinksOnlyWhenAsked) {
    for (bool shrink : {false, true}) {
        FittedDrawing d;
        Segment& s = d.segment();
        const QRectF tight = s.inkRestBounds();
        // 5 units of room on every side.
        s.setInkRestBounds(QRectF(0, 0, tight.width() + 10, tight.height() + 10));
        translateDrawingStrokes(s.drawingStrokes, {5, 5});
        EXPECT_EQ(resyncInkRestBoundsIfNeeded(d.figure, s, &Utilities::instance(), shrink), shrink);
        if (shrink) {
            EXPECT_NEAR(s.inkRestBounds().width(), tight.width(), 1e-9);
            EXPECT_NEAR(s.inkRestBounds().height(), tight.height(), 1e-9);
        } else {
            EXPECT_NEAR(s.inkRestBounds().width(), tight.width() + 10, 1e-9);
        }
    }
}

TEST(InitInkLocalSpaceFromBounds, MovesTheDrawingToTheOriginOfItsBounds) {
    Figure f = figureAt({0, 0}, {fixtures::limb(1, -1, 0, 50)});
    Segment& s = f.segments[0];
    s.drawingStrokes = {strokeThrough({{100, 200}, {150, 200}}, 2)};
    s.setImageStart({0.25, 0.75});
    initInkLocalSpaceFromBounds(f, s);
    ASSERT_TRUE(s.hasDrawingReferenceRect());
    // Half the ink plus 2 is 3, so the measured bounds start at (97, 197) and the first point ends
    // up at (3, 3).
    EXPECT_EQ(s.inkRestBounds(), QRectF(0, 0, 56, 6));
    EXPECT_EQ(s.drawingStrokes[0].cubics[0].p0, QPointF(3, 3));
    EXPECT_EQ(s.imageStart(), QPointF(0.25, 0.75));
    // A second call changes nothing: the segment is in ink local space.
    const Segment once = s;
    initInkLocalSpaceFromBounds(f, s);
    EXPECT_EQ(s, once);
}

TEST(InitDrawingAnchorFractions, StartAtTheSegmentBaseAndEndAtTheBottomCentre) {
    Figure f = figureAt({20, 10}, {fixtures::limb(1, -1, 0, 50)});
    Segment& s = f.segments[0];
    s.drawingStrokes = {strokeThrough({{0, 0}, {40, 0}, {40, 40}}, 0)};
    // Bounds (0..40 grown by 0.25, then 2): left and top -2.25, size 44.5.
    initDrawingAnchorFractions(f, s, &Utilities::instance());
    // The base is the figure's location (20, 10), measured from the corner at (-2.25, -2.25):
    // 22.25 across and 12.25 down.
    EXPECT_NEAR(s.imageStart().x(), 22.25 / 44.5, 1e-12);
    EXPECT_NEAR(s.imageStart().y(), 12.25 / 44.5, 1e-12);
    EXPECT_EQ(s.imageEnd(), QPointF(0.5, 1.0));

    s.setImageStart({0.1, 0.1});
    // Without the utilities the anchors keep the values they had.
    initDrawingAnchorFractions(f, s, nullptr);
    EXPECT_EQ(s.imageStart(), QPointF(0.1, 0.1));
}

TEST(AnchorFractions, PointInRectAndUnitSquare) {
    EXPECT_EQ(anchorPointInRect({0.5, 1}, QRectF(10, 20, 40, 60)), QPointF(30, 80));
    // A rectangle without width gives its centre, whatever the fraction: y is 20 + 60 / 2, not the
    // top edge at 20.
    EXPECT_EQ(anchorPointInRect({0, 0}, QRectF(10, 20, 0, 60)), QPointF(10, 50));
    // The square is widened by 0.001 on each side, and that limit itself still counts as inside.
    EXPECT_TRUE(isInsideUnitSquare({-0.001, 1.001}));
    EXPECT_FALSE(isInsideUnitSquare({-0.0011, 0.5}));
    EXPECT_FALSE(isInsideUnitSquare({0.5, 1.0011}));
}

TEST(TranslateDrawingStrokes, MovesHolesWithTheOutline) {
    DrawingStroke stroke = strokeThrough({{0, 0}, {10, 0}});
    stroke.holes.push_back(strokeThrough({{2, 2}, {4, 2}}).cubics);
    std::vector<DrawingStroke> strokes{stroke};
    translateDrawingStrokes(strokes, {3, -1});
    EXPECT_EQ(strokes[0].cubics[0].p3, QPointF(13, -1));
    // Control points have to move with the ends, or the curve would change its shape.
    EXPECT_EQ(strokes[0].holes[0][0].cp1, stroke.holes[0][0].cp1 + QPointF(3, -1));
    EXPECT_EQ(strokes[0].cubics[0].pressure0, stroke.cubics[0].pressure0);
}

TEST(StrokeEditHooks, SplitHookAnswersAndMayMoveT) {
    double t = 0.5;
    // With no hook set the answer is false.
    EXPECT_FALSE(callAnchorInsertHook(1, 2, 3, 4, 5, t));
    setAnchorInsertHook([](int figure, int, int, int, int cubic, double& tt) {
        // t is passed by reference, so the hook can move the split point. This one writes it
        // before deciding, even when it then answers false.
        tt = 0.25;
        return figure == 1 && cubic == 5;
    });
    EXPECT_TRUE(callAnchorInsertHook(1, 2, 3, 4, 5, t));
    EXPECT_EQ(t, 0.25);
    EXPECT_FALSE(callAnchorInsertHook(2, 2, 3, 4, 5, t));
    setAnchorInsertHook({});
    EXPECT_FALSE(callAnchorInsertHook(1, 2, 3, 4, 5, t));
}

} // namespace
