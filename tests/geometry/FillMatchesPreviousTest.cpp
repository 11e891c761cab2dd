// The fill of an outline with holes cuts the same ears in the same order as
// before it was sped up: the triangles are the earlier ones, index for index.
#include "geometry/EarClipping.h"
#include "reference/BenchmarkShapes.h"
#include "reference/PreviousGeometry.h"
#include "strokes/FillMesh.h"

#include "GeometryTestShapes.h"

#include <gtest/gtest.h>

using namespace shapes;

namespace {

struct FillCase {
    const char* name;
    std::vector<Contour> contours;
};

// A wobbly outline with holes in rows and columns, some closer than a hole's size.
std::vector<Contour> perforated(int columns, int rows, double spacing) {
    std::vector<Contour> contours{circle({0, 0}, 30.0 * columns, 300)};
    for (Contour::size_type i = 0; i < contours[0].size(); ++i)
        contours[0][i] *= 1 + 0.03 * std::sin(0.7 * double(i));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            contours.push_back(
                circle({spacing * (c - 0.5 * (columns - 1)), spacing * (r - 0.5 * (rows - 1))}, 4,
                       12 + (r + c) % 7));
    return contours;
}

std::vector<FillCase> fillCases() {
    Contour collinear = line({0, 0}, {100, 0}, 5);
    for (const QPointF& p : line({100, 0}, {100, 100}, 10))
        collinear.push_back(p);
    for (const QPointF& p : line({100, 100}, {0, 100}, 25))
        collinear.push_back(p);
    collinear.push_back({0, 50});
    Contour doubled;
    for (const QPointF& p : circle({0, 0}, 50, 90)) {
        doubled.push_back(p);
        doubled.push_back(p);
    }
    // Holes in line with one another and with outline vertices: rays to the
    // left meet vertices and edges exactly.
    std::vector<Contour> aligned{rect(0, 0, 100, 60)};
    for (int i = 0; i < 4; ++i)
        aligned.push_back(rect(10 + 22 * i, 20, 10, 20));
    return {
        {"benchmark_740_points", outlineWithTenHoles(500)},
        {"benchmark_5240_points", outlineWithTenHoles(5000)},
        {"perforated", perforated(6, 5, 24)},
        {"perforated_holes_nearly_touching", perforated(5, 5, 8.5)},
        {"square_with_hole", {rect(0, 0, 100, 100), rect(25, 25, 50, 50)}},
        {"holes_wound_like_the_outer",
         {circle({0, 0}, 50, 64), circle({-20, 0}, 10, 24), reversed(circle({20, 0}, 10, 24))}},
        {"hole_touching_the_outline_at_a_vertex",
         {rect(0, 0, 100, 100), {{0, 50}, {30, 40}, {30, 60}}}},
        {"holes_touching_at_a_vertex",
         {rect(0, 0, 100, 100), {{20, 20}, {50, 50}, {20, 50}}, {{50, 50}, {80, 50}, {80, 80}}}},
        {"holes_in_line_with_the_outline", aligned},
        {"collinear_points", {collinear, rect(40, 40, 20, 20)}},
        {"every_point_twice", {doubled, circle({0, 0}, 10, 20)}},
        {"degenerate_holes",
         {rect(0, 0, 100, 100),
          {{10, 10}, {20, 20}},
          {{30, 30}, {40, 30}, {50, 30}},
          {{60, 60}, {60, 60}, {60, 60}}}},
        {"outline_alone", {circle({0, 0}, 40, 200)}},
    };
}

TEST(FillMatchesPrevious, EveryCaseGivesThePreviousTriangles) {
    for (const FillCase& c : fillCases()) {
        SCOPED_TRACE(c.name);
        const InkMesh expected = PreviousMethod::fillMeshWithHoles(c.contours);
        ASSERT_FALSE(expected.isEmpty());
        EXPECT_EQ(fillMeshFromContours(c.contours, true), expected);
    }
}

// Ear clipping serves other callers too (collider pieces): either search
// cuts the same ears as before, on rings as they come.
TEST(FillMatchesPrevious, EarClippingCutsThePreviousEarsEitherWay) {
    for (const FillCase& c : fillCases()) {
        for (EarSearch search : {EarSearch::Walk, EarSearch::Bands}) {
            SCOPED_TRACE(std::string(c.name) + (search == EarSearch::Walk ? " walk" : " bands"));
            std::vector<std::uint32_t> expected;
            std::vector<std::uint32_t> actual;
            const bool clipped = PreviousMethod::earClipRings(c.contours, expected, search);
            EXPECT_EQ(earClipRings(c.contours, actual, search), clipped);
            if (clipped) {
                EXPECT_EQ(actual, expected);
            }
            EXPECT_EQ(ringsNestSimply(c.contours), PreviousMethod::ringsNestSimply(c.contours));
        }
    }
}

} // namespace
