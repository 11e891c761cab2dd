// The frame renderer draws with no canvas: built on a bare GL widget, it
// paints a segment's strokes and a figure's brushed limbs as the canvas's
// own renderer paints them, and walks a frame's layers as the canvas does.
#include "GLCanvasFixture.h"
#include "canvas/CanvasTestSupport.h"

#include "core/Director.h"
#include "core/DisplayService.h"
#include "core/frames/FrameService.h"
#include "geometry/FigureFixtures.h"
#include "geometry/Utilities.h"
#include "model/DrawingStroke.h"
#include "model/Figure.h"
#include "model/Layer.h"
#include "render/CanvasDrawing.h"
#include "render/FrameRenderer.h"
#include "render/LayerWalk.h"
#include "render/SegmentStrokes.h"

#include <gtest/gtest.h>

#include <cmath>

using fixtures::figureAt;
using fixtures::limb;
using fixtures::strokeThrough;

namespace {

const QSize pictureSize(200, 120);

// What the renderer's passes would ask of a canvas: there is none.
class NoCanvas final : public CanvasDrawing {
public:
    void initGL() override {}
    std::optional<FigureFxResultKey> figureFxResultKey(QPainter&, Figure&) override {
        return std::nullopt;
    }
    std::optional<FigureFxResultKey> keptLayerResultKey(QPainter&, int, int, const LayerFxResolved&,
                                                        QRect&) override {
        return std::nullopt;
    }
};

// A frame renderer of its own, on a widget that is no canvas.
struct BareFrameRenderer {
    QOpenGLWidget widget;
    FrameSurface surface{widget};
    FrameView view;
    Hub* hub = Director::instance();
    NoCanvas canvas;
    CanvasRenderer renderer{surface, view, hub, canvas};
    FrameRenderer frame{renderer, view, hub, canvas};
};

// One limb of thickness 12 across the picture, painted with the brush; with
// strokes, it holds two wavy strokes in scene coordinates instead.
Figure brushedFigure(int brush, bool strokes) {
    Segment segment = limb(1, -1, 120, 0);
    for (double y : {-20.0, 20.0}) {
        std::vector<QPointF> points;
        for (int i = 0; i <= 12; ++i)
            points.push_back({-60.0 + 10 * i, y + 12 * std::sin(i * 0.6)});
        if (strokes)
            segment.drawingStrokes.push_back(strokeThrough(points, 10, QString::number(y)));
    }
    segment.updateAngleAndLength();
    Figure figure = figureAt(QPointF(-60, 0), {segment}, 1.0, 12);
    figure.setColor(QColor(20, 60, 160));
    figure.brush = StrokeBrushSettings(brush);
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

// A figure with no segments: its filled outline, or its text.
Figure fillFigure() {
    Figure figure;
    figure.id = 12;
    figure.fillUnionPath.addEllipse(QPointF(0, 0), 50, 30);
    figure.setFillColor(QColor(200, 80, 40));
    return figure;
}

Figure textFigure() {
    Figure figure;
    figure.id = 13;
    figure.location = QPointF(-60, 10);
    figure.setText(QStringLiteral("Frame"));
    figure.setColor(QColor(30, 30, 30));
    return figure;
}

// A line limb with a filled, outlined ellipse on its end.
Figure limbAndDisc() {
    Segment line = limb(1, -1, 90, 0);
    line.updateAngleAndLength();
    Segment disc = limb(2, 1, 0, 50);
    disc.type = Segment::Ellipse;
    disc.updateAngleAndLength();
    disc.filled = true;
    disc.setFillColor(QColor(40, 160, 60));
    Figure figure = figureAt(QPointF(-60, -20), {line, disc}, 1.0, 8);
    figure.setColor(QColor(160, 30, 30));
    for (Segment& segment : figure.segments)
        segment.shape = Utilities::instance().segmentPath(figure, segment);
    return figure;
}

// A walk of each layer's key as it stands; one layer may show a yellow
// square of the caller's own in place of its figures.
class KeyFigures final : public LayerWalkHooks {
public:
    std::vector<Figure> layerFigures(int frame, int layer) override {
        return Director::instance()->frames().getFiguresAt(frame, layer);
    }
    bool showsOwnPicture(int layer) const override { return layer == ownPictureLayer; }
    void drawOwnPicture(QPainter& painter, int) override {
        painter.fillRect(QRectF(-90, -50, 30, 30), Qt::yellow);
    }
    int ownPictureLayer = -1;
};

} // namespace

TEST(FrameRenderer, DrawsWholeFiguresWithNoCanvasAsTheCanvasDoes) {
    Viewer canvas;
    BareFrameRenderer bare;
    Figure outlined = limbAndDisc();
    outlined.setText(QStringLiteral("Frame"));
    outlined.setStrokeText(true);
    outlined.setTextStrokeWidth(4);
    Figure translucent = limbAndDisc();
    translucent.setColor(QColor(160, 30, 30, 200));
    struct Case {
        const char* name;
        Figure figure;
        // Through the figure's preparation, where a translucent figure is
        // drawn alone and laid on as one picture.
        bool prepared;
    };
    const Case cases[] = {
        {"limb and disc", limbAndDisc(), false},
        {"text-stroke outline", outlined, false},
        {"translucent, prepared", translucent, true},
    };
    DisplayService& display = Director::instance()->display();
    const bool highQuality = display.highQuality;
    display.highQuality = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto draw = [&](FrameRenderer& renderer) {
            Figure figure = c.figure;
            renderer.handleLists.clear();
            return paint([&](QPainter& painter) {
                if (c.prepared)
                    renderer.figurePass.prepareDrawFigure(painter, figure, false, 0, true, false);
                else
                    renderer.figurePass.drawFigure(painter, figure, false, true, false, false, -1);
            });
        };
        const QImage alone = draw(bare.frame);
        EXPECT_GT(covered(alone), 400);
        EXPECT_EQ(alone, draw(canvas.frameRenderer));
    }
    display.highQuality = highQuality;
}

