// Frames rendered away from the canvas: export frames, thumbnails and the
// bucket-fill mask.
#include "CanvasTestSupport.h"

#include "core/ExportServices.h"
#include "render/EffectTargets.h"
#include "render/OffscreenRenderContext.h"
#include "render/RenderTargets.h"

#include <gtest/gtest.h>

namespace {

class OffscreenRender : public ::testing::Test {
protected:
    void SetUp() override {
        director = Director::instance();
        director->highQuality = true;
        director->showSceneFx = true;
        // The second figure is translucent: its colour carries the alpha.
        Figure translucent = discFigure(2, QPointF(400, 0), 150, QColor(30, 30, 200));
        translucent.setColor(QColor(30, 30, 200, 128));
        std::map<int, std::vector<Figure>> keys;
        keys[0] = {discFigure(1, QPointF(-400, 0), 150, QColor(200, 30, 30)), translucent};
        setUpLayers(*director, {keys});
        ready = showCanvas(viewer, QSize(320, 200));
        viewer.setExportScale(0.25);
    }

    // Scene point to export-image pixel at the export scale.
    QPoint pixelOf(QPointF scene, double scale = 0.25) const {
        return QPoint(int(1920 * scale / 2 + scene.x() * scale),
                      int(1080 * scale / 2 + scene.y() * scale));
    }

