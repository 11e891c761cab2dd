#include "geometry/ClipperCompat.h"
#include "geometry/ClipperUtil.h"

#include "GeometryTestShapes.h"

#include <polyclipping/clipper.hpp>

#include <gtest/gtest.h>

using namespace shapes;

namespace {

constexpr double scale = 10000.0;

ClipperLib::Path scaled(const Contour& c) {
    ClipperLib::Path p;
    for (const QPointF& q : c)
        p.emplace_back(std::llround(q.x() * scale), std::llround(q.y() * scale));
    return p;
}

// The stroke as the plain union of its swept pieces: a disc at every sample
// and a quad along every edge from one sample's half width to the next's.
ClipperLib::Paths sweptReference(const Contour& chain, const std::vector<double>& widths,
                                 bool closed) {
    ClipperLib::Paths pieces;
    const size_t n = chain.size();
    auto half = [&](size_t i) { return std::max(0.5 * widths[i], 0.5); };
    for (size_t i = 0; i < n; ++i)
        pieces.push_back(scaled(circle(chain[i], half(i), 128)));
    for (size_t i = 0; i + (closed ? 0 : 1) < n; ++i) {
        const size_t j = (i + 1) % n;
        const QPointF d = chain[j] - chain[i];
        const double len = std::hypot(d.x(), d.y());
        const QPointF nrm(-d.y() / len, d.x() / len);
        Contour quad{chain[i] + nrm * half(i), chain[j] + nrm * half(j), chain[j] - nrm * half(j),
                     chain[i] - nrm * half(i)};
        if (signedArea(quad) < 0)
            quad = reversed(quad);
        pieces.push_back(scaled(quad));
    }
    ClipperLib::Clipper clipper;
    clipper.AddPaths(pieces, ClipperLib::ptSubject, true);
    ClipperLib::Paths out;
    clipper.Execute(ClipperLib::ctUnion, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    return out;
}

ClipperLib::Paths toPaths(const std::vector<BlobContourSet>& regions) {
    ClipperLib::Paths paths;
    for (const BlobContourSet& r : regions) {
        paths.push_back(scaled(r.outer));
        for (const Contour& h : r.holes)
            paths.push_back(scaled(h));
    }
    return paths;
}

double areaOf(const ClipperLib::Paths& paths) {
    double a = 0;
    for (const auto& p : paths)
        a += ClipperLib::Area(p);
    return std::fabs(a) / (scale * scale);
}

struct SweepCase {
    const char* name;
    Contour chain;
    std::vector<double> widths;
    bool closed;
};

class VariableOutline : public ::testing::TestWithParam<SweepCase> {};

// The outline built corner by corner must cover what the swept discs and
// quads cover, up to the arc tolerance (coarse on thin ink), the 0.25 px
// clean-up and the disc bulges that a per-vertex offset leaves out.
TEST_P(VariableOutline, MatchesTheSweptShape) {
    const SweepCase& c = GetParam();
    const auto regions =
        ClipperUtil::strokeSilhouetteFromSampleChain(c.chain, c.widths, c.closed, 0);
    ASSERT_FALSE(regions.empty());
    const ClipperLib::Paths reference = sweptReference(c.chain, c.widths, c.closed);
    ClipperLib::Clipper clipper;
    clipper.AddPaths(toPaths(regions), ClipperLib::ptSubject, true);
    clipper.AddPaths(reference, ClipperLib::ptClip, true);
    ClipperLib::Paths difference;
    clipper.Execute(ClipperLib::ctXor, difference, ClipperLib::pftEvenOdd, ClipperLib::pftNonZero);
    EXPECT_LT(areaOf(difference), 0.015 * areaOf(reference)) << c.name;
}

SweepCase wavy() {
    SweepCase c{"wavy", {}, {}, false};
    for (int i = 0; i < 200; ++i) {
        const double t = i / 199.0;
        c.chain.emplace_back(300 * t, 40 * std::sin(t * 4 * std::numbers::pi));
        c.widths.push_back(3 + 12 * std::sin(t * std::numbers::pi) + 2 * std::sin(t * 60));
    }
    return c;
}

SweepCase zigzag() {
    // Short edges, wide ink and sharp turns: many inner corners cannot be cut plainly.
    SweepCase c{"zigzag", {}, {}, false};
    for (int i = 0; i < 60; ++i) {
        c.chain.emplace_back(i * 2.0, (i % 2) * 3.0);
        c.widths.push_back(6 + (i % 7));
    }
    return c;
}

SweepCase ring() {
    SweepCase c{"ring", circle({0, 0}, 40, 120), {}, true};
    for (int i = 0; i < 120; ++i)
        c.widths.push_back(4 + 6 * std::fabs(std::sin(i * 0.1)));
    return c;
}

SweepCase hairpin() {
    SweepCase c{"hairpin", line({0, 0}, {60, 0}, 1), {}, false};
    const Contour back = line({60, 0}, {0, 5}, 1);
    c.chain.insert(c.chain.end(), back.begin() + 1, back.end());
    for (size_t i = 0; i < c.chain.size(); ++i)
        c.widths.push_back(2 + 0.1 * double(i));
    return c;
}

INSTANTIATE_TEST_SUITE_P(Table, VariableOutline,
                         ::testing::Values(wavy(), zigzag(), ring(), hairpin()),
                         [](const auto& info) { return std::string(info.param.name); });

// Densely sampled gentle curves: the raw outline takes about one point per
// sample on each side, not an arc of two or more at every outer corner, and
// the silhouette keeps the swept shape's exact area.
struct GentleCase {
    const char* name;
    Contour chain;
    double width;
    bool closed;
    double area;
};

class GentleOutline : public ::testing::TestWithParam<GentleCase> {};

TEST_P(GentleOutline, FewPointsAndTheExactArea) {
    const GentleCase& c = GetParam();
    std::vector<double> halfWidths(c.chain.size(), 0.5 * c.width * scale);
    const ClipperLib::Paths raw = ClipperCompat::variableWidthOutline(
        scaled(c.chain), halfWidths, ClipperCompat::OutlineJoin::Round, c.closed, 6.0,
        std::max(0.002 * 0.5 * c.width, 0.08) * scale);
    std::size_t points = 0;
    for (const auto& polygon : raw)
        points += polygon.size();
    EXPECT_LT(double(points), 2.2 * double(c.chain.size())) << c.name;
    const std::vector<double> widths(c.chain.size(), c.width);
    const auto regions = ClipperUtil::strokeSilhouetteFromSampleChain(c.chain, widths, c.closed, 0);
    EXPECT_NEAR(areaOf(toPaths(regions)), c.area, 0.001 * c.area) << c.name;
}

Contour arc(double radius, double from, double to, int count) {
    Contour points;
    for (int i = 0; i < count; ++i) {
        const double a = from + (to - from) * i / (count - 1);
        points.emplace_back(radius * std::cos(a), radius * std::sin(a));
    }
    return points;
}

INSTANTIATE_TEST_SUITE_P(
    Table, GentleOutline,
    ::testing::Values(
        // Ring: 4 pi R r. Half ring with round caps: half of that plus a disc.
        GentleCase{"closed_circle", arc(100, 0, 2 * std::numbers::pi * 1199 / 1200, 1200), 8, true,
                   4 * std::numbers::pi * 100 * 4},
        GentleCase{"half_circle", arc(60, 0, std::numbers::pi, 400), 10, false,
                   2 * std::numbers::pi * 60 * 5 + std::numbers::pi * 25},
        GentleCase{"straight", line({0, 0}, {200, 0}, 0.5), 10, false,
                   200 * 10 + std::numbers::pi * 25}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
