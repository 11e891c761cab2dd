/*
 * Checks how a limb's drawing strokes turn into polylines and ink meshes, both in the drawing's
 * own space and placed in the world. The polyline tests compare with plain contours or with
 * coordinates worked out by hand, while the mesh tests set one builder against another by
 * equality, area or rasterised mask. Placement arrives by two routes: the world polylines derive
 * it from the figure, segment and Utilities, whereas the world silhouette takes a
 * DrawingAnchorMapping through DrawingRenderOptions. The expected numbers follow from the
 * fixtures' limb lengths and drawing sizes, so changing either means working them out again.
 */
#include "geometry/FigureFixtures.h"

#include "geometry/DrawingAnchors.h"
#include "geometry/DrawingRenderOptions.h"
#include "geometry/StrokePolylines.h"
#include "geometry/Utilities.h"
#include "geometry/WobbleKey.h"
#include "strokes/StrokeMesh.h"

#include "MeshTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>

using fixtures::drawingLimb;
using fixtures::figureAt;
using fixtures::limb;
using fixtures::strokeThrough;

namespace {

DrawingStroke filledSquare(double size, double thickness) {
    DrawingStroke s = fixtures::squareStroke(0, 0, size, thickness);
    s.filled = true;
    return s;
}

// Flattens the contours into one polygon, so the result spans the whole set and not just the first
// contour. An empty set gives a null rectangle.
QRectF boundsOf(const std::vector<std::vector<QPointF>>& contours) {
    QPolygonF all;
    for (const auto& c : contours)
        for (const QPointF& p : c)
            all << p;
    return all.boundingRect();
}

TEST(DrawingStrokePolylines, FreeDrawingsStayUnlessTheSegmentIsTapered) {
    Figure f = figureAt({0, 0}, {limb(1, -1, 0, 100)});
    Segment& s = f.segments[0];
    // 10 beside the axis, along the whole limb.
    const DrawingStroke stroke = strokeThrough({{10, 0}, {10, 100}, {20, 100}, {20, 0}, {10, 0}});
    s.drawingStrokes = {stroke};
    const auto plain = drawingStrokePolylines(f, stroke, &s, nullptr, {}, FlattenFine);
    EXPECT_EQ(plain, drawingStrokeContours(stroke, 10, FlattenFine));
    // The middle taper of 0.5 is what switches the bending on. s refers into f, so the figure
    // passed below sees the change too.
    s.setTaperMiddle(0.5);
    const auto bent = drawingStrokePolylines(f, stroke, &s, nullptr, {}, FlattenFine);
    // Each point is pulled toward the axis (x = 0) by the taper where it lies.
    ASSERT_EQ(bent.size(), 1u);
    ASSERT_EQ(bent[0].size(), plain[0].size());
    for (size_t i = 0; i < plain[0].size(); ++i) {
        const QPointF& p = plain[0][i];
        // The limb is 100 long, so y / 100 is the fraction along it at which the taper is read. A
        // point at x = 10 where the profile is 0.5 would land at x = 5; y is never altered.
        EXPECT_NEAR(bent[0][i].x(), p.x() * taperProfileAt(s, p.y() / 100), 1e-9);
        EXPECT_NEAR(bent[0][i].y(), p.y(), 1e-9);
    }
    // An inactive key changes nothing; an active one moves the outline.
    const WobbleKey still;
    // A middle of 1 takes the taper away again, so the two checks below see the effect of the
    // wobble key alone.
    s.setTaperMiddle(1);
    EXPECT_EQ(drawingStrokePolylines(f, stroke, &s, &still, {}, FlattenFine), plain);
    WobbleKey key;
    key.amplitude = 5;
    key.seed = 3;
    EXPECT_NE(drawingStrokePolylines(f, stroke, &s, &key, {}, FlattenFine), plain);
}

TEST(DrawingStrokeWorldPolylines, PlacedAsTheSegmentPlacesItsDrawing) {
    const DrawingStroke square = filledSquare(40, 2);
    // Free: untouched.
    Figure free = figureAt({0, 0}, {limb(1, -1, 0, 100)});
    free.segments[0].drawingStrokes = {square};
    EXPECT_EQ(drawingStrokeWorldPolylines(free, free.segments[0], square, nullptr,
                                          &Utilities::instance()),
              drawingStrokeContours(square, 20, FlattenFine));
    // Mapped: drawing space 40 x 100 on a limb of 200 from (100, 100).
    Figure mapped = figureAt({100, 100}, {drawingLimb(1, 0, 200, {40, 100}, {square})});
    const auto world = drawingStrokeWorldPolylines(mapped, mapped.segments[0], square, nullptr,
                                                   &Utilities::instance());
    ASSERT_EQ(world.size(), 1u);
    const QRectF b = boundsOf(world);
    // The limb is 200 long for a drawing height of 100, so the scale is 2. The drawing's centre
    // line x = 20 lands on the limb at x = 100, which puts the square's left edge at 100 + (0 -
    // 20) * 2 = 60 and its bottom at 100 + 40 * 2 = 180.
    EXPECT_NEAR(b.left(), 60, 1e-6);
    EXPECT_NEAR(b.right(), 140, 1e-6);
    EXPECT_NEAR(b.top(), 100, 1e-6);
    EXPECT_NEAR(b.bottom(), 180, 1e-6);
    EXPECT_TRUE(polylinesContainPoint(world, {100, 150}));
    // Without utilities the contours stay in drawing space.
    EXPECT_EQ(
        boundsOf(drawingStrokeWorldPolylines(mapped, mapped.segments[0], square, nullptr, nullptr)),
        QRectF(0, 0, 40, 40));
}

TEST(DrawingStrokeWorldPolylines, InkPlacedDrawingsFollowTheSpine) {
    // A tapered limb carries its drawing along its spine.
    DrawingStroke stripe = strokeThrough({{20, 0}, {20, 100}});
    Figure f = figureAt({0, 0}, {drawingLimb(1, 100, 0, {40, 100}, {stripe})});
    Segment& s = f.segments[0];
    s.setTaperEnd(0.5);
    // Guards the premise: without ink placement the checks below would be testing the ordinary
    // mapping.
    ASSERT_TRUE(Utilities::instance().hasInkPlacement(f, s));
    const auto world = drawingStrokeWorldPolylines(f, s, stripe, nullptr, &Utilities::instance());
    ASSERT_FALSE(world.empty());
    for (const QPointF& p : world[0]) {
        // The limb points along +x, so drawing y from 0 to 100 becomes world x from 0 to 100, and
        // the centred stripe stays on y = 0.
        EXPECT_NEAR(p.y(), 0, 1e-6);
        EXPECT_GE(p.x(), -1e-6);
        EXPECT_LE(p.x(), 100 + 1e-6);
    }
}

TEST(BuildDrawingStrokeMesh, RoutesAndEmptyCases) {
    Figure f = figureAt({0, 0}, {}, 1.0, 4.0);
    const DrawingStroke stroke = strokeThrough({{0, 0}, {50, 0}, {50, 50}}, -1, "m");
    // The flag picks the builder, ribbon for false and silhouette for true. The empty cases have
    // to hold on both routes: a stroke without cubics, and one of zero thickness even though it is
    // filled.
    for (bool silhouette : {false, true}) {
        EXPECT_TRUE(buildDrawingStrokeMesh(f, DrawingStroke{}, 0, nullptr, nullptr, {}, silhouette)
                        .isEmpty());
        EXPECT_TRUE(
            buildDrawingStrokeMesh(f, filledSquare(20, 0), 0, nullptr, nullptr, {}, silhouette)
                .isEmpty());
        EXPECT_FALSE(
            buildDrawingStrokeMesh(f, stroke, 0, nullptr, nullptr, {}, silhouette).isEmpty());
    }
    const InkMesh ribbon = buildDrawingStrokeMesh(f, stroke, 0, nullptr, nullptr, {}, false);
    EXPECT_EQ(ribbon, buildStrokeRibbonMesh(f, stroke, 0, nullptr, nullptr, {}));
    EXPECT_EQ(buildDrawingStrokeMesh(f, stroke, 0, nullptr, nullptr, {}, true),
              buildStrokeSilhouetteMesh(f, stroke, 0, nullptr, nullptr, {}));
    WobbleKey key;
    key.amplitude = 4;
    key.seed = 99;
    // The same key must give the same mesh again, otherwise a wobbling line would change between
    // two builds of one frame.
    const InkMesh wobbled = buildStrokeRibbonMesh(f, stroke, 0, &key, nullptr, {});
    EXPECT_NE(wobbled, ribbon);
    EXPECT_EQ(wobbled, buildStrokeRibbonMesh(f, stroke, 0, &key, nullptr, {}));
}

TEST(WorldStrokeSilhouetteMesh, MapsTheSilhouetteBeforeTriangulating) {
    // Drawing space 40 x 100 on a limb of 200 from (100, 100): twice the size.
    const DrawingStroke stripe = strokeThrough({{10, 10}, {30, 30}, {10, 40}}, 4, "w");
    Figure f = figureAt({100, 100}, {drawingLimb(1, 0, 200, {40, 100}, {stripe})});
    const Segment& s = f.segments[0];
    const DrawingAnchorMapping mapping = computeDrawingAnchorMapping(f, s, &Utilities::instance());
    ASSERT_TRUE(mapping.valid);
    DrawingRenderOptions options;
    // The options hold a pointer, so mapping has to outlive each call that uses them.
    options.mapping = &mapping;

    // Empty without cubics, a segment or a valid mapping.
    EXPECT_TRUE(
        buildWorldStrokeSilhouetteMesh(f, DrawingStroke{}, 0, nullptr, &s, options).isEmpty());
    EXPECT_TRUE(buildWorldStrokeSilhouetteMesh(f, stripe, 0, nullptr, nullptr, options).isEmpty());
    EXPECT_TRUE(buildWorldStrokeSilhouetteMesh(f, stripe, 0, nullptr, &s, {}).isEmpty());
    // Copies the good mapping and clears just the flag, so an empty result can come from nothing
    // but valid being false.
    DrawingAnchorMapping invalid = mapping;
    invalid.valid = false;
    DrawingRenderOptions invalidOptions;
    invalidOptions.mapping = &invalid;
    EXPECT_TRUE(
        buildWorldStrokeSilhouetteMesh(f, stripe, 0, nullptr, &s, invalidOptions).isEmpty());

    // The drawing-space silhouette with its vertices mapped covers what the
    // world silhouette covers, and four times the area.
    const InkMesh local = buildStrokeSilhouetteMesh(f, stripe, 0, nullptr, &s, options);
    // The mapping works in place, so local is kept apart as the reference for the indices,
    // vertices and area compared below.
    InkMesh mapped = local;
    mapInkMeshToWorld(mapped, mapping);
    EXPECT_EQ(mapped.indices, local.indices);
    for (std::uint32_t i = 0; i < local.vertexCount(); ++i) {
        const QPointF expected = mapDrawingPointToWorld(mapping, local.vertex(i));
        // The tolerance is much wider than in the polyline tests, leaving room for coordinates
        // stored at lower precision in the mesh.
        EXPECT_NEAR(mapped.vertex(i).x(), expected.x(), 1e-3);
        EXPECT_NEAR(mapped.vertex(i).y(), expected.y(), 1e-3);
    }
    const InkMesh world = buildWorldStrokeSilhouetteMesh(f, stripe, 0, nullptr, &s, options);
    ASSERT_FALSE(world.isEmpty());
    // Doubling both axes multiplies area by 2 * 2 = 4. The two meshes are triangulated separately,
    // so they are compared by area within 1 percent and by mask, not vertex by vertex.
    EXPECT_NEAR(meshTriangleArea(world), 4 * meshTriangleArea(local),
                0.01 * meshTriangleArea(world));
    // The stripe's centre line maps to x 80 to 120 and y 120 to 180, well inside the 200 x 400
    // image, so the border cuts nothing off. The masks may differ in fewer than one covered pixel
    // in 50.
    const QImage worldMask = rasteriseMesh(world, {200, 400});
    EXPECT_LT(maskDifference(worldMask, rasteriseMesh(mapped, {200, 400})),
              maskCount(worldMask) / 50);

    // An invalid mapping leaves a mesh as it is.
    InkMesh untouched = local;
    mapInkMeshToWorld(untouched, invalid);
    EXPECT_EQ(untouched, local);
}

} // namespace
