/*
 * Draws small particle batches through the viewer's renderer and checks single pixels against
 * values worked out by hand. The first tests paint into a QImage, which takes the CPU route, and
 * cover blend modes, the maximum pass and the merge pass. The later ones draw the same kind of
 * batches on a GLCanvas and compare them with the painter's result, turn the camera, or reject the
 * particle shaders to force the fallback. The helpers at the top build the instances and batches,
 * and an empty last argument to the draw call means no camera mapping is given.
 */
#include "GLCanvasFixture.h"
#include "particles/ParticleBatch.h"
#include "render/ParticlesCPU.h"
#include "render/RenderShaders.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

// The centre is (48, 36), where many of the particles sit and most of the single pixel checks
// look.
const QSize kSize(96, 72);

// Makes a particle as long as it is wide; a test that wants a streak changes halfWidth afterwards.
// The position is the centre, so a half size of 20 at x 48 covers 28 to 68. Opacity comes from the
// alpha argument, and the alpha inside the colour is ignored.
ParticleInstance particle(float x, float y, float half, QColor colour, float alpha = 1.0f,
                          float rotation = 0.0f) {
    ParticleInstance p;
    p.x = x;
    p.y = y;
    p.halfLength = half;
    p.halfWidth = half;
    p.rotation = rotation;
    p.red = float(colour.redF());
    p.green = float(colour.greenF());
    p.blue = float(colour.blueF());
    p.alpha = alpha;
    return p;
}

// Sets just the sprite and the instances, so blend mode, maximum, merge and shading keep the
// defaults of ParticleBatch until a test changes them.
ParticleBatch batchOf(const char* sprite, std::vector<ParticleInstance> instances) {
    ParticleBatch batch;
    batch.spriteRef = QString::fromLatin1(sprite);
    batch.instances = std::move(instances);
    return batch;
}

// Draws the batches on the CPU over an opaque background.
QImage overBackground(const std::vector<ParticleBatch>& batches, QColor background,
                      Viewer& viewer) {
    // Premultiplied storage means the pixels read back hold colour already scaled by alpha, and
    // the expected numbers below are written that way.
    QImage image(kSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(background);
    QPainter painter(&image);
    viewer.renderer.drawParticleBatches(painter, batches, {});
    return image;
}

// Compares the raw stored channels, with two levels of slack for rounding in the blend.
void expectNear(QRgb pixel, int r, int g, int b, int a, const char* what) {
    EXPECT_NEAR(qRed(pixel), r, 2) << what;
    EXPECT_NEAR(qGreen(pixel), g, 2) << what;
    EXPECT_NEAR(qBlue(pixel), b, 2) << what;
    EXPECT_NEAR(qAlpha(pixel), a, 2) << what;
}

// Qt may call a message handler from whichever thread logs, so the counter is atomic. While this
// handler is installed, messages that do not match are swallowed.
std::atomic<int> failureWarnings{0};
void countFailureWarnings(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtWarningMsg &&
        message.contains(
            QLatin1String("Viewer particle renderer: shader init failed, using CPU fallback")))
        ++failureWarnings;
}

} // namespace

// Normal is premultiplied "over", additive adds, screen lightens.
TEST(ParticleRenderer, CpuBlendModes) {
    Viewer viewer;
    struct BlendCase {
        int mode;
        int r, g, b;
        const char* name;
    };
    const QColor grey(102, 102, 102);
    // The grey is 102 and half opaque, so it adds 51 per channel over (100, 50, 0). Normal keeps
    // half the background: 51 + 50 = 101 in red. Additive keeps it all: 51 + 100 = 151. Screen
    // takes off the product: 151 - 51 * 100 / 255 = 131. A mode number outside the known ones has
    // to fall back to normal.
    for (const BlendCase& c : {BlendCase{ParticleBatch::Normal, 101, 76, 51, "normal"},
                               BlendCase{ParticleBatch::Additive, 151, 101, 51, "additive"},
                               BlendCase{ParticleBatch::Screen, 131, 91, 51, "screen"},
                               BlendCase{7, 101, 76, 51, "unknown is normal"}}) {
        ParticleBatch batch = batchOf("builtin:square", {particle(48, 36, 20, grey, 0.5f)});
        batch.blendMode = c.mode;
        const QImage image = overBackground({batch}, QColor(100, 50, 0), viewer);
        expectNear(image.pixel(48, 36), c.r, c.g, c.b, 255, c.name);
        // The square covers 28 to 68 across and 16 to 56 down, so this corner must still show the
        // plain background.
        expectNear(image.pixel(5, 5), 100, 50, 0, 255, c.name);
    }
    // Nothing drawn for instances at the alpha floor.
    const QImage faint = overBackground(
        {batchOf("builtin:glow", {particle(48, 36, 20, Qt::white, 0.002f)})}, Qt::black, viewer);
    EXPECT_EQ(faint.pixel(48, 36), qRgb(0, 0, 0));
}

