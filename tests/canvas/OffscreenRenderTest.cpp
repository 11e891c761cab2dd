// Frames rendered away from the canvas: export frames, thumbnails and the
// bucket-fill mask.
#include "CanvasTestSupport.h"

#include "TestEnvironment.h"
#include "render/NoOpenGLFormat.h"
#include "core/DisplayService.h"
#include "core/ExportServices.h"
#include "core/ImportExportService.h"
#include "core/SceneNotices.h"
#include "core/ToolColorSlot.h"
#include "core/ToolSettingsService.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/frames/FrameService.h"
#include "core/frames/SceneKeyService.h"
#include "geometry/DrawingAnchors.h"
#include "geometry/FigureFixtures.h"
#include "geometry/Utilities.h"
#include "model/Image.h"
#include "model/ImageGroup.h"
#include "particles/ParticleBatch.h"
#include "reference/StrokeGrid.h"
#include "render/EffectTargets.h"
#include "render/ExportFrameReader.h"
#include "render/GenerativeSceneFx.h"
#include "render/OffscreenRenderContext.h"
#include "render/RenderTargets.h"
#include "render/StandaloneRender.h"

#include <QPainter>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <mutex>
#include <string_view>

namespace {

class OffscreenRender : public ::testing::Test {
protected:
    void SetUp() override {
        hub->display().highQuality = true;
        hub->display().showSceneFx = true;
        // The second figure is translucent: its colour carries the alpha.
        Figure translucent = discFigure(2, QPointF(400, 0), 150, QColor(30, 30, 200));
        translucent.setColor(QColor(30, 30, 200, 128));
        std::map<int, std::vector<Figure>> keys;
        keys[0] = {discFigure(1, QPointF(-400, 0), 150, QColor(200, 30, 30)), translucent};
        setUpLayers(*hub, {keys});
        // The renders the program installs, beside the canvas the window shows.
        ready = showCanvas(viewer, QSize(320, 200)) && render.renderer.ensureGLInitialized();
        hub->exports().installRender(&render);
        render.setExportScale(0.25);
    }
    void TearDown() override { hub->exports().installRender(nullptr); }

    // Scene point to export-image pixel at the export scale.
    QPoint pixelOf(QPointF scene, double scale = 0.25) const {
        return QPoint(int(1920 * scale / 2 + scene.x() * scale),
                      int(1080 * scale / 2 + scene.y() * scale));
    }

    Director* hub = Director::instance();
    Viewer viewer;
    StandaloneRender render{hub};
    bool ready = false;
};

// A figure whose drawing segment holds 60 wavy strokes in changing colours.
Figure manyStrokes(int id, QPointF origin) {
    return strokeGridFigure(id, origin,
                            {.count = 60,
                             .columns = 6,
                             .spacing = {40, 24},
                             .cp1 = {12, 10},
                             .cp2 = {24, -10},
                             .end = {36, 0},
                             .startPressure = 0.5,
                             .thickness = 6,
                             .colour = [](int i) { return QColor(40 + 3 * i, 200 - 3 * i, 90); }});
}

TEST_F(OffscreenRender, StrokeMeshesExportedAgainAreNotSentAgainAndDrawTheSame) {
    ASSERT_TRUE(ready);
    std::map<int, std::vector<Figure>> keys;
    keys[0] = {manyStrokes(1, QPointF(-400, -150)), manyStrokes(2, QPointF(150, 40))};
    keys[4] = {discFigure(3, QPointF(0, 0), 200, QColor(20, 160, 60))};
    setUpLayers(*hub, {keys});
    render.setExportScale(0.5);
    const int start = render.renderer.inkCounters.uploads;
    render.renderExportFrame(0, true, false, false);
    const QImage first = render.walk.exportImage.copy();
    ASSERT_FALSE(first.isNull()) << render.renderer.lastExportError.toStdString();
    EXPECT_GE(render.renderer.inkCounters.uploads - start, 2) << "each figure's strokes";
    EXPECT_TRUE(first.save(pictureFolder() + "/export-many-strokes.png"));

    // Another frame in between, then the first again: every stroke's buffers
    // are still on the GPU, and the picture is the same to the bit.
    render.renderExportFrame(4, true, false, false);
    const int between = render.renderer.inkCounters.uploads;
    render.renderExportFrame(0, true, false, false);
    EXPECT_EQ(render.renderer.inkCounters.uploads, between);
    EXPECT_EQ(render.walk.exportImage, first);

    // Dropped buffers are sent again and draw the same picture.
    render.renderer.invalidateInkMeshes(1);
    render.renderExportFrame(0, true, false, false);
    EXPECT_GT(render.renderer.inkCounters.uploads, between);
    EXPECT_EQ(render.walk.exportImage, first);
}

// Strokes in plain colours go out together through the plain program, or
// the one without placement code: the exported pixels are those of the full
// program drawing stroke by stroke, cold or warm, with translucent strokes
// over each other and a stamp stroke and a filled one breaking the run.
TEST_F(OffscreenRender, BatchedStrokesExportTheFullProgramsPixels) {
    ASSERT_TRUE(ready);
    ASSERT_TRUE(render.renderer.inkPlainProgram);
    ASSERT_TRUE(render.renderer.inkPlainDirectProgram);
    Figure figure = manyStrokes(1, QPointF(-300, -150));
    std::vector<DrawingStroke>& strokes = figure.segments.front().drawingStrokes;
    for (std::size_t i = 0; i < strokes.size(); ++i) {
        QColor colour = strokes[i].effectiveColor(QColor());
        colour.setAlpha(int(60 + 3 * i));
        strokes[i].setColor(colour);
        // Over the next row's strokes.
        strokes[i].cubics.front().p3 += QPointF(0, 30);
    }
    strokes[20].hasBrush = true;
    strokes[20].brush.edit().brushIndex = 100; // a stamp brush
    strokes[31].filled = true;
    std::map<int, std::vector<Figure>> keys;
    keys[0] = {figure, manyStrokes(2, QPointF(100, 40))};
    setUpLayers(*hub, {keys});
    render.setExportScale(0.5);

    CanvasRenderer::ProgramPtr plain = std::move(render.renderer.inkPlainProgram);
    CanvasRenderer::ProgramPtr direct = std::move(render.renderer.inkPlainDirectProgram);
    render.renderExportFrame(0, true, false, false);
    const QImage oneByOne = render.walk.exportImage.copy();
    ASSERT_FALSE(oneByOne.isNull()) << render.renderer.lastExportError.toStdString();
    render.renderer.inkPlainProgram = std::move(plain);
    struct Programs {
        const char* name;
        bool direct;
    };
    for (const Programs set :
         {Programs{"plain program only", false}, Programs{"plain and unplaced programs", true}}) {
        SCOPED_TRACE(set.name);
        if (set.direct)
            render.renderer.inkPlainDirectProgram = std::move(direct);
        for (const char* pass : {"cold", "warm"}) {
            SCOPED_TRACE(pass);
            if (std::string_view(pass) == "cold")
                render.renderer.invalidateInkMeshes(1);
            const int uploads = render.renderer.inkCounters.uploads;
            render.renderExportFrame(0, true, false, false);
            EXPECT_EQ(render.walk.exportImage, oneByOne);
            if (std::string_view(pass) == "warm") {
                EXPECT_EQ(render.renderer.inkCounters.uploads, uploads);
            }
        }
    }
    EXPECT_TRUE(oneByOne.save(pictureFolder() + "/export-batched-strokes.png"));
}

// Each pixel the mean of the 2 x 2 block below it.
QImage halved(const QImage& image) {
    const QImage rgb = image.convertToFormat(QImage::Format_ARGB32);
    QImage half(rgb.width() / 2, rgb.height() / 2, QImage::Format_ARGB32);
    for (int y = 0; y < half.height(); ++y) {
        for (int x = 0; x < half.width(); ++x) {
            const QRgb a = rgb.pixel(2 * x, 2 * y), b = rgb.pixel(2 * x + 1, 2 * y);
            const QRgb c = rgb.pixel(2 * x, 2 * y + 1), d = rgb.pixel(2 * x + 1, 2 * y + 1);
            half.setPixel(x, y,
                          qRgb((qRed(a) + qRed(b) + qRed(c) + qRed(d) + 2) / 4,
                               (qGreen(a) + qGreen(b) + qGreen(c) + qGreen(d) + 2) / 4,
                               (qBlue(a) + qBlue(b) + qBlue(c) + qBlue(d) + 2) / 4));
        }
    }
    return half;
}

// How far a picture is from the reference along the reference's edges (its
// pixels that differ from a neighbour by more than 8 levels), where the
// samples decide: the mean difference of a channel in levels, and the share
// of edge pixels off by more than 32 levels.
struct EdgeDistance {
    double meanLevels = 0;
    double farShare = 0;
};

EdgeDistance edgeDistance(const QImage& picture, const QImage& reference) {
    const QImage a = picture.convertToFormat(QImage::Format_ARGB32);
    const QImage r = reference.convertToFormat(QImage::Format_ARGB32);
    const auto apart = [](QRgb p, QRgb q) {
        return std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                         std::abs(qBlue(p) - qBlue(q))});
    };
    double sum = 0;
    int far = 0;
    int edges = 0;
    for (int y = 1; y + 1 < r.height(); ++y) {
        for (int x = 1; x + 1 < r.width(); ++x) {
            const QRgb q = r.pixel(x, y);
            if (std::max({apart(q, r.pixel(x - 1, y)), apart(q, r.pixel(x + 1, y)),
                          apart(q, r.pixel(x, y - 1)), apart(q, r.pixel(x, y + 1))}) <= 8)
                continue;
            const QRgb p = a.pixel(x, y);
            ++edges;
            sum += (std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                    std::abs(qBlue(p) - qBlue(q))) /
                   3.0;
            far += apart(p, q) > 32;
        }
    }
    return edges ? EdgeDistance{sum / edges, double(far) / edges} : EdgeDistance{};
}

