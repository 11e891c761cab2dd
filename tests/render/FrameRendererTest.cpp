// The frame renderer draws with no canvas: built on a bare GL widget, it
// paints a segment's strokes and a figure's brushed limbs as the canvas's
// own renderer paints them.
#include "GLCanvasFixture.h"

#include "core/Director.h"
#include "geometry/FigureFixtures.h"
#include "geometry/Utilities.h"
#include "model/DrawingStroke.h"
#include "model/Figure.h"
#include "render/CanvasDrawing.h"
#include "render/FrameRenderer.h"
#include "render/SegmentStrokes.h"

#include <gtest/gtest.h>

#include <cmath>

using fixtures::limb;
using fixtures::strokeThrough;

namespace {

const QSize pictureSize(200, 120);

// What the renderer's passes would ask of a canvas: there is none.
class NoCanvas final : public CanvasDrawing {
public:
    void initGL() override {}
    void drawFigure(QPainter&, Figure&, bool, bool, bool, bool, int) override {}
    void drawMaskPasses(const std::function<void()>& passes) override { passes(); }
};

// A frame renderer of its own, on a widget that is no canvas.
struct BareFrameRenderer {
    QOpenGLWidget widget;
    FrameSurface surface{widget};
    FrameView view;
    Hub* hub = Director::instance();
    NoCanvas canvas;
    CanvasRenderer renderer{surface, view, hub, canvas};
    FrameRenderer frame{renderer, view, hub};
};

Figure strokeFigure(int brush) {
    Segment segment = limb(1, -1, 0, 40);
    for (double y : {-20.0, 20.0}) {
        std::vector<QPointF> points;
        for (int i = 0; i <= 12; ++i)
            points.push_back({-60.0 + 10 * i, y + 12 * std::sin(i * 0.6)});
        segment.drawingStrokes.push_back(strokeThrough(points, 10, QString::number(y)));
    }
    Figure figure;
    figure.id = 11;
    figure.thickness = 10;
    figure.segments = {segment};
    figure.setColor(QColor(20, 60, 160));
    figure.brush = StrokeBrushSettings(brush);
    return figure;
}

// One limb of thickness 12 across the picture, painted with its brush.
Figure limbFigure(int brush) {
    Segment segment;
    segment.id = 1;
    segment.dx = 120;
    segment.updateAngleAndLength();
    Figure figure;
    figure.id = 8;
    figure.location = QPointF(-60, 0);
    figure.thickness = 12;
    figure.brush = StrokeBrushSettings(brush);
    figure.segments = {segment};
    figure.segments.front().shape = Utilities::instance().segmentPath(figure, segment);
    return figure;
}

QImage paint(const std::function<void(QPainter&)>& draw) {
    return renderWithPainter(pictureSize, [&](QPainter& painter) {
        painter.translate(pictureSize.width() / 2, pictureSize.height() / 2);
        draw(painter);
    });
}

int covered(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 128;
    return count;
}

} // namespace

TEST(FrameRenderer, DrawsWithNoCanvasWhatTheCanvasDraws) {
    Viewer canvas;
    BareFrameRenderer bare;
    struct Case {
        const char* name;
        Figure figure;
        bool strokes;
    };
    // Solid, texture and stamp brushes; the stamps take their dabs from the
    // scene's stamp layouts.
    const Case cases[] = {
        {"solid strokes", strokeFigure(0), true},   {"texture strokes", strokeFigure(3), true},
        {"stamp strokes", strokeFigure(100), true}, {"plain limb", limbFigure(-1), false},
        {"texture limb", limbFigure(3), false},     {"stamp limb", limbFigure(100), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto draw = [&](FrameRenderer& renderer) {
            Figure figure = c.figure;
            return paint([&](QPainter& painter) {
                if (!c.strokes) {
                    renderer.drawBrushedLimbs(painter, figure, QColor(20, 60, 160), false, -1);
                    return;
                }
                SegmentStrokeContext context;
                context.fallbackColour = figure.effectiveColor();
                renderer.drawSegmentStrokes(painter, figure, figure.segments.front(), context);
            });
        };
        const QImage alone = draw(bare.frame);
        EXPECT_GT(covered(alone), 200);
        EXPECT_EQ(alone, draw(canvas.frameRenderer));
    }
}
