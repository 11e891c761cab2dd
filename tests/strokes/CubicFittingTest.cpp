/*
 * Checks the fitting of cubic pieces to sample points and the merging of neighbouring pieces. The
 * helpers generate shapes, evaluate the pieces with their own formula and measure how far points
 * lie from the result, so the checks don't lean on the fitter's own error figures. One
 * parameterised suite fits open and closed shapes and tests each sample against the tolerance;
 * another merges pieces with a known outcome. The remaining tests cover small and degenerate
 * inputs, corners, and the t0 to t1 ranges, which run from 0 to 1 along a chain.
 */
#include "geometry/CubicFitting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Weights the four points directly: at t = 0 only p0 counts, at t = 1 only p3, and at 0.5 the
// weights are 1/8, 3/8, 3/8 and 1/8.
QPointF bezier(const FittedCubic& c, double t) {
    const double s = 1 - t;
    return c.p0 * (s * s * s) + c.p1 * (3 * s * s * t) + c.p2 * (3 * s * t * t) +
           c.p3 * (t * t * t);
}

double distanceToSegment(const QPointF& p, const QPointF& a, const QPointF& b) {
    const QPointF ab = b - a;
    const double lengthSq = QPointF::dotProduct(ab, ab);
    // Clamping keeps the nearest point between a and b. When both coincide, as in a degenerate
    // piece, t is 0 and the distance to a is used instead of dividing by zero.
    const double t =
        lengthSq > 0 ? std::clamp(QPointF::dotProduct(p - a, ab) / lengthSq, 0.0, 1.0) : 0.0;
    const QPointF d = p - (a + ab * t);
    return std::hypot(d.x(), d.y());
}

// Distance from a point to the fitted chain, measured on a dense polyline of it.
double distanceToChain(const QPointF& p, const std::vector<FittedCubic>& chain) {
    // An empty chain returns this huge value, so it fails a tolerance check instead of passing as
    // distance 0.
    double best = 1e300;
    for (const FittedCubic& piece : chain) {
        QPointF previous = piece.p0;
        for (int k = 1; k <= 400; ++k) {
            const QPointF next = bezier(piece, k / 400.0);
            best = std::min(best, distanceToSegment(p, previous, next));
            previous = next;
        }
    }
    return best;
}

void expectWellFormedChain(const std::vector<FittedCubic>& chain) {
    ASSERT_FALSE(chain.empty());
    EXPECT_NEAR(chain.front().t0, 0.0, 1e-12);
    EXPECT_NEAR(chain.back().t1, 1.0, 1e-9);
    for (std::size_t i = 1; i < chain.size(); ++i) {
        // Joints must compare equal, without the tolerance of the fit, and the ranges must follow
        // on without a gap. A range may be empty but can't run backwards.
        EXPECT_EQ(chain[i - 1].p3, chain[i].p0) << "piece " << i;
        EXPECT_NEAR(chain[i - 1].t1, chain[i].t0, 1e-12) << "piece " << i;
        EXPECT_LE(chain[i].t0, chain[i].t1);
    }
}

struct ShapeCase {
    std::string name;
    std::vector<QPointF> points;
    double tolerance;
    bool closed;
};

// Points around the centre (100, 80). The first one is normally not repeated, as the closed fitter
// closes the loop itself; repeatFirst adds an exact copy so that an open fit ends where it began.
std::vector<QPointF> circle(int count, double radius, bool repeatFirst) {
    std::vector<QPointF> points;
    for (int i = 0; i < count; ++i) {
        const double a = 2 * M_PI * i / count;
        points.emplace_back(100 + radius * std::cos(a), 80 + radius * std::sin(a));
    }
    if (repeatFirst)
        points.push_back(points.front());
    return points;
}