// The export's sample count draws what more samples draw: along the edges
// of thin strokes and a disc, a frame at that count matches the frame drawn
// at twice the size with 8 asked and averaged down (four times the samples
// or more, so 8 at the export size lies between them), where a frame without
// multisampling does not.
TEST_F(OffscreenRender, ExportSamplesDrawWhatMoreSamplesDraw) {
    ASSERT_TRUE(ready);
    std::map<int, std::vector<Figure>> keys;
    keys[0] = {discFigure(1, QPointF(-300, 0), 220, QColor(200, 40, 40)),
               manyStrokes(2, QPointF(-500, -250)), manyStrokes(3, QPointF(60, 20))};
    setUpLayers(*hub, {keys});
    const auto frameAt = [&](int samples, double scale) {
        render.renderer.exportTargets.exportSamplesAsked = samples;
        render.setExportScale(scale);
        render.renderExportFrame(0, true, false, false);
        EXPECT_FALSE(render.walk.exportImage.isNull())
            << render.renderer.lastExportError.toStdString();
        return render.walk.exportImage.copy();
    };
    const QImage reference = halved(frameAt(8, 0.5));
    const QImage exported = frameAt(kExportSamples, 0.25);
    const QImage aliased = frameAt(0, 0.25);
    render.renderer.exportTargets.exportSamplesAsked = kExportSamples;
    ASSERT_EQ(exported.size(), reference.size());
    const EdgeDistance near = edgeDistance(exported, reference);
    const EdgeDistance rough = edgeDistance(aliased, reference);
    // Under Mesa four samples are about 5 levels off along edges, a twentieth
    // of them far off; none about 14, a quarter far off.
    EXPECT_LT(near.meanLevels, 8.0) << near.farShare;
    EXPECT_LT(near.farShare, 0.1) << near.meanLevels;
    EXPECT_GT(rough.meanLevels, 2 * near.meanLevels) << "the measure sees missing samples";
    EXPECT_GT(rough.farShare, 3 * near.farShare);
}

// Under Xvfb the canvas draws with Mesa's llvmpipe, which the export must
// know of to leave its cores to it.
TEST_F(OffscreenRender, TheSoftwareRasteriserIsKnownAsRenderingOnTheProcessor) {
    ASSERT_TRUE(ready);
    EXPECT_TRUE(render.rendersOnProcessor());
}

TEST_F(OffscreenRender, ExportSizesFollowTheScaleAndThePad) {
    ASSERT_TRUE(ready);
    render.setExportScale(0.5);
    render.renderExportFrame(0, true, false, true);
    ASSERT_FALSE(render.walk.exportImage.isNull())
        << render.renderer.lastExportError.toStdString();
    EXPECT_EQ(render.walk.exportImage.size(), QSize(960, 540));
    // The figure and effect targets come when a frame first needs them.
    render.surface.makeCurrent();
    render.renderer.exportTargets.ensureExportFigureTargets();
    render.renderer.exportTargets.ensureExportEffectTargets();
    render.surface.doneCurrent();
    EXPECT_EQ(render.renderer.exportTargets.exportSceneFbo->size(), QSize(960, 540));
    EXPECT_EQ(render.renderer.exportTargets.exportFigureFbo->size(), QSize(1472, 1052));
    EXPECT_EQ(render.renderer.exportTargets.exportFxFbos[Half0]->size(), QSize(736, 526));
    EXPECT_EQ(render.renderer.exportTargets.exportFxFbos[Quarter3]->size(), QSize(368, 263));
    // The counts the targets really have, whatever the driver gave.
    render.surface.makeCurrent();
    EXPECT_EQ(render.renderer.exportTargets.exportSceneSamples,
              renderTargetSamples(render.renderer.exportTargets.exportSceneFbo.get()));
    EXPECT_EQ(render.renderer.exportTargets.exportFigureSamples,
              renderTargetSamples(render.renderer.exportTargets.exportFigureFbo.get()));
    render.surface.doneCurrent();
}

TEST_F(OffscreenRender, ATransparentExportKeepsUncoveredPixelsEmpty) {
    ASSERT_TRUE(ready);
    render.renderExportFrame(0, true, true, true);
    const QImage& image = render.walk.exportImage;
    ASSERT_FALSE(image.isNull()) << render.renderer.lastExportError.toStdString();
    EXPECT_EQ(image.pixel(pixelOf({0, 0})), 0u);
    EXPECT_EQ(image.pixel(2, 2), 0u);
    const QRgb red = image.pixel(pixelOf({-400, 0}));
    EXPECT_EQ(qAlpha(red), 255);
    EXPECT_NEAR(qRed(red), 200, 3);
    // The translucent figure fades as one picture: half alpha, premultiplied.
    const QRgb blue = image.pixel(pixelOf({400, 0}));
    EXPECT_NEAR(qAlpha(blue), 128, 4);
    EXPECT_LE(qBlue(blue), qAlpha(blue));
}

