// The fill of an outline with holes covers exactly what the odd winding rule
// covers, each point once; the triangles themselves are free. Ear clipping,
// which other callers still use, cuts the same ears as before.
#include "geometry/EarClipping.h"
#include "geometry/MonotoneSweep.h"
#include "reference/BenchmarkShapes.h"
#include "reference/PreviousGeometry.h"
#include "strokes/FillMesh.h"

#include "GeometryTestShapes.h"

#include <gtest/gtest.h>

#include <QRectF>

using namespace shapes;

namespace {

// What the fill is held to: the outline minus its holes, the odd winding rule
// of rings that cross, or, for an outline crossing itself, the clean-up's
// regions as the earlier fill covered them.
enum class Expect { OutlineMinusHoles, OddRule, PreviousCover };

// The first contour is the outline and the others are its holes. The defaults suit separate holes
// within the outline, so a case states only where it differs. ringsShareAPoint means that two
// rings both list the same vertex, as two holes do at (50, 50); a vertex resting in the middle of
// another ring's edge does not set it.
struct FillCase {
    const char* name;
    std::vector<Contour> contours;
    Expect expect = Expect::OutlineMinusHoles;
    bool ringsShareAPoint = false;
};

// A wobbly outline with holes in rows and columns, some closer than a hole's size.
std::vector<Contour> perforated(int columns, int rows, double spacing) {
    std::vector<Contour> contours{circle({0, 0}, 30.0 * columns, 300)};
    // Scaling about the origin moves each point along its own radius by at most 3 percent, which
    // works because the circle is centred there.
    for (Contour::size_type i = 0; i < contours[0].size(); ++i)
        contours[0][i] *= 1 + 0.03 * std::sin(0.7 * double(i));
    // The grid is centred on the origin: 6 columns at spacing 24 run from -60 to 60. At spacing
    // 8.5, holes of radius 4 leave gaps of only 0.5. The varying point counts, 12 to 18, keep
    // neighbouring holes from being copies of one another.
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
    // Repeating each point at once makes every second edge zero long without changing the area.
    Contour doubled;
    for (const QPointF& p : circle({0, 0}, 50, 90)) {
        doubled.push_back(p);
        doubled.push_back(p);
    }
    // Holes in line with one another and with outline vertices: rays to the
    // left meet vertices and edges exactly.
    std::vector<Contour> aligned{rect(0, 0, 100, 60)};
    // The holes start at x = 10, 32, 54 and 76 and all span y from 20 to 40, so their top and
    // bottom edges lie level.
    for (int i = 0; i < 4; ++i)
        aligned.push_back(rect(10 + 22 * i, 20, 10, 20));
    // The three rings of degenerate_holes enclose nothing, so the expected area there stays 10000.
    // In hole_inside_a_hole the odd rule fills the innermost square again: 10000 - 3600 + 400 =
    // 6800, which subtracting both holes would miss.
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
         {rect(0, 0, 100, 100), {{20, 20}, {50, 50}, {20, 50}}, {{50, 50}, {80, 50}, {80, 80}}},
         Expect::OutlineMinusHoles,
         true},
        {"holes_in_line_with_the_outline", aligned},
        {"collinear_points", {collinear, rect(40, 40, 20, 20)}},
        {"every_point_twice", {doubled, circle({0, 0}, 10, 20)}},
        {"degenerate_holes",
         {rect(0, 0, 100, 100),
          {{10, 10}, {20, 20}},
          {{30, 30}, {40, 30}, {50, 30}},
          {{60, 60}, {60, 60}, {60, 60}}}},
        {"outline_alone", {circle({0, 0}, 40, 200)}},
        {"hole_crossing_the_outline",
         {rect(0, 0, 100, 100), rect(80, 30, 40, 40)},
         Expect::OddRule},
        {"hole_outside_the_outline",
         {rect(0, 0, 100, 100), rect(150, 30, 20, 20)},
         Expect::OddRule},
        {"hole_inside_a_hole",
         {rect(0, 0, 100, 100), rect(20, 20, 60, 60), rect(40, 40, 20, 20)},
         Expect::OddRule},
        {"holes_crossing_each_other",
         {rect(0, 0, 100, 100), rect(20, 20, 40, 40), rect(40, 40, 40, 40)},
         Expect::OddRule},
        {"outline_crossing_itself",
         {{{0, 0}, {100, 100}, {100, 0}, {0, 100}}, rect(5, 45, 10, 10)},
         Expect::PreviousCover},
    };
}

