/*
 * Pins the numbers behind the hand-drawn wobble: how a figure and a frame give a key, how a key
 * hashes, and how far it moves points along a line or a closed loop. The key carries amplitude,
 * seed and phase, and the displacement depends on nothing else but the position and the length.
 * Several expectations are exact values, so a change to the seed arithmetic, the rounding or the
 * order of the hashed fields fails here even if the result still looks like a wobble.
 */
#include "geometry/WobbleKey.h"
#include "model/Figure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(WobbleKey, InactiveKeysHashToZero) {
    EXPECT_EQ(WobbleKey{}.hash(), 0u);
    EXPECT_EQ((WobbleKey{0.0, 5, 2}).hash(), 0u);
    EXPECT_EQ((WobbleKey{-1.0, 5, 2}).hash(), 0u);
    // NaN compares false with everything, so a check written as amplitude <= 0 would let it
    // through as active; amplitude > 0 turns it away.
    EXPECT_EQ((WobbleKey{std::numeric_limits<double>::quiet_NaN(), 5, 2}).hash(), 0u);
    EXPECT_FALSE((WobbleKey{std::numeric_limits<double>::quiet_NaN(), 5, 2}).isActive());
}

TEST(WobbleKey, HashIsFnvOfRoundedAmplitudeSeedAndPhase) {
    // FNV-1a 64 over 2500, -12345 and 3, each sign-extended.
    EXPECT_EQ((WobbleKey{2.5, -12345, 3}).hash(), 17377885461952881613ull);
    // The amplitude is hashed in thousandths: 2.5004 rounds to 2500 like 2.5, while 2.5006 rounds
    // to 2501 and gives another hash.
    EXPECT_EQ((WobbleKey{2.5004, -12345, 3}).hash(), (WobbleKey{2.5, -12345, 3}).hash());
    EXPECT_NE((WobbleKey{2.5006, -12345, 3}).hash(), (WobbleKey{2.5, -12345, 3}).hash());
    EXPECT_NE((WobbleKey{2.5, -12345, 4}).hash(), (WobbleKey{2.5, -12345, 3}).hash());
    // Huge amplitudes saturate instead of overflowing.
    EXPECT_NE((WobbleKey{1e300, 0, 0}).hash(), 0u);
}

// The variant adds 1337 to the seed. The largest int32 plus 1 wraps to the smallest, which leaves
// 1336 to add. Signed overflow is undefined in C++, so the sum has to be formed in unsigned
// arithmetic.
TEST(WobbleKey, ClosedVariantWraps) {
    const WobbleKey key{1.0, std::numeric_limits<std::int32_t>::max(), 7};
    const WobbleKey variant = key.closedVariant();
    EXPECT_EQ(variant.seed, std::numeric_limits<std::int32_t>::min() + 1336);
    EXPECT_EQ(variant.phase, 7);
    EXPECT_EQ(variant.amplitude, 1.0);
}

// With boil on, phase is frame / holdFrames truncated toward zero: 5 / 3 gives 1, -3 / 3 gives -1,
// but -2 / 3 gives 0. Phase 0 therefore spans frames -2 to 2 at a hold of 3. With boil off it
// stays 0.
struct PhaseCase {
    bool boil;
    int holdFrames;
    int frame;
    int phase;
};

void setWobble(Figure& figure, bool wobble, double amplitude, bool boil, int holdFrames, int id) {
    figure.wobble = wobble;
    figure.wobbleAmplitude = amplitude;
    figure.wobbleBoil = boil;
    figure.wobbleBoilHoldFrames = holdFrames;
    figure.id = id;
}

class FigureWobbleTable : public ::testing::TestWithParam<PhaseCase> {};

// The seed is id * 1000 plus the salt, 7 * 1000 + 911 = 7911. wobbleKey keeps the phase in a field
// of its own, while wobbleSeed folds it into the seed by XOR: phase 1 gives 7911 ^ 31337 = 25742,
// and phase 0 leaves 7911.
TEST_P(FigureWobbleTable, PhaseStepsEveryHoldFrames) {
    const PhaseCase c = GetParam();
    Figure figure;
    setWobble(figure, true, 3.0, c.boil, c.holdFrames, 7);
    const WobbleKey key = wobbleKey(figure, c.frame, 911);
    EXPECT_EQ(key.phase, c.phase);
    EXPECT_EQ(key.seed, 7911);
    EXPECT_EQ(key.amplitude, 3.0);
    const int base = 7911;
    EXPECT_EQ(wobbleSeed(figure, c.frame), c.boil ? base ^ (c.phase * 31337) : base);
}