TEST_F(OffscreenRender, ATranslucentClipExportsAsOnePicture) {
    ASSERT_TRUE(ready);
    // A red disc under a blue one in the clip, overlapping about the scene
    // origin once the limb doubles them; the limb's colour is half alpha.
    Group clip = discClip(5, {Qt::red});
    clip.clipLayers[0].frames[0].figures = {discFigure(1, QPointF(-15, 0), 30, Qt::red),
                                            discFigure(2, QPointF(15, 0), 30, Qt::blue)};
    Segment limb;
    limb.id = 1;
    limb.dy = 200;
    limb.updateAngleAndLength();
    limb.segGroupId = 5;
    limb.segGroupFrame = 0;
    limb.setColor(QColor(0, 0, 0, 128));
    // A translucent figure is exported through its own target, whose
    // composite fades the figure; the clip keeps its own alpha inside it.
    struct Case {
        const char* name;
        int figureAlpha;
    };
    for (const Case c : {Case{"opaque figure", 255}, Case{"through the figure's target", 200}}) {
        SCOPED_TRACE(c.name);
        Figure figure;
        figure.id = 1;
        figure.location = QPointF(0, -100);
        figure.setColor(QColor(0, 0, 0, c.figureAlpha));
        figure.segments = {limb};
        figure.segments.front().shape = Utilities::instance().segmentPath(figure, limb);
        setUpLayers(*hub, {{{0, {figure}}}});
        hub->groups = {clip};

        render.renderExportFrame(0, true, true, true);
        const QImage image = render.walk.exportImage;
        hub->groups.clear();
        ASSERT_FALSE(image.isNull()) << render.renderer.lastExportError.toStdString();
        // Premultiplied: the blue alone at both alphas, none of the red under it.
        const int alpha = 128 * c.figureAlpha / 255;
        const QRgb overlap = image.pixel(pixelOf({0, 0}));
        EXPECT_NEAR(qAlpha(overlap), alpha, 4);
        EXPECT_NEAR(qBlue(overlap), alpha, 4);
        EXPECT_LE(qRed(overlap), 4);
        const QRgb redOnly = image.pixel(pixelOf({-70, 0}));
        EXPECT_NEAR(qAlpha(redOnly), alpha, 4);
        EXPECT_NEAR(qRed(redOnly), alpha, 4);
    }
}

TEST_F(OffscreenRender, AnOpaqueExportShowsTheBackgroundAndRestoresTheView) {
    ASSERT_TRUE(ready);
    render.view.cameraOffset = QPointF(12, 34);
    render.view.cameraRotation = 5;
    render.view.drawnFrame = 7;
    const bool rendering = render.view.exportRendering;
    render.renderExportFrame(0, true, false, false);
    ASSERT_FALSE(render.walk.exportImage.isNull());
    const QColor background = hub->sceneKeys().getResolvedSceneState(0).background.firstColor();
    const QRgb corner = render.walk.exportImage.pixel(2, 2);
    EXPECT_NEAR(qRed(corner), background.red(), 2);
    EXPECT_NEAR(qGreen(corner), background.green(), 2);
    EXPECT_EQ(qAlpha(corner), 255);
    EXPECT_EQ(render.view.cameraOffset, QPointF(12, 34));
    EXPECT_EQ(render.view.cameraRotation, 5);
    EXPECT_EQ(render.view.drawnFrame, 7);
    EXPECT_EQ(render.view.exportRendering, rendering);
    EXPECT_FALSE(render.renderer.exporting);
}

TEST_F(OffscreenRender, ThumbnailsAreNotEmpty) {
    ASSERT_TRUE(ready);
    Viewer* previous = hub->viewer;
    hub->viewer = &viewer;
    const QPixmap thumbnail = hub->exports().renderFrameThumbnail(0);
    hub->viewer = previous;
    ASSERT_FALSE(thumbnail.isNull());
    EXPECT_EQ(thumbnail.height(), 72);
    EXPECT_TRUE(hub->display().highQuality);
    EXPECT_FALSE(render.view.thumbnailMode);
}

// At start-up the first thumbnail may render before the canvas first paints:
// the canvas then paints at its own quality, not at the thumbnail's.
TEST_F(OffscreenRender, AThumbnailBeforeTheFirstPaintLeavesTheCanvasAtItsQuality) {
    ASSERT_TRUE(ready);
    Viewer* previous = hub->viewer;
    hub->viewer = &viewer;
    // The canvas lets everything go as when Qt remakes its context: as
    // before its first paint.
    emit viewer.context()->aboutToBeDestroyed();
    ASSERT_FALSE(hub->exports().renderFrameThumbnail(0).isNull());
    paintCanvas(viewer);
    EXPECT_FALSE(viewer.renderer.canvasTargets.lowQualityCanvasFbo)
        << "no low-quality target at high quality";
    viewer.makeCurrent();
    viewer.renderer.canvasTargets.ensureFigureTargets();
    EXPECT_GT(viewer.renderer.canvasTargets.figurePassSamples, 0)
        << "figures drawn alone are multisampled";
    viewer.doneCurrent();
    hub->viewer = previous;
}

// Thumbnails and exports come out the same whether their targets are made
// for the render, kept from the one before, or made again after an idle
// while let them go, with translucency, layer opacity and effects in use.
TEST_F(OffscreenRender, ThumbnailsAndExportsAreTheSameOnFreshOrKeptTargets) {
    ASSERT_TRUE(ready);
    Figure glowing = discFigure(3, QPointF(0, 200), 120, QColor(30, 160, 60));
    FigureFx glow;
    glow.kind = FigureFx::Glow;
    glow.glowBlurRadius = 30;
    glowing.fxStack = {glow};
    hub->layers.front().frames.at(0).figures.push_back(glowing);
    LayerFxKey faded;
    faded.stackOpacity = 0.75;
    hub->layers.front().fxKeys[0] = faded;
    // An idle prebuild may already hold the key as it was.
    tellSceneFramesChanged();
    Viewer* previous = hub->viewer;
    hub->viewer = &viewer;
    const auto thumbnail = [&] { return hub->exports().renderFrameThumbnail(0).toImage(); };
    const auto exported = [&] {
        render.renderExportFrame(0, true, false, true);
        return render.walk.exportImage.copy();
    };

    const QImage firstThumbnail = thumbnail();
    ASSERT_FALSE(firstThumbnail.isNull()) << render.renderer.lastExportError.toStdString();
    EXPECT_EQ(thumbnail(), firstThumbnail) << "kept targets";
    const QImage firstExport = exported();
    ASSERT_FALSE(firstExport.isNull()) << render.renderer.lastExportError.toStdString();
    EXPECT_TRUE(render.renderer.exportTargets.exportFigureFbo &&
                render.renderer.exportTargets.exportLayerCompositeFbo &&
                render.renderer.exportTargets.exportFxFbos[ChainA])
        << "the frame drew through its figure, layer and effect targets";
    EXPECT_EQ(thumbnail(), firstThumbnail) << "made again after an export of another size";
    EXPECT_EQ(exported(), firstExport) << "made again after a thumbnail";

    ASSERT_TRUE(QTest::qWaitFor([&] { return !render.renderer.exportTargets.exportSceneFbo; },
                                FrameExport::offscreenTargetIdleMs * 3))
        << "an idle while lets the targets go";
    EXPECT_FALSE(render.renderer.exportTargets.exportFigureFbo);
    EXPECT_FALSE(render.renderer.exportTargets.exportFxFbos[ChainA]);
    EXPECT_EQ(exported(), firstExport) << "after the targets went";
    render.walk.releaseOffscreenTargets();
    EXPECT_EQ(thumbnail(), firstThumbnail) << "after the targets went";
    hub->viewer = previous;
}

