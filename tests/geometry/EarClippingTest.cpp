#include "geometry/EarClipping.h"
#include "geometry/Triangulation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using Ring = std::vector<QPointF>;
using Rings = std::vector<Ring>;

Ring square(double x, double y, double side) {
    return {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}};
}

// A square with perEdge points along each edge.
Ring subdividedSquare(double x, double y, double side, int perEdge) {
    Ring points;
    const QPointF corners[] = {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}};
    for (int e = 0; e < 4; ++e)
        for (int i = 0; i < perEdge; ++i)
            points.push_back(corners[e] + (corners[(e + 1) % 4] - corners[e]) * (double(i) / perEdge));
    return points;
}

Ring reversed(Ring ring) {
    std::reverse(ring.begin(), ring.end());
    return ring;
}

Ring circle(QPointF centre, double radius, int count) {
    Ring points;
    for (int i = 0; i < count; ++i) {
        const double a = 2 * M_PI * i / count;
        points.emplace_back(centre.x() + radius * std::cos(a), centre.y() + radius * std::sin(a));
    }
    return points;
}

double shoelace(const Ring& ring) {
    double sum = 0;
    for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++)
        sum += ring[j].x() * ring[i].y() - ring[i].x() * ring[j].y();
    return std::fabs(sum) / 2;
}

// Inside under the odd winding rule of all rings together.
bool insideOdd(const QPointF& p, const Rings& rings) {
    bool inside = false;
    for (const Ring& ring : rings) {
        for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
            const QPointF& a = ring[j];
            const QPointF& b = ring[i];
            if ((p.y() < b.y()) != (p.y() < a.y()) &&
                p.x() < b.x() + (a.x() - b.x()) * (p.y() - b.y()) / (a.y() - b.y()))
                inside = !inside;
        }
    }
    return inside;
}

double cross(const QPointF& a, const QPointF& b, const QPointF& p) {
    return (b.x() - a.x()) * (p.y() - a.y()) - (b.y() - a.y()) * (p.x() - a.x());
}

// Every triangle has area, the triangles add up to the filled area, and on a
// fine grid of probes each point the odd rule fills lies in exactly one
// triangle and every other point in none: nothing outside, holes empty, no
// overlaps.
void expectExactCoverage(const Rings& rings, const std::vector<QPointF>& points,
                         const std::vector<std::uint32_t>& indices, double area) {
    ASSERT_EQ(indices.size() % 3, 0u);
    ASSERT_FALSE(indices.empty());
    double sum = 0;
    for (std::uint32_t index : indices)
        ASSERT_LT(index, points.size());
    for (std::size_t t = 0; t < indices.size(); t += 3)
        sum += std::fabs(cross(points[indices[t]], points[indices[t + 1]], points[indices[t + 2]])) / 2;
    EXPECT_NEAR(sum, area, 1e-6 * area);

    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    for (const QPointF& p : points) {
        minX = std::min(minX, p.x());
        minY = std::min(minY, p.y());
        maxX = std::max(maxX, p.x());
        maxY = std::max(maxY, p.y());
    }
    int wrong = 0;
    constexpr int steps = 120;
    for (int i = 0; i < steps; ++i) {
        for (int k = 0; k < steps; ++k) {
            // Irrational offsets keep the probes off the edges.
            const QPointF p(minX + (maxX - minX) * (i + 0.5 + 0.1 * M_SQRT2) / steps,
                            minY + (maxY - minY) * (k + 0.5 - 0.1 * M_SQRT1_2) / steps);
            int covering = 0;
            for (std::size_t t = 0; t < indices.size(); t += 3) {
                const QPointF& a = points[indices[t]];
                const QPointF& b = points[indices[t + 1]];
                const QPointF& c = points[indices[t + 2]];
                const double d1 = cross(a, b, p), d2 = cross(b, c, p), d3 = cross(c, a, p);
                covering += (d1 > 0 && d2 > 0 && d3 > 0) || (d1 < 0 && d2 < 0 && d3 < 0);
            }
            wrong += covering != (insideOdd(p, rings) ? 1 : 0);
        }
    }
    EXPECT_EQ(wrong, 0);
}

struct ShapeCase {
    std::string name;
    Rings rings;
    double area;       // what the odd rule fills
    bool nestsSimply;  // whether ear clipping may fill it
};

void PrintTo(const ShapeCase& c, std::ostream* os) {
    *os << c.name;
}

ShapeCase largeWithHoles() {
    ShapeCase c{"large_with_holes", {circle({0, 0}, 400, 3000)}, 0, true};
    c.area = shoelace(c.rings[0]);
    for (int h = 0; h < 10; ++h) {
        const double a = 2 * M_PI * h / 10;
        c.rings.push_back(circle({250 * std::cos(a), 250 * std::sin(a)}, 40, 24));
        c.area -= shoelace(c.rings.back());
    }
    return c;
}

