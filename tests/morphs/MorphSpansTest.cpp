/*
 * Checks how two chains of cubics are brought to the same number of spans, and how an anchor added
 * to a rest stroke is carried into the morph stops built on it. Planning yields lists of splits
 * plus the rotation and direction that match the edited chain to the rest. The anchor test blends
 * a frame before and after the insertion and compares the resulting curves, so it judges the drawn
 * shape and not only the stored changes.
 */
#include "morphs/MorphSpans.h"
#include "StraightCubic.h"
#include "model/DrawingStroke.h"
#include "model/Frame.h"
#include "model/MorphCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// A straight chain of equal spans from (0, 0) to (length, 0).
std::vector<ThickCubic> line(int spans, double length = 60.0) {
    // The length leads each product, so the division is done in floating point: with three spans
    // over 60, span 1 runs from 20 to 40.
    std::vector<ThickCubic> chain;
    for (int i = 0; i < spans; ++i)
        chain.push_back(straightCubic({length * i / spans, 0}, {length * (i + 1) / spans, 0}));
    return chain;
}

// A closed square of four spans starting at corner `start`.
std::vector<ThickCubic> square(int start) {
    const QPointF corners[] = {{0, 0}, {40, 0}, {40, 40}, {0, 40}};
    std::vector<ThickCubic> chain;
    // The modulo wraps the corner index, so the fourth span ends where the first began whichever
    // corner starts the chain.
    for (int i = 0; i < 4; ++i)
        chain.push_back(straightCubic(corners[(start + i) % 4], corners[(start + i + 1) % 4]));
    return chain;
}

Frame drawingWith(const DrawingStroke& stroke) {
    // The ids 2 and 1 given here are the ones the anchor test uses again for its hand-made stop
    // and for the insertion call.
    Segment segment;
    segment.id = 2;
    segment.drawingStrokes = {stroke};
    Figure figure;
    figure.id = 1;
    figure.segments = {segment};
    Frame frame;
    frame.figures = {figure};
    return frame;
}

const DrawingStroke& strokeOf(const Frame& frame) {
    return frame.figures[0].segments[0].drawingStrokes[0];
}

} // namespace

TEST(MorphSpansTest, ThreeAgainstFiveSpansPlansSevenEach) {
    SpanSplits rest, edited;
    // Rotation and direction start with values that would fail the checks, so the planner has to
    // write both.
    int rotation = -1;
    bool reversed = true;
    ASSERT_TRUE(
        planSpanAlignment(line(3), line(5), false, false, rest, edited, rotation, reversed));
    EXPECT_EQ(rotation, 0);
    EXPECT_FALSE(reversed);
    // The rest has inner boundaries at 1/3 and 2/3, the edited chain at 0.2, 0.4, 0.6 and 0.8.
    // Each side lacks the other's, so the rest needs four splits and the edited chain two: 3 + 4
    // and 5 + 2 both make seven.
    ASSERT_EQ(rest.size(), 4u);
    ASSERT_EQ(edited.size(), 2u);
    // Rest boundaries 1/3, 2/3 gain 0.2, 0.4, 0.6, 0.8, listed from the end.
    const double restAt[] = {0.8, 0.6, 0.4, 0.2};
    for (std::size_t i = 0; i < rest.size(); ++i) {
        // A split is a span index and a parameter on that span before any splitting. For the rest,
        // 0.6 is span 1 at 0.8 and 0.4 is span 1 at 0.2: (1 + 0.8) / 3 = 0.6.
        const double at = (rest[i].first + rest[i].second) / 3.0;
        EXPECT_NEAR(at, restAt[i], 1e-3) << i;
    }
    EXPECT_NEAR((edited[0].first + edited[0].second) / 5.0, 2.0 / 3.0, 1e-3);
    EXPECT_NEAR((edited[1].first + edited[1].second) / 5.0, 1.0 / 3.0, 1e-3);
    // Working from the end keeps the indexes of the splits still to come valid, since a split only
    // shifts the spans behind it.
    EXPECT_GT(rest[0].first, rest[3].first) << "later spans first";
}

