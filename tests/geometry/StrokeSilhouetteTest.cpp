#include "geometry/ClipperUtil.h"

#include "GeometryTestShapes.h"

#include <gtest/gtest.h>

#include <limits>

using namespace shapes;
using ClipperUtil::strokeSilhouetteFromSampleChain;

namespace {

constexpr double pi = std::numbers::pi;

struct AreaCase {
    const char* name;
    Contour chain;
    std::vector<double> widths;
    bool closed;
    double expectedArea;
    double relativeTolerance;
    size_t regions;
    size_t holes; // holes of the first region
};

std::vector<double> constant(size_t n, double w) {
    return std::vector<double>(n, w);
}

std::vector<double> ramp(size_t n, double from, double to) {
    std::vector<double> w(n);
    for (size_t i = 0; i < n; ++i)
        w[i] = from + (to - from) * double(i) / double(n - 1);
    return w;
}

class SilhouetteArea : public ::testing::TestWithParam<AreaCase> {};

TEST_P(SilhouetteArea, MatchesTheGeometricArea) {
    const AreaCase& c = GetParam();
    const auto regions = strokeSilhouetteFromSampleChain(c.chain, c.widths, c.closed, 0);
    ASSERT_EQ(regions.size(), c.regions);
    EXPECT_EQ(regions.front().holes.size(), c.holes);
    EXPECT_NEAR(area(regions), c.expectedArea, c.expectedArea * c.relativeTolerance);
}

const Contour straight = line({0, 0}, {100, 0}, 10);
const Contour ring = circle({0, 0}, 50, 96);
// A polygon of 96 sides has slightly less than the circle's perimeter.
const double ringPerimeter = 96 * 2 * 50 * std::sin(pi / 96);

INSTANTIATE_TEST_SUITE_P(
    Table, SilhouetteArea,
    ::testing::Values(
        // L * w plus the two half-disc caps.
        AreaCase{"uniform", straight, constant(11, 10), false, 100 * 10 + pi * 25, 0.005, 1, 0},
        // Trapezoid of the two end widths plus a half disc of each end's radius.
        AreaCase{"taper", straight, ramp(11, 4, 12), false, 100 * 8 + pi*(4 + 36) / 2, 0.01, 1, 0},
        AreaCase{"closed ring", ring, constant(96, 6), true, ringPerimeter * 6, 0.01, 1, 1},
        // Widths below the floor count as 1 px in all.
        AreaCase{"hairline floor", straight, constant(11, 0.2), false, 100 + pi * 0.25, 0.01, 1, 0},
        // 4.0 and 4.04 alternating are uniform: one half width of 2.01.
        AreaCase{"near uniform",
                 straight,
                 {4, 4.04, 4, 4.04, 4, 4.04, 4, 4.04, 4, 4.04, 4},
                 false,
                 100 * 4.02 + pi * 2.01 * 2.01,
                 0.002,
                 1,
                 0}),
    [](const auto& info) {
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST(Silhouette, DegenerateInputGivesNoRegion) {
    EXPECT_TRUE(strokeSilhouetteFromSampleChain({{5, 5}}, {4}, false, 0).empty());
    EXPECT_TRUE(strokeSilhouetteFromSampleChain(straight, constant(10, 4), false, 0).empty());
    EXPECT_TRUE(strokeSilhouetteFromSampleChain({}, {}, true, 0).empty());
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_TRUE(strokeSilhouetteFromSampleChain({{0, 0}, {nan, 4}}, {4, 4}, false, 0).empty());
    EXPECT_TRUE(strokeSilhouetteFromSampleChain({{0, 0}, {inf, 4}}, {4, 4}, false, 0).empty());
    EXPECT_TRUE(strokeSilhouetteFromSampleChain({{0, 0}, {1e30, 4}}, {4, 4}, false, 0).empty());
    EXPECT_TRUE(strokeSilhouetteFromSampleChain({{0, 0}, {10, 0}}, {4, nan}, false, 0).empty());
}

TEST(Silhouette, ClosedChainDropsARepeatedLastSample) {
    Contour repeated = ring;
    repeated.push_back(ring.front());
    const auto a = strokeSilhouetteFromSampleChain(ring, constant(96, 6), true, 0);
    const auto b = strokeSilhouetteFromSampleChain(repeated, constant(97, 6), true, 0);
    EXPECT_EQ(a, b);
    // Two distinct points still make a closed outline.
    EXPECT_EQ(strokeSilhouetteFromSampleChain({{0, 0}, {20, 0}}, {4, 4}, true, 0).size(), 1u);
}

// A right-angle corner at (50, 0): where each join style reaches.
struct CornerCase {
    int join;
    bool widths_vary;
    bool reachesMiterTip;  // (54.5, -4.5), near the miter point (55, -5)
    bool reachesBevelBand; // (53.9, -3.9): beyond the square cut, outside the round arc
    bool reachesArc;       // (53.3, -3.3): inside the arc and the square cut
};

class SilhouetteCorner : public ::testing::TestWithParam<CornerCase> {};

TEST_P(SilhouetteCorner, JoinStyleShapesTheCorner) {
    const CornerCase& c = GetParam();
    Contour chain = line({0, 0}, {50, 0}, 10);
    const Contour down = line({50, 0}, {50, 50}, 10);
    chain.insert(chain.end(), down.begin() + 1, down.end());
    std::vector<double> widths = constant(chain.size(), 10);
    if (c.widths_vary) {
        // Variable widths away from the corner leave the corner's own width at 10.
        widths.front() = 14;
        widths.back() = 6;
    }
    const QPainterPath outline =
        toPath(strokeSilhouetteFromSampleChain(chain, widths, false, c.join));
    EXPECT_EQ(outline.contains(QPointF(54.5, -4.5)), c.reachesMiterTip);
    EXPECT_EQ(outline.contains(QPointF(53.9, -3.9)), c.reachesBevelBand);
    EXPECT_EQ(outline.contains(QPointF(53.3, -3.3)), c.reachesArc);
    EXPECT_FALSE(outline.contains(QPointF(55.5, -5.5)));
}

INSTANTIATE_TEST_SUITE_P(Table, SilhouetteCorner,
                         ::testing::Values(CornerCase{0, false, false, false, true},
                                           CornerCase{1, false, true, true, true},
                                           CornerCase{2, false, false, false, true},
                                           CornerCase{7, false, false, false, true},
                                           CornerCase{0, true, false, false, true},
                                           CornerCase{1, true, true, true, true},
                                           CornerCase{2, true, false, false, true}));

TEST(Silhouette, MiterIsSquaredOffBeyondSixHalfWidths) {
    // A hairpin: the miter point would lie far beyond the limit.
    const Contour chain{{0, 0}, {100, 0}, {0, 4}};
    const auto regions = strokeSilhouetteFromSampleChain(chain, {4, 4, 4}, false, 1);
    ASSERT_FALSE(regions.empty());
    double maxX = -1e9;
    for (const QPointF& p : regions.front().outer)
        maxX = std::max(maxX, p.x());
    EXPECT_GT(maxX, 100.0);
    EXPECT_LE(maxX, 100.0 + 6 * 2.0 + 1e-3);
}

TEST(Silhouette, JoinStyleOutsideTheKnownOnesIsRound) {
    const Contour chain{{0, 0}, {50, 0}, {50, 50}};
    EXPECT_EQ(strokeSilhouetteFromSampleChain(chain, {6, 6, 6}, false, 7),
              strokeSilhouetteFromSampleChain(chain, {6, 6, 6}, false, 0));
}

TEST(Silhouette, VariableWidthsUseEachVertexsOwnWidth) {
    // 4.0 and 4.06 alternating differ by more than 0.05: each vertex keeps its
    // own half width (2.0 or 2.03) instead of the mean.
    std::vector<double> widths;
    for (int i = 0; i < 11; ++i)
        widths.push_back(i % 2 ? 4.06 : 4.0);
    const QPainterPath outline =
        toPath(strokeSilhouetteFromSampleChain(straight, widths, false, 0));
    EXPECT_TRUE(outline.contains(QPointF(10, 2.02)));
    EXPECT_FALSE(outline.contains(QPointF(20, 2.01)));
    EXPECT_TRUE(outline.contains(QPointF(20, -1.99)));
    EXPECT_FALSE(outline.contains(QPointF(20, -2.01)));
}

TEST(Silhouette, ClosedChainKeepsEachWidthOnBothSides) {
    // Widths that grow around the loop: inside and outside of every vertex
    // must both use that vertex's own half width.
    const Contour chain = circle({0, 0}, 60, 48);
    std::vector<double> widths = ramp(48, 4, 16);
    for (bool reverse : {false, true}) {
        Contour c = reverse ? reversed(chain) : chain;
        std::vector<double> w = widths;
        if (reverse)
            std::reverse(w.begin(), w.end());
        const auto regions = strokeSilhouetteFromSampleChain(c, w, true, 0);
        ASSERT_EQ(regions.size(), 1u);
        ASSERT_EQ(regions.front().holes.size(), 1u);
        const QPainterPath outline = toPath(regions);
        for (int i : {3, 20, 40}) {
            const QPointF p = chain[size_t(i)];
            const QPointF n = p / 60.0;
            const double h = widths[size_t(i)] / 2;
            EXPECT_TRUE(outline.contains(p + n * (h - 0.1))) << i;
            EXPECT_FALSE(outline.contains(p + n * (h + 0.1))) << i;
            EXPECT_TRUE(outline.contains(p - n * (h - 0.1))) << i;
            EXPECT_FALSE(outline.contains(p - n * (h + 0.1))) << i;
        }
    }
}

TEST(Silhouette, SelfCrossingStrokeIsOneRegion) {
    // A loop that crosses itself stays one filled outline with its eye as a hole.
    const Contour chain{{0, 0}, {100, 0}, {100, 100}, {50, 100}, {50, -50}};
    const auto regions = strokeSilhouetteFromSampleChain(chain, {6, 8, 10, 8, 6}, false, 0);
    ASSERT_EQ(regions.size(), 1u);
    EXPECT_EQ(regions.front().holes.size(), 1u);
}

} // namespace
