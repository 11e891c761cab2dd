/*
 * Draws stamp strokes through the renderer's different GPU routes and compares the pictures with
 * the CPU painter, then checks the caches behind them. The tests steer the renderer by changing
 * its public state, so the order of steps within a test matters: a route switched off stays off
 * for the draws that follow. GL objects are built or dropped between makeCurrent and doneCurrent,
 * except where a test checks that the renderer finds a context itself. Further tests count the
 * primitives drawn, move a stroke by tiny steps to see when its layout is rebuilt, and compare
 * texture pointers to tell reuse from rebuilding.
 */
#include "GLCanvasFixture.h"
#include "brushes/BrushCatalogue.h"
#include "model/StrokeBrushSettings.h"
#include "render/RenderCacheKeys.h"

#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>

#include <gtest/gtest.h>

#include <cmath>

#ifndef GL_PRIMITIVES_GENERATED
#define GL_PRIMITIVES_GENERATED 0x8C87
#endif

namespace {

const QSize canvasSize(160, 100);
constexpr int stampBrush = 100;

// Anchors of a stamp brush along a wave, with the brush's own style.
InkStrokeMesh waveBatch(int figureId) {
    SampleChain chain;
    for (int i = 0; i <= 60; ++i)
        chain.push_back({20.0 + 2.0 * i, 50.0 + 20.0 * std::sin(i * 0.1), 14.0});
    InkStrokeMesh batch;
    placeDabsAlongChains(batch.dabs, {chain}, StrokeBrushSettings(stampBrush));
    dabStyleForBrush(stampBrush, figureId, QColor(30, 110, 60), batch.dabStyle);
    batch.built = true;
    batch.renderHash = 77;
    return batch;
}

// Counts pixels with alpha above 96, so faint edge pixels, where the routes may differ in
// antialiasing, do not weigh in.
int coveredPixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 96 ? 1 : 0;
    return count;
}

// The 1 and false passed on are the same values that the layout test uses in its cache key; change
// them together.
QImage drawOnGpu(GLCanvas& canvas, const InkStrokeMesh& batch, int figureKey = 3) {
    Viewer& v = canvas.viewer();
    return canvas.render(canvasSize, [&](QPainter& p) {
        EXPECT_TRUE(v.renderer.drawStamps(p, batch, stampBrush, figureKey, 1, false));
    });
}

TEST(StampRenderer, EveryRouteDrawsOnePicture) {
    GLCanvas canvas(canvasSize);
    ASSERT_TRUE(canvas.ready());
    Viewer& v = canvas.viewer();
    const InkStrokeMesh batch = waveBatch(3);
    ASSERT_GT(batch.dabs.size(), 10u);

    const QImage cpu = renderWithPainter(
        canvasSize, [&](QPainter& p) { FrameRenderer::paintStampMesh(p, batch, stampBrush); });
    // Without this check the first picture could come from another route, and the comparison would
    // prove nothing about anchors.
    ASSERT_TRUE(v.renderer.gpuAnchorPlacementAvailable);
    const QImage anchors = drawOnGpu(canvas, batch);
    v.renderer.gpuAnchorPlacementAvailable = false;
    const QImage instanced = drawOnGpu(canvas, batch);
    // Programs are GL objects, so the context must be current while they are released and rebuilt.
    // Passing false builds the form without instancing, which the check below confirms.
    v.makeCurrent();
    v.renderer.releaseStampPrograms();
    v.renderer.buildStampPrograms(false);
    v.doneCurrent();
    ASSERT_FALSE(v.renderer.stampProgramInstanced);
    const QImage legacy = drawOnGpu(canvas, batch);
    savePicture(cpu, QStringLiteral("stamps-cpu"));
    savePicture(anchors, QStringLiteral("stamps-anchors"));
    savePicture(instanced, QStringLiteral("stamps-instanced"));
    savePicture(legacy, QStringLiteral("stamps-legacy"));

    const int cpuCoverage = coveredPixels(cpu);
    // A blank reference would let blank GPU pictures pass the comparisons below.
    ASSERT_GT(cpuCoverage, 500);
    for (const auto& [name, picture] :
         {std::pair{"anchors", &anchors}, {"instanced", &instanced}, {"legacy", &legacy}}) {
        SCOPED_TRACE(name);
        EXPECT_NEAR(coveredPixels(*picture), cpuCoverage, cpuCoverage * 0.05);
        EXPECT_LT(meanDifference(*picture, cpu), 3.0);
    }
    EXPECT_LT(meanDifference(anchors, instanced), 1.0);
}

