// The offscreen renders the export service hands out: the installed
// renderer's alone, and without one every caller draws nothing and goes on.
#include "ColourRender.h"
#include "HubTestSupport.h"

#include "core/CanvasView.h"
#include "core/ImportExportService.h"
#include "core/OffscreenRender.h"
#include "core/frames/KeyEditService.h"

namespace {

using OffscreenRenderService = HubTest;

TEST_F(OffscreenRenderService, AnswersWithTheInstalledRendererOnly) {
    CallLog log;
    FakeViewer canvas(log);
    hub->viewer = &canvas;
    ASSERT_NE(CanvasView::shown(*hub), nullptr);
    EXPECT_EQ(hub->exports().offscreen(), nullptr) << "a shown canvas renders no export";

    ColourRender render;
    hub->exports().installRender(&render);
    ASSERT_EQ(hub->exports().offscreen(), &render);
    render.setExportScale(0.5);
    const QImage image = hub->exports().offscreen()->renderExportFrame(3, true, false, true);
    EXPECT_EQ(image.size(), QSize(960, 540));
    EXPECT_EQ(image.pixelColor(0, 0), ColourRender::colourOf(3));

    hub->exports().installRender(nullptr);
    EXPECT_EQ(hub->exports().offscreen(), nullptr);
    EXPECT_EQ(render.rendered, std::vector<int>{3});
}

// Without a renderer the pictures are null and the edits that need one
// change nothing, with the canvas shown or not.
TEST_F(OffscreenRenderService, WithoutARendererEveryPictureIsNullAndNothingBreaks) {
    CallLog log;
    FakeViewer canvas(log);
    hub->viewer = &canvas;
    setKeys(hub->layers.front(), {0, 5});
    hub->layers.front().frames[0] = makeFrame({makeFigure(1, {{1, -1}})});
    EXPECT_TRUE(hub->exports().renderFrameThumbnail(0).isNull());
    const QPixmap figures = hub->exports().renderFiguresToPixmap(
        hub->layers.front().frames[0], QRectF(-50, -50, 100, 100), 1.0);
    EXPECT_EQ(figures.toImage().pixel(50, 50), qRgba(0, 0, 0, 0));
    EXPECT_TRUE(hub->keys().renderTweenPreview(0.5).isNull());
    hub->updateThumbnail(0);
    EXPECT_TRUE(!hub->thumbnails.contains(0) || hub->thumbnails.at(0).isNull());
    const std::string before = describeScene(*hub);
    hub->exports().exportCurrentFrame(false);
    hub->exports().frameToBackground(false);
    EXPECT_EQ(describeScene(*hub), before);
}

} // namespace
