/*
 * Checks that ink bent by a group warp on the GPU lands where the CPU mapping puts it. The helpers
 * build single warp levels and a straight strip of ink; levels are chained through their parent
 * pointers and set on the renderer as groupWarp. The comparison draws the strip twice, first with
 * its vertices already mapped and the warp cleared, then unmapped with the warp set. The renderer
 * keeps its warp from one draw to the next, so it is cleared between them. Direct calls for the
 * spine texture sit between makeCurrent and doneCurrent because they need a current context.
 */
#include "GLCanvasFixture.h"
#include "render/WarpSpine.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const QSize canvasSize(160, 120);

// A spine warp laying the source x axis (from origin, `length` long) along
// the curve, sampled n times.
GroupWarpData spineWarp(QPointF origin, double length, int n,
                        const std::function<QPointF(double)>& curve) {
    // n must be at least 2, since the parameter step divides by n - 1. The four spine arrays grow
    // together, so one index names the same sample in each of them.
    GroupWarpData warp;
    warp.active = true;
    warp.sourceOrigin = origin;
    warp.sourceAxis = {1, 0};
    warp.sourceNormal = {0, 1};
    warp.sourceLength = length;
    double arc = 0.0;
    for (int i = 0; i < n; ++i) {
        const double t = double(i) / (n - 1);
        const QPointF p = curve(t);
        // The tangent comes from a difference of 1e-3 to either side. Clamping to 0 and 1 makes it
        // one-sided at the ends, so the curve is not read outside its range. The curve must move
        // at each sample, or the division below has a zero length.
        const QPointF ahead = curve(std::min(1.0, t + 1e-3)) - curve(std::max(0.0, t - 1e-3));
        const QPointF tangent = ahead / std::hypot(ahead.x(), ahead.y());
        if (i > 0)
            arc += std::hypot(p.x() - warp.spinePoints.back().x(),
                              p.y() - warp.spinePoints.back().y());
        warp.spinePoints.push_back(p);
        warp.spineTangents.push_back(tangent);
        // The tangent turned a quarter: (1, 0) gives (0, 1), which matches sourceNormal, so an
        // unbent spine does not mirror the ink.
        warp.spineNormals.push_back({-tangent.y(), tangent.x()});
        warp.spineParams.push_back(t);
    }
    // Length of the chords between samples, slightly under the true arc of a bent curve. The
    // params stay even in t and do not follow this length.
    warp.spineLength = arc;
    return warp;
}

GroupWarpData bentStrip() {
    // An arch from (30, 60) through (80, 82) to (130, 60). With the strip's 6 units to either side
    // it stays well inside the 160 by 120 canvas.
    return spineWarp({0, 0}, 100, 48,
                     [](double t) { return QPointF(30 + 100 * t, 60 + 22 * std::sin(M_PI * t)); });
}

std::shared_ptr<const GroupWarpData> wavyParent() {
    // Spans the full canvas width and keeps x as it is along the axis, while the source line y =
    // 60 goes to 58 plus or minus 5.
    return std::make_shared<const GroupWarpData>(spineWarp({0, 60}, 160, 64, [](double t) {
        return QPointF(160 * t, 58 + 5 * std::sin(2 * M_PI * t));
    }));
}

std::shared_ptr<const GroupWarpData> placement(const QTransform& transform) {
    // A level without any spine samples: it moves points by preTransform alone.
    GroupWarpData warp;
    warp.active = true;
    warp.transformOnly = true;
    warp.hasPreTransform = true;
    warp.preTransform = transform;
    return std::make_shared<const GroupWarpData>(warp);
}

// A strip 100 long and 12 wide along the source axis, 40 quads long.
InkMesh stripMesh() {
    InkMesh mesh;
    for (int i = 0; i <= 40; ++i) {
        // Vertices come in pairs across the strip, so quad i owns 2i to 2i + 3; quad 0 is the
        // triangles 0, 1, 2 and 1, 3, 2. The short quads let the strip bend, because a warp moves
        // vertices and leaves the edges between them straight.
        mesh.addVertex({2.5 * i, -6});
        mesh.addVertex({2.5 * i, 6});
    }
    for (std::uint32_t i = 0; i < 40; ++i) {
        mesh.addTriangle(2 * i, 2 * i + 1, 2 * i + 2);
        mesh.addTriangle(2 * i + 1, 2 * i + 3, 2 * i + 2);
    }
    return mesh;
}