std::vector<QPointF> zigZag(int teeth, double width, double height, int pointsPerEdge) {
    std::vector<QPointF> points;
    for (int t = 0; t < teeth; ++t) {
        // Even edges rise and odd ones fall. Each edge leaves out its end point because the next
        // edge starts there, and the last point is added after the loop: 9 teeth of 12 points give
        // 109 points, ending at (180, 30) for the first zigzag.
        const QPointF a(t * width, (t % 2) ? height : 0);
        const QPointF b((t + 1) * width, (t % 2) ? 0 : height);
        for (int k = 0; k < pointsPerEdge; ++k)
            points.push_back(a + (b - a) * (double(k) / pointsPerEdge));
    }
    points.emplace_back(teeth * width, (teeth % 2) ? height : 0);
    return points;
}

std::vector<QPointF> lShape(int perArm, double arm, double jitter) {
    std::vector<QPointF> points;
    // This arm stops one step short of the corner, which the second loop supplies. There sin(0) is
    // 0, so the corner is exactly (arm, 0) even with jitter. The jitter comes from sines, so it is
    // the same on each run.
    for (int i = 0; i < perArm; ++i)
        points.emplace_back(arm * i / perArm, jitter * std::sin(i * 1.7));
    for (int i = 0; i <= perArm; ++i)
        points.emplace_back(arm + jitter * std::sin(i * 2.3), arm * i / perArm);
    return points;
}

std::vector<QPointF> spiral(int count) {
    std::vector<QPointF> points;
    for (int i = 0; i < count; ++i) {
        // 600 points reach an angle of 29.95, nearly five turns, while the radius grows from 10 to
        // about 100.
        const double a = i * 0.05;
        points.emplace_back((10 + 3 * a) * std::cos(a), (10 + 3 * a) * std::sin(a));
    }
    return points;
}

// GoogleTest finds this by overload and prints the case name instead of the raw bytes of the
// struct.
void PrintTo(const ShapeCase& c, std::ostream* os) {
    *os << c.name;
}

class FitProperty : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(FitProperty, EverySampleLiesWithinTolerance) {
    const ShapeCase& c = GetParam();
    // Open shapes go through fitting and merging together, so a merge that strays too far from the
    // samples fails here as well.
    const std::vector<FittedCubic> chain =
        c.closed ? fitClosedChainCubics(c.points, c.tolerance)
                 : fitAndMergeCubics(c.points, {0, c.tolerance, true});
    expectWellFormedChain(chain);
    // A closed fit may choose its own start, so only the closure is checked. An open fit must keep
    // the first and last sample.
    if (c.closed) {
        EXPECT_EQ(chain.front().p0, chain.back().p3);
    } else {
        EXPECT_EQ(chain.front().p0, c.points.front());
        EXPECT_EQ(chain.back().p3, c.points.back());
    }
    double worst = 0;
    for (const QPointF& p : c.points)
        worst = std::max(worst, distanceToChain(p, chain));
    // The distance is taken to a polyline of 400 steps per piece, not to the curve itself; the
    // small factor leaves room for that.
    EXPECT_LE(worst, c.tolerance * 1.0001) << c.name << " pieces " << chain.size();
}

// The same spiral runs with a loose and a tight tolerance. The closed zigzag has an even number of
// teeth, so it ends on the base line at (80, 0) and closes along it.
INSTANTIATE_TEST_SUITE_P(
    Shapes, FitProperty,
    ::testing::Values(ShapeCase{"circle", circle(200, 60, false), 0.75, true},
                      ShapeCase{"small_circle", circle(40, 6, false), 0.3, true},
                      ShapeCase{"open_circle", circle(300, 120, true), 0.5, false},
                      ShapeCase{"zigzag", zigZag(9, 20, 30, 12), 0.75, false},
                      ShapeCase{"fine_zigzag", zigZag(30, 3, 4, 3), 0.4, false},
                      ShapeCase{"closed_zigzag", zigZag(8, 10, 25, 5), 1.0, true},
                      ShapeCase{"l_shape", lShape(30, 60, 0.0), 0.75, false},
                      ShapeCase{"noisy_l", lShape(50, 80, 0.6), 0.75, false},
                      ShapeCase{"spiral", spiral(600), 2.0, false},
                      ShapeCase{"tight_spiral", spiral(600), 0.1, false}),
    [](const auto& info) { return info.param.name; });