    Director* director = nullptr;
    Viewer viewer;
    bool ready = false;
};

TEST_F(OffscreenRender, ExportSizesFollowTheScaleAndThePad) {
    ASSERT_TRUE(ready);
    viewer.setExportScale(0.5);
    viewer.renderExportFrame(0, true, false, true);
    ASSERT_FALSE(viewer.exportImage.isNull()) << viewer.lastExportError.toStdString();
    EXPECT_EQ(viewer.exportImage.size(), QSize(960, 540));
    EXPECT_EQ(viewer.exportFigureFbo->size(), QSize(1472, 1052));
    EXPECT_EQ(viewer.exportFxFbos[Half0]->size(), QSize(736, 526));
    EXPECT_EQ(viewer.exportFxFbos[Quarter3]->size(), QSize(368, 263));
    // The counts the targets really have, whatever the driver gave.
    viewer.makeCurrent();
    EXPECT_EQ(viewer.exportSceneSamples, renderTargetSamples(viewer.exportSceneFbo.get()));
    EXPECT_EQ(viewer.exportFigureSamples, renderTargetSamples(viewer.exportFigureFbo.get()));
    viewer.doneCurrent();
}

TEST_F(OffscreenRender, ATransparentExportKeepsUncoveredPixelsEmpty) {
    ASSERT_TRUE(ready);
    viewer.renderExportFrame(0, true, true, true);
    const QImage& image = viewer.exportImage;
    ASSERT_FALSE(image.isNull()) << viewer.lastExportError.toStdString();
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

TEST_F(OffscreenRender, AnOpaqueExportShowsTheBackgroundAndRestoresTheView) {
    ASSERT_TRUE(ready);
    viewer.cameraOffset = QPointF(12, 34);
    viewer.cameraRotation = 5;
    viewer.drawnFrame = 7;
    const bool rendering = viewer.exportRendering;
    viewer.renderExportFrame(0, true, false, false);
    ASSERT_FALSE(viewer.exportImage.isNull());
    const QColor background = director->getResolvedSceneState(0).background.firstColor();
    const QRgb corner = viewer.exportImage.pixel(2, 2);
    EXPECT_NEAR(qRed(corner), background.red(), 2);
    EXPECT_NEAR(qGreen(corner), background.green(), 2);
    EXPECT_EQ(qAlpha(corner), 255);
    EXPECT_EQ(viewer.cameraOffset, QPointF(12, 34));
    EXPECT_EQ(viewer.cameraRotation, 5);
    EXPECT_EQ(viewer.drawnFrame, 7);
    EXPECT_EQ(viewer.exportRendering, rendering);
    EXPECT_FALSE(viewer.exporting);
}

TEST_F(OffscreenRender, ThumbnailsAreNotEmpty) {
    ASSERT_TRUE(ready);
    Viewer* previous = director->viewer;
    director->viewer = &viewer;
    const QPixmap thumbnail = director->renderFrameThumbnail(0);
    director->viewer = previous;
    ASSERT_FALSE(thumbnail.isNull());
    EXPECT_EQ(thumbnail.height(), 72);
    EXPECT_TRUE(director->highQuality);
    EXPECT_FALSE(viewer.thumbnailMode);
}

TEST_F(OffscreenRender, BucketMasksAreOpaqueWhiteOrTransparentAndSkipHiddenLayers) {
    ASSERT_TRUE(ready);
    const QImage mask = viewer.drawBucketMaskOnImage(0, 0, true);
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
    director->layers.front().visible = false;
    const QImage hidden = viewer.drawBucketMaskOnImage(0, 0, true);
    director->layers.front().visible = true;
    EXPECT_EQ(hidden.pixel(960 - 400, 540), 0u);
    EXPECT_FALSE(viewer.exportRendering);
}

TEST_F(OffscreenRender, ExportMessagesCarryTheLastErrorAsDetails) {
    viewer.lastExportError.clear();
    EXPECT_EQ(withExportErrorDetails(viewer, "Export failed."), "Export failed.");
    viewer.lastExportError = "no context";
    EXPECT_EQ(withExportErrorDetails(viewer, "Export failed."),
              "Export failed.\n\nDetails:\nno context");
}

TEST(OffscreenRenderContext, EveryChangedMemberComesBack) {
    Viewer v;
    Director* director = Director::instance();
    const bool quality = director->highQuality;
    director->highQuality = true;
    v.exportRendering = false;
    v.figureImageRendering = false;
    v.thumbnailMode = false;
    v.translucentFigures = true;
    v.playingSnapshot = true;
    v.previewFrameShown = true;
    v.fxPreviewShown = true;
    v.cameraPreviewShown = true;
    v.resolveInBetweens = false;
    v.drawnFrame = 4;
    v.drawnFrameOffset = 2;
    v.drawnLayer = 3;
    v.sceneWidth = 640;
    v.sceneHeight = 360;
    v.targetOrigin = QPointF(5, 6);
    v.cameraOffset = QPointF(7, 8);
    v.exportScale = 0.5;
    v.cameraZoom = 1.2;
    v.cameraScaleValue = 30;
    v.cameraRotation = 12;
    v.insideClip = true;
    v.clipWarpActive = true;
    v.clipTransform = {1, 2, 3, 4, 5, 6, 7};
    v.parentClipTransforms = {{7, 6, 5, 4, 3, 2, 1}};
    v.selectionSnapshot = {9};
    {
        const OffscreenRenderContext saved(v);
        v.exportRendering = v.figureImageRendering = v.thumbnailMode = true;
        v.translucentFigures = v.playingSnapshot = v.previewFrameShown = false;
        v.fxPreviewShown = v.cameraPreviewShown = false;
        v.resolveInBetweens = true;
        v.drawnFrame = v.drawnFrameOffset = v.drawnLayer = 0;
        v.sceneWidth = v.sceneHeight = 64;
        v.targetOrigin = v.cameraOffset = QPointF();
        v.exportScale = v.cameraZoom = v.cameraScaleValue = 1;
        v.cameraRotation = 0;
        v.insideClip = v.clipWarpActive = false;
        v.clipTransform = {};
        v.parentClipTransforms.clear();
        v.selectionSnapshot.clear();
        director->highQuality = false;
    }
    EXPECT_FALSE(v.exportRendering || v.figureImageRendering || v.thumbnailMode);
    EXPECT_TRUE(v.translucentFigures && v.playingSnapshot && v.previewFrameShown &&
                v.fxPreviewShown && v.cameraPreviewShown);
    EXPECT_FALSE(v.resolveInBetweens);
    EXPECT_EQ(std::make_tuple(v.drawnFrame, v.drawnFrameOffset, v.drawnLayer),
              std::make_tuple(4, 2, 3));
    EXPECT_EQ(QSize(v.sceneWidth, v.sceneHeight), QSize(640, 360));
    EXPECT_EQ(v.targetOrigin, QPointF(5, 6));
    EXPECT_EQ(v.cameraOffset, QPointF(7, 8));
    EXPECT_EQ(std::make_tuple(v.exportScale, v.cameraZoom, v.cameraScaleValue, v.cameraRotation),
              std::make_tuple(0.5, 1.2, 30.0, 12.0));
    EXPECT_TRUE(v.insideClip && v.clipWarpActive);
    EXPECT_EQ(v.clipTransform, (std::array<double, 7>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(v.parentClipTransforms.size(), 1u);
    EXPECT_EQ(v.selectionSnapshot, std::vector<int>{9});
    EXPECT_TRUE(director->highQuality);
    director->highQuality = quality;
}

} // namespace