// A comb of 500 tall teeth on a thin back: ear clipping gives up on it within
// its work limit and the tessellator fills it.
ShapeCase longComb() {
    Ring ring;
    for (int t = 0; t < 500; ++t) {
        ring.emplace_back(4.0 * t, 0);
        ring.emplace_back(4.0 * t + 1, 100);
        ring.emplace_back(4.0 * t + 2, 100);
        ring.emplace_back(4.0 * t + 3, 0.5);
    }
    ring.emplace_back(2000, -10);
    ring.emplace_back(0, -10);
    return {"long_comb", {ring}, shoelace(ring), true};
}

// A wavy outline, concave in many places, around the same holes: the banded
// ear tests meet reflex corners on the outline and on every hole.
ShapeCase wavyWithHoles(int count = 500) {
    ShapeCase c = largeWithHoles();
    c.name = count == 500 ? "wavy_with_holes" : "long_wavy_with_holes";
    c.rings[0].clear();
    for (int i = 0; i < count; ++i) {
        const double a = 2 * M_PI * i / count;
        const double r = 400 + 20 * std::sin(a * 9);
        c.rings[0].emplace_back(r * std::cos(a), r * std::sin(a));
    }
    c.area = shoelace(c.rings[0]);
    for (std::size_t h = 1; h < c.rings.size(); ++h)
        c.area -= shoelace(c.rings[h]);
    return c;
}

class RingTriangulation : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(RingTriangulation, FillsExactlyWhatTheOddRuleFills) {
    const ShapeCase& c = GetParam();
    EXPECT_EQ(ringsNestSimply(c.rings), c.nestsSimply);
    std::vector<QPointF> points;
    std::vector<std::uint32_t> indices;
    ASSERT_TRUE(triangulateRings(c.rings, points, indices));
    expectExactCoverage(c.rings, points, indices, c.area);
    if (!c.nestsSimply)
        return;
    std::vector<QPointF> ringPoints;
    for (const Ring& ring : c.rings)
        ringPoints.insert(ringPoints.end(), ring.begin(), ring.end());
    ASSERT_TRUE(earClipRings(c.rings, indices));
    expectExactCoverage(c.rings, ringPoints, indices, c.area);
}

// A ring of random points, crossing itself everywhere.
Ring scribble(std::uint32_t seed, int count) {
    Ring points;
    std::uint32_t state = seed;
    for (int i = 0; i < count; ++i) {
        state = state * 1664525u + 1013904223u;
        const double x = (state >> 8) % 1000 / 10.0;
        state = state * 1664525u + 1013904223u;
        points.emplace_back(x, (state >> 8) % 1000 / 10.0);
    }
    return points;
}

// The bands of reflex corners hold every corner that the walk round the
// polygon finds inside an ear, so both cut the very same ears, on shapes
// that nest simply and on those that do not; the small and degenerate shapes
// take the bands too here, and the large ones the walk.
void expectBandsCutAsTheWalkDoes(const Rings& rings) {
    std::vector<std::uint32_t> walked;
    std::vector<std::uint32_t> banded;
    EXPECT_EQ(earClipRings(rings, banded, EarSearch::Bands),
              earClipRings(rings, walked, EarSearch::Walk));
    EXPECT_EQ(banded, walked);
}

TEST_P(RingTriangulation, BandsAndWalkCutTheSameEars) {
    expectBandsCutAsTheWalkDoes(GetParam().rings);
}

// Ear clipping the long comb takes hundreds of lookups a point: with a limit
// below that it gives up, without one it fills the comb.
TEST(RingTriangulation, EarClippingGivesUpPastItsWorkLimit) {
    const Rings rings = longComb().rings;
    std::vector<std::uint32_t> indices;
    EXPECT_FALSE(earClipRings(rings, indices, EarSearch::Automatic, 256 * rings[0].size()));
    EXPECT_TRUE(earClipRings(rings, indices, EarSearch::Automatic, 0));
    EXPECT_TRUE(earClipRings(wavyWithHoles(5000).rings, indices, EarSearch::Automatic, 256 * 5240));
}

// Rings whose ears run out, so that straight and repeated corners are dropped
// and the search starts again; in the first two a cut leaves a convex corner
// reflex, which the bands must then learn of.
TEST(RingTriangulation, BandsAndWalkCutTheSameEarsOnScribbles) {
    expectBandsCutAsTheWalkDoes({scribble(12, 22)});
    expectBandsCutAsTheWalkDoes({scribble(18, 28)});
    for (int count : {12, 90, 300})
        expectBandsCutAsTheWalkDoes({scribble(12345, count), square(40, 40, 5)});
}