struct Triangle {
    QPointF a, b, c;
    // The sign tells the winding: (0, 0), (10, 0), (0, 10) gives 50, and swapping the last two
    // corners gives -50.
    double signedArea() const {
        return 0.5 * ((b.x() - a.x()) * (c.y() - a.y()) - (b.y() - a.y()) * (c.x() - a.x()));
    }
    // Strictly inside, for either winding. A point on an edge has a zero side and belongs to
    // neither neighbour, so probes must stay off the edges.
    bool holds(const QPointF& p) const {
        const auto side = [&p](const QPointF& u, const QPointF& v) {
            return (v.x() - u.x()) * (p.y() - u.y()) - (v.y() - u.y()) * (p.x() - u.x());
        };
        const double s1 = side(a, b), s2 = side(b, c), s3 = side(c, a);
        return (s1 > 0 && s2 > 0 && s3 > 0) || (s1 < 0 && s2 < 0 && s3 < 0);
    }
};

// Copies the corners, so the triangles do not depend on the mesh afterwards; one or two indices
// left over at the end would be ignored.
std::vector<Triangle> trianglesOf(const InkMesh& mesh) {
    std::vector<Triangle> triangles;
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3)
        triangles.push_back({mesh.vertex(mesh.indices[i]), mesh.vertex(mesh.indices[i + 1]),
                             mesh.vertex(mesh.indices[i + 2])});
    return triangles;
}

// Overlapping triangles count twice here, so an overlap shows up as too much area.
double areaOf(const std::vector<Triangle>& triangles) {
    double total = 0;
    for (const Triangle& t : triangles)
        total += std::abs(t.signedArea());
    return total;
}

int coverCount(const std::vector<Triangle>& triangles, const QPointF& p) {
    return int(std::count_if(triangles.begin(), triangles.end(),
                             [&p](const Triangle& t) { return t.holds(p); }));
}

// Counts the edges crossed by a ray to the right of p. In square_with_hole, (50, 50) crosses the
// hole at x = 75 and the outline at x = 100: two crossings, so it is outside. An end level with p
// counts as not above it, so a vertex on the ray is not counted twice, and level edges are skipped
// before the division.
bool insideOddRule(const std::vector<Contour>& contours, const QPointF& p) {
    bool inside = false;
    for (const Contour& c : contours) {
        for (std::size_t i = 0, j = c.size() - 1; i < c.size(); j = i++) {
            if ((c[i].y() > p.y()) != (c[j].y() > p.y()) &&
                p.x() <
                    c[j].x() + (p.y() - c[j].y()) * (c[i].x() - c[j].x()) / (c[i].y() - c[j].y()))
                inside = !inside;
        }
    }
    return inside;
}

// Right only when the holes lie within the outline and apart from each other, for example 10000 -
// 2500 = 7500 for square_with_hole.
double outlineMinusHoles(const std::vector<Contour>& contours) {
    double total = area(contours.front());
    for (std::size_t i = 1; i < contours.size(); ++i)
        total -= area(contours[i]);
    return total;
}