INSTANTIATE_TEST_SUITE_P(Frames, FigureWobbleTable,
                         ::testing::Values(PhaseCase{false, 3, 0, 0}, PhaseCase{false, 3, 5, 0},
                                           PhaseCase{true, 3, 0, 0}, PhaseCase{true, 3, 2, 0},
                                           PhaseCase{true, 3, 3, 1}, PhaseCase{true, 3, 5, 1},
                                           PhaseCase{true, 3, -2, 0}, PhaseCase{true, 3, -3, -1},
                                           // Hold frames below 1 from a file count as 1.
                                           PhaseCase{true, 0, 4, 4}, PhaseCase{true, -5, 4, 4}));

TEST(FigureWobbleKey, OffGivesTheZeroKey) {
    Figure figure;
    setWobble(figure, false, 3.0, true, 2, 9);
    // The set amplitude, id and boil must not leak into the key, so figures with the wobble off
    // compare equal.
    EXPECT_EQ(wobbleKey(figure, 10, 911), WobbleKey{});
    EXPECT_EQ(wobbleSeed(figure, 10), 0);
}

// Both products leave the int range and must wrap as unsigned. The largest id times 1000 is -1000
// modulo 2^32, so the base seed ends up as -89; 70000 * 31337 is 2193590000, above the int32
// maximum.
TEST(FigureWobbleKey, LargeIdsWrapWithoutOverflow) {
    Figure figure;
    setWobble(figure, true, 1.0, true, 1, std::numeric_limits<int>::max());
    const std::uint32_t base = std::uint32_t(std::numeric_limits<int>::max()) * 1000u + 911u;
    EXPECT_EQ(wobbleSeed(figure, 70000), std::int32_t(base ^ (std::uint32_t(70000) * 31337u)));
    EXPECT_EQ(wobbleKey(figure, 0, 911).seed, std::int32_t(base));
}

TEST(WobbleDisplacement, FadesAtBothEnds) {
    const WobbleKey key{4.0, 1234, 2};
    for (double length : {1.0, 150.0, 3000.0}) {
        EXPECT_EQ(wobbleDisplacement(0.0, key, length), 0.0);
        EXPECT_NEAR(wobbleDisplacement(1.0, key, length), 0.0, 1e-12);
        // The amplitude spans both sides of the line, so 4.0 allows at most 2.0 either way.
        for (int k = 0; k <= 100; ++k)
            EXPECT_LE(std::abs(wobbleDisplacement(k / 100.0, key, length)), 2.0 + 1e-12);
    }
    // On a vanishing length the waves stand still, so only the fade changes with t.
    const double middle = wobbleDisplacement(0.5, key, 1e-12);
    // The next line divides by this value, and a wave near its zero would make the ratio
    // meaningless.
    ASSERT_GT(std::abs(middle), 1e-6);
    EXPECT_NEAR(wobbleDisplacement(0.04, key, 1e-12) / middle, 0.5, 1e-9);
}

TEST(WobbleDisplacement, DeterministicAndSeeded) {
    const WobbleKey a{2.0, 42, 0};
    const WobbleKey b{2.0, 43, 0};
    const WobbleKey boiled{2.0, 42, 1};
    double differenceSeed = 0, differencePhase = 0;
    for (int k = 1; k < 100; ++k) {
        const double t = k / 100.0;
        EXPECT_EQ(wobbleDisplacement(t, a, 500), wobbleDisplacement(t, a, 500));
        EXPECT_NEAR(wobbleDisplacement(t, WobbleKey{4.0, 42, 0}, 500),
                    2 * wobbleDisplacement(t, a, 500), 1e-12);
        // The differences are summed over the line because two different waves may still cross at
        // single points.
        differenceSeed += std::abs(wobbleDisplacement(t, a, 500) - wobbleDisplacement(t, b, 500));
        differencePhase +=
            std::abs(wobbleDisplacement(t, a, 500) - wobbleDisplacement(t, boiled, 500));
    }
    EXPECT_GT(differenceSeed, 1.0);
    EXPECT_GT(differencePhase, 1.0);
    EXPECT_EQ(wobbleDisplacement(0.5, WobbleKey{0.0, 42, 0}, 500), 0.0);
    // A length of exactly 0 gives 0, unlike the tiny positive length used above.
    EXPECT_EQ(wobbleDisplacement(0.5, a, 0.0), 0.0);
}