TEST(StampRenderer, LeavesMultiplyTheInstances) {
    GLCanvas canvas(canvasSize);
    ASSERT_TRUE(canvas.ready());
    Viewer& v = canvas.viewer();
    InkStrokeMesh batch;
    for (int i = 0; i < 10; ++i)
        batch.dabs.push_back(
            {float(20 + 12 * i), 50.0f, 10.0f, 0.0f, float(i), float(i), i / 9.0f, 0});
    dabStyleForBrush(stampBrush, 5, QColor(200, 40, 40), batch.dabStyle);
    // Set after dabStyleForBrush, which fills the style and could overwrite these fields. A leaf
    // takes six floats, so leaf 2 starts at index 12.
    batch.dabStyle.leafCount = 3;
    for (int leaf = 0; leaf < 3; ++leaf) {
        float* d = batch.dabStyle.leafData.data() + leaf * 6;
        d[0] = 0.3f * float(leaf - 1);
        d[1] = 0.0f;
        d[2] = 30.0f * float(leaf);
        d[3] = d[4] = d[5] = 1.0f;
    }
    batch.built = true;
    batch.renderHash = 5;
    GLuint primitives = 0;
    canvas.render(canvasSize, [&](QPainter& p) {
        QOpenGLExtraFunctions* gl = QOpenGLContext::currentContext()->extraFunctions();
        GLuint query = 0;
        gl->glGenQueries(1, &query);
        // The query counts whatever is drawn between begin and end, so nothing but drawStamps
        // belongs there.
        gl->glBeginQuery(GL_PRIMITIVES_GENERATED, query);
        EXPECT_TRUE(v.renderer.drawStamps(p, batch, stampBrush, 5, 0, false));
        gl->glEndQuery(GL_PRIMITIVES_GENERATED);
        // Asking for GL_QUERY_RESULT waits until the GPU has finished, so the count is complete
        // when it returns.
        gl->glGetQueryObjectuiv(query, GL_QUERY_RESULT, &primitives);
        gl->glDeleteQueries(1, &query);
    });
    EXPECT_EQ(primitives, 60u); // 30 instances of two triangles

    // Nothing to draw is done at once.
    canvas.render(canvasSize, [&](QPainter& p) {
        // An empty mesh must report success, not failure.
        EXPECT_TRUE(v.renderer.drawStamps(p, InkStrokeMesh(), stampBrush, 5, 0, false));
    });
}

TEST(StampRenderer, LayoutIsReusedUntilTheStrokeMoves) {
    GLCanvas canvas(canvasSize);
    ASSERT_TRUE(canvas.ready());
    Viewer& v = canvas.viewer();
    v.renderer.gpuAnchorPlacementAvailable = false; // the instanced form keeps prepared dabs
    InkStrokeMesh batch = waveBatch(7);
    // Turns the anchors into vertices and then clears them, leaving the vertices as the only
    // source of positions. Moving a vertex then moves the stroke as the renderer sees it.
    generateStampDabs(batch.dabs, batch.dabStyle, batch.vertices);
    batch.dabs.clear();
    batch.built = false;
    // Looks the entry up afresh on each call, since a draw may replace it; at() throws if it is
    // absent.
    const auto entry = [&]() -> const StampLayoutEntry& {
        return v.renderer.stampLayoutCache.at(RenderCacheKey::stampLayout(7, 1, false, stampBrush));
    };
    drawOnGpu(canvas, batch, 7);
    // Copied, not referenced, so it still holds the old position after a rebuild.
    const QPointF first = entry().firstPosition;
    // A shift of 0.0004 on both axes is about 0.00057 in length, too little for a rebuild.
    batch.vertices.front().x += 0.0004;
    batch.vertices.front().y += 0.0004;
    drawOnGpu(canvas, batch, 7);
    EXPECT_EQ(entry().firstPosition, first); // kept
    batch.vertices.front().x += 0.002;
    drawOnGpu(canvas, batch, 7);
    // 0.0024 is 0.0004 + 0.002: the kept layout did not absorb the first step, so the rebuild
    // shows both.
    EXPECT_NEAR(entry().firstPosition.x(), first.x() + 0.0024, 1e-9); // rebuilt

    // A second figure shows that invalidating figure 7 leaves other entries alone.
    drawOnGpu(canvas, batch, 70000);
    v.renderer.invalidateStampCache(7);
    EXPECT_EQ(
        v.renderer.stampLayoutCache.count(RenderCacheKey::stampLayout(7, 1, false, stampBrush)),
        0u);
    EXPECT_EQ(
        v.renderer.stampLayoutCache.count(RenderCacheKey::stampLayout(70000, 1, false, stampBrush)),
        1u);
    v.renderer.clearStampCache();
    EXPECT_TRUE(v.renderer.stampLayoutCache.empty());
}

