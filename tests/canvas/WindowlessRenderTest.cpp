// A canvas that was never shown has no window and no widget context: it
// renders exports, thumbnails, the bucket's mask and the small pictures in
// an offscreen context of its own, with the pixels a shown canvas gives.
#include "CanvasTestSupport.h"

#include "ModalAnswer.h"
#include "core/DisplayService.h"
#include "core/ImportExportService.h"
#include "io/ExportSettings.h"
#include "model/Frame.h"
#include "reference/StrokeGrid.h"

#include <QDir>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class WindowlessRender : public ::testing::Test {
protected:
    void SetUp() override {
        hub = Director::instance();
        previousViewer = hub->viewer;
        highQualityBefore = hub->display().highQuality;
        hub->display().highQuality = true;
        // A moving disc over a translucent one, strokes, and a glowing
        // figure whose effect runs through the figure passes.
        StrokeGrid grid;
        grid.count = 24;
        grid.columns = 6;
        grid.spacing = {40, 24};
        grid.cp1 = {12, 10};
        grid.cp2 = {30, -12};
        grid.end = {36, 0};
        setUpMovingDiscsScene(*hub, strokeGridFigure(4, QPointF(-600, -350), grid));
    }
    void TearDown() override {
        hub->viewer = previousViewer;
        hub->display().highQuality = highQualityBefore;
    }

    // The PNGs an image-sequence export of every frame through the canvas writes.
    std::vector<QImage> exportSequence(Viewer& canvas, const QString& name) {
        hub->viewer = &canvas;
        ExportSettings settings;
        settings.format = ExportSettings::ImageSequence;
        settings.destination = folder.filePath(name);
        {
            ModalAnswer answer([](QWidget* modal) { ModalAnswer::press(modal); });
            hub->exports().runAnimationExport(settings);
        }
        hub->viewer = previousViewer;
        std::vector<QImage> frames;
        const QDir written(settings.destination);
        for (const QString& file :
             written.entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name))
            frames.push_back(QImage(written.filePath(file)));
        return frames;
    }

    Director* hub = nullptr;
    Viewer* previousViewer = nullptr;
    bool highQualityBefore = true;
    QTemporaryDir folder;
};

TEST_F(WindowlessRender, AnExportWithoutAWindowWritesTheShownCanvasFrames) {
    Viewer windowless;
    const std::vector<QImage> offscreen = exportSequence(windowless, QStringLiteral("windowless"));
    EXPECT_FALSE(windowless.isVisible());
    EXPECT_FALSE(windowless.context()) << "the widget made no context of its own";

    Viewer shown;
    ASSERT_TRUE(showCanvas(shown, QSize(320, 200)));
    const std::vector<QImage> onScreen = exportSequence(shown, QStringLiteral("shown"));
    ASSERT_EQ(onScreen.size(), 3u);
    ASSERT_EQ(offscreen.size(), onScreen.size()) << "every frame written without a window";
    for (std::size_t i = 0; i < onScreen.size(); ++i) {
        ASSERT_EQ(offscreen[i].size(), onScreen[i].size()) << "frame " << i;
        EXPECT_EQ(differingPixels(offscreen[i], onScreen[i]), 0) << "frame " << i;
    }
    EXPECT_NE(differingPixels(onScreen[0], onScreen[1]), 0) << "the frames differ";
}

// Thumbnails, the bucket's mask, the library's figure pictures and clip
// frames come out as the shown canvas draws them.
TEST_F(WindowlessRender, ThePicturesOfAWindowlessCanvasAreTheShownCanvasPictures) {
    Viewer windowless;
    Viewer shown;
    ASSERT_TRUE(showCanvas(shown, QSize(320, 200)));
    Frame frame;
    frame.figures = {discFigure(5, QPointF(0, 0), 40, QColor(200, 30, 30))};
    Group clip;
    clip.id = 40;
    clip.width = clip.length = 200;
    Layer clipLayer;
    clipLayer.frames[0].figures = {discFigure(1, QPointF(0, 0), 50, QColor(30, 30, 200))};
    clip.clipLayers = {clipLayer};
    Figure host = discFigure(9, QPointF(0, 0), 10, Qt::black);

    struct Case {
        const char* name;
        std::function<QImage(Viewer&)> picture;
    };
    const std::vector<Case> cases = {
        {"thumbnail",
         [&](Viewer& canvas) {
             hub->viewer = &canvas;
             const QImage thumbnail = hub->exports().renderFrameThumbnail(1).toImage();
             hub->viewer = previousViewer;
             return thumbnail;
         }},
        {"bucket mask",
         [](Viewer& canvas) { return canvas.frameExport.drawBucketMaskOnImage(0, 1, true); }},
        {"figure picture",
         [&](Viewer& canvas) {
             QImage image(200, 200, QImage::Format_ARGB32_Premultiplied);
             image.fill(Qt::transparent);
             QPainter painter(&image);
             canvas.offscreenPictures.drawFigureOnImage(painter, frame, {}, {}, 1, false, {}, 1.0);
             return image;
         }},
        {"clip frame",
         [&](Viewer& canvas) {
             return canvas.offscreenPictures.renderGroupFrameToPixmap(clip, host, 0, 100, {})
                 .toImage();
         }},
    };
    for (const Case& c : cases) {
        const QImage expected = c.picture(shown);
        const QImage drawn = c.picture(windowless);
        ASSERT_FALSE(expected.isNull()) << c.name;
        ASSERT_EQ(drawn.size(), expected.size()) << c.name;
        EXPECT_EQ(differingPixels(drawn, expected), 0) << c.name;
    }
    EXPECT_FALSE(windowless.context()) << "the widget made no context of its own";
}

// A canvas that rendered without a window and is shown afterwards lets the
// own context go and draws in its widget's.
TEST_F(WindowlessRender, ACanvasShownAfterRenderingWithoutAWindowDrawsTheScene) {
    Viewer canvas;
    canvas.renderExportFrame(0, true, false, true);
    ASSERT_FALSE(canvas.frameExport.exportImage.isNull())
        << canvas.renderer.lastExportError.toStdString();
    const QImage before = canvas.frameExport.exportImage.copy();
    hub->display().showOverlays = false;
    ASSERT_TRUE(showCanvas(canvas, QSize(320, 200)));
    const QImage painted = paintSettled(canvas);
    hub->display().showOverlays = true;
    EXPECT_TRUE(colourNear(pixelAtScene(canvas, painted, QPointF(-400, 0)), QColor(200, 30, 30)));
    canvas.renderExportFrame(0, true, false, true);
    EXPECT_EQ(differingPixels(canvas.frameExport.exportImage, before), 0)
        << "the same frame in the widget's";
}

} // namespace
