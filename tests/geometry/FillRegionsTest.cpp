/*
 * Exercises filled drawing strokes: merging fresh regions into fills of the same paint, rebuilding
 * fills that cross themselves, finding the fill under a point, folding nested regions together and
 * sharing stroke ids across frames. Most tests put closed corner loops on the single segment of a
 * small figure. Merging and repairing change that figure in place, so its stroke list is checked
 * besides any returned regions. The stroke edit guard outlives the call that sets it and has to be
 * cleared again.
 */
#include "FigureFixtures.h"
#include "GeometryTestShapes.h"

#include "geometry/DrawingAnchors.h"
#include "geometry/FillRegions.h"
#include "geometry/StrokeEditGuard.h"
#include "geometry/StrokePolylines.h"
#include "geometry/Utilities.h"
#include "model/Frame.h"
#include "model/Layer.h"

#include <gtest/gtest.h>

using fixtures::drawingLimb;
using fixtures::figureAt;
using fixtures::limb;
using fixtures::strokeThrough;

namespace {

// Repeats the first corner at the end so that the polyline itself closes, besides the closed flag.
// Needs at least one corner, since front() of an empty vector is undefined. Thickness 0 gives a
// fill without an outline.
DrawingStroke fillStroke(const std::vector<QPointF>& corners, const QColor& colour,
                         const QString& id, double thickness = 0) {
    std::vector<QPointF> loop = corners;
    loop.push_back(corners.front());
    DrawingStroke s = strokeThrough(loop, thickness, id);
    s.filled = true;
    s.closed = true;
    s.setFillGradient(GradientData::fromColor(colour));
    return s;
}

FillPaintData paintOf(const QColor& colour) {
    FillPaintData paint;
    paint.paint = GradientData::fromColor(colour);
    paint.normalizeMode();
    return paint;
}

// A figure with one free drawing segment holding the strokes.
Figure figureWith(std::vector<DrawingStroke> strokes) {
    Figure f = figureAt({0, 0}, {limb(1, -1, 0, 50)});
    f.segments[0].drawingStrokes = std::move(strokes);
    return f;
}

const QColor red(200, 0, 0);
const QColor blue(0, 0, 200);

TEST(MergeFillRegions, SameColourOverlapMergesOtherColoursStay) {
    Figure f = figureWith({fillStroke(shapes::rect(0, 0, 50, 50), red, "old")});
    // Paint as the stroke resolves it: the keys must agree.
    const FillPaintData redPaint = f.segments[0].drawingStrokes[0].effectiveFillPaint(f);
    const std::vector<BlobContourSet> fresh{{shapes::rect(30, 0, 50, 50), {}}};

    auto merged =
        mergeFillRegionsWithStrokes(fresh, f, f.segments[0], redPaint, &Utilities::instance());
    ASSERT_EQ(merged.size(), 1u);
    // The fresh square starts at x 30 and shares 20 x 50 = 1000 with the old one: 2500 + 2500 -
    // 1000 = 4000.
    EXPECT_NEAR(shapes::area(merged), 80 * 50, 2.0);
    // The old stroke is taken off the segment, so its area now lives in the returned region and
    // the caller has to store that.
    EXPECT_TRUE(f.segments[0].drawingStrokes.empty());

    Figure g = figureWith({fillStroke(shapes::rect(0, 0, 50, 50), red, "old")});
    merged =
        mergeFillRegionsWithStrokes(fresh, g, g.segments[0], paintOf(blue), &Utilities::instance());
    ASSERT_EQ(merged.size(), 1u);
    EXPECT_EQ(merged[0].outer, fresh[0].outer);
    EXPECT_EQ(g.segments[0].drawingStrokes.size(), 1u);
}

TEST(MergeFillRegions, TouchingBelowFourSquarePixelsStaysSeparate) {
    Figure f = figureWith({fillStroke(shapes::rect(0, 0, 50, 50), red, "old")});
    const FillPaintData paint = f.segments[0].drawingStrokes[0].effectiveFillPaint(f);
    // 0.05 x 50 = 2.5 square pixels of overlap.
    const std::vector<BlobContourSet> fresh{{shapes::rect(49.95, 0, 50, 50), {}},
                                            {{{0, 0}, {1, 1}}, {}}};
    // The second fresh region has two points and encloses nothing, so it is dropped and one region
    // comes back.
    const auto merged =
        mergeFillRegionsWithStrokes(fresh, f, f.segments[0], paint, &Utilities::instance());
    ASSERT_EQ(merged.size(), 1u);
    EXPECT_EQ(merged[0].outer, fresh[0].outer);
    EXPECT_EQ(f.segments[0].drawingStrokes.size(), 1u);
    EXPECT_TRUE(mergeFillRegionsWithStrokes({}, f, f.segments[0], paint, nullptr).empty());
}

TEST(MergeFillRegions, OutlinedFillsAreNotMergeCandidates) {
    // Same paint and same overlap of 1000 square pixels as in the merging case; the outline of
    // thickness 3 makes the difference.
    Figure f = figureWith({fillStroke(shapes::rect(0, 0, 50, 50), red, "old", 3)});
    const FillPaintData paint = f.segments[0].drawingStrokes[0].effectiveFillPaint(f);
    const auto merged = mergeFillRegionsWithStrokes({{shapes::rect(30, 0, 50, 50), {}}}, f,
                                                    f.segments[0], paint, &Utilities::instance());
    EXPECT_EQ(merged.size(), 1u);
    EXPECT_EQ(f.segments[0].drawingStrokes.size(), 1u);
}

TEST(RepairSelfIntersectingFills, CrossedFillIsRebuiltFromItsLargerLobe) {
    // Repair takes outlined fills as well as plain ones, unlike merging, and has to keep their
    // thickness.
    for (double thickness : {0.0, 3.0}) {
        // A loop crossing itself at (0, 0): left lobe 40 x 40, right lobe 60 x 40.
        Figure f =
            figureWith({fillStroke({{0, 0}, {-20, 20}, {-20, -20}, {0, 0}, {60, 20}, {60, -20}},
                                   red, "eight", thickness)});
        // Set beforehand so that the last check shows the repair itself dropping the cached
        // outline.
        f.cachedOutlineValid = true;
        repairSelfIntersectingFills(f, &Utilities::instance());
        const DrawingStroke& s = f.segments[0].drawingStrokes[0];
        EXPECT_EQ(s.strokeId, "eight");
        EXPECT_TRUE(s.filled);
        EXPECT_EQ(s.thickness, thickness);
        const auto contours = drawingStrokeContoursPlain(s, 0);
        ASSERT_FALSE(contours.empty());
        // The left triangle covers 20 x 40 / 2 = 400, the right one 60 x 40 / 2 = 1200. The left
        // one would reach x = -20, so a box from 0 to 60 shows it is gone.
        const QRectF b = QPolygonF(contours[0].begin(), contours[0].end()).boundingRect();
        EXPECT_NEAR(b.left(), 0, 0.5);
        EXPECT_NEAR(b.right(), 60, 0.5);
        EXPECT_FALSE(f.cachedOutlineValid);
    }
}

TEST(RepairSelfIntersectingFills, NothingWhileGuardedOrForCleanFills) {
    const DrawingStroke crossed =
        fillStroke({{0, 0}, {-20, 20}, {-20, -20}, {0, 0}, {60, 20}, {60, -20}}, red, "x");
    Figure f = figureWith({crossed, fillStroke(shapes::rect(100, 100, 20, 20), red, "clean")});
    setStrokeEditGuard([] { return true; });
    repairSelfIntersectingFills(f, &Utilities::instance());
    // The guard belongs to no figure: left in place it would hold back the repair further down and
    // those of later tests.
    setStrokeEditGuard({});
    EXPECT_EQ(f.segments[0].drawingStrokes[0], crossed);
    repairSelfIntersectingFills(f, nullptr);
    EXPECT_EQ(f.segments[0].drawingStrokes[0], crossed);
    const DrawingStroke clean = f.segments[0].drawingStrokes[1];
    repairSelfIntersectingFills(f, &Utilities::instance());
    EXPECT_EQ(f.segments[0].drawingStrokes[1], clean);
    EXPECT_NE(f.segments[0].drawingStrokes[0], crossed);
}

TEST(RepairSelfIntersectingFills, MappedDrawingsComeBackIntoTheirOwnSpace) {
    // Drawing space 100 x 100 on a limb of 200 from (0, 0): drawing x 50 lies
    // on the limb, and distances double; the larger lobe spans x 50..80.
    const DrawingStroke crossed =
        fillStroke({{50, 20}, {40, 30}, {40, 10}, {50, 20}, {80, 30}, {80, 10}}, red, "x");
    Figure f = figureAt({0, 0}, {drawingLimb(1, 0, 200, {100, 100}, {crossed})});
    repairSelfIntersectingFills(f, &Utilities::instance());
    const Segment& s = f.segments[0];
    EXPECT_EQ(s.drawingStrokes[0].strokeId, "x");
    // The rest bounds were tightened around the repaired drawing.
    EXPECT_LT(s.inkRestBounds().width(), 60);
    // Mapped to the world again with the new bounds, the lobe must not have shifted or grown: x
    // from (50 - 50) * 2 = 0 to (80 - 50) * 2 = 60, y from 10 * 2 = 20 to 30 * 2 = 60.
    const auto world =
        drawingStrokeWorldPolylines(f, s, s.drawingStrokes[0], nullptr, &Utilities::instance());
    ASSERT_FALSE(world.empty());
    const QRectF b = QPolygonF(world[0].begin(), world[0].end()).boundingRect();
    EXPECT_NEAR(b.left(), 0, 1.0);
    EXPECT_NEAR(b.right(), 60, 1.0);
    EXPECT_NEAR(b.top(), 20, 1.0);
    EXPECT_NEAR(b.bottom(), 60, 1.0);
}

TEST(FilledStrokeAt, TopmostFilledStrokeContainingThePoint) {
    Figure f = figureWith({fillStroke(shapes::rect(0, 0, 50, 50), red, "a"),
                           fillStroke(shapes::rect(25, 25, 50, 50), blue, "b"),
                           strokeThrough({{0, 100}, {50, 100}, {50, 150}, {0, 150}, {0, 100}})});
    f.segments[0].id = 7;
    // A hit packs the stroke's index into the high 32 bits and the segment's id into the low 32.
    // (30, 30) lies in both squares and the later stroke wins: index 1, id 7.
    const std::int64_t hit = filledStrokeAt(f, {30, 30}, 35, nullptr, &Utilities::instance());
    EXPECT_EQ(hit >> 32, 1);
    EXPECT_EQ(hit & 0xffffffff, 7);
    EXPECT_EQ(filledStrokeAt(f, {10, 10}, 35, nullptr, &Utilities::instance()) >> 32, 0);
    // Inside the third loop, which is not filled and so does not count.
    EXPECT_EQ(filledStrokeAt(f, {25, 125}, 35, nullptr, &Utilities::instance()), -1);
    EXPECT_EQ(filledStrokeAt(f, {200, 200}, 35, nullptr, &Utilities::instance()), -1);
}

TEST(AbsorbNestedRegions, IslandsInsideJoinTheMainRegion) {
    const BlobContourSet main{shapes::rect(0, 0, 100, 100), {shapes::rect(10, 10, 5, 5)}};
    const BlobContourSet island{shapes::rect(40, 40, 10, 10), {shapes::rect(42, 42, 2, 2)}};
    // The island is listed first, so the main region is not simply the first entry.
    const auto merged = absorbNestedRegions({island, main});
    ASSERT_EQ(merged.size(), 1u);
    EXPECT_EQ(merged[0].outer, main.outer);
    // The island's outline vanishes into the area around it, while its hole is kept after the main
    // region's own.
    ASSERT_EQ(merged[0].holes.size(), 2u);
    EXPECT_EQ(merged[0].holes[1], island.holes[0]);
    // An island whose centre lies outside leaves the list as it was.
    const BlobContourSet outside{shapes::rect(95, 40, 20, 10), {}};
    // Its centre is at x = 95 + 10 = 105, past the edge at 100, although the two overlap from 95
    // to 100.
    EXPECT_EQ(absorbNestedRegions({main, outside}), (std::vector<BlobContourSet>{main, outside}));
    EXPECT_EQ(absorbNestedRegions({main}), std::vector<BlobContourSet>{main});
}

TEST(AssignLayerStrokeIds, OneIdCarriedAcrossTheKeys) {
    Layer layer;
    for (int frame : {9, 1, 5}) {
        Frame key;
        // The end point moves with the frame number, so the shared id cannot rest on equal
        // geometry.
        Figure f = figureWith({strokeThrough({{0, 0}, {double(frame), 40}})});
        key.figures.push_back(f);
        layer.frames.emplace(frame, std::move(key));
    }
    assignLayerStrokeIds(layer);
    const QString id = layer.frames.at(1).figures[0].segments[0].drawingStrokes[0].strokeId;
    EXPECT_FALSE(id.isEmpty());
    EXPECT_EQ(layer.frames.at(5).figures[0].segments[0].drawingStrokes[0].strokeId, id);
    EXPECT_EQ(layer.frames.at(9).figures[0].segments[0].drawingStrokes[0].strokeId, id);
}

} // namespace
