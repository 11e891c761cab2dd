/*
 * Checks that a chain of rubber segments shares the spine of the limb that ends it. The same
 * three-limb figure serves test after test: the shared Utilities instance supplies the end limb's
 * spine, whose samples are then cut into one parameter range per piece. Link paths and polyfill
 * outlines are judged by how far their points lie from that sampled spine, so a path that took the
 * straight pieces instead would fail. Refused requests are covered as well, with checks that they
 * leave no stale output behind.
 */
#include "geometry/FigureFixtures.h"
#include "geometry/FigureOutline.h"
#include "geometry/Utilities.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using fixtures::figureAt;
using fixtures::limb;
using fixtures::strokeThrough;

namespace {

// Rubber 1 down from the origin to (0, 100), rubber 2 across to (100, 100),
// the plain limb 3 down to (100, 200): one chain ending at 3.
Figure hose(int figureId) {
    // Each limb gives its id, its parent's id (-1 for a root) and its offset from the parent's
    // end, so the ends add up: (0, 100), then (100, 100), then (100, 200).
    Segment upper = limb(1, -1, 0, 100);
    Segment middle = limb(2, 1, 100, 0);
    upper.rubber = middle.rubber = true;
    Figure figure = figureAt({0, 0}, {upper, middle, limb(3, 2, 0, 100)});
    // Callers pass different ids, so the hoses that go through the one shared Utilities instance
    // can be told apart.
    figure.id = figureId;
    return figure;
}

// Returns a reference into the figure's own vector, which lets tests compare addresses. It holds
// only while the figure lives and its segments are not reallocated. The index is used unchecked,
// so the id must exist in the figure.
const Segment& segmentOf(const Figure& figure, int id) {
    return figure.segments[std::size_t(figure.segmentIndex(id))];
}

// Projects the point onto each piece, clamps the projection to the piece and keeps the shortest
// distance. For p = (50, 10) and a piece from (0, 0) to (100, 0), t is 5000 / 10000 = 0.5, the
// nearest point is (50, 0) and the distance 10. With fewer than two points the result stays 1e300,
// which fails an upper bound check.
double distanceToPolyline(const QPointF& p, const std::vector<QPointF>& polyline) {
    double best = 1e300;
    for (std::size_t i = 1; i < polyline.size(); ++i) {
        const QPointF a = polyline[i - 1], d = polyline[i] - a;
        const double length2 = d.x() * d.x() + d.y() * d.y();
        // Repeated points make a piece of length zero; t = 0 then measures to that point instead
        // of dividing by zero.
        const double t =
            length2 > 0 ? std::clamp(QPointF::dotProduct(p - a, d) / length2, 0.0, 1.0) : 0.0;
        const QPointF q = a + d * t - p;
        best = std::min(best, std::hypot(q.x(), q.y()));
    }
    return best;
}

// Takes the raw path elements, so these are the vertices only as long as the path is made of moves
// and lines; a cubic would add its control points.
std::vector<QPointF> pointsOf(const QPainterPath& path) {
    std::vector<QPointF> points;
    for (int i = 0; i < path.elementCount(); ++i)
        points.emplace_back(path.elementAt(i).x, path.elementAt(i).y);
    return points;
}

TEST(RubberChainEnds, FoundAlongTheRubberTargets) {
    Figure figure = hose(9101);
    Utilities& u = Utilities::instance();
    for (int id : {1, 2, 3})
        EXPECT_EQ(rubberChainEnd(figure, segmentOf(figure, id)), &segmentOf(figure, 3)) << id;
    // Only the chain's end carries a drawing along it, and only with utilities.
    EXPECT_EQ(rubberChainEndWithDrawing(figure, segmentOf(figure, 3), &u), nullptr);
    figure.segments[2].drawingStrokes = {strokeThrough({{0, 0}, {0, 50}})};
    EXPECT_EQ(rubberChainEndWithDrawing(figure, segmentOf(figure, 3), &u), &segmentOf(figure, 3));
    EXPECT_EQ(rubberChainEndWithDrawing(figure, segmentOf(figure, 3), nullptr), nullptr);
    // Segment 1 now carries strokes too, and the chain's end still does, yet 1 is not the end and
    // so yields nothing.
    figure.segments[0].drawingStrokes = figure.segments[2].drawingStrokes;
    EXPECT_EQ(rubberChainEndWithDrawing(figure, segmentOf(figure, 1), &u), nullptr);

    // A bent end breaks the chain: nothing ends it from anywhere.
    figure.segments[2].curve = 15;
    // The bent segment 3 is asked as well: it no longer counts as the end even of its own chain.
    for (int id : {1, 2, 3})
        EXPECT_EQ(rubberChainEnd(figure, segmentOf(figure, id)), nullptr) << id;
    // Rubber targets that loop (as a file may hold them) still end.
    Segment a = limb(1, 2, 0, 10), b = limb(2, 1, 0, 10);
    // Each is the other's parent, so a walk that merely followed rubber targets would never stop.
    a.rubber = b.rubber = true;
    const Figure cyclic = figureAt({0, 0}, {a, b});
    EXPECT_EQ(rubberChainEnd(cyclic, cyclic.segments[0]), nullptr);
}

TEST(RubberChainRanges, EachPieceItsStretchOfTheSpine) {
    const Figure figure = hose(9102);
    const SpineCacheEntry* spine = Utilities::instance().segmentSpine(figure, segmentOf(figure, 3));
    ASSERT_NE(spine, nullptr);
    std::vector<SpineRange> ranges;
    // The ranges are expected in chain order, from the root piece to the end limb.
    ASSERT_TRUE(sampleNearestPointValues(figure, segmentOf(figure, 3), spine->samples.points,
                                         spine->samples.parameters, ranges));
    ASSERT_EQ(ranges.size(), 3u);
    EXPECT_EQ(ranges.front().from, 0.0);
    EXPECT_EQ(ranges.back().to, 1.0);
    // Each range starts exactly where the previous one stops, and the outer two reach 0 and 1, so
    // the spine is covered without gap or overlap.
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        EXPECT_EQ(ranges[i].segmentId, int(i) + 1);
        EXPECT_LE(ranges[i].from, ranges[i].to);
        if (i > 0) {
            EXPECT_EQ(ranges[i].from, ranges[i - 1].to);
        }
    }
    // The joints (0, 100) and (100, 100) are sample points of the spine.
    EXPECT_EQ(spinePointAt(spine->samples, ranges[1].from), QPointF(0, 100));
    EXPECT_EQ(spinePointAt(spine->samples, ranges[1].to), QPointF(100, 100));