// Overlapping particles of a maximum batch keep the larger value instead of
// piling up.
TEST(ParticleRenderer, CpuMaximumPass) {
    Viewer viewer;
    // The squares cover 28 to 52 and 40 to 64 across, so x 46 lies in both and x 32 in the red one
    // alone.
    ParticleBatch batch =
        batchOf("builtin:square", {particle(40, 36, 12, QColor(255, 0, 0), 0.6f),
                                   particle(52, 36, 12, QColor(0, 0, 255), 0.6f)});
    QImage piled = overBackground({batch}, Qt::transparent, viewer);
    batch.maxBlend = true;
    QImage maximum = overBackground({batch}, Qt::transparent, viewer);
    // Blended one over the other, two alphas of 0.6 give 0.6 + 0.6 * 0.4 = 0.84, or 214. The
    // maximum pass takes each channel on its own, so the overlap keeps 0.6 * 255 = 153 in red,
    // blue and alpha.
    EXPECT_NEAR(qAlpha(piled.pixel(46, 36)), 214, 3);
    expectNear(maximum.pixel(46, 36), 153, 0, 153, 153, "overlap");
    expectNear(maximum.pixel(32, 36), 153, 0, 0, 153, "red alone");
}

// The merge pass thresholds coverage into solid blobs with an outline around
// them and a rim shaded away from the light.
TEST(ParticleRenderer, CpuMergePass) {
    Viewer viewer;
    ParticleBatch batch =
        batchOf("builtin:square", {particle(30, 36, 8, QColor(240, 240, 240), 0.8f),
                                   particle(66, 36, 8, QColor(240, 240, 240), 0.8f)});
    // The left square covers 22 to 38 across and 28 to 44 down, the right one 58 to 74 across.
    // Their coverage of 0.8 must come out as fully opaque fill.
    batch.mergeEnabled = true;
    batch.outlineWidth = 3;
    batch.outlineColor = QColor(20, 20, 24);
    batch.shadeAmount = 1.0f;
    batch.shadeOffsetX = 4;
    batch.shadeOffsetY = 0;
    const QImage merged = overBackground({batch}, Qt::transparent, viewer);
    expectNear(merged.pixel(27, 36), 240, 240, 240, 255, "solid fill");
    // This pixel is 2 inside the right edge, so a shade offset of 4 reaches past the blob, and a
    // shade amount of 1 takes the fill down to black. The pixel at 27 lies deep enough to keep its
    // colour.
    expectNear(merged.pixel(36, 36), 0, 0, 0, 255, "shaded rim");
    // Two pixels outside the left edge at 22, within the outline width of 3.
    expectNear(merged.pixel(20, 36), 20, 20, 24, 255, "outline");
    // Ten pixels from either square, beyond both outlines, so the gap between them stays empty.
    EXPECT_EQ(qAlpha(merged.pixel(48, 36)), 0) << "apart, each particle gets its own outline";
    EXPECT_EQ(qAlpha(merged.pixel(30, 20)), 0);
}

// The instanced route draws what the painter route draws.
TEST(ParticleRenderer, GpuRouteMatchesTheCpuRoute) {
    GLCanvas canvas(kSize);
    ASSERT_TRUE(canvas.ready());
    std::vector<ParticleBatch> batches;
    batches.push_back(batchOf("builtin:glow", {particle(30, 30, 14, QColor(255, 160, 40)),
                                               particle(60, 40, 10, QColor(80, 200, 255), 0.7f)}));
    batches.push_back(
        batchOf("builtin:softcircle", {particle(50, 30, 16, QColor(90, 255, 90), 0.8f)}));
    batches.back().blendMode = ParticleBatch::Additive;
    ParticleBatch strokes =
        batchOf("builtin:glowline", {particle(48, 52, 18, QColor(200, 200, 255)),
                                     particle(58, 52, 18, QColor(200, 200, 255))});
    // The two streaks overlap from 40 to 66 across, which makes the maximum pass matter in this
    // comparison.
    strokes.instances[0].halfWidth = strokes.instances[1].halfWidth = 4;
    strokes.maxBlend = true;
    batches.push_back(strokes);
    ParticleBatch sheet = batchOf("builtin:snowflake", {particle(20, 55, 10, Qt::white)});
    sheet.instances[0].frame = 9; // past the last frame: the last
    batches.push_back(sheet);

    const QImage gpu = canvas.render(
        kSize, [&](QPainter& p) { canvas.viewer().renderer.drawParticleBatches(p, batches, {}); });
    const QImage cpu = renderWithPainter(
        kSize, [&](QPainter& p) { canvas.viewer().renderer.drawParticleBatches(p, batches, {}); });
    savePicture(gpu, QStringLiteral("particles-gpu"));
    savePicture(cpu, QStringLiteral("particles-cpu"));
    // Two empty pictures would have no difference at all, so the first glow must really be there
    // before the mean is worth anything.
    EXPECT_GT(qAlpha(gpu.pixel(30, 30)), 200);
    EXPECT_LT(meanDifference(gpu, cpu), 3.0);
}

