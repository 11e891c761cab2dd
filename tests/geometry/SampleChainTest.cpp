#include "geometry/ChainWidths.h"
#include "geometry/SampleChainOutline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

SampleChain straightChain(int count, double spacing, double width) {
    SampleChain chain;
    for (int i = 0; i < count; ++i)
        chain.push_back({i * spacing, 0.0, width});
    return chain;
}

std::vector<double> widthsOf(const SampleChain& chain) {
    std::vector<double> w;
    for (const StrokeSample& s : chain)
        w.push_back(s.width);
    return w;
}

TEST(SamplePathToChain, StepNarrowsWithSmoothing) {
    QPainterPath line;
    line.moveTo(0, 0);
    line.lineTo(100, 0);
    const SampleChain chain = samplePathToChain(line, 6, 0.35, false);
    ASSERT_EQ(chain.size(), 41u); // step 2.5
    EXPECT_DOUBLE_EQ(chain[1].x, 2.5);
    EXPECT_DOUBLE_EQ(chain.back().x, 100);
    EXPECT_DOUBLE_EQ(chain.back().width, 6);
    EXPECT_EQ(samplePathToChain(line, 6, 0.0, false).size(), 33u); // step 3.2
    EXPECT_EQ(samplePathToChain(line, 6, 1.0, false).size(), 85u); // step 1.2
    QPainterPath shortLine;
    shortLine.moveTo(0, 0);
    shortLine.lineTo(2, 0);
    EXPECT_EQ(samplePathToChain(shortLine, 6, 0, false).size(), 9u); // at least 8 steps
    EXPECT_TRUE(samplePathToChain(QPainterPath(), 6, 0, false).empty());
}

TEST(SamplePathToChain, ArcLengthUniformAndClosedWithoutRepeat) {
    QPainterPath curve;
    curve.moveTo(0, 0);
    curve.cubicTo(0, 100, 100, 100, 100, 0);
    const SampleChain chain = samplePathToChain(curve, 4, 0, false);
    const double first = std::hypot(chain[1].x - chain[0].x, chain[1].y - chain[0].y);
    const double middle = std::hypot(chain[20].x - chain[19].x, chain[20].y - chain[19].y);
    EXPECT_NEAR(first, middle, 0.05);

    QPainterPath ellipse;
    ellipse.addEllipse(QPointF(0, 0), 30, 30);
    const SampleChain ring = samplePathToChain(ellipse, 4, 0, true);
    EXPECT_GT(std::hypot(ring.back().x - ring.front().x, ring.back().y - ring.front().y), 1.0);

    // Points closer than 0.001 to the previous sample are not repeated.
    QPainterPath dot;
    dot.moveTo(5, 5);
    dot.lineTo(5.0005, 5);
    EXPECT_EQ(samplePathToChain(dot, 4, 0, false).size(), 1u);
}

TEST(SmoothChainWidths, EqualWidthsStayAndStepsAreSoftened) {
    SampleChain equal = straightChain(41, 2.5, 7);
    smoothChainWidthsAndEnds(equal, 0.35);
    for (const StrokeSample& s : equal)
        EXPECT_NEAR(s.width, 7, 1e-12);

    SampleChain step = straightChain(41, 2.5, 4);
    for (int i = 20; i < 41; ++i)
        step[size_t(i)].width = 12;
    smoothChainWidthsAndEnds(step, 0.35);
    EXPECT_GT(step[19].width, 4);
    EXPECT_LT(step[20].width, 12);
    EXPECT_LT(step[19].width, step[21].width);

    SampleChain untouched = step;
    smoothChainWidthsAndEnds(untouched, 0.0005);
    EXPECT_EQ(untouched, step);
}

TEST(SmoothChainWidths, EndsBlendTowardTheirNeighbours) {
    // A lone fat end sample is pulled in by the end blending (radius 1, one pass at s = 0).
    SampleChain chain = straightChain(20, 1, 4);
    chain.front().width = 40;
    smoothChainWidthsAndEnds(chain, 0.01);
    // The pass alone gives (40 + 4 / 2) / 1.5 = 28; blending mixes in the neighbour.
    EXPECT_LT(chain.front().width, 28);
    EXPECT_GT(chain.front().width, 4);
}

TEST(TaperBrushProfile, RampsBothEnds) {
    SampleChain chain = straightChain(40, 1, 10);
    applyTaperBrushProfile(chain, 0.2, 0.15);
    EXPECT_NEAR(chain.front().width, 2, 1e-12);
    EXPECT_NEAR(chain.back().width, 2, 1e-12);
    EXPECT_NEAR(chain[20].width, 10, 1e-12);
    EXPECT_LT(chain[2].width, chain[4].width);

    SampleChain two = straightChain(2, 1, 10);
    applyTaperBrushProfile(two, 0.2, 0.15);
    EXPECT_EQ(widthsOf(two), (std::vector<double>{10, 10}));
}