QImage drawStrip(GLCanvas& canvas, const InkMesh& mesh, bool warpMapped) {
    Viewer& v = canvas.viewer();
    return canvas.render(canvasSize, [&](QPainter& p) {
        // Mapped and unmapped strips share one key, so they carry different content hashes, 2 and
        // 1. With equal hashes the second draw could reuse the first one's buffers.
        EXPECT_TRUE(v.renderer.drawInkMesh(p, mesh, QColor(40, 90, 200),
                                           RenderCacheKey::liveStroke(), -1, warpMapped ? 2 : 1, 0,
                                           nullptr, nullptr, nullptr, 0, nullptr, warpMapped,
                                           nullptr, nullptr, nullptr, nullptr, nullptr, false));
    });
}

// The strip with every vertex carried through the warp chain on the CPU.
InkMesh warpedOnCpu(const InkMesh& mesh, const GroupWarpData& warp) {
    InkMesh mapped = mesh;
    for (std::uint32_t i = 0; i < mapped.vertexCount(); ++i) {
        const QPointF p = mapGroupWarpPointNested(warp, mapped.vertex(i));
        // Coordinates lie interleaved as x, y in one float array, and the indices stay valid
        // because no vertex is added or removed.
        mapped.vertices[2 * i] = float(p.x());
        mapped.vertices[2 * i + 1] = float(p.y());
    }
    return mapped;
}

