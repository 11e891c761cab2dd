/*
 * Plays pointer drags on selected figures and segments and checks where the limbs and their
 * drawings end up. Most tests fill the host's frame, set its selection and call dragSelection or
 * dragSegmentEndFree with pointer positions. A SelectionDrag lives through the steps of one drag
 * and carries what must not change between them, such as the rectangle a group turns about.
 * Drawings are handled in a fixed order: drawingAnchors lifts them off before the figure changes,
 * and realignDrawings puts them back afterwards.
 */
#include "FakeUtilitiesHost.h"
#include "geometry/DrawingSegments.h"
#include "geometry/FigureFixtures.h"
#include "geometry/UtilitiesDrags.h"

#include <gtest/gtest.h>

#include <cmath>

using fixtures::figureAt;

namespace {

// A fixture limb whose stored angle and length agree with its dx and dy, as the drags and the
// length checks read them.
Segment limbOf(int id, int parent, double dx, double dy) {
    Segment segment = fixtures::limb(id, parent, dx, dy);
    segment.updateAngleAndLength();
    return segment;
}

Figure figureWithId(int id, QPointF at, std::vector<Segment> segments) {
    Figure figure = figureAt(at, std::move(segments));
    figure.id = id;
    return figure;
}

// The id must exist, since the index is used unchecked. The reference ends with the figure's
// segment list, so it is fetched anew after a frame is refilled.
Segment& segmentOf(Figure& figure, int id) {
    return figure.segments[std::size_t(figure.segmentIndex(id))];
}

// Worked out from dx and dy, not read from the stored angle, so it shows where the limb really
// points.
double direction(const Segment& segment) {
    return std::atan2(segment.dy, segment.dx);
}

// 15 degrees in radians, rounded to eight decimals. That is about 1e-9 off, which the 1e-7
// tolerance below allows for.
constexpr double step15 = 0.26179939;

} // namespace

TEST(SelectionDrags, ShiftTurnsTwoFiguresAboutOneFixedCentre) {
    FakeUtilitiesHost host;
    Utilities& shapes = Utilities::instance();
    host.frame.figures = {figureWithId(1, {0, 0}, {limbOf(1, -1, 10, 0)}),
                          figureWithId(2, {100, 0}, {limbOf(1, -1, 10, 0)})};
    host.selectedFigures = {1, 2};
    SelectionDrag drag{1, false, {}};
    // The first step with the turning flag set measures the group's rectangle and marks it valid;
    // later steps reuse it. Measured afresh, the centre would wander as the figures turn.
    dragSelection(shapes, drag, QPointF(0, -20), true, {}, false, false);
    ASSERT_TRUE(drag.groupRectValid);
    const QRectF first = drag.groupRect;
    const QPointF centre = first.center();
    // Distances from the centre to the two starting locations. A pure turn keeps them, however far
    // the pointer is from the centre.
    const double reach1 = QLineF(centre, QPointF(0, 0)).length();
    const double reach2 = QLineF(centre, QPointF(100, 0)).length();
    // Straight above the centre, so the picked figure's location must come to the centre's x.
    dragSelection(shapes, drag, QPointF(centre.x(), centre.y() - 80), true, {}, false, false);
    EXPECT_EQ(drag.groupRect, first) << "the centre stays for the whole drag";
    const Figure& a = *host.frame.findFigure(1);
    const Figure& b = *host.frame.findFigure(2);
    EXPECT_NEAR(QLineF(centre, a.location).length(), reach1, 1e-6);
    EXPECT_NEAR(QLineF(centre, b.location).length(), reach2, 1e-6);
    // The picked figure lies straight above the centre now; both turned alike.
    EXPECT_NEAR(a.location.x(), centre.x(), 1e-6);
    EXPECT_NEAR(direction(a.segments.front()), direction(b.segments.front()), 1e-9);
}