std::vector<ShapeCase> shapeCases() {
    return {
        ShapeCase{"convex", {{{0, 0}, {100, 0}, {120, 50}, {100, 100}, {0, 100}}}, 11000, true},
        ShapeCase{"concave_comb",
                  {{{0, 0},
                    {100, 0},
                    {100, 60},
                    {80, 60},
                    {80, 20},
                    {60, 20},
                    {60, 60},
                    {40, 60},
                    {40, 20},
                    {20, 20},
                    {20, 60},
                    {0, 60}}},
                  4400,
                  true},
        ShapeCase{"clockwise_with_holes_either_way",
                  {reversed(square(0, 0, 100)), square(20, 20, 20), reversed(square(60, 60, 20))},
                  9200,
                  true},
        ShapeCase{"holes_touching_each_other",
                  {square(0, 0, 100), square(20, 20, 30), square(50, 50, 30)},
                  8200,
                  true},
        ShapeCase{"hole_touching_the_outline",
                  {{{0, 0}, {100, 0}, {100, 100}, {0, 100}, {10, 50}},
                   {{10, 50}, {40, 30}, {40, 70}}},
                  8900,
                  true},
        ShapeCase{"self_touching_outline",
                  {{{0, 0}, {50, 0}, {50, 50}, {100, 50}, {100, 100}, {50, 100}, {50, 50}, {0, 50}}},
                  5000,
                  true},
        ShapeCase{"collinear_runs",
                  {{{0, 0},
                    {25, 0},
                    {50, 0},
                    {75, 0},
                    {100, 0},
                    {100, 50},
                    {100, 100},
                    {50, 100},
                    {0, 100},
                    {0, 50}},
                   {{30, 30}, {50, 30}, {70, 30}, {70, 70}, {30, 70}}},
                  8400,
                  true},
        ShapeCase{"duplicate_points",
                  {{{0, 0}, {0, 0}, {100, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 100}, {0, 0}}},
                  10000,
                  true},
        ShapeCase{"figure_eight", {{{0, 0}, {100, 100}, {100, 0}, {0, 100}}}, 5000, false},
        ShapeCase{"hole_outside_the_outline", {square(0, 0, 50), square(60, 60, 30)}, 3400, false},
        ShapeCase{"island_in_a_hole",
                  {square(0, 0, 100), square(20, 20, 60), square(40, 40, 20)},
                  6800,
                  false},
        ShapeCase{"hole_crossing_the_outline", {square(0, 0, 100), square(80, 40, 40)}, 10000, false},
        // The containment probe of a hole runs level with an outline vertex.
        ShapeCase{"hole_level_with_an_outline_vertex",
                  {{{0, 0}, {100, 0}, {120, 50}, {100, 100}, {0, 100}}, square(40, 50, 10)},
                  10900,
                  true},
        ShapeCase{"holes_listed_out_of_order",
                  {square(0, 0, 100), square(10, 70, 10), square(70, 10, 10), square(40, 40, 10),
                   square(10, 10, 10)},
                  9600,
                  true},
        ShapeCase{"last_hole_outside",
                  {square(0, 0, 100), square(10, 70, 10), square(40, 40, 10), square(110, 10, 10)},
                  9900,
                  false},
        ShapeCase{"hole_sharing_part_of_an_edge",
                  {square(0, 0, 100), {{0, 20}, {30, 20}, {30, 40}, {0, 40}}},
                  9400,
                  false},
        ShapeCase{"rings_meeting_at_an_edge_end_only",
                  {square(0, 0, 100), {{20, 20}, {50, 20}, {50, 50}}, {{50, 50}, {80, 50}, {80, 80}}},
                  9100,
                  true},
        // Crossing rings of many points go to the tessellator.
        ShapeCase{"large_overlapping_squares",
                  {subdividedSquare(0, 0, 100, 100), subdividedSquare(50, 50, 100, 100)},
                  15000,
                  false},
        // The long outline's concave runs are eaten along in one round each.
        largeWithHoles(), wavyWithHoles(), wavyWithHoles(5000), longComb()};
}

INSTANTIATE_TEST_SUITE_P(Shapes, RingTriangulation, ::testing::ValuesIn(shapeCases()),
                         [](const auto& info) { return info.param.name; });

TEST(RingTriangulation, DegenerateRingsGiveNothingEitherWay) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<QPointF> points;
    std::vector<std::uint32_t> indices;
    for (const Rings& rings : {Rings{{{0, 0}, {10, 0}, {20, 0}, {5, 0}}},
                               Rings{{{0, 0}, {0, 0}, {0, 0}}}, Rings{{{0, 0}, {10, 0}}},
                               Rings{{{0, 0}, {10, 0}, {nan, 5}}}, Rings{}}) {
        EXPECT_FALSE(triangulateRings(rings, points, indices));
        EXPECT_FALSE(earClipRings(rings, indices));
    }
    EXPECT_FALSE(ringsNestSimply({square(0, 0, 10), {{2, 2}, {nan, 5}, {4, 2}}}));
    EXPECT_FALSE(ringsNestSimply({{{0, 0}, {10, 0}, {10, std::numeric_limits<double>::infinity()}}}));
    // A flat hole changes nothing.
    const Rings withFlatHole{square(0, 0, 10), {{2, 2}, {5, 5}, {8, 8}}};
    ASSERT_TRUE(triangulateRings(withFlatHole, points, indices));
    expectExactCoverage(withFlatHole, points, indices, 100);
}

} // namespace
