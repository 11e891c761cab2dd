// The renderer renders exports, thumbnails, the bucket's mask and the small
// pictures in an offscreen context of its own: the same pixels with no
// canvas at all as beside a shown canvas and its context.
#include "CanvasTestSupport.h"

#include "ModalAnswer.h"
#include "core/DisplayService.h"
#include "core/ImportExportService.h"
#include "io/ExportSettings.h"
#include "model/Frame.h"
#include "render/StandaloneRender.h"
#include "reference/StrokeGrid.h"

#include <QDir>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Sets up one scene and a renderer of its own, and lets a test run the same job with the
// Director's viewer null or set. The viewer and the quality setting belong to the shared Director,
// so both are saved first and put back in TearDown.
class WindowlessRender : public ::testing::Test {
protected:
    void SetUp() override {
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

    // The PNGs an image-sequence export of every frame writes, with `canvas`
    // as the window's (none: null).
    std::vector<QImage> exportSequence(Viewer* canvas, const QString& name) {
        // The viewer and the renderer must both be in place before the export starts. Both are
        // taken back afterwards, since the renderer belongs to this fixture and the canvas to the
        // calling test.
        hub->viewer = canvas;
        hub->exports().installRender(&render);
        ExportSettings settings;
        settings.format = ExportSettings::ImageSequence;
        settings.destination = folder.filePath(name);
        {
            // Presses a button in the modal dialogs that come up during the export, which would
            // otherwise wait for a user. The block ends this as soon as the export is done.
            ModalAnswer answer([](QWidget* modal) { ModalAnswer::press(modal); });
            hub->exports().runAnimationExport(settings);
        }
        hub->exports().installRender(nullptr);
        hub->viewer = previousViewer;
        std::vector<QImage> frames;
        // The frames are read back from disk in name order, so the same index means the same frame
        // in two exports, and a frame that was not written shows up as a shorter list.
        const QDir written(settings.destination);
        for (const QString& file :
             written.entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name))
            frames.push_back(QImage(written.filePath(file)));
        return frames;
    }

    Director* hub = Director::instance();
    StandaloneRender render{hub};
    Viewer* previousViewer = nullptr;
    bool highQualityBefore = true;
    QTemporaryDir folder;
};

TEST_F(WindowlessRender, AnExportWithoutACanvasWritesTheFramesOfOneBesideAShownCanvas) {
    // Has to run before the Viewer below exists; otherwise the first export would not be one
    // without a canvas. The two folder names keep the second export from mixing with the first.
    const std::vector<QImage> alone = exportSequence(nullptr, QStringLiteral("alone"));

    Viewer shown;
    ASSERT_TRUE(showCanvas(shown, QSize(320, 200)));
    const std::vector<QImage> beside = exportSequence(&shown, QStringLiteral("beside"));
    ASSERT_EQ(beside.size(), 3u);
    ASSERT_EQ(alone.size(), beside.size()) << "every frame written without a canvas";
    for (std::size_t i = 0; i < beside.size(); ++i) {
        ASSERT_EQ(alone[i].size(), beside[i].size()) << "frame " << i;
        EXPECT_EQ(differingPixels(alone[i], beside[i]), 0) << "frame " << i;
    }
    // Guards the comparison above: two exports of identical blank frames would also match pixel
    // for pixel.
    EXPECT_NE(differingPixels(beside[0], beside[1]), 0) << "the frames differ";
    EXPECT_FALSE(shown.renderer.exporting) << "the canvas rendered none of them";
}

// Thumbnails, the bucket's mask, the library's figure pictures and clip
// frames come out the same with no canvas and beside a shown one.
TEST_F(WindowlessRender, TheRenderersPicturesDoNotDependOnAShownCanvas) {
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
        // Each picture is a function because it is made twice, once before the canvas exists and
        // once beside it. The functions capture the locals above by reference, so those must
        // outlive the cases.
        std::function<QImage()> picture;
    };
    const std::vector<Case> cases = {
        {"thumbnail",
         [&] {
             // The thumbnail goes through the export service, which needs the renderer installed;
             // the other cases call the renderer directly.
             hub->exports().installRender(&render);
             const QImage thumbnail = hub->exports().renderFrameThumbnail(1).toImage();
             hub->exports().installRender(nullptr);
             return thumbnail;
         }},
        {"bucket mask", [&] { return render.drawBucketMaskOnImage(0, 1, true); }},
        {"figure picture",
         [&] {
             QImage image(200, 200, QImage::Format_ARGB32_Premultiplied);
             // A new QImage holds undefined pixels, and without the fill leftovers from memory
             // could differ between the two runs.
             image.fill(Qt::transparent);
             QPainter painter(&image);
             render.drawFigureOnImage(painter, frame, {}, {}, 1, false, {}, 1.0);
             return image;
         }},
        {"clip frame",
         [&] { return render.renderGroupFrameToPixmap(clip, host, 0, 100, {}).toImage(); }},
    };
    // Finishes every picture before the Viewer is constructed, so that none of them can draw on
    // its context.
    std::vector<QImage> alone;
    for (const Case& c : cases)
        alone.push_back(c.picture());
    Viewer shown;
    ASSERT_TRUE(showCanvas(shown, QSize(320, 200)));
    hub->viewer = &shown;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const QImage beside = cases[i].picture();
        // Two null images have equal sizes and no pixels to differ, so a picture that failed both
        // times would pass without this check.
        ASSERT_FALSE(alone[i].isNull()) << cases[i].name;
        ASSERT_EQ(beside.size(), alone[i].size()) << cases[i].name;
        EXPECT_EQ(differingPixels(beside, alone[i]), 0) << cases[i].name;
    }
}

} // namespace