TEST(CubicFitting, TwoPointsGiveOneStraightPiece) {
    const auto chain = fitOpenChainCubics({{0, 0}, {9, 3}}, 1.0);
    ASSERT_EQ(chain.size(), 1u);
    EXPECT_EQ(chain[0].p0, QPointF(0, 0));
    // The handles of a straight piece sit at thirds of the chord: a third of (9, 3) is (3, 1), and
    // two thirds are (6, 2).
    EXPECT_NEAR(chain[0].p1.x(), 3, 1e-12);
    EXPECT_NEAR(chain[0].p1.y(), 1, 1e-12);
    EXPECT_NEAR(chain[0].p2.x(), 6, 1e-12);
    EXPECT_NEAR(chain[0].p2.y(), 2, 1e-12);
    EXPECT_EQ(chain[0].p3, QPointF(9, 3));
    EXPECT_EQ(chain[0].t0, 0.0);
    EXPECT_EQ(chain[0].t1, 1.0);
}

TEST(CubicFitting, CollinearPointsGiveOnePiece) {
    std::vector<QPointF> points;
    for (int i = 0; i <= 20; ++i)
        points.emplace_back(i * 2.0, i * 1.0);
    EXPECT_EQ(fitOpenChainCubics(points, 0.1).size(), 1u);
}

TEST(CubicFitting, IdenticalPointsGiveOneDegeneratePiece) {
    // The total chord length is 0 here, so turning lengths into parameters would divide zero by
    // zero without special handling. The finite checks catch a NaN from that.
    const std::vector<QPointF> points(12, QPointF(5, 5));
    const auto chain = fitOpenChainCubics(points, 0.5);
    ASSERT_EQ(chain.size(), 1u);
    for (const QPointF& p : {chain[0].p0, chain[0].p1, chain[0].p2, chain[0].p3}) {
        EXPECT_TRUE(std::isfinite(p.x()) && std::isfinite(p.y()));
        EXPECT_NEAR(p.x(), 5, 1e-9);
        EXPECT_NEAR(p.y(), 5, 1e-9);
    }
}

TEST(CubicFitting, TooFewPointsGiveNothing) {
    EXPECT_TRUE(fitOpenChainCubics({{1, 1}}, 1.0).empty());
    // A closed fit needs at least three points, and it also gives nothing at tolerance 0. The same
    // triangle fits at 0.5, so there the tolerance alone makes the difference.
    EXPECT_TRUE(fitClosedChainCubics({{0, 0}, {4, 0}}, 1.0).empty());
    EXPECT_TRUE(fitClosedChainCubics({{0, 0}, {4, 0}, {4, 4}}, 0.0).empty());
    EXPECT_FALSE(fitClosedChainCubics({{0, 0}, {4, 0}, {4, 4}}, 0.5).empty());
}

TEST(CubicFitting, LShapeSplitsAtTheCorner) {
    // One piece cannot follow the corner within 0.75, and one cubic cannot replace both arms.
    const auto chain = fitAndMergeCubics(lShape(20, 40, 0.0), {0, 0.75, true});
    ASSERT_GE(chain.size(), 2u);
    bool cornerIsJoint = false;
    // The corner sample is exactly (40, 0), so a joint placed on it can be found by comparing
    // points. Meeting the tolerance near the corner isn't enough.
    for (std::size_t i = 1; i < chain.size(); ++i)
        cornerIsJoint = cornerIsJoint || chain[i].p0 == QPointF(40, 0);
    EXPECT_TRUE(cornerIsJoint);
}