TEST_F(OffscreenRender, BucketMasksAreOpaqueWhiteOrTransparentAndSkipHiddenLayers) {
    ASSERT_TRUE(ready);
    const QImage mask = render.walk.drawBucketMaskOnImage(0, 0, true);
    ASSERT_EQ(mask.size(), QSize(1920, 1080));
    int white = 0;
    for (int y = 0; y < mask.height(); y += 3)
        for (int x = 0; x < mask.width(); x += 3) {
            const QRgb p = mask.pixel(x, y);
            ASSERT_TRUE(p == 0xFFFFFFFFu || p == 0u);
            white += p == 0xFFFFFFFFu;
        }
    EXPECT_GT(white, 0);
    EXPECT_EQ(mask.pixel(960 - 400, 540), 0xFFFFFFFFu);
    EXPECT_EQ(mask.pixel(960, 540), 0u);
    hub->layers.front().visible = false;
    const QImage hidden = render.walk.drawBucketMaskOnImage(0, 0, true);
    hub->layers.front().visible = true;
    EXPECT_EQ(hidden.pixel(960 - 400, 540), 0u);
    EXPECT_FALSE(render.view.exportRendering);
}

// Linework without vector outlines (a limb drawn with a brush) sends the
// bucket to the rendered frame. A ring of no width bounds the fill only with
// hairlines on; a click in the open leaks to the border and makes nothing.
TEST_F(OffscreenRender, TheBucketFillsFromTheRenderedFrameWhenLineworkHasNoOutline) {
    ASSERT_TRUE(ready);
    Figure ring = discFigure(3, QPointF(0, 300), 100, QColor(20, 20, 20));
    ring.segments.front().filled = false;
    Figure brushed = discFigure(4, QPointF(800, -400), 30, QColor(20, 20, 20));
    brushed.brush.edit().brushIndex = 1;
    std::map<int, std::vector<Figure>> keys;
    keys[0] = {ring, brushed};
    setUpLayers(*hub, {keys});
    Viewer* previous = hub->viewer;
    hub->viewer = &viewer;
    ToolSettingsService& settings = hub->toolSettings();
    settings.toolColorSlot(BucketSlot).fill.paint = GradientData::fromColor(Qt::red);
    CanvasInputService& canvasInput = hub->canvasInput();
    Frame& key = hub->layers.front().frames.at(0);

    settings.bucketHairlines = false;
    EXPECT_FALSE(canvasInput.bucket().bucketFill({0, 300})) << "the ring has no width";
    settings.bucketHairlines = true;
    const bool filled = canvasInput.bucket().bucketFill({0, 300});
    const bool leaked = canvasInput.bucket().bucketFill({0, -200});
    settings.bucketHairlines = false;
    hub->viewer = previous;
    EXPECT_FALSE(canvasInput.bucket().renderingBucketMask);
    ASSERT_TRUE(filled);
    EXPECT_FALSE(leaked);
    ASSERT_EQ(key.figures.size(), 3u);
    const Figure& made = key.figures.back();
    const std::vector<DrawingStroke> inScene =
        drawingStrokesInWorld(made, made.segments.front(), hub->utilities);
    ASSERT_EQ(inScene.size(), 1u);
    QRectF bounds;
    for (const ThickCubic& cubic : inScene.front().cubics)
        bounds |= QRectF(cubic.p0, QSizeF(1e-9, 1e-9));
    EXPECT_NEAR(bounds.left(), -100, 4);
    EXPECT_NEAR(bounds.right(), 100, 4);
    EXPECT_NEAR(bounds.top(), 200, 4);
    EXPECT_NEAR(bounds.bottom(), 400, 4);
    EXPECT_EQ(inScene.front().fillGradient->firstColor(), QColor(Qt::red));
}

// Particles of 200 units across: magenta over the red disc and in the
// middle of the scene, yellow on the right of the frame.
void feedParticles(const SceneFx&, int, int, std::vector<ParticleBatch>& batches) {
    ParticleBatch batch;
    for (const auto& [centre, colour] : {std::pair{QPointF(-400, 0), QColor(255, 0, 255)},
                                         {QPointF(0, 0), QColor(255, 0, 255)},
                                         {QPointF(700, 300), QColor(255, 255, 0)}}) {
        ParticleInstance particle;
        particle.x = float(centre.x());
        particle.y = float(centre.y());
        particle.halfLength = particle.halfWidth = 100;
        particle.red = float(colour.redF());
        particle.green = float(colour.greenF());
        particle.blue = float(colour.blueF());
        batch.instances.push_back(particle);
    }
    batches.push_back(batch);
}

SceneFx particleFx(int placement) {
    SceneFx fx;
    fx.kind = SceneFx::Particles;
    fx.particleEmitterId = 1;
    fx.particleRenderPlacement = placement;
    return fx;
}

SceneFx invertFx() {
    SceneFx fx;
    fx.kind = SceneFx::Invert;
    return fx;
}

class ExportSceneFx : public OffscreenRender {
protected:
    void SetUp() override {
        OffscreenRender::SetUp();
        sceneFxEvaluator() = feedParticles;
    }
    void TearDown() override {
        sceneFxEvaluator() = nullptr;
        hub->propKeyframes.sceneFxKeys.clear();
        tellSceneFramesChanged();
        render.view.thumbnailMode = false;
        OffscreenRender::TearDown();
    }
};

TEST_F(ExportSceneFx, ParticleEffectsShowInTheirPlacesInExportedFrames) {
    ASSERT_TRUE(ready);
    const QColor magenta(255, 0, 255), red(200, 30, 30), green(0, 255, 0);
    const QColor background = hub->sceneKeys().getResolvedSceneState(0).background.firstColor();
    struct Case {
        const char* name;
        std::vector<SceneFx> stack;
        bool hiddenThumbnail;
        QColor middle, disc;
    };
    const std::vector<Case> cases = {
        {"below the layers", {particleFx(0)}, false, magenta, red},
        {"under the only layer", {particleFx(1)}, false, magenta, red},
        {"above the layers", {particleFx(2)}, false, magenta, magenta},
        // Drawn after the post pass that precedes it, so not inverted.
        {"above, after an invert", {invertFx(), particleFx(2)}, false, magenta, magenta},
        {"above, before an invert", {particleFx(2), invertFx()}, false, green, green},
        {"thumbnail with scene effects hidden", {particleFx(2)}, true, background, red},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hub->propKeyframes.sceneFxKeys[0] = c.stack;
        tellSceneFramesChanged();
        hub->display().showSceneFx = !c.hiddenThumbnail;
        render.view.thumbnailMode = c.hiddenThumbnail;
        render.renderExportFrame(0, true, false, false);
        render.view.thumbnailMode = false;
        hub->display().showSceneFx = true;
        ASSERT_FALSE(render.walk.exportImage.isNull())
            << render.renderer.lastExportError.toStdString();
        for (const auto& [point, colour] :
             {std::pair{QPointF(0, 0), c.middle}, {QPointF(-400, 0), c.disc}}) {
            const QRgb pixel = render.walk.exportImage.pixel(pixelOf(point));
            EXPECT_NEAR(qRed(pixel), colour.red(), 6) << point.x();
            EXPECT_NEAR(qGreen(pixel), colour.green(), 6) << point.x();
            EXPECT_NEAR(qBlue(pixel), colour.blue(), 6) << point.x();
        }
    }
}

