/*
 * Tests how channel values become changes to a drawing. A channel places its stops on a range; a
 * value is clamped to it and interpolated between the stops on either side, and the channels'
 * results are summed, with the blend amount deciding which set value wins where adding makes no
 * sense. The tests go from one channel's rest and stops to whole frames, then cover the keys made
 * from weights and the check for empty changes. lengthStop and drawingOfLength reduce many cases
 * to one number, a segment's length, while richStop fills many fields at once.
 */
#include "model/Frame.h"
#include "model/MorphChannel.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A stop whose only change lengthens segment 1 of figure 1.
MorphStop lengthStop(double pos, double len) {
    MorphSegmentState segment;
    segment.id = 1;
    segment.len = len;
    MorphFigureState figure;
    figure.id = 1;
    figure.segments.push_back(segment);
    MorphStop stop;
    stop.pos = pos;
    stop.changes.figures.push_back(figure);
    return stop;
}

MorphChannel channel(const char* name, double min, double max, std::vector<MorphStop> stops) {
    MorphChannel made;
    made.name = QString::fromLatin1(name);
    made.min = min;
    made.max = max;
    made.stops = std::move(stops);
    return made;
}

// The length change the changes hold for segment 1 of figure 1 (0 for none).
double lengthOf(const MorphChangeSet& set) {
    for (const MorphFigureState& figure : set.figures)
        for (const MorphSegmentState& segment : figure.segments)
            if (figure.id == 1 && segment.id == 1)
                return segment.len;
    return 0.0;
}

// Id 1 on both figure and segment matches what lengthStop changes, so its stops can be applied
// without further setup.
Frame drawingOfLength(double length) {
    Frame frame;
    Figure figure;
    figure.id = 1;
    Segment segment;
    segment.id = 1;
    segment.length = length;
    segment.angle = 0.0;
    segment.updateVector();
    figure.segments.push_back(segment);
    frame.figures.push_back(figure);
    return frame;
}

} // namespace

TEST(MorphChannelTest, RestValueAndBlendAmountFollowTheRange) {
    struct Case {
        double min, max, value, rest, amount;
    };
    // The rest is 0 where the range holds it, otherwise the end nearest 0: 0.2 for 0.2..1 and -0.5
    // for -2..-0.5. The amount is the share of the way from the rest to the end on the value's
    // side, so 0.6 in 0.2..1 gives 0.4 / 0.8 = 0.5. Values outside count as the nearer end, and a
    // range of no width gives 0 although there is no distance to divide by.
    const Case cases[] = {
        {-1, 1, -0.5, 0.0, 0.5}, {-1, 1, 0.5, 0.0, 0.5},  {0.2, 1, 0.2, 0.2, 0.0},
        {0.2, 1, 0.6, 0.2, 0.5}, {-2, -0.5, -2, -0.5, 1}, {0, 1, 1.7, 0.0, 1.0},
        {0, 1, -0.3, 0.0, 0.0},  {1, 1, 1, 1, 0.0},
    };
    for (const Case& c : cases) {
        const MorphChannel ch = channel("c", c.min, c.max, {});
        EXPECT_DOUBLE_EQ(ch.rest(), c.rest) << c.min << ".." << c.max;
        EXPECT_NEAR(morphBlendAmount(ch, c.value), c.amount, 1e-12)
            << c.min << ".." << c.max << " at " << c.value;
    }
}

TEST(MorphChannelTest, StopAtReusesNearStopsAndKeepsOrder) {
    MorphChannel ch = channel("c", 0, 1, {lengthStop(0.5, 1), lengthStop(1.0, 2)});
    ch.stopAt(0.75);
    ASSERT_EQ(ch.stops.size(), 3u);
    EXPECT_DOUBLE_EQ(ch.stops[1].pos, 0.75) << "inserted between its neighbours";
    // Comparing addresses shows that the very stop in the list is returned, not an equal one.
    EXPECT_EQ(&ch.stopAt(0.50005), &ch.stops[0]) << "a value within 1e-4 reuses the stop";
    EXPECT_DOUBLE_EQ(ch.stopAt(3.0).pos, 1.0) << "clamped to the maximum";
    EXPECT_EQ(ch.stops.size(), 3u);
    ch.removeStopAt(0.751);
    EXPECT_EQ(ch.stops.size(), 3u) << "0.001 away removes nothing";
    ch.removeStopAt(0.75);
    EXPECT_EQ(ch.stops.size(), 2u);
}