TEST(CubicFitting, ClosedSquareStartsAtACorner) {
    // 40 points around a square, starting in the middle of an edge.
    std::vector<QPointF> points;
    const QPointF corners[] = {{0, 0}, {50, 0}, {50, 50}, {0, 50}};
    for (int side = 0; side < 4; ++side) {
        for (int k = 0; k < 10; ++k) {
            const QPointF a = corners[side];
            const QPointF b = corners[(side + 1) % 4];
            points.push_back(a + (b - a) * (k / 10.0));
        }
    }
    // Dropping five points to the back makes the list start at (25, 0), halfway along the first
    // edge. The fitter has to find a corner by itself and start there, or the seam would split a
    // straight edge.
    std::rotate(points.begin(), points.begin() + 5, points.end());
    const auto chain = fitClosedChainCubics(points, 0.5);
    expectWellFormedChain(chain);
    const QPointF start = chain.front().p0;
    EXPECT_TRUE(std::find(std::begin(corners), std::end(corners), start) != std::end(corners))
        << start.x() << "," << start.y();
    EXPECT_EQ(chain.back().p3, start);
}

TEST(CubicFitting, MergeNeverJoinsPiecesThatDoNotTouch) {
    // The two pieces lie on one line and the gap of 0.3 is well below the tolerance of 1.0, yet
    // they stay apart: touching is a condition of its own, not part of the error.
    const FittedCubic a{{0, 0}, {10, 0}, {20, 0}, {30, 0}, 0.0, 0.5};
    const FittedCubic b{{30.3, 0}, {40, 0}, {50, 0}, {60, 0}, 0.5, 1.0};
    const auto merged = mergeAdjacentCubics({a, b}, 1.0);
    EXPECT_EQ(merged.size(), 2u);

    const FittedCubic c{{30, 0}, {40, 0}, {50, 0}, {60, 0}, 0.5, 1.0};
    const auto joined = mergeAdjacentCubics({a, c}, 1.0);
    ASSERT_EQ(joined.size(), 1u);
    // The joined piece takes its start from the first piece and its end from the second, so the
    // range stays whole.
    EXPECT_EQ(joined[0].t0, 0.0);
    EXPECT_EQ(joined[0].t1, 1.0);
    EXPECT_EQ(joined[0].p0, QPointF(0, 0));
    EXPECT_EQ(joined[0].p3, QPointF(60, 0));
}

TEST(CubicFitting, ParametersFollowChordLength) {
    // Equal-length arms: the corner lies at chord parameter 0.5.
    std::vector<QPointF> points;
    for (int i = 0; i <= 10; ++i)
        points.emplace_back(i * 4.0, 0);
    // Starting at 1 keeps the corner from being entered twice. Each arm is 40 long, so the corner
    // lies at 40 of 80.
    for (int i = 1; i <= 10; ++i)
        points.emplace_back(40, i * 4.0);
    const auto chain = fitOpenChainCubics(points, 0.2);
    for (const FittedCubic& piece : chain) {
        if (piece.p0 == QPointF(40, 0)) {
            EXPECT_NEAR(piece.t0, 0.5, 1e-12);
        }
    }
}

} // namespace

namespace {

TEST(CubicFitting, MergingShortensNoisyChains) {
    // Noise close to the tolerance makes the fit split often; merging joins back
    // what one cubic can carry.
    const std::vector<QPointF> points = lShape(50, 80, 0.6);
    const auto raw = fitOpenChainCubics(points, 0.75);
    const auto merged = fitAndMergeCubics(points, {0, 0.75, true});
    // Both chains come from the same points and tolerance, so the drop in count is due to merging.
    EXPECT_LT(merged.size(), raw.size());
    expectWellFormedChain(merged);
}

} // namespace

