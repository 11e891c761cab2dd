// The previews the renderer draws away from the canvas: one drawing
// segment and the brush picker's sample strokes.
#include "GLCanvasFixture.h"
#include "NoOpenGLFormat.h"
#include "geometry/FigureFixtures.h"

#include "brushes/BrushPreview.h"
#include "brushes/DrawingSegmentBounds.h"
#include "core/Director.h"
#include "core/ImportExportService.h"
#include "core/ToolSettingsService.h"
#include "model/DrawingStroke.h"
#include "model/Figure.h"
#include "render/StandaloneRender.h"

#include <gtest/gtest.h>

#include <cmath>

using fixtures::limb;
using fixtures::strokeThrough;

namespace {

// The two colours lie far apart in red and green, 195 and 155 levels, so ink, ground and the soft
// edge between them can be told apart by simple thresholds.
const QColor backdrop(45, 45, 45);
const QColor ink(240, 200, 40);

// A figure whose one segment holds a thick zigzag of the given extent.
Figure drawingFigure(double width, double height) {
    // Nine points run left to right in steps of an eighth of the width, with y switching between 0
    // and the height. A 300 by 60 drawing gets (0, 0), (37.5, 60), (75, 0) and so on, so the
    // stroke touches all four sides of its extent.
    std::vector<QPointF> points;
    for (int i = 0; i <= 8; ++i)
        points.push_back({width * i / 8.0, i % 2 ? height : 0.0});
    Segment segment = limb(1, -1, 0, 40);
    segment.drawingStrokes = {strokeThrough(points, 14, "zigzag")};
    Figure figure;
    figure.id = 12;
    figure.thickness = 10;
    figure.segments = {segment};
    figure.setColor(ink);
    return figure;
}

// Counts the pixels whose four channel differences from the ground add up to more than 120; the
// comparison yields 0 or 1, which is what gets added. Full ink on the backdrop differs by 195 +
// 155 + 5 = 355 and counts, while an edge pixel with a quarter of the ink differs by about 89 and
// does not. Alpha takes part, so the same test works on a transparent ground.
int inkedPixels(const QImage& image, const QColor& ground) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            count += std::abs(c.red() - ground.red()) + std::abs(c.green() - ground.green()) +
                         std::abs(c.blue() - ground.blue()) + std::abs(c.alpha() - ground.alpha()) >
                     120;
        }
    return count;
}

TEST(OffscreenPreviews, SegmentPreviewsTakeTheDrawingsShapeAtTheAskedSize) {
    StandaloneRender render(Director::instance());
    ASSERT_TRUE(render.renderer.ensureGLInitialized());
    struct Case {
        const char* name;
        double width, height;
        int size;
    };
    for (const Case& c : {Case{"wide", 300, 60, 512}, Case{"tall", 40, 260, 512},
                          Case{"square, larger than the render cap", 200, 200, 1000}}) {
        SCOPED_TRACE(c.name);
        Figure figure = drawingFigure(c.width, c.height);
        Segment& segment = figure.segments.front();
        // The expected shape comes from the drawing's own bounds, not from the width and height of
        // the case, because the stroke's thickness widens the extent of its points.
        const QRectF bounds = drawingSegmentBounds(figure, segment);
        const QPixmap pixmap =
            render.renderDrawingSegmentToPixmap(figure, segment, c.size);
        ASSERT_FALSE(pixmap.isNull());
        // The asked size is the length of the longer side; the shorter one follows from the aspect
        // ratio, which may be 2 percent off because sides are whole pixels.
        EXPECT_EQ(std::max(pixmap.width(), pixmap.height()), c.size);
        const double aspect = bounds.width() / bounds.height();
        EXPECT_NEAR(double(pixmap.width()) / pixmap.height(), aspect, 0.02 * aspect);
        const QImage image = pixmap.toImage();
        const int inked = inkedPixels(image, backdrop);
        EXPECT_GT(inked, 0);
        EXPECT_LT(inked, image.width() * image.height()) << "the backdrop shows around the ink";
    }
    // A segment without drawing strokes has nothing to show and gives a null pixmap, not an empty
    // backdrop.
    Figure figure = drawingFigure(100, 100);
    figure.segments.front().drawingStrokes.clear();
    EXPECT_TRUE(render.renderDrawingSegmentToPixmap(figure, figure.segments.front(), 512).isNull());
}

