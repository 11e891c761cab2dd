// The offscreen renders the export service hands out: through the canvas the
// window shows, and nothing without one.
#include "ColourViewer.h"
#include "HubTestSupport.h"

#include "core/CanvasView.h"
#include "core/ImportExportService.h"
#include "core/OffscreenRender.h"

#include <memory>

namespace {

using OffscreenRenderService = HubTest;

TEST_F(OffscreenRenderService, RendersThroughTheShownCanvasOnly) {
    auto canvas = std::make_unique<ColourViewer>();
    EXPECT_EQ(hub->exports().offscreen(), nullptr) << "a canvas the window does not show";
    EXPECT_EQ(CanvasView::shown(*hub), nullptr);
    hub->viewer = canvas.get();
    EXPECT_NE(CanvasView::shown(*hub), nullptr);
    OffscreenRender* render = hub->exports().offscreen();
    ASSERT_NE(render, nullptr);

    render->setExportScale(0.5);
    const QImage image = render->renderExportFrame(3, true, false, true);
    EXPECT_EQ(image.size(), QSize(960, 540));
    EXPECT_EQ(image.pixelColor(0, 0), ColourViewer::colourOf(3));
    canvas->failAt = 4;
    EXPECT_TRUE(render->renderExportFrame(4, true, false, true).isNull());
    EXPECT_EQ(render->lastExportError(), QStringLiteral("no context"));

    // A thumbnail leaves the export scale and the canvas's thumbnail mode as they were.
    EXPECT_EQ(render->renderThumbnailFrame(3, 0.1).size(), QSize(192, 108));
    EXPECT_EQ(render->exportScale(), 0.5);
    EXPECT_FALSE(canvas->frameView.thumbnailMode);

    // The canvas goes while a caller still holds the render: null pictures, no crash.
    canvas.reset();
    EXPECT_EQ(hub->exports().offscreen(), nullptr);
    EXPECT_TRUE(render->renderExportFrame(3, true, false, true).isNull());
    EXPECT_TRUE(render->lastExportError().isEmpty());
    EXPECT_EQ(render->exportScale(), 1.0);
}

} // namespace