TEST(MorphChannelTest, ChangesAtInterpolatesFromTheImplicitRest) {
    struct Case {
        double min, max;
        std::vector<MorphStop> stops;
        double value, length;
    };
    // With no stop on the rest, an empty point there counts as a stop of length 0: a value of -0.5
    // lies halfway from -4 to 0 and gives -2, without the stop at 1 having a part in it. Beyond
    // the end, 1.7 gives what 1 gives.
    const Case cases[] = {
        {0, 1, {lengthStop(1, 8)}, 0.25, 2.0},
        {0, 1, {lengthStop(1, 8)}, 1.7, 8.0},
        {0, 1, {lengthStop(1, 8)}, -0.3, 0.0},
        {-1, 1, {lengthStop(-1, -4), lengthStop(1, 8)}, -0.5, -2.0},
        {-1, 1, {lengthStop(-1, -4), lengthStop(1, 8)}, 0.0, 0.0},
        {-1, 1, {lengthStop(-1, -4), lengthStop(1, 8)}, 0.5, 4.0},
        // A stop at rest stands for itself: no implicit empty point.
        {0, 1, {lengthStop(0, 3), lengthStop(1, 8)}, 0.0, 3.0},
        {0, 1, {lengthStop(0, 3), lengthStop(1, 8)}, 0.5, 5.5},
    };
    for (const Case& c : cases) {
        const MorphChannel ch = channel("c", c.min, c.max, c.stops);
        EXPECT_NEAR(lengthOf(ch.changesAt(c.value)), c.length, 1e-12) << "at " << c.value;
    }
}

TEST(MorphChannelTest, DiscreteValuesSwitchAtTheirThresholds) {
    MorphSegmentState withMode;
    withMode.id = 1;
    withMode.bhm.value = 2;
    withMode.z.value = QStringList{QStringLiteral("b"), QStringLiteral("a")};
    MorphSegmentState without;
    without.id = 1;
    // The values sit on and just beside the two thresholds: bhm appears from 0.5 and the order z
    // from 0.9999, both with the threshold itself included.
    for (const double t : {0.0, 0.49, 0.5, 0.9998, 0.9999}) {
        const MorphSegmentState s = lerpMorphSegmentState(without, withMode, t);
        EXPECT_EQ(s.bhm.has(), t >= 0.5) << t;
        EXPECT_EQ(s.z.has(), t >= 0.9999) << t;
        EXPECT_EQ(s.bhm.amount, 0.0);
    }
    // The exact halves are 2.5, -2.5, 1.5 and 0.5.
    const MorphColorChange c = lerpColorChange({0, 0, 0, 0}, {5, -5, 3, 1}, 0.5);
    EXPECT_EQ(c, (MorphColorChange{3, -3, 2, 1})) << "halves round away from zero";
}

TEST(MorphBlendTest, ChannelsSumWithTieAndThresholdRules) {
    // Two channels lengthen the same segment; their discrete values compete.
    const auto picking = [](double pos, int frame, bool filled) {
        MorphStop stop = lengthStop(pos, 10);
        MorphSegmentState& segment = stop.changes.figures[0].segments[0];
        segment.gf.value = frame;
        MorphStrokeState stroke;
        stroke.id = QStringLiteral("s");
        stroke.filled.value = filled;
        segment.strokes.push_back(stroke);
        return stop;
    };
    struct Case {
        double a, b;
        int frame;
        bool filledSet;
    };
    // Both ranges are 0..1, so value equals amount. In the second case 0.4 beats 0.3 for gf, yet
    // filled stays unset because neither amount passes a half.
    const Case cases[] = {
        {0.3, 0.6, 2, true},  // the greater amount wins
        {0.3, 0.4, 2, false}, // flags need more than half
        {0.6, 0.6, 1, true},  // a tie keeps the first channel's value
        {1.0, 0.4, 1, true},
    };
    for (const Case& c : cases) {
        Frame frame = drawingOfLength(40);
        // A stop at rest too, so that the values hold at every amount.
        frame.morphChannels = {channel("a", 0, 1, {picking(0, 1, true), picking(1, 1, true)}),
                               channel("b", 0, 1, {picking(0, 2, false), picking(1, 2, false)})};
        const MorphWeights weights{{QStringLiteral("a"), c.a}, {QStringLiteral("b"), c.b}};
        const MorphChangeSet sum = frame.accumulateMorphChanges(weights);
        const MorphSegmentState& segment = sum.figures.at(0).segments.at(0);
        // Both stops of a channel carry the same length change, so each channel gives 10 at any
        // value in its range and the sum is 20 in every case.
        EXPECT_NEAR(segment.len, 20, 1e-9) << "continuous changes add";
        EXPECT_EQ(segment.gf.value.value_or(-1), c.frame) << c.a << " vs " << c.b;
        EXPECT_EQ(segment.strokes.at(0).filled.has(), c.filledSet) << c.a << " vs " << c.b;
    }
}