TEST_F(ExportSceneFx, AnExportedFrameWithParticlesIsSavedForALook) {
    ASSERT_TRUE(ready);
    render.setExportScale(0.5);
    hub->propKeyframes.sceneFxKeys[0] = {particleFx(1), particleFx(2)};
    tellSceneFramesChanged();
    render.renderExportFrame(0, true, false, true);
    ASSERT_FALSE(render.walk.exportImage.isNull())
        << render.renderer.lastExportError.toStdString();
    EXPECT_TRUE(
        render.walk.exportImage.save(pictureFolder() + "/export-scene-particles.png"));
    // The yellow particle at the lower right, inside the frame.
    const QRgb yellow = render.walk.exportImage.pixel(pixelOf({700, 300}, 0.5));
    EXPECT_GT(qRed(yellow), 240);
    EXPECT_GT(qGreen(yellow), 240);
    EXPECT_LT(qBlue(yellow), 20);
}

// A limb from start along the vector, of that width in scene units.
Figure limbFigure(int id, QPointF start, QPointF vector, double width, QColor colour) {
    Segment segment;
    segment.id = 1;
    segment.dx = vector.x();
    segment.dy = vector.y();
    segment.updateAngleAndLength();
    Figure figure;
    figure.id = id;
    figure.location = start;
    figure.thickness = width;
    figure.setColor(colour);
    figure.segments = {segment};
    figure.segments.front().shape = Utilities::instance().segmentPath(figure, segment);
    return figure;
}

// A filled figure whose fill is two overlapping ellipses, filled where they
// overlap, and a square with a square hole.
Figure overlappingFill(int id, const QPainterPath& hole) {
    Figure figure = limbFigure(id, QPointF(-800, -400), QPointF(200, 0), 4, QColor(20, 20, 20));
    figure.filled = true;
    figure.setFillColor(QColor(200, 60, 160));
    QPainterPath fill;
    fill.addEllipse(QPointF(-750, -400), 150, 90);
    fill.addEllipse(QPointF(-600, -400), 150, 90);
    fill.addRect(600, -500, 300, 300);
    fill.addPath(hole.toReversed());
    fill.setFillRule(Qt::WindingFill);
    figure.fillUnionPath = fill;
    figure.fillUnionPathStale = false;
    return figure;
}

// Three thin limbs around a square and a polyfill with its outline over it.
Figure polyfilledSquare(int id) {
    Figure figure;
    figure.id = id;
    figure.location = QPointF(500, 250);
    figure.thickness = 3;
    figure.setColor(QColor(20, 20, 20));
    const QPointF steps[] = {{200, 0}, {0, 200}, {-200, 0}};
    for (int i = 0; i < 3; ++i) {
        Segment segment;
        segment.id = i + 1;
        segment.parent = i == 0 ? -1 : i;
        segment.dx = steps[i].x();
        segment.dy = steps[i].y();
        segment.updateAngleAndLength();
        figure.segments.push_back(segment);
    }
    for (Segment& segment : figure.segments)
        segment.shape = Utilities::instance().segmentPath(figure, segment);
    Polyfill polyfill;
    polyfill.id = 1;
    polyfill.segmentIds = {-1, 1, 2, 3};
    polyfill.color = QColor(0, 100, 200);
    polyfill.fillPaint = GradientData::fromColor(polyfill.color);
    polyfill.strokePath = true;
    polyfill.strokeWidth = 12;
    polyfill.strokePaint = GradientData::fromColor(QColor(240, 120, 0));
    figure.polyfills.push_back(polyfill);
    figure.insertPolyfillPlaceholder(1, 0);
    return figure;
}

// Three wide strokes of four looping pieces each, their pressure rising along
// them: bends and widths a coarse sampling would flatten.
Figure loopingStrokes(int id) {
    Figure figure;
    figure.id = id;
    figure.location = QPointF(-700, -350);
    figure.setColor(QColor(60, 20, 100));
    Segment segment;
    segment.id = 1;
    segment.dx = 10.0;
    segment.updateAngleAndLength();
    for (int i = 0; i < 3; ++i) {
        DrawingStroke stroke;
        stroke.strokeId = QStringLiteral("loop%1").arg(i);
        QPointF at(-900 + 30 * i, -440 + 110 * i);
        for (int k = 0; k < 4; ++k) {
            ThickCubic cubic;
            cubic.p0 = at;
            cubic.cp1 = at + QPointF(170, -100);
            cubic.cp2 = at + QPointF(-70, -100);
            cubic.p3 = at + QPointF(100, 0);
            cubic.pressure0 = 0.2 + 0.2 * k;
            cubic.pressureCp1 = 0.25 + 0.2 * k;
            cubic.pressureCp2 = 0.35 + 0.2 * k;
            cubic.pressure1 = 0.4 + 0.2 * k;
            stroke.cubics.push_back(cubic);
            at = cubic.p3;
        }
        stroke.setThickness(24);
        segment.drawingStrokes.push_back(stroke);
    }
    figure.segments = {segment};
    return figure;
}

// The scene point's pixel in a 128 x 72 thumbnail of the 1920 x 1080 scene.
QRgb thumbnailPixel(const QImage& thumbnail, QPointF scene) {
    return thumbnail.pixel(int(64 + scene.x() / 15), int(36 + scene.y() / 15));
}