TEST(OffscreenPreviews, SegmentPreviewOnTheGpuCoversWhatThePainterPathCovers) {
    StandaloneRender render(Director::instance());
    ASSERT_TRUE(render.renderer.ensureGLInitialized());
    // Same figure and size, but this renderer gets a format without OpenGL, so its picture comes
    // from the painter path.
    StandaloneRender unshown(Director::instance(), noOpenGLFormat());
    Figure figure = drawingFigure(300, 80);
    const QImage gpu =
        render.renderDrawingSegmentToPixmap(figure, figure.segments.front(), 256).toImage();
    const QImage painter =
        unshown.renderDrawingSegmentToPixmap(figure, figure.segments.front(), 256).toImage();
    // Has to hold before the loops, which take their limits from one image and read both.
    ASSERT_EQ(gpu.size(), painter.size());
    int both = 0, either = 0;
    for (int y = 0; y < gpu.height(); ++y)
        for (int x = 0; x < gpu.width(); ++x) {
            // Red is 45 on the backdrop and 240 in the ink, so 150 splits an edge pixel at roughly
            // half coverage.
            const bool a = qRed(gpu.pixel(x, y)) > 150;
            const bool b = qRed(painter.pixel(x, y)) > 150;
            both += a && b;
            either += a || b;
        }
    // Two blank pictures would agree perfectly, so some ink is required before the overlap is
    // divided by the union.
    ASSERT_GT(either, 100);
    EXPECT_GT(double(both) / either, 0.85);
    savePicture(gpu, "segment-preview-gpu");
}

TEST(OffscreenPreviews, BrushPickerPreviewsFillTheirSize) {
    StandaloneRender render(Director::instance());
    ASSERT_TRUE(render.renderer.ensureGLInitialized());
    struct Case {
        const char* name;
        int brushIndex;
        QSize size, expected;
        bool inked;
    };
    for (const Case& c : {Case{"plain ink", 0, {160, 48}, {160, 48}, true},
                          Case{"stamp brush", 100, {160, 48}, {160, 48}, true},
                          Case{"empty size", 0, {0, 0}, {1, 1}, false}}) {
        SCOPED_TRACE(c.name);
        const QPixmap pixmap =
            render.renderStrokeBrushPickerPreview(StrokeBrushSettings(c.brushIndex), ink, c.size);
        // The size must match exactly; an empty request still gives a 1 by 1 pixmap instead of a
        // null one.
        ASSERT_EQ(pixmap.size(), c.expected);
        if (c.inked) {
            EXPECT_GT(inkedPixels(pixmap.toImage(), Qt::transparent), 20);
        }
    }
    // The brush panel asks the Director, which hands the request to its renderer.
    Director* hub = Director::instance();
    // The Director is shared by the whole process while the renderer here is a local object, so
    // the earlier renderer is remembered and put back before this one goes out of scope.
    OffscreenRender* previous = hub->exports().offscreen();
    hub->exports().installRender(&render);
    const QPixmap forwarded = hub->toolSettings().renderStrokeBrushPickerPreview(
        StrokeBrushSettings(0), ink, QSize(90, 30));
    hub->exports().installRender(nullptr);
    EXPECT_TRUE(hub->toolSettings()
                    .renderStrokeBrushPickerPreview(StrokeBrushSettings(0), ink, QSize(90, 30))
                    .isNull())
        << "the panel paints its own without a renderer";
    hub->exports().installRender(previous);
    EXPECT_EQ(forwarded.size(), QSize(90, 30));
    EXPECT_GT(inkedPixels(forwarded.toImage(), Qt::transparent), 20);
}

} // namespace