TEST(SelectionDrags, SegmentTurnsSnapAndSolo) {
    FakeUtilitiesHost host;
    Utilities& shapes = Utilities::instance();
    struct Case {
        const char* name;
        bool solo;
        bool snap;
        bool keepChildren;
        double expectedAngle;
        bool childTurns;
    };
    // 20 degrees lies nearer to 15 than to 30, so snapping gives 15.
    const double free20 = 20.0 * M_PI / 180.0;
    const Case cases[] = {
        {"snap to 15 degrees", false, true, false, step15, true},
        {"free turn", false, false, false, free20, true},
        {"solo keeps the children", true, false, false, free20, false},
        {"children-rotation flag", false, false, true, free20, false},
    };
    for (const Case& c : cases) {
        // Built anew for each case, since the drag changes the figure in place. The child starts
        // out in line with its parent, at angle 0.
        host.frame.figures = {figureWithId(1, {0, 0}, {limbOf(1, -1, 10, 0), limbOf(2, 1, 10, 0)})};
        segmentOf(host.frame.figures.front(), 1).dontRotateChildren = c.keepChildren;
        host.selectedFigures = {1};
        host.selectedSegment = 1;
        SelectionDrag drag{1, false, {}};
        // The pointer is 20 away from the joint while the limb is 10 long: only its direction may
        // count, and the length stays 10.
        const QPointF target(20 * std::cos(free20), 20 * std::sin(free20));
        dragSelection(shapes, drag, target, false, {}, c.solo, c.snap);
        Figure& figure = host.frame.figures.front();
        EXPECT_NEAR(direction(segmentOf(figure, 1)), c.expectedAngle, 1e-7) << c.name;
        EXPECT_NEAR(segmentOf(figure, 1).length, 10.0, 1e-9) << c.name << ": length kept";
        // A child that does not turn along keeps its own direction, 0, even though its parent's
        // end has moved.
        EXPECT_NEAR(direction(segmentOf(figure, 2)), c.childTurns ? c.expectedAngle : 0.0, 1e-7)
            << c.name;
    }
}

TEST(SelectionDrags, SnappedFigureRotationFollowsThePointer) {
    FakeUtilitiesHost host;
    Utilities& shapes = Utilities::instance();
    host.frame.figures = {figureWithId(1, {0, 0}, {limbOf(1, -1, 10, 0)})};
    host.selectedFigures = {1};
    SelectionDrag drag{1, false, {}};
    // The rotation comes from the second point: (0, 100) lies at 90 degrees from the origin. The
    // first point, (5, 5), must not move the figure.
    dragSelection(shapes, drag, QPointF(5, 5), false, QPointF(0, 100), false, true);
    EXPECT_DOUBLE_EQ(host.frame.figures.front().rotation, 90.0);
    EXPECT_EQ(host.frame.figures.front().location, QPointF(0, 0)) << "it turns, not moves";
    // (100, 2) lies at about 1.1 degrees, which becomes exactly 0.
    dragSelection(shapes, drag, QPointF(5, 5), false, QPointF(100, 2), false, true);
    EXPECT_DOUBLE_EQ(host.frame.figures.front().rotation, 0.0) << "inside the 3 degree dead zone";

    // A plain drag moves the picked figure to the point and keeps the others' offsets.
    host.frame.figures.push_back(figureWithId(2, {50, 0}, {limbOf(1, -1, 10, 0)}));
    host.selectedFigures = {1, 2};
    // Figure 1 moves by (10, 10), and figure 2 takes the same step from (50, 0) to (60, 10).
    dragSelection(shapes, drag, QPointF(10, 10), false, {}, false, false);
    EXPECT_EQ(host.frame.findFigure(1)->location, QPointF(10, 10));
    EXPECT_EQ(host.frame.findFigure(2)->location, QPointF(60, 10));
}

TEST(SelectionDrags, FreeEndDragKeepsAStretchingLimbsLook) {
    FakeUtilitiesHost host;
    Utilities& shapes = Utilities::instance();
    for (const bool rescale : {true, false}) {
        Segment limb = limbOf(1, -1, 10, 0);
        limb.stretch = true;
        limb.thickness = 2.0;
        host.frame.figures = {figureWithId(1, {0, 0}, {limb})};
        host.selectedFigures = {1};
        host.selectedSegment = 1;
        // The limb goes from 10 to 20 long. With rescaling the thickness is divided by that factor
        // of 2, from 2 to 1; without it the thickness stays.
        dragSegmentEndFree(shapes, QPointF(20, 0), rescale);
        const Segment& after = host.frame.figures.front().segments.front();
        EXPECT_NEAR(after.length, 20.0, 1e-9);
        EXPECT_DOUBLE_EQ(after.thickness, rescale ? 1.0 : 2.0);
    }

    // A limb of no length has no stretch to divide by: nothing non-finite is written.
    Segment dot = limbOf(1, -1, 0, 0);
    dot.stretch = true;
    dot.thickness = 2.0;
    host.frame.figures = {figureWithId(1, {0, 0}, {dot})};
    // The selection from the loop still applies, as the new figure uses the same ids.
    dragSegmentEndFree(shapes, QPointF(20, 0), true);
    EXPECT_DOUBLE_EQ(host.frame.figures.front().segments.front().thickness, 2.0);
}