// Queued export frames, read while later ones render, reach their callback
// in order with the pixels a render on its own gives, past the reader's ring
// of targets and across a thumbnail that remakes the targets between them:
// transparent or not, with effects over the whole frame, with effects drawn
// over the picture read here, and with those on every other frame only.
TEST_F(ExportSceneFx, QueuedExportFramesArriveInOrderAsRenderedAlone) {
    ASSERT_TRUE(ready);
    constexpr int frames = 7;
    std::map<int, std::vector<Figure>> keys;
    for (int n = 0; n < frames; ++n)
        keys[n] = {
            discFigure(1, QPointF(-600 + 170 * n, 40 * n), 130, QColor(200, 30 + 30 * n, 30)),
            manyStrokes(2, QPointF(-300, -200 + 25 * n))};
    setUpLayers(*hub, {keys});
    Viewer* previous = hub->viewer;
    hub->viewer = &viewer;
    const auto thumbnail = [&] { return hub->exports().renderFrameThumbnail(2).toImage(); };

    struct Case {
        const char* name;
        bool transparent;
        std::vector<SceneFx> effects;
        // Only on odd frames.
        bool everyOtherFrame;
    };
    const std::vector<Case> cases = {
        {"opaque", false, {}, false},
        {"transparent", true, {}, false},
        {"inverted", false, {invertFx()}, false},
        {"particles over the picture", false, {invertFx(), particleFx(2)}, false},
        {"particles on every other frame", false, {invertFx(), particleFx(2)}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto setEffects = [&](int n) {
            hub->propKeyframes.sceneFxKeys[0] =
                c.everyOtherFrame && n % 2 == 0 ? std::vector<SceneFx>{} : c.effects;
            tellSceneFramesChanged();
        };
        render.walk.releaseOffscreenTargets();
        std::vector<QImage> alone;
        for (int n = 0; n < frames; ++n) {
            setEffects(n);
            render.renderExportFrame(n, true, c.transparent, true);
            ASSERT_FALSE(render.walk.exportImage.isNull())
                << render.renderer.lastExportError.toStdString();
            alone.push_back(render.walk.exportImage.copy());
        }
        ASSERT_NE(alone[0], alone[1]);
        setEffects(2);
        const QImage thumbnailAlone = thumbnail();
        ASSERT_FALSE(thumbnailAlone.isNull());

        std::mutex mutex;
        std::vector<QImage> arrived;
        int awayFromTheGuiThread = 0;
        const ExportFrameReader::Deliver deliver = [&](const QImage& picture) {
            const std::lock_guard lock(mutex);
            arrived.push_back(picture.copy());
            awayFromTheGuiThread += QThread::currentThread() != qApp->thread();
        };
        QImage thumbnailBetween;
        for (int n = 0; n < frames; ++n) {
            if (n == 4) {
                setEffects(2);
                thumbnailBetween = thumbnail();
            }
            setEffects(n);
            ASSERT_TRUE(render.walk.queueExportFrame(n, true, c.transparent, true, deliver))
                << render.renderer.lastExportError.toStdString();
        }
        render.walk.waitForQueuedExportFrames();
        ASSERT_EQ(arrived.size(), std::size_t(frames));
        EXPECT_GT(awayFromTheGuiThread, 0) << "the frames came through the reader";
        for (int n = 0; n < frames; ++n)
            EXPECT_EQ(arrived[std::size_t(n)], alone[std::size_t(n)]) << "frame " << n;
        EXPECT_EQ(thumbnailBetween, thumbnailAlone);
    }
    hub->viewer = previous;
}

// A thumbnail looks like its frame scaled down, whether the raster painter
// draws it (a frame of limbs, fills, polyfills and vector strokes, which
// makes no GL target) or the GL passes do (a faded layer, a scene effect,
// textures, stamps, filled strokes): along the edges of the frame drawn at
// four times the size and averaged down, within a few levels. A raster
// thumbnail is also that close to the GL passes' thumbnail of its frame.
TEST_F(ExportSceneFx, ThumbnailsLookLikeTheFrameScaledDown) {
    ASSERT_TRUE(ready);
    std::vector<Figure>& figures = hub->layers.front().frames.at(0).figures;
    Figure ring = discFigure(3, QPointF(0, -250), 160, QColor(240, 200, 40));
    ring.segments.front().filled = false;
    ring.segments.front().thickness = 1;
    ring.thickness = 30;
    figures.push_back(ring);
    figures.push_back(limbFigure(4, QPointF(-700, 350), QPointF(900, -120), 45, Qt::darkGreen));
    figures.push_back(limbFigure(5, QPointF(300, 300), QPointF(250, 90), 12, QColor(90, 20, 120)));
    const std::vector<Figure> plain = figures;
    Viewer* previous = hub->viewer;
    hub->viewer = &viewer;
    const auto thumbnail = [&] {
        render.walk.releaseOffscreenTargets();
        tellSceneFramesChanged();
        const QImage picture = hub->exports().renderFrameThumbnail(0).toImage();
        EXPECT_FALSE(picture.isNull()) << render.renderer.lastExportError.toStdString();
        return picture;
    };
    // An empty faded layer on top sends the same frame through the GL passes.
    const auto throughGL = [&] {
        hub->layers.emplace_back();
        hub->layers.back().frames[0] = Frame();
        LayerFxKey faded;
        faded.stackOpacity = 0.5;
        hub->layers.back().fxKeys[0] = faded;
        const QImage picture = thumbnail();
        EXPECT_TRUE(render.renderer.exportTargets.exportSceneFbo);
        hub->layers.pop_back();
        return picture;
    };
    const auto scaledDown = [&] {
        hub->display().highQuality = false;
        render.setExportScale(4 * 72.0 / 1080);
        render.renderExportFrame(0, true, false, false);
        hub->display().highQuality = true;
        EXPECT_FALSE(render.walk.exportImage.isNull())
            << render.renderer.lastExportError.toStdString();
        return halved(halved(render.walk.exportImage));
    };

    QPainterPath hole;
    hole.addRect(675, -425, 150, 150);
    const Figure filled = overlappingFill(6, hole);
    Figure gradientFill = filled;
    gradientFill.setFillGradient(GradientData::fromColors(QColor(250, 200, 0), QColor(0, 60, 200),
                                                          GradientData::TopToBottom));
    gradientFill.fillPaintMode = FillPaintData::Gradient;
    Figure texturedFill = filled;
    texturedFill.fillTexture.edit().textureId = 2;
    // Tiles of many pixels: finer ones differ with the sampling, not the painter.
    texturedFill.fillTexture.edit().scale = 1000;
    Figure strokes = manyStrokes(7, QPointF(-250, 280));
    for (std::size_t i = 0; i < strokes.segments.front().drawingStrokes.size(); i += 3) {
        DrawingStroke& stroke = strokes.segments.front().drawingStrokes[i];
        QColor colour = stroke.effectiveColor(QColor());
        colour.setAlpha(110);
        stroke.setColor(colour);
        stroke.cubics.front().p3 += QPointF(0, 30);
    }
    Figure filledStroke = strokes;
    filledStroke.segments.front().drawingStrokes[4].filled = true;
    // A square of a fill colour of its own, with a square hole.
    const QColor strokeFill(220, 40, 40);
    DrawingStroke square = fixtures::squareStroke(550, -500, 300, 6);
    square.strokeId = QStringLiteral("square");
    square.setColor(QColor(20, 60, 160));
    square.setFillGradient(GradientData::fromColor(strokeFill));
    square.filled = true;
    square.holes = {fixtures::squareStroke(650, -400, 100, 6).cubics};
    filledStroke.segments.front().drawingStrokes.push_back(square);
    Figure stamped = strokes;
    stamped.segments.front().drawingStrokes[4].hasBrush = true;
    stamped.segments.front().drawingStrokes[4].brush.edit().brushIndex = 100;
    Figure texturedLimb = limbFigure(8, QPointF(-600, 100), QPointF(300, 200), 40, Qt::black);
    texturedLimb.brush.edit().brushIndex = 1;

    struct Case {
        const char* name;
        std::vector<Figure> added;
        double layerOpacity;
        std::vector<SceneFx> sceneFx;
        bool gradientBackground;
        bool throughGL;
        bool checksFillRule = false;
        // Scene points whose pixel shows that colour (the background's when invalid).
        std::vector<std::pair<QPointF, QColor>> probes = {};
    };
    const QColor background = hub->sceneKeys().getResolvedSceneState(0).background.firstColor();
    const std::vector<Case> cases = {
        {"limbs and discs, one translucent", {}, 1.0, {}, false, false},
        {"a gradient background", {}, 1.0, {}, true, false},
        {"a fill of overlapping outlines with a hole", {filled}, 1.0, {}, false, false, true},
        {"a gradient fill", {gradientFill}, 1.0, {}, false, false},
        {"tapered vector strokes, some translucent", {strokes}, 1.0, {}, false, false},
        {"long looping strokes", {loopingStrokes(10)}, 1.0, {}, false, false},
        {"a polyfill with its outline", {polyfilledSquare(9)}, 1.0, {}, false, false},
        {"a faded layer", {}, 0.5, {}, false, true},
        {"an inverting scene effect", {}, 1.0, {invertFx()}, false, true},
        {"a textured fill", {texturedFill}, 1.0, {}, false, true},
        {"a filled stroke",
         {filledStroke},
         1.0,
         {},
         false,
         false,
         false,
         {{QPointF(600, -350), strokeFill}, {QPointF(700, -350), QColor()}}},
        {"a stamped stroke", {stamped}, 1.0, {}, false, true},
        {"a limb of a textured brush", {texturedLimb}, 1.0, {}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        figures = plain;
        figures.insert(figures.end(), c.added.begin(), c.added.end());
        LayerFxKey faded;
        faded.stackOpacity = c.layerOpacity;
        hub->layers.front().fxKeys[0] = faded;
        hub->propKeyframes.sceneFxKeys[0] = c.sceneFx;
        hub->propKeyframes.backgroundKeys.clear();
        if (c.gradientBackground)
            hub->propKeyframes.backgroundKeys[0].paint = GradientData::fromColors(
                QColor(250, 250, 240), QColor(30, 50, 90), GradientData::TopToBottom);
        const QImage picture = thumbnail();
        EXPECT_EQ(bool(render.renderer.exportTargets.exportSceneFbo), c.throughGL);
        const QImage reference = scaledDown();
        ASSERT_EQ(picture.size(), QSize(128, 72));
        ASSERT_EQ(reference.size(), picture.size());
        // Under Mesa the raster painter is about 2 levels off along the
        // edges, GL's four samples about 7 with a seventh far off; a thumbnail
        // without the layer's fading is 31 levels off, half of them far.
        const EdgeDistance distance = edgeDistance(picture, reference);
        EXPECT_LT(distance.meanLevels, 10.0) << distance.farShare;
        EXPECT_LT(distance.farShare, 0.2) << distance.meanLevels;
        if (!c.throughGL) {
            const EdgeDistance painters = edgeDistance(picture, throughGL());
            EXPECT_LT(painters.meanLevels, 10.0) << painters.farShare;
            EXPECT_LT(painters.farShare, 0.2) << painters.meanLevels;
        }
        for (const auto& [point, expected] : c.probes) {
            const QColor seen = QColor::fromRgb(thumbnailPixel(picture, point));
            const QColor colour = expected.isValid() ? expected : background;
            EXPECT_LT(std::abs(seen.red() - colour.red()) +
                          std::abs(seen.green() - colour.green()) +
                          std::abs(seen.blue() - colour.blue()),
                      12)
                << point.x() << "," << point.y();
        }
        if (c.checksFillRule) {
            // Where the ellipses overlap the fill is drawn once, not undone;
            // the square's hole shows what lies under the fill.
            const QColor fill(200, 60, 160);
            const QColor lens = QColor::fromRgb(thumbnailPixel(picture, QPointF(-675, -360)));
            EXPECT_LT(std::abs(lens.red() - fill.red()) + std::abs(lens.green() - fill.green()) +
                          std::abs(lens.blue() - fill.blue()),
                      12);
            EXPECT_EQ(thumbnailPixel(picture, QPointF(750, -350)),
                      thumbnailPixel(picture, QPointF(750, 0)));
        }
    }
    hub->layers.front().fxKeys.clear();
    hub->propKeyframes.backgroundKeys.clear();
    hub->viewer = previous;
}

// Pixels whose alpha differs by more than a quarter; sizes must agree.
int alphaMismatches(const QImage& a, const QImage& b) {
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            count += std::abs(qAlpha(a.pixel(x, y)) - qAlpha(b.pixel(x, y))) > 64;
    return count;
}

QImage figureImage(StandaloneRender& render, const Frame& frame, int count, bool isClip,
                   const std::vector<ImageGroup>& groups, double scale) {
    QPixmap pixmap(200, 200);
    pixmap.fill(Qt::transparent);
    const std::vector<Image> images;
    const std::vector<Group> clips;
    {
        QPainter painter(&pixmap);
        render.pictures.drawFigureOnImage(painter, frame, images, groups, count, isClip,
                                                   clips, scale);
    }
    return pixmap.toImage();
}

TEST_F(OffscreenRender, FigureImagesKeepTheirGroundAndMatchTheRasterFallback) {
    ASSERT_TRUE(ready);
    Frame frame;
    frame.figures = {discFigure(5, QPointF(0, 0), 40, QColor(200, 30, 30))};
    hub->display().highQuality = false;
    const QImage gl = figureImage(render, frame, 1, false, {}, 1.0);
    StandaloneRender unshown(hub, noOpenGLFormat());
    const QImage raster = figureImage(unshown, frame, 1, false, {}, 1.0);
    EXPECT_TRUE(colourNear(gl.pixel(100, 100), QColor(200, 30, 30), 8));
    EXPECT_EQ(qAlpha(gl.pixel(100, 100)), 255);
    // Nothing is laid under the figures: a figures-to-image conversion stays cut out.
    EXPECT_EQ(gl.pixel(170, 20), 0u);
    EXPECT_LT(alphaMismatches(gl, raster), 200) << "of 40,000 pixels";
    EXPECT_FALSE(hub->display().highQuality);
    EXPECT_FALSE(render.view.exportRendering || render.view.figureImageRendering);
    EXPECT_EQ(render.view.previewScale, 1.0);
    EXPECT_EQ(render.frames.offscreenClips, nullptr);
    hub->display().highQuality = true;
}

TEST_F(OffscreenRender, FigureImagesScaleAboutTheMiddleAndCarryBadges) {
    ASSERT_TRUE(ready);
    Frame frame;
    frame.figures = {discFigure(5, QPointF(0, 0), 40, QColor(200, 30, 30))};
    ImageGroup three;
    three.groupId = 7;
    three.imageIds = {1, 2, 3};
    Frame imageFrame = frame;
    imageFrame.figures.front().segments.front().imageGroupId = 7;
    struct Case {
        const char* name;
        const Frame& frame;
        int count;
        bool isClip;
        double scale;
        QPoint probe;
        QColor expected; // invalid: transparent
    };
    const std::vector<Case> cases = {
        {"whole size reaches 30 from the middle",
         frame,
         1,
         false,
         1.0,
         {130, 100},
         QColor(200, 30, 30)},
        {"half size does not", frame, 1, false, 0.5, {130, 100}, QColor()},
        {"a figure count", frame, 3, false, 1.0, {2, 112}, QColor(Qt::green)},
        {"no badge for one figure", frame, 1, false, 1.0, {2, 112}, QColor()},
        {"a clip's frame count", frame, 12, true, 1.0, {1, 109}, QColor(Qt::darkMagenta)},
        {"an image group's image count", imageFrame, 1, false, 1.0, {111, 111}, QColor(Qt::yellow)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage image = figureImage(render, c.frame, c.count, c.isClip, {three}, c.scale);
        const QRgb pixel = image.pixel(c.probe);
        if (c.expected.isValid())
            EXPECT_TRUE(colourNear(pixel, c.expected, 8) && qAlpha(pixel) == 255)
                << std::hex << pixel;
        else
            EXPECT_EQ(qAlpha(pixel), 0);
    }
}

TEST_F(OffscreenRender, FigureImagesShowPicturesFromTheirOwnLists) {
    ASSERT_TRUE(ready);
    // The project has no pictures; the call brings its own.
    hub->images.clear();
    hub->imageGroups.clear();
    Image picture;
    picture.id = 4;
    picture.pixmap = QPixmap(10, 10);
    picture.pixmap.fill(QColor(200, 30, 30));
    ImageGroup group;
    group.groupId = 8;
    group.imageIds = {4};
    Segment segment;
    segment.id = 1;
    segment.dy = 60;
    segment.updateAngleAndLength();
    segment.imageGroupId = 8;
    segment.imageIndex = 0;
    Figure figure;
    figure.id = 6;
    figure.location = QPointF(0, -30);
    figure.segments = {segment};
    figure.segments.front().shape = Utilities::instance().segmentPath(figure, segment);
    Frame frame;
    frame.figures = {figure};
    StandaloneRender unshown(hub, noOpenGLFormat());
    for (StandaloneRender* target : {&render, &unshown}) {
        SCOPED_TRACE(target == &render ? "OpenGL" : "raster");
        QPixmap pixmap(200, 200);
        pixmap.fill(Qt::transparent);
        {
            QPainter painter(&pixmap);
            target->pictures.drawFigureOnImage(painter, frame, {picture}, {group}, 1, false, {},
                                               1.0);
        }
        // The 60 x 60 picture centred on the device.
        const QRgb pixel = pixmap.toImage().pixel(100, 100);
        EXPECT_TRUE(colourNear(pixel, QColor(200, 30, 30), 8) && qAlpha(pixel) == 255)
            << std::hex << pixel;
        EXPECT_EQ(target->frames.offscreenImages, nullptr);
        EXPECT_EQ(target->frames.offscreenImageGroups, nullptr);
    }
}

// A clip 200 units wide and high: a red disc at its middle on frame 0, a
// blue one on frame 1.
Group twoFrameClip() {
    Group clip;
    clip.id = 40;
    clip.width = clip.length = 200;
    Layer layer;
    layer.frames[0].figures = {discFigure(1, QPointF(0, 0), 50, QColor(200, 30, 30))};
    layer.frames[1].figures = {discFigure(1, QPointF(0, 0), 50, QColor(30, 30, 200))};
    clip.clipLayers = {layer};
    return clip;
}

TEST_F(OffscreenRender, ClipFramePicturesFitTheClipIntoTheSquare) {
    ASSERT_TRUE(ready);
    Group clip = twoFrameClip();
    Figure host = discFigure(9, QPointF(0, 0), 10, Qt::black);
    StandaloneRender unshown(hub, noOpenGLFormat());
    const QColor red(200, 30, 30), blue(30, 30, 200), ground(235, 235, 235);
    struct Case {
        const char* name;
        StandaloneRender& render;
        int clipFrame;
        QColor middle;
    };
    const std::vector<Case> cases = {
        {"frame 1 on the GPU", render, 1, blue},
        {"past the end shows frame 0", render, 5, red},
        {"before the start shows frame 0", render, -2, red},
        {"frame 1 without OpenGL", unshown, 1, blue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage image =
            c.render.pictures.renderGroupFrameToPixmap(clip, host, c.clipFrame, 100, {})
                .toImage();
        ASSERT_EQ(image.size(), QSize(100, 100));
        // Scale 0.5: the disc of radius 50 reaches 25 pixels from the middle.
        EXPECT_TRUE(colourNear(image.pixel(50, 50), c.middle, 8))
            << std::hex << image.pixel(50, 50);
        EXPECT_TRUE(colourNear(image.pixel(50, 70), c.middle, 8));
        EXPECT_TRUE(colourNear(image.pixel(50, 82), ground, 8));
        EXPECT_TRUE(colourNear(image.pixel(2, 2), ground, 8));
    }
    EXPECT_FALSE(render.renderer.groupPasses.clipContext.insideClip || render.view.exportRendering);
    EXPECT_EQ(QSize(render.view.sceneWidth, render.view.sceneHeight), QSize(1920, 1080));

    Group empty;
    EXPECT_TRUE(
        render.pictures.renderGroupFrameToPixmap(empty, host, 0, 100, {}).isNull());
    Figure bare;
    EXPECT_TRUE(render.pictures.renderGroupFrameToPixmap(clip, bare, 0, 100, {}).isNull());
}

TEST_F(OffscreenRender, ExportMessagesCarryTheLastErrorAsDetails) {
    render.renderer.lastExportError.clear();
    EXPECT_EQ(appendRenderErrorDetails(render.renderer.lastExportError, "Export failed."),
              "Export failed.");
    render.renderer.lastExportError = "no context";
    EXPECT_EQ(appendRenderErrorDetails(render.renderer.lastExportError, "Export failed."),
              "Export failed.\n\nDetails:\nno context");
}

TEST(OffscreenRenderContext, EveryChangedMemberComesBack) {
    Director* hub = Director::instance();
    StandaloneRender v(hub);
    const bool quality = hub->display().highQuality;
    hub->display().highQuality = true;
    v.view.exportRendering = false;
    v.view.figureImageRendering = false;
    v.view.thumbnailMode = false;
    v.frames.translucentFigures = true;
    v.view.playingSnapshot = true;
    v.view.previewFrameShown = true;
    v.view.fxPreviewShown = true;
    v.view.cameraPreviewShown = true;
    v.walk.resolveInBetweens = false;
    v.view.drawnFrame = 4;
    v.view.drawnFrameOffset = 2;
    v.view.drawnLayer = 3;
    v.view.sceneWidth = 640;
    v.view.sceneHeight = 360;
    v.view.targetOrigin = QPointF(5, 6);
    v.view.cameraOffset = QPointF(7, 8);
    v.view.exportScale = 0.5;
    v.view.cameraZoom = 1.2;
    v.view.cameraRotation = 12;
    v.renderer.groupPasses.clipContext.insideClip = true;
    v.renderer.groupPasses.clipContext.clipWarpActive = true;
    v.renderer.groupPasses.clipContext.clipTransform = {1, 2, 3, 4, 5, 6, 7};
    v.renderer.groupPasses.clipContext.parentClipTransforms = {{7, 6, 5, 4, 3, 2, 1}};
    v.frames.selectionSnapshot = {9};
    {
        const OffscreenRenderContext saved(v.walk);
        v.view.exportRendering = v.view.figureImageRendering = v.view.thumbnailMode =
            true;
        v.frames.translucentFigures = v.view.playingSnapshot =
            v.view.previewFrameShown = false;
        v.view.fxPreviewShown = v.view.cameraPreviewShown = false;
        v.walk.resolveInBetweens = true;
        v.view.drawnFrame = v.view.drawnFrameOffset = v.view.drawnLayer = 0;
        v.view.sceneWidth = v.view.sceneHeight = 64;
        v.view.targetOrigin = v.view.cameraOffset = QPointF();
        v.view.exportScale = v.view.cameraZoom = 1;
        v.view.cameraRotation = 0;
        v.renderer.groupPasses.clipContext.insideClip = v.renderer.groupPasses.clipContext.clipWarpActive = false;
        v.renderer.groupPasses.clipContext.clipTransform = {};
        v.renderer.groupPasses.clipContext.parentClipTransforms.clear();
        v.frames.selectionSnapshot.clear();
        hub->display().highQuality = false;
    }
    EXPECT_FALSE(v.view.exportRendering || v.view.figureImageRendering ||
                 v.view.thumbnailMode);
    EXPECT_TRUE(v.frames.translucentFigures && v.view.playingSnapshot &&
                v.view.previewFrameShown && v.view.fxPreviewShown &&
                v.view.cameraPreviewShown);
    EXPECT_FALSE(v.walk.resolveInBetweens);
    EXPECT_EQ(std::make_tuple(v.view.drawnFrame, v.view.drawnFrameOffset,
                              v.view.drawnLayer),
              std::make_tuple(4, 2, 3));
    EXPECT_EQ(QSize(v.view.sceneWidth, v.view.sceneHeight), QSize(640, 360));
    EXPECT_EQ(v.view.targetOrigin, QPointF(5, 6));
    EXPECT_EQ(v.view.cameraOffset, QPointF(7, 8));
    EXPECT_EQ(std::make_tuple(v.view.exportScale, v.view.cameraZoom,
                              v.view.cameraRotation),
              std::make_tuple(0.5, 1.2, 12.0));
    EXPECT_TRUE(v.renderer.groupPasses.clipContext.insideClip && v.renderer.groupPasses.clipContext.clipWarpActive);
    EXPECT_EQ(v.renderer.groupPasses.clipContext.clipTransform, (std::array<double, 7>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(v.renderer.groupPasses.clipContext.parentClipTransforms.size(), 1u);
    EXPECT_EQ(v.frames.selectionSnapshot, std::vector<int>{9});
    EXPECT_TRUE(hub->display().highQuality);
    hub->display().highQuality = quality;
}

} // namespace