// Ten points per edge, each edge starting on its corner. With side 100, k = 13 is edge 1 and f =
// 30, which gives (100, 30). repeatFirst adds a 41st point equal to the first.
std::vector<QPointF> closedSquare(double side, bool repeatFirst) {
    std::vector<QPointF> points;
    for (int k = 0; k < 40; ++k) {
        const int edge = k / 10;
        const double f = (k % 10) / 10.0 * side;
        const QPointF corners[] = {{0, 0}, {side, 0}, {side, side}, {0, side}};
        const QPointF directions[] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
        points.push_back(corners[edge] + directions[edge] * f);
    }
    if (repeatFirst)
        points.push_back(points.front());
    return points;
}

TEST(ClosedPolylineWobble, DropsRepeatedPointAndDisplacesAlongNormals) {
    std::vector<QPointF> polyline = closedSquare(100, true);
    const std::vector<QPointF> original = closedSquare(100, false);
    applyClosedPolylineWobble(polyline, WobbleKey{6.0, 99, 0}, 0);
    ASSERT_EQ(polyline.size(), 40u);
    EXPECT_EQ(polyline.front(), original.front()); // the fade is 0 at the seam
    double moved = 0;
    for (std::size_t i = 1; i < 40; ++i) {
        const QPointF d = polyline[i] - original[i];
        moved = std::max(moved, std::hypot(d.x(), d.y()));
        EXPECT_LE(std::hypot(d.x(), d.y()), 3.0 + 1e-9);
        if (i % 10 != 0) {
            // Points inside an edge move across it only.
            const QPointF along = original[(i + 1) % 40] - original[i];
            // Corners are left out because they belong to two edges and have no single direction
            // to move across.
            EXPECT_NEAR(QPointF::dotProduct(d, along), 0.0, 1e-9) << i;
        }
    }
    EXPECT_GT(moved, 0.1);
}

// The repeated last point survives too: an inactive key returns the loop untouched instead of
// tidying it first.
TEST(ClosedPolylineWobble, ZeroAmplitudeChangesNothing) {
    std::vector<QPointF> polyline = closedSquare(100, true);
    const std::vector<QPointF> original = polyline;
    applyClosedPolylineWobble(polyline, WobbleKey{0.0, 99, 0}, 0);
    EXPECT_EQ(polyline, original);
}

// The index is added to the seed, so index 1 with seed 99 matches index 0 with seed 100. This
// gives loops of the same shape different waves.
TEST(ClosedPolylineWobble, IndexSaltsTheSeed) {
    std::vector<QPointF> outer = closedSquare(100, false);
    std::vector<QPointF> hole = closedSquare(100, false);
    applyClosedPolylineWobble(outer, WobbleKey{6.0, 99, 0}, 0);
    applyClosedPolylineWobble(hole, WobbleKey{6.0, 99, 0}, 1);
    EXPECT_NE(outer, hole);
    std::vector<QPointF> again = closedSquare(100, false);
    applyClosedPolylineWobble(again, WobbleKey{6.0, 100, 0}, 0);
    EXPECT_EQ(again, hole);
}

TEST(ClosedPolylineWobble, TinyLoopsKeepTheirPoints) {
    std::vector<QPointF> tiny{{0, 0}, {0.2, 0}, {0.2, 0.2}, {0, 0.2}};
    const std::vector<QPointF> original = tiny;
    applyClosedPolylineWobble(tiny, WobbleKey{6.0, 1, 0}, 0);
    EXPECT_EQ(tiny, original);
    // The repeated point is dropped even though the two points left are too few to wobble.
    std::vector<QPointF> two{{0, 0}, {50, 0}, {0, 0}};
    applyClosedPolylineWobble(two, WobbleKey{6.0, 1, 0}, 0);
    EXPECT_EQ(two.size(), 2u);
}

} // namespace