    // A segment ending no chain, or samples too few, give nothing.
    EXPECT_FALSE(sampleNearestPointValues(figure, segmentOf(figure, 2), spine->samples.points,
                                          spine->samples.parameters, ranges));
    // The vector still held the three ranges of the successful call, so a refusal has to clear it.
    EXPECT_TRUE(ranges.empty());
    EXPECT_FALSE(sampleNearestPointValues(figure, segmentOf(figure, 3), {{0, 0}}, {0.0}, ranges));
}

TEST(SpineRanges, AppendedBetweenTwoParameters) {
    // Each parameter is a tenth of its point's x, which makes the expected values easy to work
    // out: 0.2 lies halfway between 0 and 0.4, hence x = 2, and 0.45 lies a quarter of the way
    // from 0.4 to 0.6, hence x = 4.5.
    const std::vector<QPointF> points{{0, 0}, {4, 0}, {6, 0}, {10, 0}};
    const std::vector<double> parameters{0, 0.4, 0.6, 1};
    struct Case {
        const char* what;
        double x, y;
        bool startsEmpty;
        std::vector<QPointF> expected;
    };
    for (const Case& c : {
             Case{"forwards", 0.2, 0.8, true, {{2, 0}, {4, 0}, {6, 0}, {8, 0}}},
             Case{"backwards", 0.8, 0.2, true, {{8, 0}, {6, 0}, {4, 0}, {2, 0}}},
             // Going on from a path's current point, the first point is not drawn.
             Case{"continued", 0.2, 0.8, false, {{-5, 0}, {4, 0}, {6, 0}, {8, 0}}},
             Case{"within one gap", 0.45, 0.55, true, {{4.5, 0}, {5.5, 0}}},
         }) {
        QPainterPath path;
        // With a current point at (-5, 0) the range's own first point (2, 0) is dropped and the
        // line goes straight on to (4, 0).
        if (!c.startsEmpty)
            path.moveTo(-5, 0);
        appendSpineRange(path, points, parameters, c.x, c.y);
        ASSERT_EQ(path.elementCount(), int(c.expected.size())) << c.what;
        EXPECT_TRUE(path.elementAt(0).isMoveTo()) << c.what;
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_NEAR(path.elementAt(int(i)).x, c.expected[i].x(), 1e-9) << c.what << i;
            EXPECT_NEAR(path.elementAt(int(i)).y, c.expected[i].y(), 1e-9) << c.what << i;
            if (i > 0) {
                EXPECT_TRUE(path.elementAt(int(i)).isLineTo()) << c.what << i;
            }
        }
    }
    QPainterPath untouched;
    // Two parameters for four points cannot be paired up, so nothing may be appended.
    appendSpineRange(untouched, points, {0, 1}, 0, 1);
    EXPECT_EQ(untouched.elementCount(), 0) << "parameters that do not match the points";
}