TEST(WarpSpine, LongSpinesKeepBothEnds) {
    // Above 1024 samples the spine is thinned. Both ends must survive, or the warp would stop
    // short of the curve's end.
    const std::vector<int> many = warpSpineSampleIndices(5000);
    ASSERT_EQ(many.size(), 1024u);
    EXPECT_EQ(many.front(), 0);
    EXPECT_EQ(many.back(), 4999);
    EXPECT_TRUE(std::is_sorted(many.begin(), many.end()));
    EXPECT_EQ(warpSpineSampleIndices(1024).back(), 1023);
    EXPECT_EQ(warpSpineSampleIndices(3), (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(warpSpineSampleIndices(0).empty());
}

TEST(GroupWarpRenderer, SpineTextureFollowsTheChain) {
    GLCanvas canvas(canvasSize);
    ASSERT_TRUE(canvas.ready());
    Viewer& v = canvas.viewer();
    v.makeCurrent();
    EXPECT_FALSE(v.renderer.ensureWarpSpineTexture()); // no warp
    v.renderer.groupWarp =
        spineWarp({0, 0}, 100, 5000, [](double t) { return QPointF(100 * t, 10 * t); });
    v.renderer.groupWarp.parent = placement(QTransform::fromTranslate(3, 4));
    ASSERT_TRUE(v.renderer.ensureWarpSpineTexture());
    EXPECT_EQ(v.renderer.warpSpineSampleCount, 1024);
    EXPECT_EQ(v.renderer.warpSpineSourceSamples, 5000);
    // One pair for each level, innermost first; the placement level adds no samples. The texture
    // is twice as wide as the sample count, 2048 for 1024.
    EXPECT_EQ(v.renderer.warpSpineLayout, (std::vector<std::pair<int, int>>{{0, 1024}, {0, 0}}));
    EXPECT_EQ(v.renderer.warpSpineTexture->width(), 2048);

    // A changed spine changes the hash; a skin level or a fourth level keeps it off the GPU.
    const std::uint64_t hash = v.renderer.groupWarpChainHash();
    v.renderer.groupWarp.spinePoints[10].ry() += 0.5;
    EXPECT_NE(v.renderer.groupWarpChainHash(), hash);
    GroupWarpData skin;
    skin.active = true;
    skin.skinned = true;
    v.renderer.groupWarp.parent = std::make_shared<const GroupWarpData>(skin);
    EXPECT_FALSE(v.renderer.groupWarpChainOnGpu());
    EXPECT_FALSE(v.renderer.ensureWarpSpineTexture());
    v.renderer.groupWarp.parent = placement(QTransform());
    // Counted from the inside: groupWarp, three, two and the parent of two make four levels.
    GroupWarpData two = *placement(QTransform());
    two.parent = placement(QTransform());
    GroupWarpData three = *wavyParent();
    three.parent = std::make_shared<const GroupWarpData>(two);
    v.renderer.groupWarp.parent = std::make_shared<const GroupWarpData>(three);
    EXPECT_FALSE(v.renderer.groupWarpChainOnGpu()); // four levels
    v.renderer.groupWarp = GroupWarpData();
    EXPECT_EQ(v.renderer.groupWarpChainHash(), 0u);
    v.doneCurrent();
}

TEST(GroupWarpRenderer, GpuWarpMatchesTheCpuWarpedMesh) {
    GLCanvas canvas(canvasSize);
    ASSERT_TRUE(canvas.ready());
    Viewer& v = canvas.viewer();
    const InkMesh strip = stripMesh();

    struct Case {
        const char* name;
        int levels;
    };
    for (const Case c : {Case{"one level", 1}, Case{"three levels", 3}, Case{"four levels", 4}}) {
        SCOPED_TRACE(c.name);
        GroupWarpData warp = bentStrip();
        if (c.levels >= 3) {
            // Each level gets its parent before it is copied into a shared pointer to const, so
            // the chain is built from the outside in.
            GroupWarpData middle = *wavyParent();
            GroupWarpData outer = *placement(QTransform::fromScale(0.9, 0.95).translate(6, -3));
            if (c.levels == 4)
                outer.parent = placement(QTransform::fromTranslate(-2, 1));
            middle.parent = std::make_shared<const GroupWarpData>(outer);
            warp.parent = std::make_shared<const GroupWarpData>(middle);
        }
        const InkMesh mapped = warpedOnCpu(strip, warp);
        v.renderer.groupWarp = GroupWarpData();
        const QImage cpu = drawStrip(canvas, mapped, true);
        v.renderer.groupWarp = warp;
        v.makeCurrent();
        // Four levels get no spine texture, yet the picture below must still match, so this case
        // covers drawing without it.
        EXPECT_EQ(v.renderer.ensureWarpSpineTexture(), c.levels <= 3);
        v.doneCurrent();
        const QImage gpu = drawStrip(canvas, strip, false);
        v.renderer.groupWarp = GroupWarpData();
        savePicture(gpu, QStringLiteral("warp-%1").arg(c.levels));
        // Two blank pictures would also match. The unwarped strip covers 100 * 12 = 1200 pixels,
        // so 600 asks for about half of that.
        int covered = 0;
        for (int y = 0; y < cpu.height(); ++y)
            for (int x = 0; x < cpu.width(); ++x)
                covered += qAlpha(cpu.pixel(x, y)) > 200 ? 1 : 0;
        EXPECT_GT(covered, 600); // the strip is there to compare
        EXPECT_LE(maxDifferenceAwayFromEdges(gpu, cpu, EdgeMask(cpu)), 3);
    }
}

TEST(GroupWarpRenderer, SlabKeepsOnlyItsFractions) {
    GLCanvas canvas(canvasSize);
    ASSERT_TRUE(canvas.ready());
    Viewer& v = canvas.viewer();
    v.renderer.groupWarp = bentStrip();
    v.renderer.groupWarp.bandActive = true;
    v.renderer.groupWarp.bandStart = 0.25f;
    v.renderer.groupWarp.bandEnd = 0.5f;
    const QImage image = drawStrip(canvas, stripMesh(), false);
    // Copied before the reset, because the expected positions below are mapped through the same
    // warp.
    const GroupWarpData warp = v.renderer.groupWarp;
    v.renderer.groupWarp = GroupWarpData();
    savePicture(image, QStringLiteral("warp-slab"));
    for (const auto& [fraction, drawn] :
         {std::pair{0.1, false}, {0.3, true}, {0.45, true}, {0.6, false}, {0.9, false}}) {
        // The band from 0.25 to 0.5 keeps source x 25 to 50, so x = 30 is drawn and x = 60 is not.
        // Points on the centre line, well clear of the band's ends, avoid antialiased edges.
        const QPointF at = mapGroupWarpPoint(warp, QPointF(100 * fraction, 0));
        EXPECT_EQ(qAlpha(image.pixel(at.toPoint())) > 200, drawn) << fraction;
    }
}

} // namespace