TEST(FillMatchesPrevious, EveryCaseCoversTheRingsOnce) {
    for (const FillCase& c : fillCases()) {
        SCOPED_TRACE(c.name);
        const std::vector<Triangle> triangles = trianglesOf(fillMeshFromContours(c.contours, true));
        const std::vector<Triangle> previous =
            trianglesOf(PreviousMethod::fillMeshWithHoles(c.contours));
        // A failed ASSERT leaves the test, so front() below is not reached with an empty list.
        ASSERT_FALSE(triangles.empty());
        // The first triangle sets the winding that all the others must share; either direction
        // will do.
        const bool positive = triangles.front().signedArea() > 0;
        for (const Triangle& t : triangles) {
            ASSERT_NE(t.signedArea(), 0.0);
            ASSERT_EQ(t.signedArea() > 0, positive);
        }
        // Where rings cross or nest deeper, plain subtraction does not give the filled area, so
        // the earlier fill supplies it.
        const double expectedArea = c.expect == Expect::OutlineMinusHoles
                                        ? outlineMinusHoles(c.contours)
                                        : areaOf(previous);
        EXPECT_NEAR(areaOf(triangles), expectedArea, 1e-6 * expectedArea);

        // The tiny size matters: united() ignores a rectangle with no width and height, so bare
        // points would never widen the box.
        QRectF box;
        for (const Contour& contour : c.contours)
            for (const QPointF& p : contour)
                box = box.united(QRectF(p, QSizeF(1e-9, 1e-9)));
        // The margin places some probes outside the shape, where a triangle spilling over the
        // outline is noticed.
        box.adjust(-2, -2, 2, 2);
        // Sample points off any line the shapes are built on.
        constexpr int steps = 64;
        // Probes can step over thin gaps: in perforated_holes_nearly_touching they are between 4
        // and 5 units apart and the gaps 0.5 wide. The area check above covers what falls between
        // them.
        int mismatches = 0;
        for (int i = 0; i < steps; ++i) {
            for (int k = 0; k < steps; ++k) {
                const QPointF p(box.left() + box.width() * (i + 0.3712) / steps,
                                box.top() + box.height() * (k + 0.6193) / steps);
                const bool inside = c.expect == Expect::PreviousCover
                                        ? coverCount(previous, p) > 0
                                        : insideOddRule(c.contours, p);
                // Comparing the count rather than a yes or no also catches a filled point that two
                // triangles cover.
                if (coverCount(triangles, p) != int(inside))
                    ++mismatches;
            }
        }
        EXPECT_EQ(mismatches, 0);
    }
}

// The sweep fills every case whose rings nest simply itself, unless two rings
// share a point; the rest it leaves to the tessellator, saying so.
TEST(FillMatchesPrevious, TheSweepTakesExactlyTheRingsThatNestApart) {
    for (const FillCase& c : fillCases()) {
        SCOPED_TRACE(c.name);
        std::vector<Contour> rings;
        for (const Contour& contour : c.contours) {
            // The first ring kept is turned to positive signed area and the later ones to
            // negative, because rings.empty() is true only for the first. Contours with fewer than
            // three points or no area are left out beforehand.
            if (contour.size() >= 3 && area(contour) > 0)
                rings.push_back((signedArea(contour) > 0) == rings.empty() ? contour
                                                                           : reversed(contour));
        }
        std::vector<std::uint32_t> indices;
        // Declining is tested as strictly as filling: a shared point makes the expected answer
        // false even for rings that nest simply.
        EXPECT_EQ(sweepTriangulateRings(rings, indices),
                  ringsNestSimply(rings) && !c.ringsShareAPoint);
    }
}

// Ear clipping serves other callers too (collider pieces): either search
// cuts the same ears as before, on rings as they come.
TEST(FillMatchesPrevious, EarClippingCutsThePreviousEarsEitherWay) {
    for (const FillCase& c : fillCases()) {
        // Each search is compared with the same search of the earlier method, on contours neither
        // filtered nor rewound.
        for (EarSearch search : {EarSearch::Walk, EarSearch::Bands}) {
            SCOPED_TRACE(std::string(c.name) + (search == EarSearch::Walk ? " walk" : " bands"));
            std::vector<std::uint32_t> expected;
            std::vector<std::uint32_t> actual;
            const bool clipped = PreviousMethod::earClipRings(c.contours, expected, search);
            EXPECT_EQ(earClipRings(c.contours, actual, search), clipped);
            // The index lists must agree in order as well as content, but only when the clipping
            // succeeded; what a failed run leaves behind is not compared.
            if (clipped) {
                EXPECT_EQ(actual, expected);
            }
            EXPECT_EQ(ringsNestSimply(c.contours), PreviousMethod::ringsNestSimply(c.contours));
        }
    }
}

} // namespace