TEST(RubberLinkPaths, FollowTheChainBetweenParentAndChild) {
    const Figure figure = hose(9103);
    const SpineCacheEntry* spine = Utilities::instance().segmentSpine(figure, segmentOf(figure, 3));
    ASSERT_NE(spine, nullptr);
    // Down from 1's end to 2's end, and back up from 3's end to 2's end.
    QPainterPath down(QPointF(0, 100));
    ASSERT_TRUE(appendRubberLinkPath(figure, down, 1, 2));
    QPainterPath up(QPointF(100, 200));
    ASSERT_TRUE(appendRubberLinkPath(figure, up, 3, 2));
    for (const QPainterPath* path : {&down, &up}) {
        const std::vector<QPointF> points = pointsOf(*path);
        EXPECT_EQ(points.back(), QPointF(100, 100));
        // The starting point set by the caller is among these points, so it has to lie on the
        // spine too.
        for (const QPointF& p : points)
            EXPECT_LT(distanceToPolyline(p, spine->samples.points), 1e-9);
    }
    // The spline swings below the straight piece from (0, 100) to (100, 100).
    const std::vector<QPointF> across = pointsOf(down);
    // The straight piece stays at y = 100, so a lowest point beyond 101 proves that the curve was
    // followed.
    EXPECT_GT(std::max_element(across.begin(), across.end(),
                               [](QPointF a, QPointF b) { return a.y() < b.y(); })
                  ->y(),
              101.0);
    // From the origin, the parent of a root, down the first piece.
    QPainterPath fromOrigin(QPointF(0, 0));
    EXPECT_TRUE(appendRubberLinkPath(figure, fromOrigin, -1, 1));
    EXPECT_EQ(fromOrigin.currentPosition(), QPointF(0, 100));

    struct Refused {
        const char* what;
        Figure figure;
        int a, b;
    };
    // The hose's first two limbs without the rubber flag, so only the missing flag can cause the
    // refusal.
    Figure plain = figureAt({0, 0}, {limb(1, -1, 0, 100), limb(2, 1, 100, 0)});
    plain.id = 9104;
    for (const Refused& c :
         {Refused{"same segment", figure, 2, 2}, Refused{"not parent and child", figure, 1, 3},
          Refused{"missing segment", figure, 2, 42}, Refused{"no rubber", plain, 1, 2}}) {
        QPainterPath path(QPointF(0, 0));
        EXPECT_FALSE(appendRubberLinkPath(c.figure, path, c.a, c.b)) << c.what;
        // The one element is the initial move; a refused request must not leave part of a link in
        // the caller's path.
        EXPECT_EQ(path.elementCount(), 1) << c.what;
    }
}

TEST(RubberLinkPaths, PolyfillOutlinesHugTheRubberLimb) {
    const Figure figure = hose(9105);
    const Utilities& u = Utilities::instance();
    const SpineCacheEntry* spine = Utilities::instance().segmentSpine(figure, segmentOf(figure, 3));
    ASSERT_NE(spine, nullptr);
    // Around the hose and back to the origin: every point but the closing
    // edge's lies on the chain's spine, none on the straight pieces only.
    const QPainterPath outline = figureOutlinePath(figure, {-1, 1, 2, 3}, u);
    const std::vector<QPointF> points = pointsOf(outline);
    // Straight links between the four ids would give only a handful of points.
    ASSERT_GT(points.size(), 10u);
    EXPECT_EQ(points.front(), QPointF(0, 0));
    for (std::size_t i = 0; i + 1 < points.size(); ++i)
        EXPECT_LT(distanceToPolyline(points[i], spine->samples.points), 1e-9) << i;
    // The reverse walk closes along the spine too.
    const QPainterPath reverse = figureOutlinePath(figure, {3, 2, 1, -1}, u);
    EXPECT_GT(reverse.elementCount(), 10);
    for (const QPointF& p : pointsOf(reverse))
        EXPECT_LT(distanceToPolyline(p, spine->samples.points), 1e-9);
}

TEST(SegmentShapeSpineFlag, SetForFollowersAndShapesOnASpine) {
    Utilities& u = Utilities::instance();
    const Figure chained = hose(9106);
    Figure drawn = figureAt({0, 0}, {limb(1, -1, 100, 0)});
    drawn.id = 9107;
    drawn.segments[0].curve = 30;
    drawn.segments[0].drawingStrokes = {strokeThrough({{0, 0}, {0, 50}})};
    // Copies curve and id and drops only the strokes, so the differing flag comes from the drawing
    // and not from the bow.
    Figure bowed = drawn;
    bowed.segments[0].drawingStrokes.clear();
    struct Case {
        const char* what;
        // A reference, so the figures must outlive the table; here they are locals of the test.
        const Figure& figure;
        int segmentId;
        bool spine;
    };
    for (const Case& c :
         {Case{"rubber follower", chained, 1, true}, Case{"chain end", chained, 3, true},
          Case{"shaped drawing", drawn, 1, true},
          Case{"bowed limb without content", bowed, 1, false}}) {
        const Segment& segment = segmentOf(c.figure, c.segmentId);
        // The full shape and the points-only shape must agree on the flag.
        EXPECT_EQ(u.segmentPath(c.figure, segment).spine, c.spine) << c.what;
        EXPECT_EQ(u.segmentShapePoints(c.figure, segment).spine, c.spine) << c.what;
    }
}

} // namespace