TEST(MorphSpansTest, OrientationOfTheEditedChainIsFound) {
    SpanSplits rest, edited;
    int rotation = 0;
    bool reversed = false;
    std::vector<ThickCubic> backwards = line(3);
    orientCubicChain(backwards, 0, true);
    EXPECT_EQ(backwards.front().p0, QPointF(60, 0));
    planSpanAlignment(line(3), backwards, false, true, rest, edited, rotation, reversed);
    EXPECT_TRUE(reversed);

    // Cubic i of the edited square is the rest's cubic i + 2.
    ASSERT_TRUE(
        planSpanAlignment(square(0), square(2), true, true, rest, edited, rotation, reversed));
    // square(2) starts at corner (40, 40), where the rest's cubic 2 starts. Once rotated the
    // boundaries coincide, so neither side needs a split.
    EXPECT_EQ(rotation, 2);
    EXPECT_FALSE(reversed);
    EXPECT_TRUE(rest.empty() && edited.empty());

    const std::vector<ThickCubic> flat(3, straightCubic({5, 5}, {5, 5}));
    // With a total length of zero there is nothing to divide by, so the parameters fall back to
    // even steps of 1/3.
    EXPECT_EQ(chainArcLengthParams(flat), (std::vector<double>{0, 1.0 / 3, 2.0 / 3, 1}));
    // The second and third chords are both 5 long, and the tie goes to the earlier one.
    EXPECT_EQ(longestChordCubic({straightCubic({0, 0}, {1, 0}), straightCubic({0, 0}, {5, 0}),
                                 straightCubic({0, 0}, {5, 0})}),
              1);
}

TEST(MorphSpansTest, AnAnchorInTheRestStrokeKeepsEveryStopsShape) {
    DrawingStroke rest;
    rest.strokeId = QStringLiteral("s");
    rest.cubics = line(2);
    // Stop 1 bends the second span; stop 2 has a list of another length.
    DrawingStroke bent = rest;
    bent.cubics[1].cp1 += QPointF(0, 12);
    bent.cubics[1].p3 += QPointF(6, -8);
    MorphChannel channel;
    channel.name = QStringLiteral("c");
    channel.stopAt(1.0).changes = captureMorphChanges(drawingWith(rest), drawingWith(bent));
    MorphStrokeState& odd = channel.stopAt(0.5)
                                .changes.figures.emplace_back()
                                .segments.emplace_back()
                                .strokes.emplace_back();
    // Stops are ordered by value, so the one at 0.5, though added later, is now stops[0] and the
    // one at 1.0 is stops[1].
    channel.stops[0].changes.figures[0].id = 1;
    channel.stops[0].changes.figures[0].segments[0].id = 2;
    odd.id = QStringLiteral("s");
    // Five entries cannot be paired with a rest stroke of two cubics, so the insertion has no way
    // to split this list.
    odd.cubics.resize(5);
    odd.cubics[4].v[MorphCubicChange::P0X] = 1;

    Frame before = drawingWith(rest);
    before.morphChannels = {channel};
    // This frame holds its own copies of the stroke and the channel, so the insertion below, which
    // changes rest and channels in place, cannot alter the reference shape.
    Frame blendedBefore = before;
    blendedBefore.applyMorphBlend({{QStringLiteral("c"), 1.0}});

    std::vector<MorphChannel> channels = {channel};
    double t = 0.05;
    // The call names figure 1, segment 2 and cubic 1. The requested 0.05 is too close to the
    // span's start and is raised to 0.12, which the caller reads back from t.
    ASSERT_TRUE(insertMorphAnchor(rest, channels, 1, 2, -1, 1, t, true));
    EXPECT_DOUBLE_EQ(t, 0.12) << "clamped and written back";
    EXPECT_EQ(rest.cubics.size(), 3u);
    const MorphStrokeState& rewritten =
        channels[0].stops[1].changes.figures[0].segments[0].strokes[0];
    EXPECT_EQ(rewritten.cubics.size(), 3u);
    EXPECT_EQ(rewritten.n, 3);
    EXPECT_EQ(channels[0].stops[0].changes.figures[0].segments[0].strokes[0].cubics.size(), 5u)
        << "a list of another length is left alone";

    Frame after = drawingWith(rest);
    after.morphChannels = channels;
    after.applyMorphBlend({{QStringLiteral("c"), 1.0}});
    // The bent shape is the same curve, now in three pieces.
    const auto& was = strokeOf(blendedBefore).cubics;
    const auto& now = strokeOf(after).cubics;
    EXPECT_TRUE(now[0].nearlyEqual(was[0], 1e-6));
    EXPECT_NEAR((now[2].p3 - was[1].p3).manhattanLength(), 0.0, 1e-6);
    ThickCubic first, second;
    // Splitting at a fixed parameter is linear in the control points. Splitting the rest and its
    // changes at 0.12 and adding them therefore gives the same pieces as splitting the bent cubic
    // directly, which is what is compared here.
    was[1].splitAt(0.12, first, second);
    EXPECT_NEAR((now[1].p3 - first.p3).manhattanLength(), 0.0, 1e-6);
    EXPECT_NEAR((now[1].cp1 - first.cp1).manhattanLength(), 0.0, 1e-6);
}
