#include "CanvasTestSupport.h"
#include "TestEnvironment.h"

#include "tools/PenTool.h"

#include <QCoreApplication>
#include <QDir>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QColor red(220, 30, 30);
const QColor green(30, 200, 30);
const QColor blue(30, 30, 220);

::testing::AssertionResult near(QRgb pixel, const QColor& colour, int tolerance = 12) {
    if (std::abs(qRed(pixel) - colour.red()) <= tolerance &&
        std::abs(qGreen(pixel) - colour.green()) <= tolerance &&
        std::abs(qBlue(pixel) - colour.blue()) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << qRed(pixel) << ", " << qGreen(pixel)
                                         << ", " << qBlue(pixel) << ")";
}

// A key at every frame from 0 to 9: no in-between to compute.
std::map<int, std::vector<Figure>> heldDisc(int id, QPointF centre, QColor colour) {
    std::map<int, std::vector<Figure>> keys;
    for (int frame = 0; frame < 10; ++frame)
        keys[frame] = {discFigure(id, centre, 160, colour)};
    return keys;
}

// Three layers of discs: red on the left (frames 0 to 9), green in the middle
// on the current layer (frame 0 only) and blue on the right (frames 0 to 9).
std::vector<std::map<int, std::vector<Figure>>> threeLayers() {
    return {heldDisc(1, {-500, 0}, red), {{0, {discFigure(2, {0, 0}, 160, green)}}},
            heldDisc(3, {500, 0}, blue)};
}

class CanvasPaint : public ::testing::Test {
protected:
    void SetUp() override {
        director = Director::instance();
        setUpLayers(*director, threeLayers());
        director->currentLayer = 1;
        director->showOverlays = false;
        director->showPrevOnions = false;
        director->showNextOnions = false;
        ready = showCanvas(viewer, QSize(640, 400));
    }
    void TearDown() override {
        director->playing = false;
        director->editingClip = false;
        director->clipEditStack.clear();
        director->characterWorkspaceActive = false;
    }

    // Paints until the onion composite is complete, then reads the picture.
    QImage paintSettled() {
        for (int i = 0; i < 20; ++i) {
            paintCanvas(viewer);
            QCoreApplication::processEvents();
            if (viewer.onionCacheValid)
                break;
        }
        paintCanvas(viewer);
        return readCanvas(viewer);
    }
    QRgb at(const QImage& image, QPointF scenePoint) {
        const QPointF widget = viewer.screenToScenePoint(scenePoint);
        return image.pixel(int(widget.x()), int(widget.y()));
    }

    Director* director = nullptr;
    Viewer viewer;
    bool ready = false;
};

TEST_F(CanvasPaint, LayersShowThroughTheCompositeAndTheCurrentLayerLive) {
    ASSERT_TRUE(ready);
    const QImage image = paintSettled();
    EXPECT_TRUE(viewer.onionCacheValid);
    EXPECT_TRUE(near(at(image, {-500, 0}), red)) << qRed(at(image, {-500, 0}));
    EXPECT_TRUE(near(at(image, {0, 0}), green));
    EXPECT_TRUE(near(at(image, {500, 0}), blue));
    // The editable figure of the current layer left its origin handle.
    ASSERT_EQ(viewer.handleLists.figureOriginHandles.size(), 1u);
    EXPECT_EQ(viewer.handleLists.figureOriginHandles.front(), QPointF(0, -160));
}

TEST_F(CanvasPaint, ALayerPastItsEndIsSkipped) {
    ASSERT_TRUE(ready);
    director->playhead = 5;
    director->displayedFrame = 5;
    const QImage image = paintSettled();
    EXPECT_TRUE(near(at(image, {-500, 0}), red));
    EXPECT_FALSE(near(at(image, {0, 0}), green, 40));
    EXPECT_TRUE(near(at(image, {500, 0}), blue));
    // A brush tool draws on an empty frame, but not past the layer's end.
    director->activeTool = 4;
    EXPECT_FALSE(near(at(paintSettled(), {0, 0}), green, 40));
    director->activeTool = 0;
}

TEST_F(CanvasPaint, OutsideTheCameraIsDimmedFullyWhilePlaying) {
    ASSERT_TRUE(ready);
    const QPointF outside(4, 4);
    paintCanvas(viewer);
    const QRgb idle = readCanvas(viewer).pixel(outside.toPoint());
    EXPECT_TRUE(near(idle, QColor(35, 35, 35), 2));

    director->showOverlays = true;
    paintCanvas(viewer);
    EXPECT_TRUE(near(readCanvas(viewer).pixel(outside.toPoint()), QColor(26, 26, 26), 3));

    director->playing = true;
    paintCanvas(viewer);
    const QImage playing = readCanvas(viewer);
    EXPECT_TRUE(near(playing.pixel(outside.toPoint()), QColor(20, 20, 20), 2));
    // Playback draws every layer directly.
    EXPECT_TRUE(near(at(playing, {0, 0}), green));
    EXPECT_TRUE(near(at(playing, {500, 0}), blue));
}

TEST_F(CanvasPaint, ThePenToolShowsItsUnfinishedPath) {
    ASSERT_TRUE(ready);
    auto* pen = dynamic_cast<PenTool*>(director->toolObject(17));
    ASSERT_TRUE(pen);
    director->activeTool = 17;
    ToolColorSlot& slot = director->toolColorSlot(PenSlot);
    slot.thickness = 24;
    slot.color = blue;
    slot.filled = true;
    slot.fill.paint = GradientData::fromColor(red);
    const auto node = [](QPointF p) { return PenNode{p, p, p}; };
    pen->nodes = {node({-600, -350}), node({600, -350})};
    pen->pointerPosition = QPointF(600, -350);
    const QImage open = paintSettled();
    EXPECT_TRUE(near(at(open, {0, -350}), blue)) << "the path between the anchors";
    EXPECT_TRUE(near(at(open, {-600, -350}), QColor(255, 160, 40))) << "an anchor";

    // A closed path is filled with the pen's fill.
    pen->nodes = {node({-600, -450}), node({600, -450}), node({0, 450})};
    pen->closing = true;
    EXPECT_TRUE(near(at(paintSettled(), {0, -200}), red));
    pen->clearPath();
    director->activeTool = 0;
}

TEST_F(CanvasPaint, TheBackdropHidesTheEditedClip) {
    ASSERT_TRUE(ready);
    // The green figure shows clip 7 on a second segment.
    std::vector<Layer> timeline = director->layers;
    Segment host;
    host.id = 2;
    host.segGroupId = 7;
    timeline[1].frames[0].figures[0].segments.push_back(host);
    ClipEditContext context;
    context.layers = timeline;
    context.currentLayer = 1;
    director->clipEditStack = {context};
    director->editingClip = true;
    director->editingClipId = 7;
    director->clipEditSceneContextShown = true;
    director->clipEditSceneContextOpacity = 100;
    setUpLayers(*director, {{{0, {discFigure(9, {0, 300}, 60, QColor(240, 200, 0))}}}});
    director->editingClip = true;
    director->editingClipId = 7;
    director->clipEditStack = {context};
    viewer.invalidateClipBackdrop();

    const QImage image = paintSettled();
    EXPECT_TRUE(near(at(image, {-500, 0}), red));
    EXPECT_TRUE(near(at(image, {500, 0}), blue));
    EXPECT_FALSE(near(at(image, {0, 0}), green, 40));
    EXPECT_TRUE(near(at(image, {0, 300}), QColor(240, 200, 0)));
    // Figures drawn into the backdrop leave no handles on the canvas.
    ASSERT_EQ(viewer.handleLists.figureOriginHandles.size(), 1u);
    EXPECT_EQ(viewer.handleLists.figureOriginHandles.front(), QPointF(0, 240));
}

// Onion skins of a layer whose disc moves right by 100 each frame, over two
// other layers.
class OnionSkins : public CanvasPaint {
protected:
    void SetUp() override {
        CanvasPaint::SetUp();
        std::map<int, std::vector<Figure>> moving;
        for (int frame = 0; frame < 5; ++frame)
            moving[frame] = {discFigure(2, {-200.0 + 100 * frame, -250}, 60, green)};
        auto layers = threeLayers();
        layers[1] = moving;
        layers.push_back(layers[2]);
        setUpLayers(*director, layers);
        director->currentLayer = 1;
        director->playhead = 2;
        director->onionSourceMode = 1;
        director->onionColorMode = 0;
        director->prevOnionCount = 2;
        director->nextOnionCount = 2;
        director->showPrevOnions = true;
        director->showNextOnions = true;
        director->prevOnionOpacity = {0.5f, 0.35f, 0.22f, 0.14f, 0.08f};
        director->prevOnionSlotOn = {true, true, true, true, true};
        director->nextOnionSlotOn = {true, true, true, true, true};
        paintCanvas(viewer); // fits the view
        viewer.invalidateOnionSkins();
    }
    bool renderStep(int budget) {
        QImage unused(1, 1, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&unused);
        viewer.makeCurrent();
        const bool complete =
            viewer.renderOnionSkins(painter, director->playhead, 1, false, budget);
        viewer.doneCurrent();
        return complete;
    }
    int onionAlphaAt(QPointF scenePoint) {
        viewer.makeCurrent();
        const QImage image = viewer.onionFbo->toImage();
        viewer.doneCurrent();
        const QPointF widget = viewer.screenToScenePoint(scenePoint);
        return qAlpha(image.pixel(int(widget.x()), int(widget.y())));
    }
};

TEST_F(OnionSkins, RenderOneLayerFrameAPaintUntilComplete) {
    ASSERT_TRUE(ready);
    // Three other layers, two previous and two next frames: seven renders.
    for (int call = 1; call <= 7; ++call)
        EXPECT_FALSE(renderStep(1)) << call;
    EXPECT_TRUE(renderStep(1));
    EXPECT_TRUE(viewer.onionHasFront);
    // The nearest previous frame at its slot opacity, over the farther one.
    EXPECT_NEAR(onionAlphaAt({-100, -250}), 128, 6);
    // Budget 3 needs three calls.
    viewer.invalidateOnionSkins();
    EXPECT_FALSE(renderStep(3));
    EXPECT_FALSE(renderStep(3));
    EXPECT_TRUE(renderStep(3));
}

TEST_F(OnionSkins, TheLayerOpacityScalesTheSkinsOutsideClipEdits) {
    ASSERT_TRUE(ready);
    director->nextOnionCount = 0;
    director->prevOnionCount = 1;
    director->layers[1].fxKeys[0].stackOpacity = 0.4;
    while (!renderStep(5)) {
    }
    EXPECT_NEAR(onionAlphaAt({-100, -250}), 51, 5); // 0.5 x 0.4
    director->editingClip = true;
    viewer.invalidateOnionSkins();
    while (!renderStep(5)) {
    }
    EXPECT_NEAR(onionAlphaAt({-100, -250}), 128, 6);
}

TEST_F(OnionSkins, APictureOfThePaintedCanvas) {
    ASSERT_TRUE(ready);
    director->playhead = 3;
    director->displayedFrame = 3;
    const QImage image = paintSettled();
    image.save(QDir(pictureFolder()).filePath(QStringLiteral("canvas-onion-skins.png")));
    // Previous frames in the previous tint, the next one in the next tint.
    const QRgb previous = at(image, {0, -250});
    EXPECT_GT(qRed(previous), qBlue(previous));
    const QRgb next = at(image, {200, -250});
    EXPECT_GT(qGreen(next), qRed(next));
    EXPECT_TRUE(near(at(image, {100, -250}), green));
}

} // namespace
