/*
 * Tests the sampling that turns a stroke's cubic pieces into chains of points with widths. It
 * starts with single pieces, where step count, spacing and the pressure floor are settled, and
 * moves on to whole strokes, where pieces are joined or split into chains and the widths are
 * smoothed and scaled by brush, segment and render options. The last tests go through a mapped
 * segment and check that positions and widths arrive in the world. Many figures come from
 * plainFigure, whose smoothing is off so that the expected widths can be worked out by hand.
 */
#include "FigureFixtures.h"

#include "geometry/ChainWidths.h"
#include "geometry/DrawingAnchors.h"
#include "geometry/SampleChains.h"
#include "geometry/Utilities.h"
#include "model/BrushId.h"

#include <QPainterPath>

#include <gtest/gtest.h>

#include <cmath>

using fixtures::drawingLimb;
using fixtures::figureAt;
using fixtures::limb;
using fixtures::straightPiece;
using fixtures::strokeThrough;

namespace {

Figure plainFigure(double thickness = 10) {
    Figure f = figureAt({0, 0}, {}, 1.0, thickness);
    // This is the figure's own smoothing only; tests that call sampleDrawingStroke pass the
    // smoothing they want as an argument.
    f.drawingStrokeSmoothing = 0;
    return f;
}

double dist(const StrokeSample& a, const StrokeSample& b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

std::vector<double> widthsOf(const SampleChain& chain) {
    std::vector<double> w;
    for (const StrokeSample& s : chain)
        w.push_back(s.width);
    return w;
}

TEST(AppendSamples, StraightShortcutGivesTwoSamples) {
    const ThickCubic line = straightPiece({0, 0}, {90, 0});
    CubicSampling fast;
    fast.fastStraight = true;
    SampleChain chain;
    appendSamples(line, 4, 0.5, chain, fast);
    ASSERT_EQ(chain.size(), 2u);
    EXPECT_EQ(chain[1].x, 90);
    EXPECT_EQ(chain[0].width, 4);

    chain.clear();
    appendSamples(line, 4, 0.5, chain, CubicSampling{});
    EXPECT_EQ(chain.size(), 42u); // 90 / 2.2 rounded up, plus one
    // Bent pieces never take the shortcut; tiny ones still get 8 steps.
    ThickCubic bent = line;
    // One unit off the line is enough to lose the shortcut, even with fastStraight on.
    bent.cp1.ry() += 1;
    chain.clear();
    appendSamples(bent, 4, 0.5, chain, fast);
    EXPECT_GT(chain.size(), 2u);
    chain.clear();
    appendSamples(straightPiece({0, 0}, {1, 0}), 4, 0.5, chain, CubicSampling{});
    EXPECT_EQ(chain.size(), 9u);
}

TEST(AppendSamples, StraightPiecesAreSampledAtEvenArcLengths) {
    // Evaluated directly, a straight piece lands where measuring along a barely
    // bent copy of it does.
    const ThickCubic line = straightPiece({10, 5}, {70, 85});
    ThickCubic measured = line;
    // Moving one control by 0.001 stops the piece from counting as straight, so it is measured
    // along the curve while its shape stays practically the same.
    measured.cp1 += QPointF(1e-3, 0);
    SampleChain direct;
    SampleChain alongPath;
    appendSamples(line, 4, 0.2, direct, CubicSampling{});
    appendSamples(measured, 4, 0.2, alongPath, CubicSampling{});
    ASSERT_EQ(direct.size(), alongPath.size());
    for (std::size_t i = 0; i < direct.size(); ++i)
        EXPECT_LT(dist(direct[i], alongPath[i]), 0.01) << i;
    // From (10, 5) to (70, 85) is 60 across and 80 down, a length of 100, so the first step must
    // be 100 divided by the number of steps.
    EXPECT_NEAR(dist(direct[0], direct[1]), 100.0 / (direct.size() - 1), 1e-9);
}

// Bent pieces are sampled where Qt's path puts the same fractions: an S, a
// loop, a slight bend and controls on the ends.
TEST(AppendSamples, BentPiecesLandWhereTheirPathPutsThem) {
    const ThickCubic pieces[] = {
        {{0, 0}, {30, 60}, {60, -60}, {90, 0}},
        {{0, 0}, {120, 80}, {-40, 80}, {80, 0}},
        {{5, 5}, {35, 6}, {65, 4}, {95, 5}},
        {{0, 0}, {0, 0}, {40, 40}, {40, 40}},
    };
    for (const ThickCubic& piece : pieces) {
        SampleChain chain;
        std::vector<double> ts;
        appendSamples(piece, 4, 0.3, chain, CubicSampling{}, &ts);
        ASSERT_EQ(ts.size(), chain.size());
        ASSERT_GT(chain.size(), 8u);
        // The path holds this one cubic only, so the values in ts can be used on it directly as
        // percentages.
        QPainterPath path(piece.p0);
        path.cubicTo(piece.cp1, piece.cp2, piece.p3);
        for (std::size_t i = 0; i < chain.size(); ++i) {
            const QPointF expected = path.pointAtPercent(ts[i]);
            EXPECT_NEAR(chain[i].x, expected.x(), 1e-9) << i;
            EXPECT_NEAR(chain[i].y, expected.y(), 1e-9) << i;
        }
    }
}

TEST(AppendSamples, WidthsFollowPressureWithAFloor) {
    ThickCubic c = straightPiece({0, 0}, {20, 0});
    // At the ends the width is 10 x pressure: 0 at the start, raised to the floor of 0.25, and 10
    // x 0.5 = 5 at the end. The negative control pressures must not pull a sample below the floor
    // either.
    c.pressure0 = 0;
    c.pressureCp1 = c.pressureCp2 = -1;
    c.pressure1 = 0.5;
    SampleChain chain;
    std::vector<double> ts;
    appendSamples(c, 10, 0, chain, CubicSampling{}, &ts);
    ASSERT_EQ(ts.size(), chain.size());
    EXPECT_EQ(ts.front(), 0);
    EXPECT_EQ(ts.back(), 1);
    EXPECT_EQ(chain.front().width, 0.25);
    EXPECT_DOUBLE_EQ(chain.back().width, 5);
    for (const StrokeSample& s : chain)
        EXPECT_GE(s.width, 0.25);
}

TEST(SampleDrawingStroke, NoDuplicateSampleAtJoins) {
    const Figure f = plainFigure();
    const DrawingStroke stroke = strokeThrough({{0, 0}, {32, 0}, {32, 32}});
    const std::vector<SampleChain> chains =
        sampleDrawingStroke(f, stroke, 0, nullptr, DrawingRenderOptions{});
    ASSERT_EQ(chains.size(), 1u);
    EXPECT_EQ(chains[0].size(), 21u); // 11 + 11, the shared end once
    // The count alone could hide two samples in the same place, so neighbours are compared as
    // well.
    for (size_t i = 1; i < chains[0].size(); ++i)
        EXPECT_GT(dist(chains[0][i], chains[0][i - 1]), 0.001);
}

TEST(SampleDrawingStroke, GapsSplitChainsBeyondTheLimit) {
    // At width 10 a gap of 3.2 stays under the limit and 3.3 exceeds it. At width 1 the first term
    // is only 0.325, so the minimum of 1.5 decides between 1.4 and 1.6.
    struct Case {
        double thickness;
        double gap;
        size_t chains;
    };
    // Smoothing 35: limit max((0.3 x 0.35 + 0.22) x width, 1.5) = 3.25 at width 10.
    for (const Case c : {Case{10, 3.2, 1}, Case{10, 3.3, 2}, Case{1, 1.4, 1}, Case{1, 1.6, 2}}) {
        const Figure f = plainFigure(c.thickness);
        DrawingStroke stroke;
        stroke.cubics = {straightPiece({0, 0}, {20, 0}), straightPiece({20 + c.gap, 0}, {40, 0})};
        std::vector<bool> closed;
        std::vector<std::vector<SampleOrigin>> origins;
        const auto chains =
            sampleDrawingStroke(f, stroke, 35, nullptr, DrawingRenderOptions{}, &closed, &origins);
        EXPECT_EQ(chains.size(), c.chains) << c.thickness << " " << c.gap;
        // Closed flags and origin lists run parallel to the chains, and each origin list to the
        // samples of its chain. Split or not, the last sample is the end of the second cubic.
        ASSERT_EQ(closed.size(), chains.size());
        ASSERT_EQ(origins.size(), chains.size());
        for (size_t i = 0; i < chains.size(); ++i)
            EXPECT_EQ(origins[i].size(), chains[i].size());
        EXPECT_EQ(origins.back().back().cubicIndex, 1);
        EXPECT_EQ(origins.back().back().t, 1.0);
    }
}

TEST(SampleDrawingStroke, ClosedChainsFromTheFlagOrMeetingEnds) {
    const Figure f = plainFigure(4);
    std::vector<bool> closed;
    // An open square whose ends meet.
    sampleDrawingStroke(f, fixtures::squareStroke(0, 0, 20, 4), 0, nullptr, {}, &closed);
    EXPECT_EQ(closed, std::vector<bool>{true});
    // The last point lies about 2.69 from the first (2.5 across, 1 down), too far to count as
    // meeting at thickness 4.
    DrawingStroke open = strokeThrough({{0, 0}, {20, 0}, {20, 20}, {2.5, 1}});
    closed.clear();
    sampleDrawingStroke(f, open, 0, nullptr, {}, &closed);
    EXPECT_EQ(closed, std::vector<bool>{false});
    // A two-sample chain is closed only by the stroke's flag.
    DrawingRenderOptions fast;
    fast.fastStraight = true;
    DrawingStroke tiny = strokeThrough({{0, 0}, {1, 0}});
    closed.clear();
    auto chains = sampleDrawingStroke(f, tiny, 0, nullptr, fast, &closed);
    ASSERT_EQ(chains[0].size(), 2u);
    EXPECT_EQ(closed, std::vector<bool>{false});
    tiny.closed = true;
    closed.clear();
    sampleDrawingStroke(f, tiny, 0, nullptr, fast, &closed);
    EXPECT_EQ(closed, std::vector<bool>{true});
}

TEST(SmoothChainWidths, RadiusAndPassesGrowWithSmoothing) {
    // One sample of width 10 among samples of width 1 shows how far smoothing reaches, since a
    // width stays exactly 1 where the spike has no influence.
    auto spike = [](size_t n, size_t at) {
        SampleChain chain(n, StrokeSample{0, 0, 1});
        chain[at].width = 10;
        return chain;
    };
    SampleChain chain = spike(21, 10);
    // Smoothing this small changes nothing, so the same chain can serve for the next step.
    smoothChainWidths(chain, 0.001);
    EXPECT_EQ(chain, spike(21, 10));
    // s = 0.09: radius 2, one pass.
    smoothChainWidths(chain, 0.09);
    // Radius 2 around index 10 covers 8 to 12, so 7 and 13 keep their width.
    EXPECT_EQ(chain[7].width, 1);
    EXPECT_GT(chain[8].width, 1);
    EXPECT_EQ(chain[13].width, 1);
    // s = 1: radius 8 and 6 passes reach 48 samples away, not 49.
    chain = spike(120, 10);
    // With the spike at 10, the reach of 8 x 6 = 48 makes 58 the last changed sample; a chain of
    // 120 leaves room beyond it.
    smoothChainWidths(chain, 1.0);
    EXPECT_GT(chain[58].width, 1);
    EXPECT_EQ(chain[59].width, 1);
    const SampleChain flat = chain;
    for (size_t i = 0; i < chain.size(); ++i) {
        EXPECT_EQ(chain[i].x, flat[i].x);
    }
}

TEST(SampleDrawingStroke, TaperBrushEndsGetTheEndFactor) {
    for (const auto& [brushIndex, factor] : {std::pair{51, 0.2}, std::pair{50, 0.5}}) {
        // Brush 51 narrows both ends to 10 x 0.2 = 2 and brush 50 to 10 x 0.5 = 5, while the
        // middle keeps the full 10.
        Figure f = plainFigure(10);
        f.brush.edit().brushIndex = brushIndex;
        const auto chains =
            sampleDrawingStroke(f, strokeThrough({{0, 0}, {32, 0}}), 0, nullptr, {});
        ASSERT_EQ(chains.size(), 1u);
        const SampleChain& c = chains[0];
        // With an odd count there is a sample exactly halfway, at index size / 2.
        ASSERT_EQ(c.size() % 2, 1u);
        EXPECT_DOUBLE_EQ(c.front().width, 10 * factor);
        EXPECT_DOUBLE_EQ(c.back().width, 10 * factor);
        EXPECT_DOUBLE_EQ(c[c.size() / 2].width, 10);
    }
}

TEST(SampleDrawingStroke, MinimumWidthRaisesEverySample) {
    const Figure f = plainFigure(1);
    DrawingStroke stroke = strokeThrough({{0, 0}, {30, 0}});
    // With no pressure at the start and the first control, this stroke of thickness 1 yields no
    // chain at all; the minimum width brings it back as one chain.
    stroke.cubics[0].pressure0 = stroke.cubics[0].pressureCp1 = 0;
    EXPECT_TRUE(sampleDrawingStroke(f, stroke, 0, nullptr, {}).empty());
    DrawingRenderOptions options;
    options.minWidthEnabled = true;
    options.minWidth = 0.8;
    const auto chains = sampleDrawingStroke(f, stroke, 0, nullptr, options);
    ASSERT_EQ(chains.size(), 1u);
    for (const StrokeSample& s : chains[0])
        EXPECT_GE(s.width, 0.8);
}

TEST(SampleDrawingStroke, JitterIsFixedPerStrokeId) {
    Figure f = plainFigure(10);
    f.brush.edit().brushIndex = BrushId::LivelyInk;
    const DrawingStroke a = strokeThrough({{0, 0}, {200, 0}}, -1, "stroke-a");
    // The copy differs only in its id, so a difference in widths can come from nothing else.
    DrawingStroke b = a;
    b.strokeId = "stroke-b";
    const auto first = sampleDrawingStroke(f, a, 20, nullptr, {});
    const auto again = sampleDrawingStroke(f, a, 20, nullptr, {});
    const auto other = sampleDrawingStroke(f, b, 20, nullptr, {});
    EXPECT_EQ(first, again);
    EXPECT_NE(widthsOf(first[0]), widthsOf(other[0]));
    // Widths that are all equal would be repeatable too, so this makes sure that they vary within
    // the stroke.
    const std::vector<double> w = widthsOf(first[0]);
    EXPECT_NE(*std::min_element(w.begin(), w.end()), *std::max_element(w.begin(), w.end()));
}

TEST(SampleDrawingStroke, WidthScaleAndPlacementFlags) {
    Figure f = plainFigure(4);
    f.scale = 2;
    Segment s = limb(1, -1, 0, 50);
    s.thickness = 3;
    s.drawingStrokes = {strokeThrough({{0, 0}, {0, 10}})};
    const DrawingStroke& stroke = s.drawingStrokes[0];
    auto firstWidth = [&](const DrawingRenderOptions& o) {
        return sampleDrawingStroke(f, stroke, 0, &s, o)[0][0].width;
    };
    // One options object is changed step by step. Thickness 4 x figure scale 2 x segment factor 3
    // is 24, which a width scale of 0.5 halves to 12. With mapped or rawWidths on, scale and
    // factor drop out and 4 remains.
    DrawingRenderOptions o;
    o.ignoreTaper = true;
    EXPECT_DOUBLE_EQ(firstWidth(o), 4 * 2 * 3);
    o.widthScale = 0.5;
    EXPECT_DOUBLE_EQ(firstWidth(o), 12);
    o.widthScale = 1;
    o.mapped = true;
    EXPECT_DOUBLE_EQ(firstWidth(o), 4);
    o.mapped = false;
    o.rawWidths = true;
    EXPECT_DOUBLE_EQ(firstWidth(o), 4);
    // A stroke without pieces gives no chains, not one empty chain.
    EXPECT_TRUE(sampleDrawingStroke(f, DrawingStroke{}, 0, &s, o).empty());
}

TEST(SampleDrawingStroke, FreeDrawingsBendWithTheTaper) {
    Figure f = plainFigure(2);
    Segment s = limb(1, -1, 0, 100);
    s.setTaperMiddle(0.5);
    // A stroke 10 beside the axis, along its whole length.
    s.drawingStrokes = {strokeThrough({{10, 0}, {10, 100}})};
    f.segments = {s};
    DrawingRenderOptions o;
    o.bendByTaper = true;
    const auto chains = sampleDrawingStroke(f, s.drawingStrokes[0], 0, &f.segments[0], o);
    ASSERT_EQ(chains.size(), 1u);
    const SampleChain& c = chains[0];
    // Halfway along, the taper is 0.5, so the offset of 10 from the axis shrinks to 5 and the
    // width of 2 to 1. The bend works across the axis only, so y stays at 50, and at the start of
    // the limb the offset keeps its 10.
    const StrokeSample& middle = c[c.size() / 2];
    EXPECT_NEAR(middle.y, 50, 1e-9);
    EXPECT_NEAR(middle.x, 5, 1e-9);
    EXPECT_NEAR(middle.width, 1, 1e-9);
    EXPECT_NEAR(c.front().x, 10, 1e-9);
}

TEST(SampleDrawingStroke, NoDuplicateSampleAtJoinsOfBentDrawings) {
    // Bent off the axis, the pieces still make one chain with the join sample once.
    Figure f = plainFigure(2);
    Segment s = limb(1, -1, 0, 100);
    s.setTaperMiddle(0.5);
    // The join at (10, 40) lies between the start and the middle of the limb, where the taper
    // moves it; both pieces must move it to the same place.
    s.drawingStrokes = {strokeThrough({{10, 0}, {10, 40}, {10, 100}})};
    f.segments = {s};
    DrawingRenderOptions o;
    o.bendByTaper = true;
    const auto chains = sampleDrawingStroke(f, s.drawingStrokes[0], 0, &f.segments[0], o);
    ASSERT_EQ(chains.size(), 1u);
    for (size_t i = 1; i < chains[0].size(); ++i)
        EXPECT_GT(dist(chains[0][i], chains[0][i - 1]), 0.001) << i;
}

TEST(SampleFigureDrawing, MappedDrawingsComeOutInTheWorld) {
    Figure f = figureAt(
        {100, 100}, {drawingLimb(1, 0, 200, {40, 100}, {strokeThrough({{20, 0}, {20, 100}}, 3)})});
    f.drawingStrokeSmoothing = 0;
    // The drawing's axis from (20, 0) to (20, 100) is laid on a limb of length 200 that starts at
    // (100, 100), so the scale is 2 and the end lands at y = 100 + 200 = 300.
    const auto chains = sampleFigureDrawing(f, 0);
    ASSERT_EQ(chains.size(), 1u);
    EXPECT_NEAR(chains[0].front().x, 100, 1e-9);
    EXPECT_NEAR(chains[0].front().y, 100, 1e-9);
    EXPECT_NEAR(chains[0].back().y, 300, 1e-9);
    // Thickness 3 times the mapping's scale 2.
    EXPECT_NEAR(chains[0].front().width, 6, 1e-9);
    EXPECT_TRUE(sampleFigureDrawing(figureAt({0, 0}, {limb(1, -1, 0, 5)}), 0).empty());
}

TEST(DrawingStrokeRenderGeometry, FlatSamplesPlacedAsTheSegment) {
    Figure f = figureAt(
        {100, 100}, {drawingLimb(1, 0, 200, {40, 100}, {strokeThrough({{20, 0}, {20, 100}}, 3)})});
    const Segment& s = f.segments[0];
    const auto samples =
        drawingStrokeRenderGeometry(f, s.drawingStrokes[0], 0, &s, nullptr, DrawingRenderOptions{});
    // Mapped to the world: 200 long, so 50 steps.
    ASSERT_EQ(samples.size(), 51u);
    EXPECT_NEAR(samples.back().y, 300, 1e-9);
    // The positions are in the world already, but the width is still the stroke's own 3;
    // figureStrokeSamples below gives 3 x 2 = 6 for the same number of samples.
    EXPECT_NEAR(samples.front().width, 3, 1e-9);

    const auto world = figureStrokeSamples(f);
    ASSERT_EQ(world.size(), 51u);
    EXPECT_NEAR(world.front().width, 6, 1e-9);
    // A figure scale of 0 must give an empty result, not samples piled up on one point.
    f.scale = 0;
    EXPECT_TRUE(figureStrokeSamples(f).empty());
}

} // namespace
