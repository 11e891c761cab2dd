#include "geometry/FakeUtilitiesHost.h"
#include "geometry/FigureFixtures.h"

#include "geometry/InkPlacement.h"
#include "geometry/Utilities.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

using fixtures::drawingLimb;
using fixtures::figureAt;
using fixtures::limb;
using fixtures::strokeThrough;

namespace {

// A limb from (0, 0) to (100, 0) whose drawing space (40 x 100) has its axis
// from (20, 0) to (20, 50): the anchors lie 50 apart.
Figure shapedDrawing() {
    Figure f =
        figureAt({0, 0}, {drawingLimb(1, 100, 0, {40, 100}, {strokeThrough({{20, 0}, {20, 50}})})});
    f.segments[0].setImageEnd({0.5, 0.5});
    return f;
}

void expectNear(const QPointF& a, const QPointF& b, double tolerance = 1e-6) {
    EXPECT_NEAR(a.x(), b.x(), tolerance);
    EXPECT_NEAR(a.y(), b.y(), tolerance);
}

TEST(InkPlacement, StraightUntaperedLimbsHaveNone) {
    Figure f = shapedDrawing();
    Utilities& u = Utilities::instance();
    InkPlacement p;
    EXPECT_FALSE(u.inkPlacement(f, f.segments[0], p));
    EXPECT_FALSE(p.valid);
    EXPECT_EQ(Utilities::mapPointAlongSpine(p, {3, 4}), QPointF(3, 4));
    // No strokes, no placement, whatever the shape.
    f.segments[0].setTaperEnd(0.5);
    EXPECT_TRUE(u.hasInkPlacement(f, f.segments[0]));
    f.segments[0].drawingStrokes.clear();
    EXPECT_FALSE(u.hasInkPlacement(f, f.segments[0]));
}

TEST(InkPlacement, BendyLimbScalesTheDrawingOntoItsSpine) {
    Figure f = shapedDrawing();
    Segment& s = f.segments[0];
    s.bendy = true;
    s.curve = 90;
    Utilities& u = Utilities::instance();
    InkPlacement p;
    ASSERT_TRUE(u.inkPlacement(f, s, p));
    const SpineSamples& spine = *p.spine;
    EXPECT_NEAR(p.scale, p.spineLength / 50, 1e-12);
    expectNear(Utilities::mapPointAlongSpine(p, {20, 0}), spine.points.front());
    expectNear(Utilities::mapPointAlongSpine(p, {20, 50}), spine.points.back());
    // 10 from the axis on its normal side at mid-length lands 10 x scale from
    // the spine's middle along its normal there.
    const InkPlacement::Frame middle = p.spineFrameAt(0.5);
    const QPointF placed = Utilities::mapPointAlongSpine(p, QPointF(20, 25) + p.sourceNormal * 10);
    expectNear(placed, middle.point + middle.normal * (10 * p.scale), 1e-6);
    // Beyond the tip the drawing runs straight on along the last tangent.
    expectNear(Utilities::mapPointAlongSpine(p, {20, 60}),
               spine.points.back() + spine.tangents.back() * (10 * p.scale), 1e-6);

    s.flippedV = true;
    ASSERT_TRUE(u.inkPlacement(f, s, p));
    expectNear(Utilities::mapPointAlongSpine(p, {20, 50}), p.spine->points.front());
    s.flippedV = false;
    s.flippedH = true;
    ASSERT_TRUE(u.inkPlacement(f, s, p));
    const InkPlacement::Frame m = p.spineFrameAt(0.5);
    expectNear(Utilities::mapPointAlongSpine(p, QPointF(20, 25) + p.sourceNormal * 10),
               m.point - m.normal * (10 * p.scale), 1e-6);
}

TEST(InkPlacement, TaperHalvesTheAcrossDistanceAtMidLength) {
    Figure f = shapedDrawing();
    Segment& s = f.segments[0];
    s.setTaperMiddle(0.5);
    InkPlacement p;
    ASSERT_TRUE(Utilities::instance().inkPlacement(f, s, p));
    const InkPlacement::Frame m = p.spineFrameAt(0.5);
    expectNear(Utilities::mapPointAlongSpine(p, QPointF(20, 25) + p.sourceNormal * 10),
               m.point + m.normal * (5 * p.scale), 1e-6);
    const InkPlacement::Frame start = p.spineFrameAt(0);
    expectNear(Utilities::mapPointAlongSpine(p, QPointF(20, 0) + p.sourceNormal * 10),
               start.point + start.normal * (10 * p.scale), 1e-6);
}

TEST(InkPlacement, RubberFollowersNeverHaveOne) {
    Figure f = figureAt({0, 0}, {limb(1, -1, 0, 50), limb(2, 1, 0, 50)});
    f.segments[0].rubber = true;
    f.segments[0].drawingStrokes = {strokeThrough({{0, 0}, {0, 40}})};
    f.segments[0].setTaperEnd(0.5);
    ASSERT_TRUE(Utilities::instance().isRubberFollower(f, f.segments[0]));
    EXPECT_FALSE(Utilities::instance().hasInkPlacement(f, f.segments[0]));
}

// Rubber 1 down from the origin to (0, 100) and its plain child 2 down to
// (0, 200), which carries a free drawing along it.
Figure drawnHose() {
    Figure f = figureAt({0, 0}, {limb(1, -1, 0, 100), limb(2, 1, 0, 100)});
    f.id = 9201;
    f.segments[0].rubber = true;
    f.segments[1].drawingStrokes = {strokeThrough({{0, 110}, {0, 190}})};
    return f;
}

TEST(InkPlacement, RubberChainEndsStartWhereTheDragRecordSays) {
    const Figure f = drawnHose();
    const Segment& end = f.segments[1];
    Utilities& u = Utilities::instance();
    InkPlacement p;
    ASSERT_TRUE(u.inkPlacement(f, end, p));
    EXPECT_EQ(p.spineStart, 0.0) << "from the spine's first sample";
    const QPointF freeRoot = p.sourceRoot;

    FakeUtilitiesHost host;
    InkPlacementCapture& sources = host.capture;
    struct Case {
        const char* what;
        std::optional<std::pair<QPointF, QPointF>> anchors;
        std::optional<QPointF> spineAnchor;
        std::optional<double> start;
        double expectedStart;
    };
    for (const Case& c : {
             // The middle joint is the spine's middle sample.
             Case{"spine anchor", {}, QPointF(0, 100), {}, 0.5},
             Case{"recorded start wins", {}, QPointF(0, 100), 0.25, 0.25},
             Case{"near the end starts at 0", {}, QPointF(0, 199), {}, 0.0},
             // Without a spine anchor a free drawing starts at its recorded root.
             Case{"recorded root", std::pair{QPointF(0, 100), QPointF(0, 160)}, {}, {}, 0.5},
         }) {
        sources = InkPlacementCapture();
        sources.active = true;
        if (c.anchors)
            sources.anchors[f.id][end.id] = *c.anchors;
        if (c.spineAnchor)
            sources.spineAnchors[f.id][end.id] = *c.spineAnchor;
        if (c.start)
            sources.startParameters[f.id][end.id] = *c.start;
        ASSERT_TRUE(u.inkPlacement(f, end, p)) << c.what;
        EXPECT_NEAR(p.spineStart, c.expectedStart, 1e-9) << c.what;
        expectNear(p.sourceRoot, c.anchors ? c.anchors->first : freeRoot);
    }
    // The recorded axis is the drawing's: 60 long, so the spine of 200 scales it.
    EXPECT_NEAR(p.sourceLength, 60, 1e-9);
    EXPECT_NEAR(p.scale, p.spineLength / 60, 1e-12);

    // Anchors that coincide place nothing; another drag's record is ignored
    // once the sources are cleared.
    sources.anchors[f.id][end.id] = {QPointF(0, 120), QPointF(0, 120)};
    EXPECT_FALSE(u.inkPlacement(f, end, p));
    sources.active = false;
    ASSERT_TRUE(u.inkPlacement(f, end, p));
    expectNear(p.sourceRoot, freeRoot);

    // A shaped segment off any chain always starts at its spine's beginning.
    Figure shaped = shapedDrawing();
    shaped.segments[0].bendy = true;
    shaped.segments[0].curve = 60;
    sources = InkPlacementCapture();
    sources.active = true;
    sources.spineAnchors[shaped.id][1] = QPointF(50, 0);
    ASSERT_TRUE(u.inkPlacement(shaped, shaped.segments[0], p));
    EXPECT_EQ(p.spineStart, 0.0);
}

TEST(SpineParameterNear, NearestSampleKeepsTheDrawingOnTheSpine) {
    SpineSamples samples;
    samples.points = {{0, 0}, {5, 0}, {10, 0}};
    samples.parameters = {0, 0.5, 1};
    struct Case {
        const char* what;
        QPointF point;
        double expected;
    };
    for (const Case& c :
         {Case{"nearest", {6, 3}, 0.5}, Case{"a tie takes the first", {2.5, 0}, 0.0},
          Case{"at 0.99 or beyond starts over", {10, 0}, 0.0}})
        EXPECT_EQ(spineParameterNear(samples, c.point), c.expected) << c.what;
    samples.parameters.pop_back();
    EXPECT_EQ(spineParameterNear(samples, {5, 0}), 0.0) << "parameters missing";
    EXPECT_EQ(spineParameterNear(SpineSamples(), {5, 0}), 0.0);
}

} // namespace
