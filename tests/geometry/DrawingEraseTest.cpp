/*
 * Exercises erasing on lists of drawing strokes, by circle or by region, both directly in drawing
 * space and through a mapping from the world. Outlines and fills are erased separately: one set of
 * functions trims cubics and leaves filled strokes alone, the other cuts fills and leaves outlines
 * whole. An outline cut in the middle stays one stroke with a gap between its cubics, and
 * splitStrokesAtGaps then makes several strokes of it, so it has to run after the cut. Erasing and
 * splitting edit the list in place and return whether it changed, so the tests look at both the
 * answer and the list.
 */
#include "FigureFixtures.h"
#include "GeometryTestShapes.h"

#include "geometry/ClipperUtil.h"
#include "geometry/DrawingAnchors.h"
#include "geometry/DrawingErase.h"
#include "geometry/StrokePolylines.h"
#include "geometry/ThickCubicGeometry.h"
#include "geometry/Utilities.h"

#include <QSet>

#include <gtest/gtest.h>

using fixtures::drawingLimb;
using fixtures::figureAt;
using fixtures::straightPiece;
using fixtures::strokeThrough;

namespace {

const StrokeWidthContext worldContext{};

// One stroke, one straight piece from (0, 0) to (100, 0), 2 thick.
std::vector<DrawingStroke> oneLine() {
    DrawingStroke s = strokeThrough({{0, 0}, {100, 0}}, 2, "line");
    // The corner flags start set so that a test can see a cut clear them.
    s.cubics[0].cornerP0 = s.cubics[0].cornerP3 = true;
    return {s};
}

QPainterPath rectRegion(double x, double y, double w, double h) {
    QPainterPath p;
    p.addRect(x, y, w, h);
    return p;
}

// Pressure 0 would give radius 0, but 0.5 is the least; pressure 2 counts as 1 and gives 20 / 2 =
// 10. reachFor adds half the ink width, itself at least 0.5: 10 + 0.5 for width 0 and 10 + 2 for
// width 4.
TEST(MakeEraserCircle, RadiusFromSizeAndClampedPressure) {
    EXPECT_EQ(makeEraserCircle({1, 2}, 0, 20).radius, 0.5);
    const EraserCircle c = makeEraserCircle({1, 2}, 2, 20);
    EXPECT_EQ(c.radius, 10);
    EXPECT_EQ(c.radiusSquared, 100);
    EXPECT_EQ(c.centre, QPointF(1, 2));
    EXPECT_EQ(c.reachFor(0), 10.5);
    EXPECT_EQ(c.reachFor(4), 12);
}

// The stroke's own thickness of 2 decides the cut, not the 10 passed to the call, which would put
// the first edge at 50 - 15 = 35. Both parts stay in the same stroke here.
TEST(EraseStrokesByCircle, MiddleCutLeavesTwoPiecesWithAGap) {
    std::vector<DrawingStroke> strokes = oneLine();
    ASSERT_TRUE(eraseStrokesByCircle(strokes, EraserCircle({50, 0}, 10), 10, 1, worldContext));
    ASSERT_EQ(strokes.size(), 1u);
    const DrawingStroke& s = strokes[0];
    ASSERT_EQ(s.cubics.size(), 2u);
    EXPECT_EQ(s.strokeId, "line");
    // The ink (1 each side) meets the circle at 50 -/+ 11.
    EXPECT_NEAR(s.cubics[0].p3.x(), 39, 0.01);
    EXPECT_NEAR(s.cubics[1].p0.x(), 61, 0.01);
    EXPECT_EQ(s.cubics[0].p0, QPointF(0, 0));
    EXPECT_EQ(s.cubics[1].p3, QPointF(100, 0));
    // All four ends lose the corner flag, including the two outer ones the circle never reached.
    for (const ThickCubic& c : s.cubics)
        EXPECT_FALSE(c.cornerP0 || c.cornerP3);
}

// The first circle reaches 121 from x = 200, so it covers 100 to 300 whole and trims the first
// piece to 200 - 121 = 79. The second reaches 61 from x = 50 and covers the remaining 0 to 79. A
// stroke left without cubics is taken off the list.
TEST(EraseStrokesByCircle, WholeCoverageRemovesPiecesAndStrokes) {
    std::vector<DrawingStroke> strokes = oneLine();
    strokes[0].cubics.push_back(straightPiece({100, 0}, {300, 0}));
    ASSERT_TRUE(eraseStrokesByCircle(strokes, EraserCircle({200, 0}, 120), 10, 1, worldContext));
    ASSERT_EQ(strokes.size(), 1u);
    ASSERT_EQ(strokes[0].cubics.size(), 1u);
    EXPECT_NEAR(strokes[0].cubics[0].p3.x(), 79, 0.01);
    ASSERT_TRUE(eraseStrokesByCircle(strokes, EraserCircle({50, 0}, 60), 10, 1, worldContext));
    EXPECT_TRUE(strokes.empty());
}

// The circle falls inside one side of the square, which becomes two pieces: 3 + 2 = 5. A loop with
// a gap is no longer a loop, so the closed flag has to go.
TEST(EraseStrokesByCircle, ClosedStrokeThatLosesAPartOpens) {
    std::vector<DrawingStroke> strokes{fixtures::squareStroke(0, 0, 100, 2)};
    strokes[0].closed = true;
    ASSERT_TRUE(eraseStrokesByCircle(strokes, EraserCircle({50, 0}, 5), 10, 1, worldContext));
    EXPECT_FALSE(strokes[0].closed);
    EXPECT_EQ(strokes[0].cubics.size(), 5u);
}

TEST(EraseStrokesByCircle, TouchingWithoutCoveringChangesNothing) {
    // An arch whose chord passes through the circle while the curve stays clear.
    DrawingStroke arch;
    ThickCubic c;
    c.p0 = {0, 0};
    c.cp1 = {0, 50};
    c.cp2 = {100, 50};
    c.p3 = {100, 0};
    arch.cubics = {c};
    // Closed to begin with, so that opening the stroke without a real cut would show in the
    // comparison.
    arch.closed = true;
    std::vector<DrawingStroke> strokes{arch};
    const EraserCircle circle({50, 0}, 5);
    // Confirms the premise: the hit test says yes, although the middle of the curve is at y = 150
    // x 2 / 8 = 37.5 and the circle ends at 5. The erase therefore has to look at the curve itself
    // before it reports a change.
    ASSERT_TRUE(hitsCircle(c, circle, 1, &worldContext, nullptr, nullptr));
    EXPECT_FALSE(eraseStrokesByCircle(strokes, circle, 1, 1, worldContext));
    ASSERT_EQ(strokes.size(), 1u);
    EXPECT_EQ(strokes[0], arch);
}

// Both erasers cross the edge of the square, so the filled flag is what holds the cut back.
TEST(EraseStrokesByCircle, FilledStrokesAreNotCut) {
    std::vector<DrawingStroke> strokes{fixtures::squareStroke(0, 0, 100, 2)};
    strokes[0].filled = true;
    const std::vector<DrawingStroke> before = strokes;
    EXPECT_FALSE(eraseStrokesByCircle(strokes, EraserCircle({50, 0}, 20), 10, 1, worldContext));
    EXPECT_FALSE(eraseStrokesByRegion(strokes, rectRegion(40, -10, 20, 20), 10, 1, worldContext));
    EXPECT_EQ(strokes, before);
}

// The empty region must return false and leave the line whole, since the real cut that follows
// starts from the same list.
TEST(EraseStrokesByRegion, CutsWhatTheRegionCoversAndIgnoresAnEmptyRegion) {
    std::vector<DrawingStroke> strokes = oneLine();
    EXPECT_FALSE(eraseStrokesByRegion(strokes, QPainterPath(), 10, 1, worldContext));
    ASSERT_TRUE(eraseStrokesByRegion(strokes, rectRegion(40, -10, 20, 20), 10, 1, worldContext));
    ASSERT_EQ(strokes[0].cubics.size(), 2u);
    // The ink disc (radius 1) reaches the region 1 before its edge.
    EXPECT_NEAR(strokes[0].cubics[0].p3.x(), 39, 0.01);
    EXPECT_NEAR(strokes[0].cubics[1].p0.x(), 61, 0.01);
}

// Width 6 makes a disc of radius 3, so a point 2.9 outside the edge is covered and one 3.1 outside
// is not. Width 0 still counts as a disc of 0.5: 0.4 outside is covered, 0.6 is not.
TEST(RegionCoversPoint, InsideOrWithinTheInkDisc) {
    const QPainterPath region = rectRegion(0, 0, 10, 10);
    EXPECT_TRUE(regionCoversPoint(region, {5, 5}, 0));
    EXPECT_TRUE(regionCoversPoint(region, {12.9, 5}, 6));
    EXPECT_FALSE(regionCoversPoint(region, {13.1, 5}, 6));
    EXPECT_TRUE(regionCoversPoint(region, {10.4, 5}, 0));
    EXPECT_FALSE(regionCoversPoint(region, {10.6, 5}, 0));
}

// The new stroke takes over the thickness but gets an id of its own. The second call returns false
// because each stroke now holds a single piece, so splitting again does no harm.
TEST(SplitStrokesAtGaps, MiddleEraseGivesTwoStrokesFirstKeepingTheId) {
    const Figure f = figureAt({0, 0}, {});
    std::vector<DrawingStroke> strokes = oneLine();
    eraseStrokesByCircle(strokes, EraserCircle({50, 0}, 10), 10, 1, worldContext);
    ASSERT_TRUE(splitStrokesAtGaps(strokes, f, nullptr));
    ASSERT_EQ(strokes.size(), 2u);
    EXPECT_EQ(strokes[0].strokeId, "line");
    EXPECT_FALSE(strokes[1].strokeId.isEmpty());
    EXPECT_NE(strokes[1].strokeId, "line");
    EXPECT_EQ(strokes[1].thickness, 2);
    EXPECT_FALSE(splitStrokesAtGaps(strokes, f, nullptr));
}

// The allowed gap grows with the stroke's width but has a lower limit. At thickness 0.1 the
// formula alone gives 0.052, yet a gap of 1.4 still counts as joined and 1.6 splits.
TEST(SplitStrokesAtGaps, GapLimitFromSmoothingPressureAndWidth) {
    Figure f = figureAt({0, 0}, {});
    f.drawingStrokeSmoothing = 100;
    struct Case {
        double thickness;
        double gap;
        bool split;
    };
    // Thickness 10 at full smoothing: limit (0.3 + 0.22) x 10 = 5.2.
    for (const Case c :
         {Case{10, 5.1, false}, Case{10, 5.3, true}, Case{0.1, 1.4, false}, Case{0.1, 1.6, true}}) {
        DrawingStroke s;
        s.cubics = {straightPiece({0, 0}, {20, 0}), straightPiece({20 + c.gap, 0}, {40, 0})};
        s.thickness = c.thickness;
        s.hasThickness = true;
        std::vector<DrawingStroke> strokes{s};
        EXPECT_EQ(splitStrokesAtGaps(strokes, f, nullptr), c.split) << c.gap;
        EXPECT_EQ(strokes.size(), c.split ? 2u : 1u);
    }
    // Pieces without cubics disappear; an id-less stroke gets one when split.
    DrawingStroke empty;
    DrawingStroke idless;
    idless.cubics = {straightPiece({0, 0}, {20, 0}), straightPiece({40, 0}, {60, 0})};
    std::vector<DrawingStroke> strokes{empty, idless};
    // One stroke is dropped and the other becomes two, so the size is 2 before and after; the
    // return value tells that the list changed.
    ASSERT_TRUE(splitStrokesAtGaps(strokes, f, nullptr));
    ASSERT_EQ(strokes.size(), 2u);
    EXPECT_FALSE(strokes[0].strokeId.isEmpty());
}

// A stroke of two 20-long pieces `gap` apart, with a hole and a colour so a
// stroke left moved-from or half-copied shows in the comparison.
DrawingStroke twoPieces(double gap, const QString& id) {
    DrawingStroke s = strokeThrough({{0, 0}, {20, 0}}, 2, id);
    s.cubics.push_back(straightPiece({20 + gap, 0}, {40 + gap, 0}));
    s.holes = {{straightPiece({5, 5}, {10, 5})}};
    s.setColor(QColor(10, 20, 30));
    return s;
}

// The run of `stroke` from cubic `first` to `last`, as the split leaves it.
DrawingStroke runOf(const DrawingStroke& stroke, size_t first, size_t last, const QString& id) {
    DrawingStroke s = stroke;
    // The index last is inclusive, hence the 1 added for the end iterator: first = last = 1 takes
    // just the second cubic. Starting from a full copy means that every run is expected to keep
    // the holes, the colour and the thickness.
    s.cubics.assign(stroke.cubics.begin() + long(first), stroke.cubics.begin() + long(last) + 1);
    s.strokeId = id;
    return s;
}

TEST(SplitStrokesAtGaps, ReplacesTheListOnlyWhenSomethingSplits) {
    const Figure f = figureAt({0, 0}, {});
    const DrawingStroke joined = twoPieces(0, "joined");
    const DrawingStroke gapped = twoPieces(30, "gapped");
    const DrawingStroke other = twoPieces(30, "other");
    const DrawingStroke empty;
    struct Case {
        const char* name;
        std::vector<DrawingStroke> input;
        bool changed;
        // An empty id stands for a fresh id the split must give.
        std::vector<DrawingStroke> expected;
    };
    // Dropping an empty stroke counts as a change even when nothing splits. The unchanged case
    // leaves its expected list blank, because the input itself is then the expectation.
    const Case cases[] = {
        {"no gap", {joined, strokeThrough({{0, 0}, {9, 0}}, 3, "single")}, false, {}},
        {"one gap",
         {joined, gapped},
         true,
         {joined, runOf(gapped, 0, 0, "gapped"), runOf(gapped, 1, 1, "")}},
        {"gaps in two strokes",
         {gapped, joined, other},
         true,
         {runOf(gapped, 0, 0, "gapped"), runOf(gapped, 1, 1, ""), joined,
          runOf(other, 0, 0, "other"), runOf(other, 1, 1, "")}},
        {"an empty stroke", {joined, empty, joined}, true, {joined, joined}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<DrawingStroke> strokes = c.input;
        EXPECT_EQ(splitStrokesAtGaps(strokes, f, nullptr), c.changed);
        std::vector<DrawingStroke> expected = c.changed ? c.expected : c.input;
        ASSERT_EQ(strokes.size(), expected.size());
        // Holds the input ids and the fresh ones met so far, so that a new id may clash with
        // neither.
        QSet<QString> taken;
        for (const DrawingStroke& s : c.input)
            taken.insert(s.strokeId);
        for (size_t i = 0; i < strokes.size(); ++i) {
            if (!expected[i].strokeId.isEmpty())
                continue;
            EXPECT_FALSE(strokes[i].strokeId.isEmpty());
            EXPECT_FALSE(taken.contains(strokes[i].strokeId)) << "a fresh id is unique";
            taken.insert(strokes[i].strokeId);
            // A fresh id cannot be known beforehand. Once checked it is copied into the
            // expectation, so that whole strokes can be compared below.
            expected[i].strokeId = strokes[i].strokeId;
        }
        EXPECT_EQ(strokes, expected);
    }
}

TEST(EraseDrawingStrokes, WorldEraserMapsIntoDrawingSpace) {
    // Drawing space 40 x 100 on a limb 200 long: scale 2.
    Figure f = figureAt({100, 100}, {drawingLimb(1, 0, 200, {40, 100},
                                                 {strokeThrough({{20, 0}, {20, 100}}, 2, "v")})});
    Segment& s = f.segments[0];
    const DrawingAnchorMapping m = computeDrawingAnchorMapping(f, s, &Utilities::instance());
    // The stroke's middle lies at (100, 200) in the world; a world radius 20
    // is 10 in drawing space, where the erasing width is 2 / 2.
    const EraserCircle world({100, 200}, 20);
    EXPECT_TRUE(strokesHitByWorldCircle(s.drawingStrokes, m, world, f.thickness, 1, &s, false));
    ASSERT_TRUE(
        eraseDrawingStrokes(s.drawingStrokes, m, QPainterPath(), &world, f.thickness, 1, &s));
    ASSERT_EQ(s.drawingStrokes[0].cubics.size(), 2u);
    // The reach is 10 + 1 / 2 = 10.5 around y = 50. If the width were not divided by the scale,
    // this edge would lie at 39.
    EXPECT_NEAR(s.drawingStrokes[0].cubics[0].p3.y(), 39.5, 0.01);
    EXPECT_NEAR(s.drawingStrokes[0].cubics[1].p0.y(), 60.5, 0.01);
    // A world region the same way.
    const QPainterPath region = rectRegion(90, 280, 20, 20);
    EXPECT_TRUE(strokesHitByWorldRegion(s.drawingStrokes, m, region, f.thickness, 1, &s, false));
    ASSERT_TRUE(eraseDrawingStrokes(s.drawingStrokes, m, region, nullptr, f.thickness, 1, &s));
    // World y from 280 to 300 is (280 - 100) / 2 = 90 to 100 in drawing space, and half the ink
    // moves the cut to 89.5. The piece starting at 60.5 is the one trimmed, hence back().
    EXPECT_NEAR(s.drawingStrokes[0].cubics.back().p3.y(), 89.5, 0.01);
}

// A filled stroke is hit on its outline only: the circle at the centre misses although the fill
// lies under it. With the last argument true, filled strokes are passed over, so even a touched
// edge gives false.
TEST(StrokeHitTests, StopAtTheFirstHitAndSkipFilledOnRequest) {
    std::vector<DrawingStroke> strokes{fixtures::squareStroke(0, 0, 100, 2)};
    strokes[0].filled = true;
    const EraserCircle onEdge({50, 0}, 3);
    const EraserCircle inside({50, 50}, 3);
    EXPECT_TRUE(strokesHitByCircle(strokes, onEdge, 10, 1, worldContext, false));
    EXPECT_FALSE(strokesHitByCircle(strokes, onEdge, 10, 1, worldContext, true));
    EXPECT_FALSE(strokesHitByCircle(strokes, inside, 10, 1, worldContext, false));
    EXPECT_TRUE(
        strokesHitByRegion(strokes, rectRegion(-5, 40, 10, 10), 10, 1, worldContext, false));
    EXPECT_FALSE(strokesHitByRegion(strokes, QPainterPath(), 10, 1, worldContext, false));
    EXPECT_FALSE(
        strokesHitByRegion(strokes, rectRegion(40, 40, 10, 10), 10, 1, worldContext, false));
}

// Thickness 0 makes a fill-only stroke, a larger one a fill with an outline. The hole spans 10 to
// 20 both ways, so a band starting at x = 40 leaves it whole in the left piece.
DrawingStroke filledSquare(double thickness, const QString& id) {
    DrawingStroke s = fixtures::squareStroke(0, 0, 100, thickness);
    s.filled = true;
    s.strokeId = id;
    // Wound against the outline, as holes cut from a region are.
    s.holes.push_back(strokeThrough({{10, 10}, {10, 20}, {20, 20}, {20, 10}, {10, 10}}).cubics);
    return s;
}

// Takes just the first contour and no holes, so the hole's 10 x 10 is not subtracted: the piece
// around it measures 4000, not 3900.
double fillArea(const DrawingStroke& s) {
    return shapes::area(
        ClipperUtil::fillContoursWithHoles(drawingStrokeContoursPlain(s, 0)[0], {}, 0, 0));
}

// The band removes x from 40 to 60 over the full height, which leaves two pieces of 40 x 100.
TEST(EraseFillsByRegion, FillOnlyStrokeSplitsAndTheFirstPieceKeepsTheId) {
    std::vector<DrawingStroke> strokes{filledSquare(0, "fill")};
    const QPainterPath band = rectRegion(40, -10, 20, 120);
    ASSERT_TRUE(fillTouchesRegion(strokes[0], band, 10, 1, nullptr));
    ASSERT_TRUE(eraseFillsByRegion(strokes, band, 10, 1, nullptr));
    ASSERT_EQ(strokes.size(), 2u);
    EXPECT_EQ(strokes[0].strokeId, "fill");
    EXPECT_NE(strokes[1].strokeId, "fill");
    for (const DrawingStroke& s : strokes) {
        EXPECT_TRUE(s.filled && s.closed);
        EXPECT_NEAR(fillArea(s), 40 * 100, 1.0);
    }
    // The hole stays with the piece it lay in.
    EXPECT_EQ(strokes[0].holes.size() + strokes[1].holes.size(), 1u);
}

// The outline keeps its id, its thickness and all its cubics, even those inside the band, and
// loses only fill and holes. The cut fill becomes strokes of its own, earlier in the list and
// under other ids.
TEST(EraseFillsByRegion, StrokeWithOutlineKeepsItUnfilledBehindFillOnlyPieces) {
    std::vector<DrawingStroke> strokes{filledSquare(3, "outlined")};
    ASSERT_TRUE(eraseFillsByRegion(strokes, rectRegion(40, -10, 20, 120), 10, 1, nullptr));
    ASSERT_EQ(strokes.size(), 3u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_TRUE(strokes[i].filled);
        // The flag has to accompany the 0: it marks 0 as the stroke's own thickness, so that no
        // base thickness gives these pieces an outline.
        EXPECT_TRUE(strokes[i].hasThickness);
        EXPECT_EQ(strokes[i].thickness, 0);
        EXPECT_NE(strokes[i].strokeId, "outlined");
    }
    const DrawingStroke& outline = strokes[2];
    EXPECT_EQ(outline.strokeId, "outlined");
    EXPECT_FALSE(outline.filled);
    EXPECT_TRUE(outline.holes.empty());
    EXPECT_EQ(outline.thickness, 3);
    EXPECT_EQ(outline.cubics, filledSquare(3, "").cubics);
}

TEST(EraseFillsByRegion, UntouchedFillsAndOutlinesStay) {
    DrawingStroke line = oneLine()[0];
    std::vector<DrawingStroke> strokes{filledSquare(0, "fill"), line};
    const std::vector<DrawingStroke> before = strokes;
    EXPECT_FALSE(eraseFillsByRegion(strokes, rectRegion(200, 200, 10, 10), 10, 1, nullptr));
    EXPECT_FALSE(eraseFillsByRegion(strokes, QPainterPath(), 10, 1, nullptr));
    EXPECT_EQ(strokes, before);
    EXPECT_FALSE(anyFillTouchesRegion(strokes, rectRegion(200, 200, 10, 10), 10, 1, nullptr));
    // A region of 1 x 1 at the centre is enough: it overlaps the fill without coming near an edge.
    EXPECT_TRUE(anyFillTouchesRegion(strokes, rectRegion(50, 50, 1, 1), 10, 1, nullptr));
    // Erasing everything leaves nothing of a fill-only stroke.
    ASSERT_TRUE(eraseFillsByRegion(strokes, rectRegion(-50, -50, 300, 300), 10, 1, nullptr));
    // The line lies inside the erased rectangle too, but it has no fill and so stays as it was.
    ASSERT_EQ(strokes.size(), 1u);
    EXPECT_EQ(strokes[0], line);
}

TEST(EraseFillsByWorldRegion, RegionMapsIntoDrawingSpace) {
    // Drawing space 100 x 100, anchors top and bottom centre, on a limb of 200: scale 2.
    Figure f = figureAt({0, 0}, {drawingLimb(1, 0, 200, {100, 100}, {filledSquare(0, "fill")})});
    Segment& s = f.segments[0];
    const DrawingAnchorMapping m = computeDrawingAnchorMapping(f, s, &Utilities::instance());
    // World x from -20 to 20 is drawing x from 40 to 60.
    const QPainterPath band = rectRegion(-20, -50, 40, 300);
    EXPECT_TRUE(anyFillTouchesWorldRegion(s.drawingStrokes, m, band, 10, 1, &s));
    ASSERT_TRUE(eraseFillsByWorldRegion(s.drawingStrokes, m, band, 10, 1, &s));
    ASSERT_EQ(s.drawingStrokes.size(), 2u);
    // The area is measured in drawing space, so the scale does not enter: 2 x 40 x 100 = 8000.
    EXPECT_NEAR(fillArea(s.drawingStrokes[0]) + fillArea(s.drawingStrokes[1]), 8000, 2.0);
}

// One row: the cuts along a curve of length 100, a pivot, and the section around that pivot that
// should result, as start, end, wraps and whole.
struct EdgeCase {
    bool closed;
    std::vector<double> candidates;
    double pivot;
    EraseCurveEdgeBounds expected;
};

class EdgeBounds : public ::testing::TestWithParam<EdgeCase> {};

// An open curve falls back to 0 or to its length on a side without a cut. On a closed one the
// section may cross the seam: cuts at 70 and 90 with pivot 50 give a section from 90 past 100 to 0
// and on to 70, so start is larger than end and wraps is set.
TEST_P(EdgeBounds, NearestCandidatesAroundThePivot) {
    const EdgeCase c = GetParam();
    EraseIntersectionCurve curve;
    curve.closed = c.closed;
    curve.length = 100;
    EdgeBoundsCollector collector(curve, c.pivot);
    for (double v : c.candidates)
        collector.add(v);
    // The flags found and whole are not opposites. A closed curve with the single cut 30 has found
    // set and is still whole, because one cut does not divide a loop.
    EXPECT_EQ(collector.found, !c.candidates.empty());
    const EraseCurveEdgeBounds b = collector.bounds();
    EXPECT_DOUBLE_EQ(b.start, c.expected.start);
    EXPECT_DOUBLE_EQ(b.end, c.expected.end);
    EXPECT_EQ(b.wraps, c.expected.wraps);
    EXPECT_EQ(b.whole, c.expected.whole);
}

// Cuts beyond the ends of an open curve do not stretch the section: 150 leaves the end at 100, and
// -5 loses to 20, which is nearer to the pivot.
INSTANTIATE_TEST_SUITE_P(OpenAndClosedCurves, EdgeBounds,
                         ::testing::Values(EdgeCase{false, {}, 50, {0, 100, false, true}},
                                           EdgeCase{
                                               false, {20, 70, 90}, 50, {20, 70, false, false}},
                                           EdgeCase{false, {70}, 50, {0, 70, false, false}},
                                           EdgeCase{false, {20, -5}, 50, {20, 100, false, false}},
                                           EdgeCase{false, {150}, 50, {0, 100, false, false}},
                                           EdgeCase{true, {70, 90}, 50, {90, 70, true, false}},
                                           EdgeCase{true, {10, 30}, 50, {30, 10, true, false}},
                                           EdgeCase{true, {30}, 50, {0, 100, false, true}},
                                           EdgeCase{true, {}, 50, {0, 100, false, true}}));

} // namespace