TEST(FrameRenderer, DrawsWithNoCanvasWhatTheCanvasDraws) {
    Viewer canvas;
    BareFrameRenderer bare;
    enum class Draw { Strokes, Limbs, Fill, Text };
    struct Case {
        const char* name;
        Figure figure;
        Draw draw;
    };
    // Solid, texture and stamp brushes; the stamps take their dabs from the
    // scene's stamp layouts.
    const Case cases[] = {
        {"solid strokes", brushedFigure(0, true), Draw::Strokes},
        {"texture strokes", brushedFigure(3, true), Draw::Strokes},
        {"stamp strokes", brushedFigure(100, true), Draw::Strokes},
        {"plain limb", brushedFigure(-1, false), Draw::Limbs},
        {"texture limb", brushedFigure(3, false), Draw::Limbs},
        {"stamp limb", brushedFigure(100, false), Draw::Limbs},
        {"fill", fillFigure(), Draw::Fill},
        {"text", textFigure(), Draw::Text},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto draw = [&](FrameRenderer& renderer) {
            Figure figure = c.figure;
            return paint([&](QPainter& painter) {
                switch (c.draw) {
                case Draw::Strokes: {
                    SegmentStrokeContext context;
                    context.fallbackColour = figure.effectiveColor();
                    renderer.drawSegmentStrokes(painter, figure, figure.segments.front(), context);
                    break;
                }
                case Draw::Limbs:
                    renderer.drawBrushedLimbs(painter, figure, QColor(20, 60, 160), false, -1);
                    break;
                case Draw::Fill:
                    renderer.drawFigureFill(painter, figure);
                    break;
                case Draw::Text:
                    renderer.drawFigureText(painter, figure, 1.0, false);
                    break;
                }
            });
        };
        const QImage alone = draw(bare.frame);
        EXPECT_GT(covered(alone), 200);
        EXPECT_EQ(alone, draw(canvas.frameRenderer));
        // How far it paints, as the canvas measures it.
        EXPECT_EQ(bare.frame.figureBounds(c.figure, false),
                  canvas.frameRenderer.figureBounds(c.figure, false));
    }
}

TEST(FrameRenderer, WalksAFramesLayersWithNoCanvasAsTheCanvasDoes) {
    Director* hub = Director::instance();
    // Red under blue where they overlap, green on a layer between them.
    setUpLayers(*hub, {{{0, {discFigure(1, QPointF(-20, 0), 40, Qt::red)}}},
                       {{0, {discFigure(2, QPointF(0, 0), 40, Qt::green)}}},
                       {{0, {discFigure(3, QPointF(20, 0), 40, Qt::blue)}}}});
    Viewer canvas;
    canvas.hub = hub;
    canvas.frameView.viewCenter = QPointF(pictureSize.width() / 2, pictureSize.height() / 2);
    BareFrameRenderer bare;
    bare.view = canvas.frameView;
    const auto walk = [&](KeyFigures& hooks, int layer) {
        return renderWithPainter(pictureSize, [&](QPainter& painter) {
            bare.renderer.applyViewTransform(painter, false);
            LayerWalkPass pass;
            pass.firstLayer = std::max(layer, 0);
            pass.endLayer = layer < 0 ? -1 : layer + 1;
            bare.frame.layerWalk.drawLayers(painter, pass, hooks);
        });
    };
    const auto at = [](const QImage& image, QPointF scene) {
        return image.pixel(
            (scene + QPointF(pictureSize.width() / 2, pictureSize.height() / 2)).toPoint());
    };
    const QPointF redOnly(-50, 0), greenOver(-20, 30), middle(10, 0), square(-75, -35);
    hub->layers[1].visible = false;
    KeyFigures keys;
    struct Case {
        const char* name;
        int layer;
        int ownPictureLayer;
        bool red, green, blue, yellow;
    };
    const Case cases[] = {
        {"every layer, one hidden", -1, -1, true, false, true, false},
        {"one layer", 0, -1, true, false, false, false},
        {"a hidden layer alone", 1, -1, false, false, false, false},
        // An opaque picture of the caller's own hides the layers below it.
        {"own picture", -1, 1, false, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hub->layers[1].visible = c.ownPictureLayer == 1;
        keys.ownPictureLayer = c.ownPictureLayer;
        const QImage drawn = walk(keys, c.layer);
        EXPECT_EQ(colourNear(at(drawn, redOnly), Qt::red, 10), c.red);
        EXPECT_EQ(colourNear(at(drawn, greenOver), Qt::green, 10), c.green);
        EXPECT_EQ(colourNear(at(drawn, middle), Qt::blue, 10), c.blue);
        EXPECT_EQ(colourNear(at(drawn, square), Qt::yellow, 10), c.yellow);
        if (c.ownPictureLayer < 0) {
            const QImage shown = renderWithPainter(pictureSize, [&](QPainter& painter) {
                canvas.drawFrame(0, painter, false, c.layer);
            });
            EXPECT_EQ(differingPixels(drawn, shown), 0) << "as the canvas draws the frame";
        }
    }
    // The next test finds an empty scene.
    hub->resetScene(1920, 1080);
}