namespace {

// Pieces of one cubic, cut by de Casteljau at the given parameters.
std::vector<FittedCubic> cutCubic(const FittedCubic& whole, const std::vector<double>& cuts) {
    std::vector<FittedCubic> pieces;
    FittedCubic rest = whole;
    double done = 0.0;
    for (double cut : cuts) {
        // The cuts are given on the whole cubic, but the rest covers only done to 1, so each is
        // rescaled. Cuts at 0.25, 0.5 and 0.75 become 0.25, 1/3 and 0.5. They must rise and stay
        // below 1, or the division breaks down for the next cut.
        const double t = (cut - done) / (1.0 - done);
        const QPointF a = rest.p0 + (rest.p1 - rest.p0) * t;
        const QPointF b = rest.p1 + (rest.p2 - rest.p1) * t;
        const QPointF c = rest.p2 + (rest.p3 - rest.p2) * t;
        const QPointF ab = a + (b - a) * t;
        const QPointF bc = b + (c - b) * t;
        const QPointF mid = ab + (bc - ab) * t;
        // The same mid point ends this piece and starts the rest, so the joints match exactly, as
        // merging requires.
        pieces.push_back({rest.p0, a, ab, mid, done, cut});
        rest = {mid, bc, c, rest.p3, cut, 1.0};
        done = cut;
    }
    pieces.push_back(rest);
    return pieces;
}

// Touching pieces to merge, and how many must remain.
struct MergeCase {
    const char* name;
    std::vector<FittedCubic> pieces;
    std::size_t merged;
};

class MergeAdjacent : public ::testing::TestWithParam<MergeCase> {};

// A merge is taken exactly when one cubic carries both pieces, however many
// passes it needs.
TEST_P(MergeAdjacent, JoinsWhatOneCubicCarries) {
    const MergeCase& c = GetParam();
    const auto merged = mergeAdjacentCubics(c.pieces, 0.5);
    ASSERT_EQ(merged.size(), c.merged) << c.name;
    EXPECT_EQ(merged.front().p0, c.pieces.front().p0);
    EXPECT_EQ(merged.back().p3, c.pieces.back().p3);
    for (const FittedCubic& piece : c.pieces) {
        // Points along the original pieces are measured against the merged chain, so a merge with
        // the right count but the wrong shape still fails.
        for (int k = 0; k <= 16; ++k)
            EXPECT_LT(distanceToChain(bezier(piece, k / 16.0), merged), 0.5 + 1e-6) << c.name;
    }
}

const FittedCubic straight{{0, 0}, {40, 0}, {80, 0}, {120, 0}, 0.0, 1.0};
// At its middle the arc rises 0.75 * 2 = 1.5 above the chord, more than the tolerance of 0.5. A
// straight line can't stand in for it, so the merged piece has to bend.
const FittedCubic shallowArc{{0, 0}, {40, 2}, {80, 2}, {120, 0}, 0.0, 1.0};

INSTANTIATE_TEST_SUITE_P(
    Table, MergeAdjacent,
    ::testing::Values(MergeCase{"halves_of_a_shallow_arc", cutCubic(shallowArc, {0.5}), 1},
                      MergeCase{"quarters_of_a_line", cutCubic(straight, {0.25, 0.5, 0.75}), 1},
                      MergeCase{"right_angle",
                                {{{0, 0}, {10, 0}, {20, 0}, {30, 0}, 0.0, 0.5},
                                 {{30, 0}, {30, 10}, {30, 20}, {30, 30}, 0.5, 1.0}},
                                2},
                      MergeCase{"line_then_corner",
                                [] {
                                    // The two halves of the line join, but the right angle at
                                    // (120, 0) must stay a joint, so three pieces become two. The
                                    // added piece has the empty range 1.0 to 1.0, although it is
                                    // 60 long.
                                    auto pieces = cutCubic(straight, {0.5});
                                    pieces.push_back(
                                        {{120, 0}, {120, -20}, {120, -40}, {120, -60}, 1.0, 1.0});
                                    return pieces;
                                }(),
                                2}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