TEST(JitterChainWidths, BlocksAreDeterministicAndFloored) {
    const SampleChain base = straightChain(30, 1, 10);
    SampleChain a = base, b = base, c = base;
    jitterChainWidths(a, 0.5, 0, 7);
    jitterChainWidths(b, 0.5, 2, 7);
    jitterChainWidths(c, 0.5, 1, 7);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, c);
    EXPECT_NE(widthsOf(a), widthsOf(base));
    // Block starts take the block's value exactly.
    SampleChain again = base;
    jitterChainWidths(again, 0.5, 2, 7);
    EXPECT_EQ(again, a);

    SampleChain none = base;
    jitterChainWidths(none, 0.0, 4, 7);
    EXPECT_EQ(none, base);

    SampleChain thin = straightChain(200, 1, 0.3);
    jitterChainWidths(thin, 3.0, 3, 11);
    for (const StrokeSample& s : thin)
        EXPECT_GE(s.width, 0.25);
}

// The outline's join at a corner: a point along the corner's outer bisector at
// a given multiple of the half width, inside or not.
struct JoinCase {
    double turnDegrees;
    double probe; // multiple of the half width along the bisector
    bool inside;
};

class ChainJoins : public ::testing::TestWithParam<JoinCase> {};

TEST_P(ChainJoins, ControlPointFollowsTheTurn) {
    const double r = 5;
    const double a = GetParam().turnDegrees * std::numbers::pi / 180;
    // Long edges keep the end stabilisation out of the way.
    const SampleChain chain{
        {-100, 0, 2 * r}, {0, 0, 2 * r}, {100 * std::cos(a), 100 * std::sin(a), 2 * r}};
    const QPainterPath outline = sampleChainOutline(chain, false);
    // The outer side of a turn toward +y lies toward -y, along the bisector of the two normals.
    const QPointF outer(std::sin(a / 2), -std::cos(a / 2));
    // Apex of the quadratic join: 0.25 from + 0.5 control + 0.25 to.
    EXPECT_EQ(outline.contains(outer * (GetParam().probe * r)), GetParam().inside);
}

// 90 degrees: control at r * sqrt(2), apex at 0.75 * sqrt(2) r = 1.06 r.
// 170 degrees: control capped at 3 r, apex at 1.5 r + 0.25 * 0.174 r = 1.54 r.
INSTANTIATE_TEST_SUITE_P(Table, ChainJoins,
                         ::testing::Values(JoinCase{90, 1.04, true}, JoinCase{90, 1.08, false},
                                           JoinCase{170, 1.50, true}, JoinCase{170, 1.58, false},
                                           JoinCase{0, 0.98, true}, JoinCase{0, 1.02, false}));

TEST(SampleChainOutline, ExactReversalJoinsStraightThroughTheSample) {
    const SampleChain chain{{0, 0, 10}, {100, 0, 10}, {0, 0, 10}};
    const QPainterPath outline = sampleChainOutline(chain, false);
    EXPECT_TRUE(outline.contains(QPointF(99, 4)));
    EXPECT_FALSE(outline.contains(QPointF(101, 0)));
}

TEST(SampleChainOutline, CapsAreRoundAndRingsAreHollow) {
    const QPainterPath line = sampleChainOutline(straightChain(11, 10, 10), false);
    EXPECT_TRUE(line.contains(QPointF(-4.5, 0)));
    EXPECT_FALSE(line.contains(QPointF(-4, 4)));
    EXPECT_TRUE(line.contains(QPointF(104.5, 0)));
    EXPECT_NEAR(line.boundingRect().width(), 110, 0.01);

    SampleChain ring;
    for (int i = 0; i < 64; ++i) {
        const double a = 2 * std::numbers::pi * i / 64;
        ring.push_back({50 * std::cos(a), 50 * std::sin(a), 6});
    }
    const QPainterPath band = sampleChainOutline(ring, true);
    EXPECT_TRUE(band.contains(QPointF(50, 0)));
    EXPECT_TRUE(band.contains(QPointF(0, -52.5)));
    EXPECT_FALSE(band.contains(QPointF(0, 0)));
    EXPECT_FALSE(band.contains(QPointF(54, 0)));
    // No gap where the ring starts.
    EXPECT_TRUE(band.contains(QPointF(49.8, 0.05)));
    EXPECT_TRUE(band.contains(QPointF(49.8, -0.05)));

    EXPECT_TRUE(sampleChainOutline({{0, 0, 4}}, false).isEmpty());
    EXPECT_TRUE(sampleChainOutline({{0, 0, 4}, {5, 0, 4}}, true).isEmpty());
}

TEST(StabilizeChainEndDirections, ShortEndEdgesUseALongerBaseline) {
    // A jittery last sample turning sharply after a long straight run.
    const SampleChain chain{{0, 0, 10}, {10, 0, 10}, {20, 0, 10}, {21, 1, 10}};
    std::vector<QPointF> d{{1, 0}, {1, 0}, {std::sqrt(0.5), std::sqrt(0.5)}};
    stabilizeChainEndDirections(chain, d);
    // Baseline back from the last sample until 6 px are covered: sample 1.
    const QPointF expected = QPointF(11, 1) / std::hypot(11.0, 1.0);
    EXPECT_NEAR(d[2].x(), expected.x(), 1e-12);
    EXPECT_NEAR(d[2].y(), expected.y(), 1e-12);
    EXPECT_EQ(d[0], QPointF(1, 0));

    std::vector<QPointF> wrongCount{{1, 0}};
    stabilizeChainEndDirections(chain, wrongCount);
    EXPECT_EQ(wrongCount, (std::vector<QPointF>{{1, 0}}));
}

} // namespace