TEST(MorphBlendTest, ApplyBlendLeavesTheRestAloneWithoutAnActiveChannel) {
    Frame frame = drawingOfLength(40);
    frame.morphChannels = {channel("smile", 0, 1, {lengthStop(1, 10)}), channel("empty", 0, 1, {})};
    const Frame rest = frame;
    // Four ways to be idle: no weights, a name the frame has no channel for, a channel without
    // stops, and a channel at its rest value. applyMorphBlend reports false for each, and the
    // length must stay exactly 40.
    for (const MorphWeights& idle : {MorphWeights{}, MorphWeights{{QStringLiteral("frown"), 1.0}},
                                     MorphWeights{{QStringLiteral("empty"), 1.0}},
                                     MorphWeights{{QStringLiteral("smile"), 0.0}}}) {
        EXPECT_TRUE(frame.morphsAtRest(idle));
        EXPECT_FALSE(frame.applyMorphBlend(idle));
        EXPECT_EQ(frame.figures.at(0).segments.at(0).length, 40.0);
    }
    const MorphWeights both{{QStringLiteral("smile"), 1.0}};
    EXPECT_FALSE(frame.morphsAtRest(both));
    EXPECT_TRUE(frame.applyMorphBlend(both));
    EXPECT_DOUBLE_EQ(frame.figures.at(0).segments.at(0).length, 50.0);
    EXPECT_EQ(rest.figures.at(0).segments.at(0).length, 40.0) << "a copy stays the rest shape";
}

TEST(MorphBlendTest, CacheKeysFollowThousandthsAndNames) {
    Frame frame = drawingOfLength(40);
    frame.morphChannels = {channel("smile", 0, 1, {}), channel("blink", 0, 1, {})};
    // Values are told apart by whole thousandths: 0.5001 and 0.5004 both come to 500, 0.501 to
    // 501.
    const auto key = [&](double smile) {
        return frame.morphWeightsKey({{QStringLiteral("smile"), smile}});
    };
    EXPECT_EQ(key(0.5001), key(0.5004)) << "the same thousandth shares a key";
    EXPECT_NE(key(0.5), key(0.501));
    EXPECT_NE(frame.morphWeightsKey({{QStringLiteral("blink"), 0.5}}), key(0.5));
    EXPECT_EQ(frame.morphWeightsKey({{QStringLiteral("other"), 0.5}}), frame.morphWeightsKey({}))
        << "names the drawing lacks add nothing";

    EXPECT_EQ(morphWeightsHash({}), 0u);
    // 0.0004 comes to no whole thousandth, and a weight of zero adds nothing, so both hash as if
    // the name weren't there.
    EXPECT_EQ(morphWeightsHash({{QStringLiteral("smile"), 0.0004}}), 0u);
    EXPECT_NE(morphWeightsHash({{QStringLiteral("smile"), 0.5}}), 0u);
    EXPECT_EQ(morphWeightsHash({{QStringLiteral("smile"), 0.5}, {QStringLiteral("x"), 0.0}}),
              morphWeightsHash({{QStringLiteral("smile"), 0.5}}));
}

TEST(MorphRecordsTest, EmptinessLooksOnlyAtChanges) {
    MorphStrokeState stroke;
    stroke.id = QStringLiteral("x");
    stroke.n = 4;
    EXPECT_TRUE(stroke.isEmpty()) << "id and count are not changes";
    stroke.cubics.resize(3);
    EXPECT_TRUE(stroke.isEmpty()) << "all-zero cubic changes";
    // 1e-10 and 1e-8 lie on either side of the tolerance, which lets tiny remainders of
    // floating-point arithmetic pass as no change.
    stroke.cubics[1].v[MorphCubicChange::Angle2] = 1e-10;
    EXPECT_TRUE(stroke.isEmpty()) << "below the tolerance";
    stroke.cubics[1].v[MorphCubicChange::Angle2] = 1e-8;
    EXPECT_FALSE(stroke.isEmpty());

    MorphSegmentState segment;
    segment.strokes.push_back(MorphStrokeState{});
    EXPECT_TRUE(segment.isEmpty());
    // A set value can be present or absent, so 0 is told apart from unset.
    segment.ii.value = 0;
    EXPECT_FALSE(segment.isEmpty()) << "a set value counts even when it is 0";

    MorphGradientChange gradient;
    gradient.stops.resize(2);
    EXPECT_TRUE(gradient.isEmpty());
    gradient.stops[1].color.a = -1;
    EXPECT_FALSE(gradient.isEmpty());
}