// A turned camera cuts the GPU particles exactly at its edges.
TEST(ParticleRenderer, TurnedCameraClipsAtItsEdges) {
    GLCanvas canvas(kSize);
    ASSERT_TRUE(canvas.ready());
    // Half a size of 60 around the centre covers the whole canvas, so each transparent pixel in
    // the clipped picture is the work of the camera's edge.
    const std::vector<ParticleBatch> cover = {
        batchOf("builtin:square", {particle(48, 36, 60, Qt::white)})};
    // The rectangle spans 24 to 72 across and 18 to 54 down around the canvas centre, and is
    // turned by 30 degrees about that centre.
    const CameraSpaceMapping camera = CameraSpaceMapping::of(QRectF(24, 18, 48, 36), 30.0);
    const QImage clipped = canvas.render(kSize, [&](QPainter& p) {
        canvas.viewer().renderer.drawParticleBatches(p, cover, camera);
    });
    const QImage open = canvas.render(
        kSize, [&](QPainter& p) { canvas.viewer().renderer.drawParticleBatches(p, cover, {}); });
    EXPECT_EQ(qAlpha(open.pixel(25, 19)), 255);
    EXPECT_EQ(qAlpha(clipped.pixel(48, 36)), 255);
    EXPECT_EQ(qAlpha(clipped.pixel(25, 19)), 0) << "the unturned corner lies outside";
    EXPECT_EQ(qAlpha(clipped.pixel(5, 5)), 0);
    // A point inside the turned rectangle beyond the unturned one.
    const QPointF inside =
        QTransform().translate(48, 36).rotate(30).translate(-48, -36).map(QPointF(70, 52));
    // The offset (22, 16) from the centre turns into about (11, 25), which is pixel (59, 61). That
    // is below the unturned bottom edge at 54, so a clip to the upright rectangle would lose it.
    EXPECT_EQ(qAlpha(clipped.pixel(inside.toPoint())), 255);
}

TEST(ParticleRenderer, ForcedShaderFailureLogsAndStillDraws) {
    failureWarnings = 0;
    // Set before the canvas exists, so the renderer meets the rejection from its first attempt on,
    // and cleared again because the switch is static and would reach other tests.
    RenderShaders::setParticleShadersRejected(true);
    GLCanvas canvas(kSize);
    ASSERT_TRUE(canvas.ready());
    // Installed once the canvas is ready, so messages from setting it up are not swallowed. The
    // earlier handler returns before the results are checked.
    const QtMessageHandler previous = qInstallMessageHandler(countFailureWarnings);
    const std::vector<ParticleBatch> batches = {
        batchOf("builtin:square", {particle(48, 36, 10, QColor(255, 0, 0))})};
    const QImage first = canvas.render(
        kSize, [&](QPainter& p) { canvas.viewer().renderer.drawParticleBatches(p, batches, {}); });
    const QImage second = canvas.render(
        kSize, [&](QPainter& p) { canvas.viewer().renderer.drawParticleBatches(p, batches, {}); });
    qInstallMessageHandler(previous);
    RenderShaders::setParticleShadersRejected(false);
    // Both draws have to succeed through the CPU, yet a second warning would mean that the
    // renderer tried the shaders again.
    EXPECT_EQ(failureWarnings.load(), 1) << "tried once, then remembered";
    EXPECT_EQ(first.pixel(48, 36), qRgb(255, 0, 0));
    EXPECT_EQ(second.pixel(48, 36), qRgb(255, 0, 0));
}