TEST(SelectionDrags, AStaticChildKeepsItsPlaceOnASmartParentsSide) {
    FakeUtilitiesHost host;
    Utilities& shapes = Utilities::instance();
    Segment parent = limbOf(1, -1, 10, 0);
    parent.smart = true;
    // Halfway along the parent, 2 to its right (downwards on screen).
    Segment child = limbOf(2, 1, -5, 2);
    child.isStatic = true;
    // The stored ratio and distance match the geometry: the child ends at (10 - 5, 0 + 2) = (5,
    // 2), half of the parent's length along and 2 to the side.
    child.setParentRatio(0.5);
    child.setParentSideDistance(2.0);
    host.frame.figures = {figureWithId(1, {0, 0}, {parent, child})};
    host.selectedFigures = {1};
    host.selectedSegment = 1;
    // With the parent 20 long, half of it is 10 along, and the distance of 2 does not grow with
    // the length. The child therefore has to end at (10, 2).
    dragSegmentEndFree(shapes, QPointF(20, 0), true);
    Figure& figure = host.frame.figures.front();
    const QPointF end = shapes.segmentPosition(figure, segmentOf(figure, 2));
    EXPECT_NEAR(end.x(), 10.0, 1e-6);
    EXPECT_NEAR(end.y(), 2.0, 1e-6);
}

TEST(SelectionDrags, DrawingsFollowAnIkStepThatMovesTheFigure) {
    Utilities& shapes = Utilities::instance();
    // Segment 1 holds a free drawing along it; segment 2 a drawing in its own space.
    Segment free = limbOf(1, -1, 100, 0);
    free.drawingStrokes = {fixtures::strokeThrough({{0, 0}, {100, 0}})};
    free.setImageStart({0.0, 0.5});
    free.setImageEnd({1.0, 0.5});
    Segment local =
        fixtures::drawingLimb(2, 0, 50, {40, 100}, {fixtures::strokeThrough({{20, 0}, {20, 50}})});
    Figure figure = figureWithId(1, {0, 0}, {free, local});
    // Has to run while the figure is still in its old pose, because the anchors tie each lifted
    // drawing to where its segment lies now.
    const DrawingAnchorMap anchors = drawingAnchors(shapes, figure);
    ASSERT_EQ(anchors.size(), 1u) << "a drawing in its own space follows its segment by itself";
    EXPECT_TRUE(figure.segments[0].drawingStrokes.empty()) << "lifted for the step";
    const std::vector<DrawingStroke> localBefore = figure.segments[1].drawingStrokes;

    // The step moves the origin by (5, 0) and turns segment 1 down.
    figure.location = QPointF(5, 0);
    // Changes the segment by hand, so the stored angle and length must be refreshed before the
    // drawings are laid back on it.
    segmentOf(figure, 1).dx = 0;
    segmentOf(figure, 1).dy = 100;
    segmentOf(figure, 1).updateAngleAndLength();
    realignDrawings(shapes, figure, anchors);

    const ThickCubic& piece = figure.segments[0].drawingStrokes.front().cubics.front();
    EXPECT_NEAR(piece.p0.x(), 5, 1e-6) << "the drawing's root moved with the figure";
    EXPECT_NEAR(piece.p0.y(), 0, 1e-6);
    EXPECT_NEAR(piece.p3.x(), 5, 1e-6) << "and it points at the segment's new end";
    // A loose bound on how far down the drawing reaches; its root and its direction are what is
    // held tightly.
    EXPECT_GT(piece.p3.y(), 90);
    EXPECT_EQ(figure.segments[1].drawingStrokes.front().cubics.front().p0,
              localBefore.front().cubics.front().p0)
        << "a drawing in its own space follows its segment by itself";

    // A drawing that does not end on its segment's end, on a segment the
    // step left alone, comes back as it was.
    Segment aside = limbOf(1, -1, 100, 0);
    aside.drawingStrokes = {fixtures::strokeThrough({{0, 0}, {60, 30}})};
    aside.setImageStart({0.0, 0.5});
    aside.setImageEnd({1.0, 0.5});
    Figure still = figureWithId(2, {0, 0}, {aside});
    const DrawingAnchorMap lifted = drawingAnchors(shapes, still);
    // Nothing changed between the two calls, so the strokes must compare equal, not merely close.
    // The drawing ends at (60, 30) and the segment at (100, 0); that gap must not be closed by
    // pulling the drawing onto the segment.
    realignDrawings(shapes, still, lifted);
    EXPECT_EQ(still.segments[0].drawingStrokes, aside.drawingStrokes);
}