namespace {

// A stop that changes one of everything a channel sums: numbers, colours
// (rounded when scaled), paints, cubic lists with a hole, and set values.
MorphStop richStop(double pos, double k) {
    MorphCubicChange cubic;
    // Each entry gets its own number, so entries mixed up or dropped would change the sum; k
    // scales them all.
    for (std::size_t i = 0; i < cubic.v.size(); ++i)
        cubic.v[i] = k * (0.37 + double(i));
    MorphStrokeState stroke;
    stroke.id = QStringLiteral("s");
    stroke.n = 2;
    stroke.cubics = {cubic, cubic};
    stroke.holes = {{cubic}};
    stroke.thick = 1.5 * k;
    // The int casts cut toward zero: with k = -0.6, 7 * k is -4.2 and becomes -4.
    stroke.col = {int(7 * k), -3, 5, 1};
    stroke.fillGradient.stops = {{0.25 * k, {3, int(-9 * k), 1, 0}}};
    stroke.filled.value = true;
    MorphSegmentState segment;
    segment.id = 1;
    segment.loc = QPointF(2 * k, -k);
    segment.len = 10 * k;
    segment.fill = {int(11 * k), 0, -7, 3};
    segment.bhm.value = 2;
    segment.gf.value = int(k);
    segment.z.value = QStringList{QStringLiteral("s")};
    segment.strokes = {stroke};
    MorphFigureState figure;
    figure.id = 1;
    figure.rot = 0.1 * k;
    figure.col = {5, int(13 * k), 0, 0};
    figure.z.value = std::vector<int>{1};
    figure.segments = {segment};
    MorphStop stop;
    stop.pos = pos;
    stop.changes.figures = {figure};
    stop.changes.z.value = std::vector<int>{1};
    return stop;
}

} // namespace

// The expected sum is made the long way: each channel's changes are interpolated into a set of
// their own, then accumulated with the channel's blend amount. accumulateMorphChanges must give an
// equal set, rounded colours and set values included.
TEST(MorphBlendTest, SummingAChannelAddsExactlyItsInterpolatedChanges) {
    struct Case {
        double min, max;
        std::vector<double> stopsAt;
        double value;
    };
    const Case cases[] = {
        {0, 1, {1}, 0.3},       // between the rest and a stop
        {0, 1, {1}, 0.5},       // set values switch at a half
        {0, 1, {1}, 0.99995},   // and the discrete ones near the full stop
        {0, 1, {1}, 1.0},       // on the stop
        {0, 1, {0.5, 1}, 0.25}, // below the first of two stops
        {0, 1, {0.5, 1}, 0.75}, // between two stops
        {-1, 1, {-1, 1}, -0.4}, // a stop below the rest
        {-1, 1, {-1, 1}, 0.6},
        {0, 1, {0, 1}, 0.4}, // a stop on the rest itself
    };
    for (const Case& c : cases) {
        std::vector<MorphStop> stops;
        // The stops get k = 1 and k = 2, so interpolating between them differs from taking either
        // one.
        for (std::size_t i = 0; i < c.stopsAt.size(); ++i)
            stops.push_back(richStop(c.stopsAt[i], 1.0 + double(i)));
        Frame frame = drawingOfLength(40);
        frame.morphChannels = {channel("a", c.min, c.max, stops),
                               channel("b", 0, 1, {richStop(1, -0.6)})};
        const MorphWeights weights{{QStringLiteral("a"), c.value}, {QStringLiteral("b"), 0.45}};
        MorphChangeSet expected;
        // The channels are taken in the frame's order, because a tie between set values goes to
        // the earlier one.
        for (const MorphChannel& ch : frame.morphChannels) {
            const double value = weights.value(ch.name);
            expected.accumulate(ch.changesAt(value), morphBlendAmount(ch, value));
        }
        EXPECT_EQ(frame.accumulateMorphChanges(weights), expected) << "at " << c.value;
    }
}