TEST(StampRenderer, TipTexturesAreBuiltOnceAndDroppedOnRequest) {
    GLCanvas canvas(canvasSize);
    ASSERT_TRUE(canvas.ready());
    Viewer& v = canvas.viewer();
    v.makeCurrent();
    QOpenGLTexture* tip = v.renderer.stampTipTexture(stampBrush);
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->wrapMode(QOpenGLTexture::DirectionS), QOpenGLTexture::ClampToEdge);
    EXPECT_EQ(v.renderer.stampTipTexture(stampBrush), tip);
    v.renderer.invalidateBrushTexture(4321); // nothing cached: nothing changes
    EXPECT_EQ(v.renderer.stampTipTextureCache.size(), 1u);
    // The cache owns the texture, so tip must not be used after this; the next call fetches a new
    // pointer.
    v.renderer.invalidateBrushTexture(stampBrush);
    EXPECT_TRUE(v.renderer.stampTipTextureCache.empty());
    EXPECT_NE(v.renderer.stampTipTexture(stampBrush), nullptr);
    // The brush panel asks with no context current: the canvas's is used and
    // released again.
    v.doneCurrent();
    v.renderer.invalidateBrushTexture(stampBrush);
    EXPECT_TRUE(v.renderer.stampTipTextureCache.empty());
    EXPECT_EQ(QOpenGLContext::currentContext(), nullptr);
    v.makeCurrent();
    EXPECT_NE(v.renderer.stampTipTexture(stampBrush), nullptr);

    QOpenGLTexture* tile = v.renderer.tileBrushTexture(1);
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->wrapMode(QOpenGLTexture::DirectionS), QOpenGLTexture::Repeat);
    EXPECT_EQ(v.renderer.tileBrushTexture(0), nullptr);
    EXPECT_EQ(v.renderer.fillTextureForGL(0, Qt::red, true), nullptr);
    // A tinted texture per tint colour; an untinted one per id.
    QOpenGLTexture* red = v.renderer.fillTextureForGL(1, Qt::red, true);
    QOpenGLTexture* blue = v.renderer.fillTextureForGL(1, Qt::blue, true);
    EXPECT_NE(red, blue);
    // Asking for red again after blue shows that both tints stay cached side by side.
    EXPECT_EQ(v.renderer.fillTextureForGL(1, Qt::red, true), red);
    QImage grey(8, 8, QImage::Format_ARGB32);
    grey.fill(QColor(90, 90, 90));
    const int tileId = registerUserTileTextureBrush(QPixmap::fromImage(grey), -1,
                                                    QStringLiteral("grey"), 8, 8, false);
    ASSERT_GT(tileId, 0);
    // Without tinting the colour must not take part in the lookup, so red and blue give the same
    // texture.
    EXPECT_EQ(v.renderer.fillTextureForGL(tileId, Qt::red, false),
              v.renderer.fillTextureForGL(tileId, Qt::blue, false));
    v.doneCurrent();
}

} // namespace