TEST(SelectionDrags, TurningAWholeFigureTurnsEachDrawingOnce) {
    // A chain of three limbs along the x axis, each with a free drawing lying
    // on it; Shift turns the figure a quarter turn about its origin, which
    // must carry every segment end and every drawing rigidly.
    FakeUtilitiesHost host;
    Utilities& shapes = Utilities::instance();
    std::vector<Segment> chain;
    for (int id = 1; id <= 3; ++id) {
        // Segment 1 gets -1 and is the root; 2 and 3 each hang on the one before.
        Segment segment = limbOf(id, id - 1 > 0 ? id - 1 : -1, 50, 0);
        // Strokes are placed in the figure's coordinates, not from their segment's start: the one
        // of segment 2 runs from x = 50 to x = 100.
        const double from = 50.0 * (id - 1);
        segment.drawingStrokes = {fixtures::strokeThrough({{from, 0}, {from + 50, 0}})};
        chain.push_back(segment);
    }
    host.frame.figures = {figureWithId(1, {0, 0}, chain)};
    Figure& drawn = host.frame.figures.front();
    for (Segment& segment : drawn.segments)
        alignSegmentToDrawing(drawn, segment, &shapes);
    host.selectedFigures = {1};
    host.selectedSegment = 3;
    // Taken after the alignment, so that the comparison shows only what the drag did.
    const Figure before = drawn;
    // Turns a point by 90 degrees about the origin, clockwise on screen: (150, 0) becomes (0,
    // 150).
    const auto quarter = [](QPointF p) { return QPointF(-p.y(), p.x()); };
    SelectionDrag drag{1, false, {}};
    // The pointer goes where the end of the selected last limb belongs after a quarter turn, which
    // fixes the angle for the whole figure.
    dragSelection(shapes, drag, quarter(shapes.segmentPosition(before, before.segments[2])), true,
                  {}, false, false);
    const Figure& figure = host.frame.figures.front();
    EXPECT_LT(QLineF(shapes.segmentPosition(figure, figure.segments[0]),
                     quarter(shapes.segmentPosition(before, before.segments[0])))
                  .length(),
              1e-6);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // A drawing turned again along with a parent would show here: its point (50, 0) would land
        // on (-50, 0) instead of (0, 50).
        const ThickCubic& piece = figure.segments[i].drawingStrokes.front().cubics.front();
        const ThickCubic& original = before.segments[i].drawingStrokes.front().cubics.front();
        EXPECT_LT(QLineF(piece.p0, quarter(original.p0)).length(), 1e-6) << "turned once";
        EXPECT_LT(QLineF(piece.p3, quarter(original.p3)).length(), 1e-6);
    }
}

TEST(SelectionDrags, ASegmentGrabbedOffItsAxisTurnsWithoutAJump) {
    // Grabbed at (50, 10), 11.3 degrees off the limb along x: the limb keeps
    // that angle to the pointer as it turns.
    FakeUtilitiesHost host;
    Utilities& shapes = Utilities::instance();
    host.frame.figures = {figureWithId(1, {0, 0}, {limbOf(1, -1, 100, 0)})};
    host.selectedFigures = {1};
    host.selectedSegment = 1;
    // The limb's direction minus the pointer's, in radians. Added to the pointer's direction at
    // each step, it gives the limb's new one: 11.3 - 11.3 = 0 degrees for the first.
    const double offset = -std::atan2(10.0, 50.0);
    SelectionDrag drag{1, false, {}, offset};
    dragSelection(shapes, drag, QPointF(50, 10), false, {}, false, false);
    EXPECT_NEAR(direction(host.frame.figures.front().segments.front()), 0.0, 1e-9)
        << "the first step leaves the limb where it was";
    const double quarter = M_PI / 2;
    // The pointer stands at 90 + 11.3 degrees, so that adding the offset leaves the limb at
    // exactly 90. It is 50 from the joint, yet the limb keeps its length of 100.
    const QPointF turned(50 * std::cos(quarter - offset), 50 * std::sin(quarter - offset));
    dragSelection(shapes, drag, turned, false, {}, false, false);
    EXPECT_NEAR(direction(host.frame.figures.front().segments.front()), quarter, 1e-9);
    EXPECT_NEAR(host.frame.figures.front().segments.front().length, 100, 1e-9);
}
