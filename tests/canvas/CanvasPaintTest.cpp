#include "CanvasTestSupport.h"
#include "core/SceneNotices.h"
#include "geometry/Utilities.h"

#include "TestEnvironment.h"
#include "core/DisplayService.h"
#include "core/ToolService.h"
#include "core/ToolSettingsService.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/clips/CharacterService.h"
#include "core/clips/ClipService.h"
#include "core/figures/SelectionService.h"
#include "core/figures/StyleService.h"
#include "core/frames/FrameService.h"
#include "core/frames/PlaybackService.h"
#include "stopmotion/StopMotionHost.h"
#include "stopmotion/StopMotionSession.h"
#include "tools/PenTool.h"

#include <QCoreApplication>
#include <QDir>
#include <QPainter>
#include <QScopeGuard>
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
    return ::testing::AssertionFailure()
           << "pixel (" << qRed(pixel) << ", " << qGreen(pixel) << ", " << qBlue(pixel) << ")";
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
    return {heldDisc(1, {-500, 0}, red),
            {{0, {discFigure(2, {0, 0}, 160, green)}}},
            heldDisc(3, {500, 0}, blue)};
}

class CanvasPaint : public ::testing::Test {
protected:
    void SetUp() override {
        hub = Director::instance();
        setUpLayers(*hub, threeLayers());
        hub->currentLayer = 1;
        hub->display().showOverlays = false;
        hub->display().showPrevOnions = false;
        hub->display().showNextOnions = false;
        ready = showCanvas(viewer, QSize(640, 400));
    }
    void TearDown() override {
        hub->playback().playing = false;
        hub->clips().clipEditActive = false;
        hub->clips().clipEditStack.clear();
        hub->characterCommands().characterWorkspaceActive = false;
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
    // A pixel within one of the point is nearly black.
    bool darkAround(const QImage& image, QPointF scenePoint) {
        const QPoint p = viewer.screenToScenePoint(scenePoint).toPoint();
        for (int dy = -1; dy <= 1; ++dy)
            if (qGray(image.pixel(p + QPoint(0, dy))) < 170)
                return true;
        return false;
    }
    QRgb at(const QImage& image, QPointF scenePoint) {
        const QPointF widget = viewer.screenToScenePoint(scenePoint);
        return image.pixel(int(widget.x()), int(widget.y()));
    }

    Director* hub = nullptr;
    Viewer viewer;
    bool ready = false;
};

// A figure edited on the current key leaves the onion skins of the keys around
// it as they were; an edit of a key they show brings them back changed.
TEST_F(CanvasPaint, AnEditKeepsTheOnionSkinsOfKeysItDidNotTouch) {
    ASSERT_TRUE(ready);
    setUpLayers(*hub, {{{0, {discFigure(1, {-500, 0}, 120, red)}},
                        {10, {discFigure(2, {0, 0}, 120, green)}},
                        {20, {discFigure(3, {500, 0}, 120, blue)}}}});
    DisplayService& display = hub->display();
    display.onionSourceMode = 0;
    display.onionColorMode = 1;
    display.showPrevOnions = display.showNextOnions = true;
    display.prevOnionCount = display.nextOnionCount = 1;
    hub->currentLayer = 0;
    hub->playback().playhead = hub->playback().currentKey = 10;
    const QImage before = paintSettled();
    ASSERT_TRUE(viewer.onionCacheValid);

    hub->selection().selectedFigureIds = {2};
    hub->selection().selectedFrames = {10};
    hub->styles().setColor(QColor(230, 200, 30));
    EXPECT_TRUE(viewer.onionCacheValid) << "keys 0 and 20 are as they were";
    const QImage edited = paintSettled();
    EXPECT_EQ(at(edited, {-500, 0}), at(before, {-500, 0}));
    EXPECT_EQ(at(edited, {500, 0}), at(before, {500, 0}));
    EXPECT_TRUE(near(at(edited, {0, 0}), QColor(230, 200, 30)));

    hub->selection().selectedFigureIds = {3};
    hub->selection().selectedFrames = {20};
    hub->styles().setColor(QColor(30, 200, 200));
    EXPECT_FALSE(viewer.onionCacheValid) << "key 20 is an onion skin";
    const QImage again = paintSettled();
    EXPECT_NE(at(again, {500, 0}), at(before, {500, 0}));
    EXPECT_EQ(at(again, {-500, 0}), at(before, {-500, 0}));

    display.onionSourceMode = 1;
    display.onionColorMode = 0;
    display.showPrevOnions = display.showNextOnions = false;
}

TEST_F(CanvasPaint, LayersShowThroughTheCompositeAndTheCurrentLayerLive) {
    ASSERT_TRUE(ready);
    const QImage image = paintSettled();
    EXPECT_TRUE(viewer.onionCacheValid);
    EXPECT_TRUE(near(at(image, {-500, 0}), red)) << qRed(at(image, {-500, 0}));
    EXPECT_TRUE(near(at(image, {0, 0}), green));
    EXPECT_TRUE(near(at(image, {500, 0}), blue));
    // The editable figure of the current layer left its origin handle.
    ASSERT_EQ(viewer.frameRenderer.handleLists.figureOriginHandles.size(), 1u);
    EXPECT_EQ(viewer.frameRenderer.handleLists.figureOriginHandles.front(), QPointF(0, -160));
}

// The other layers are drawn into a multisampled scratch target: a fill
// whose outline the painter cannot take for convex (a tapered limb's) keeps
// its shape there, above and below the current layer alike.
TEST_F(CanvasPaint, OtherLayersKeepTheShapesOfTheirFills) {
    ASSERT_TRUE(ready);
    Segment limb;
    limb.id = 1;
    limb.type = Segment::Line;
    limb.dx = 240;
    limb.dy = 240;
    limb.updateAngleAndLength();
    limb.thickness = 30;
    limb.setTaperStart(0.2);
    Figure figure;
    figure.id = 7;
    figure.location = QPointF(380, -120);
    figure.setColor(blue);
    figure.segments = {limb};
    figure.segments.front().shape = Utilities::instance().segmentPath(figure, limb);
    for (auto& [frame, key] : hub->layers[2].frames)
        key.figures = {figure};
    tellSceneFramesChanged();
    for (int current : {1, 0}) {
        hub->currentLayer = current;
        viewer.invalidateOnionSkins();
        const QImage image = paintSettled();
        EXPECT_TRUE(near(at(image, {500, 0}), blue)) << "the limb's middle, layer " << current;
        // Inside the limb's bounding square, well off the limb.
        for (const QPointF off : {QPointF(590, -90), QPointF(410, 90)})
            EXPECT_FALSE(near(at(image, off), blue)) << off.x() << " layer " << current;
    }
}

// The composite of the layers above the current one is made only once such
// a layer is drawn, and the composites carry no depth or stencil.
TEST_F(CanvasPaint, TheLayersAboveGetTheirCompositeOnlyWhenThereAreAny) {
    ASSERT_TRUE(ready);
    hub->currentLayer = 2;
    viewer.invalidateOnionSkins();
    const QImage top = paintSettled();
    EXPECT_FALSE(viewer.renderer.canvasTargets.onionFrontFbo) << "nothing above the top layer";
    EXPECT_TRUE(near(at(top, {-500, 0}), red));
    EXPECT_TRUE(near(at(top, {0, 0}), green));
    EXPECT_TRUE(near(at(top, {500, 0}), blue));
    ASSERT_TRUE(viewer.renderer.canvasTargets.onionFbo);
    EXPECT_EQ(viewer.renderer.canvasTargets.onionFbo->attachment(),
              QOpenGLFramebufferObject::NoAttachment);

    hub->currentLayer = 0;
    viewer.invalidateOnionSkins();
    const QImage bottom = paintSettled();
    ASSERT_TRUE(viewer.renderer.canvasTargets.onionFrontFbo);
    EXPECT_EQ(viewer.renderer.canvasTargets.onionFrontFbo->attachment(),
              QOpenGLFramebufferObject::NoAttachment);
    EXPECT_TRUE(near(at(bottom, {0, 0}), green)) << "drawn above the current layer";
    EXPECT_TRUE(near(at(bottom, {500, 0}), blue));
    EXPECT_TRUE(near(at(bottom, {-500, 0}), red));
}

// The scratch an onion render draws into goes once the composites are
// complete and idle; the composite still shows, and the next render makes
// the scratch again and draws the same picture.
TEST_F(CanvasPaint, TheOnionScratchGoesWhenIdleAndComesBackForTheNextRender) {
    ASSERT_TRUE(ready);
    const QImage first = paintSettled();
    ASSERT_TRUE(viewer.renderer.canvasTargets.onionScratchFbo);
    EXPECT_TRUE(viewer.onionScratchIdleTimer.isActive());

    viewer.onionProgress = 1;
    viewer.releaseOnionScratchTargets();
    EXPECT_TRUE(viewer.renderer.canvasTargets.onionScratchFbo)
        << "a composite being filled keeps it";
    EXPECT_TRUE(viewer.onionScratchIdleTimer.isActive());
    viewer.onionProgress = 0;

    viewer.releaseOnionScratchTargets();
    EXPECT_FALSE(viewer.renderer.canvasTargets.onionScratchFbo);
    EXPECT_FALSE(viewer.renderer.canvasTargets.onionScratchMsaaFbo);
    paintCanvas(viewer);
    EXPECT_EQ(readCanvas(viewer), first) << "the kept composite";
    EXPECT_FALSE(viewer.renderer.canvasTargets.onionScratchFbo);

    viewer.invalidateOnionSkins();
    EXPECT_EQ(paintSettled(), first) << "rendered again";
    EXPECT_TRUE(viewer.renderer.canvasTargets.onionScratchFbo);
    EXPECT_FALSE(viewer.renderer.canvasTargets.onionScratchMsaaFbo)
        << "a paint's renders draw into the widget's target";
}

// A frame change over one other layer draws it and completes the composite
// in the same paint: no second paint of the whole canvas follows.
TEST_F(CanvasPaint, OneOtherLayerCompletesInOnePaint) {
    ASSERT_TRUE(ready);
    hub->layers.pop_back();
    paintSettled();
    viewer.invalidateOnionSkins();
    paintCanvas(viewer);
    EXPECT_TRUE(viewer.onionCacheValid);
    EXPECT_FALSE(viewer.onionFollowUpQueued);
    EXPECT_TRUE(near(at(readCanvas(viewer), {-500, 0}), red));
}

// A stop-motion test shot takes the layers' place: the onion composite of
// the layers it hides waits until the shot is closed.
TEST_F(CanvasPaint, ATestShotRendersNoOnionCompositeUnderIt) {
    ASSERT_TRUE(ready);
    StopMotionSession* session = StopMotionSession::instance();
    StopMotionHost* host = StopMotionHost::instance();
    const auto restore = qScopeGuard([&] {
        host->clearTestShot();
        session->setWorkspaceActive(false);
    });
    const QColor amber(200, 120, 40);
    QImage shot(64, 36, QImage::Format_RGB32);
    shot.fill(amber);
    session->setWorkspaceActive(true);
    host->setTestShot(shot, QString());
    viewer.invalidateOnionSkins();
    const QImage shown = paintSettled();
    EXPECT_FALSE(viewer.onionCacheValid);
    EXPECT_FALSE(viewer.onionFollowUpQueued);
    for (const QPointF point : {QPointF(-500, 0), QPointF(0, 0), QPointF(500, 0)})
        EXPECT_TRUE(near(at(shown, point), amber, 2)) << point.x();

    host->clearTestShot();
    const QImage layers = paintSettled();
    EXPECT_TRUE(viewer.onionCacheValid);
    EXPECT_TRUE(near(at(layers, {-500, 0}), red));
    EXPECT_TRUE(near(at(layers, {500, 0}), blue));
}

TEST_F(CanvasPaint, ALayerPastItsEndIsSkipped) {
    ASSERT_TRUE(ready);
    hub->playback().playhead = 5;
    hub->playback().displayedFrame = 5;
    const QImage image = paintSettled();
    EXPECT_TRUE(near(at(image, {-500, 0}), red));
    EXPECT_FALSE(near(at(image, {0, 0}), green, 40));
    EXPECT_TRUE(near(at(image, {500, 0}), blue));
    // A brush tool draws on an empty frame, but not past the layer's end.
    hub->tools().activeTool = ToolId::Draw;
    EXPECT_FALSE(near(at(paintSettled(), {0, 0}), green, 40));
    hub->tools().activeTool = ToolId::Move;
}

TEST_F(CanvasPaint, OutsideTheCameraIsDimmedFullyWhilePlaying) {
    ASSERT_TRUE(ready);
    const QPointF outside(4, 4);
    paintCanvas(viewer);
    const QRgb idle = readCanvas(viewer).pixel(outside.toPoint());
    EXPECT_TRUE(near(idle, QColor(35, 35, 35), 2));

    hub->display().showOverlays = true;
    paintCanvas(viewer);
    EXPECT_TRUE(near(readCanvas(viewer).pixel(outside.toPoint()), QColor(26, 26, 26), 3));

    hub->playback().playing = true;
    paintCanvas(viewer);
    const QImage playing = readCanvas(viewer);
    EXPECT_TRUE(near(playing.pixel(outside.toPoint()), QColor(20, 20, 20), 2));
    // Playback draws every layer directly.
    EXPECT_TRUE(near(at(playing, {0, 0}), green));
    EXPECT_TRUE(near(at(playing, {500, 0}), blue));
}

TEST_F(CanvasPaint, ThePenToolShowsItsUnfinishedPath) {
    ASSERT_TRUE(ready);
    auto* pen = dynamic_cast<PenTool*>(hub->tools().toolObject(ToolId::Pen));
    ASSERT_TRUE(pen);
    hub->tools().activeTool = ToolId::Pen;
    ToolColorSlot& slot = hub->toolSettings().toolColorSlot(PenSlot);
    slot.thickness = 24;
    slot.color = blue;
    slot.filled = true;
    slot.fill.paint = GradientData::fromColor(red);
    const auto node = [](QPointF p) { return PenNode{p, p, p}; };
    pen->nodes = {node({-600, -350}), node({600, -350})};
    // The pointer rests on the last anchor: no rubber band bends the path.
    pen->pointerPosition = pen->hoverPoint = QPointF(600, -350);
    const QImage open = paintSettled();
    EXPECT_TRUE(near(at(open, {0, -350}), blue)) << "the path between the anchors";
    EXPECT_TRUE(near(at(open, {-600, -350}), QColor(255, 160, 40))) << "an anchor";

    // A closed path is filled with the pen's fill.
    pen->nodes = {node({-600, -450}), node({600, -450}), node({0, 450})};
    pen->closing = true;
    EXPECT_TRUE(near(at(paintSettled(), {0, -200}), red));
    pen->clearPath();
    hub->tools().activeTool = ToolId::Move;
}

// The tween tool's guide: the figure's path through its place now, a pull
// toward the pose it is blended to (green toward the next key, blue toward
// the previous one), none at zero; the blended place's dot grows with the amount.
TEST_F(CanvasPaint, TheTweenDragShowsItsGuide) {
    ASSERT_TRUE(ready);
    hub->tools().activeTool = ToolId::Tween;
    TweenDrag& drag = hub->canvasInput().tweenDrag;
    drag.tweenGuideShown = true;
    drag.prevKeyPosition = QPointF(-700, -400);
    drag.nextKeyPosition = QPointF(700, -400);
    drag.startFigure.location = QPointF(0, 400);
    const QColor green(100, 220, 120);
    const QColor blue(80, 160, 255);
    const auto pullTowardsNext = [&](const QImage& image) { return at(image, {175, 200}); };
    const auto pullTowardsPrevious = [&](const QImage& image) { return at(image, {-175, 200}); };

    drag.tweenAmount = 0.8;
    drag.tweenFigurePosition = QPointF(350, 0);
    QImage image = paintSettled();
    image.save(QDir(pictureFolder()).filePath(QStringLiteral("canvas-tween-guide.png")));
    EXPECT_TRUE(near(at(image, {350, 0}), green, 40));
    EXPECT_TRUE(near(pullTowardsNext(image), green, 40));
    EXPECT_FALSE(near(pullTowardsPrevious(image), green, 40));
    EXPECT_GT(qGray(at(image, {-700, -400})), 200) << "the previous key's dot";

    drag.tweenAmount = -0.5;
    drag.tweenFigurePosition = QPointF(-350, 0);
    image = paintSettled();
    EXPECT_TRUE(near(at(image, {-350, 0}), blue, 40));
    EXPECT_TRUE(near(pullTowardsPrevious(image), blue, 40));
    EXPECT_FALSE(near(pullTowardsNext(image), blue, 40));

    drag.tweenAmount = 0.0;
    drag.tweenFigurePosition = drag.startFigure.location;
    image = paintSettled();
    EXPECT_TRUE(near(at(image, {0, 400}), green, 40)) << "the figure keeps its dot";
    EXPECT_FALSE(near(pullTowardsNext(image), green, 40));

    drag = TweenDrag();
    image = paintSettled();
    EXPECT_FALSE(near(at(image, {0, 400}), green, 40));
    hub->tools().activeTool = ToolId::Move;
}

TEST_F(CanvasPaint, TheShapeBeingDraggedOutAndTheRubberBandShowBeforeTheRelease) {
    ASSERT_TRUE(ready);
    ToolColorSlot& slot = hub->toolSettings().toolColorSlot(SegmentSlot);
    slot.thickness = 30;
    slot.color = blue;
    slot.filled = true;
    slot.fill.paint = GradientData::fromColor(QColor(240, 200, 0));
    hub->tools().activeTool = ToolId::Shape;
    hub->tools().shapeKind = 1;
    hub->canvasInput().gestureStartPoint = QPointF(-400, -300);
    hub->canvasInput().gestureEndPoint = QPointF(400, 300);
    const QImage shape = paintSettled();
    EXPECT_TRUE(near(at(shape, {0, -300}), blue)) << "the outline";
    EXPECT_TRUE(near(at(shape, {200, 150}), QColor(240, 200, 0))) << "the fill";
    EXPECT_EQ(viewer.frameRenderer.handleLists.toolEndPoints,
              std::vector<QPointF>{QPointF(400, 300)});

    // A shape less than a unit wide draws nothing and records nothing.
    for (const auto& [end, drawn] :
         {std::pair{QPointF(-399.5, -260), false}, std::pair{QPointF(-399, -299), true}}) {
        hub->canvasInput().gestureEndPoint = end;
        paintCanvas(viewer);
        EXPECT_EQ(viewer.frameRenderer.handleLists.toolEndPoints.size(), drawn ? 1u : 0u)
            << end.x();
    }

    // With nothing selected, a selection drag shows its band.
    hub->tools().activeTool = ToolId::Move;
    hub->selection().selectedFigureIds.clear();
    hub->canvasInput().gestureEndPoint = QPointF(400, 300);
    const QImage band = paintSettled();
    EXPECT_TRUE(darkAround(band, {0, -300})) << "the band's edge";
    EXPECT_TRUE(near(at(band, {0, 0}), green)) << "its inside stays clear";
    hub->selection().selectedFigureIds = {2};
    EXPECT_FALSE(darkAround(paintSettled(), {0, -300})) << "not over a selection";
    hub->selection().selectedFigureIds.clear();

    // One picture of both for a person to look at.
    QImage both(shape.width() * 2, shape.height(), QImage::Format_RGB32);
    QPainter montage(&both);
    montage.drawImage(0, 0, shape);
    montage.drawImage(shape.width(), 0, band);
    montage.end();
    EXPECT_TRUE(both.save(QDir(pictureFolder()).filePath(QStringLiteral("canvas-shape-band.png"))));
    hub->canvasInput().gestureStartPoint = hub->canvasInput().gestureEndPoint = QPointF(-1, -1);
}

TEST_F(CanvasPaint, LinePreviewsTakeTheSelectedFiguresScale) {
    ASSERT_TRUE(ready);
    ToolColorSlot& slot = hub->toolSettings().toolColorSlot(SegmentSlot);
    slot.thickness = 3;
    slot.color = blue;
    hub->tools().activeTool = ToolId::Line;
    hub->canvasInput().gestureStartPoint = QPointF(-60, -300);
    hub->canvasInput().gestureEndPoint = QPointF(60, -300);
    paintCanvas(viewer);
    viewer.setZoom(8);
    viewer.updateViewCenter();
    viewer.viewOffset = QPointF(0, 300 * viewer.frameView.effectiveZoom);
    viewer.updateViewCenter();
    // The figure's width, whole units: 1.5 x 3 draws 4 wide.
    hub->layers[1].frames[0].figures[0].scale = 1.5;
    tellSceneFramesChanged();
    const auto coveredIn = [this](QColor colour) {
        paintCanvas(viewer);
        const QImage image = readCanvas(viewer);
        const QPoint middle = viewer.screenToScenePoint({0, -300}).toPoint();
        int covered = 0;
        for (int y = middle.y() - 40; y <= middle.y() + 40; ++y)
            covered += near(image.pixel(middle.x(), y), colour, 60) ? 1 : 0;
        return covered;
    };
    for (const auto& [selected, width] : {std::pair{false, 3.0}, std::pair{true, 4.0}}) {
        hub->selection().selectedFigureIds = selected ? std::vector<int>{2} : std::vector<int>{};
        EXPECT_NEAR(coveredIn(blue), width * viewer.frameView.effectiveZoom, 2.5) << selected;
    }
    // Inheriting, a plain segment lends its own colour and its thickness times
    // the figure's: 0.4 x 10 x 1.5 draws 6 wide. A segment holding drawing
    // strokes lends nothing.
    const QColor amber(250, 190, 0);
    Segment& segment = hub->layers[1].frames[0].figures[0].segments[0];
    segment.thickness = 0.4;
    segment.useSegmentColor = true;
    segment.setColor(amber);
    tellSceneFramesChanged();
    hub->canvasInput().topBarSegmentInheritChanged(true);
    EXPECT_NEAR(coveredIn(amber), 6 * viewer.frameView.effectiveZoom, 2.5);
    segment.drawingStrokes.emplace_back();
    tellSceneFramesChanged();
    EXPECT_NEAR(coveredIn(blue), 4 * viewer.frameView.effectiveZoom, 2.5);
    segment.drawingStrokes.clear();
    tellSceneFramesChanged();
    hub->canvasInput().topBarSegmentInheritChanged(false);
    hub->selection().selectedFigureIds.clear();
    hub->canvasInput().gestureStartPoint = hub->canvasInput().gestureEndPoint = QPointF(-1, -1);
    hub->tools().activeTool = ToolId::Move;
}

TEST_F(CanvasPaint, SelectedSegmentsLeaveTheirJointsUnlessOnlySegmentsAreEdited) {
    ASSERT_TRUE(ready);
    hub->selection().selectedSegmentPairs = {{2, 1}};
    hub->tools().activeTool = ToolId::Edit;
    for (const auto& [mode, joints] : {std::pair{0, 1u}, std::pair{2, 0u}}) {
        hub->canvasInput().topBarEditSelectionModeChanged(mode);
        paintCanvas(viewer);
        ASSERT_EQ(viewer.frameRenderer.handleLists.selectedFigureJointHandles.size(), joints)
            << mode;
        if (joints) {
            EXPECT_EQ(viewer.frameRenderer.handleLists.selectedFigureJointHandles.front(),
                      QPointF(0, 160));
        }
    }
    hub->canvasInput().topBarEditSelectionModeChanged(0);
    hub->selection().selectedSegmentPairs.clear();
    hub->tools().activeTool = ToolId::Move;
}

TEST_F(CanvasPaint, AnInBetweenMarksTheJointsOfTheCurrentLayer) {
    ASSERT_TRUE(ready);
    auto layers = threeLayers();
    layers[1] = {{0, {discFigure(2, {0, 0}, 100, green)}},
                 {4, {discFigure(2, {200, 0}, 100, green)}}};
    setUpLayers(*hub, layers);
    hub->currentLayer = 1;
    hub->setPlayheadFrame(2, true, false);
    ASSERT_TRUE(hub->playback().onTweenFrame);
    hub->tools().activeTool = ToolId::Edit;
    paintSettled();
    ASSERT_EQ(viewer.frameRenderer.handleLists.tweenHandleMarks.size(), 1u);
    const TweenHandleMark& mark = viewer.frameRenderer.handleLists.tweenHandleMarks.front();
    EXPECT_EQ(mark.figureId, 2);
    EXPECT_EQ(mark.id, 1);
    EXPECT_FALSE(mark.diamond);
    // At the joint of the pose the in-between shows: the disc's bottom.
    const Figure shown = hub->frames().getFrameAt(2, 1, false).figures.front();
    EXPECT_NEAR(mark.position.x(), shown.location.x(), 1);
    EXPECT_NEAR(mark.position.y(), shown.location.y() + 200, 1);
    hub->tools().activeTool = ToolId::Move;
}

TEST_F(CanvasPaint, TheDebugOverlayShowsTheLivePhysicsFacts) {
    ASSERT_TRUE(ready);
    const QImage plain = paintSettled();
    hub->display().showLivePhysicsDebugOverlay(true);
    const QImage image = paintSettled();
    hub->display().showLivePhysicsDebugOverlay(false);
    // The box darkens everything behind it to 70 / 255.
    for (const QPoint p : {QPoint(6, 390), viewer.screenToScenePoint({0, 0}).toPoint()})
        EXPECT_NEAR(qGreen(image.pixel(p)), qGreen(plain.pixel(p)) * 70 / 255, 4) << p.x();
    const QStringList lines = hub->display().livePhysicsDebugText(0).split(QLatin1Char('\n'));
    EXPECT_EQ(lines.front(), QStringLiteral("viewer abs=0"));
    EXPECT_TRUE(lines.contains(QStringLiteral("activeLayer=1 keyframeBase=0 tweenOffset=0")));
}

TEST_F(CanvasPaint, TheBackdropHidesTheEditedClip) {
    ASSERT_TRUE(ready);
    // The green figure shows clip 7 on a second segment.
    std::vector<Layer> timeline = hub->layers;
    Segment host;
    host.id = 2;
    host.segGroupId = 7;
    timeline[1].frames[0].figures[0].segments.push_back(host);
    GroupEditContext context;
    context.layers = timeline;
    context.currentLayer = 1;
    hub->clips().clipEditStack = {context};
    hub->clips().clipEditActive = true;
    hub->clips().editedClipId = 7;
    hub->display().clipEditSceneContextShown = true;
    hub->display().clipEditSceneContextOpacity = 100;
    setUpLayers(*hub, {{{0, {discFigure(9, {0, 300}, 60, QColor(240, 200, 0))}}}});
    hub->clips().clipEditActive = true;
    hub->clips().editedClipId = 7;
    hub->clips().clipEditStack = {context};
    viewer.invalidateClipBackdrop();

    const QImage image = paintSettled();
    EXPECT_TRUE(near(at(image, {-500, 0}), red));
    EXPECT_TRUE(near(at(image, {500, 0}), blue));
    EXPECT_FALSE(near(at(image, {0, 0}), green, 40));
    EXPECT_TRUE(near(at(image, {0, 300}), QColor(240, 200, 0)));
    // Figures drawn into the backdrop leave no handles on the canvas.
    ASSERT_EQ(viewer.frameRenderer.handleLists.figureOriginHandles.size(), 1u);
    EXPECT_EQ(viewer.frameRenderer.handleLists.figureOriginHandles.front(), QPointF(0, 240));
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
        setUpLayers(*hub, layers);
        hub->currentLayer = 1;
        hub->playback().playhead = 2;
        hub->display().onionSourceMode = 1;
        hub->display().onionColorMode = 0;
        hub->display().prevOnionCount = 2;
        hub->display().nextOnionCount = 2;
        hub->display().showPrevOnions = true;
        hub->display().showNextOnions = true;
        hub->display().prevOnionOpacity = {0.5f, 0.35f, 0.22f, 0.14f, 0.08f};
        hub->display().prevOnionSlotOn = {true, true, true, true, true};
        hub->display().nextOnionSlotOn = {true, true, true, true, true};
        paintCanvas(viewer); // fits the view
        viewer.invalidateOnionSkins();
    }
    bool renderStep(int budget) {
        QImage unused(1, 1, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&unused);
        viewer.makeCurrent();
        const bool complete =
            viewer.renderOnionSkins(painter, hub->playback().playhead, 1, false, budget);
        viewer.doneCurrent();
        return complete;
    }
    QImage pictureOf(const Viewer::FramebufferPtr& target) {
        viewer.makeCurrent();
        QImage image = target ? target->toImage() : QImage();
        viewer.doneCurrent();
        return image;
    }
    int onionAlphaAt(QPointF scenePoint) {
        viewer.makeCurrent();
        const QImage image = viewer.renderer.canvasTargets.onionFbo->toImage();
        viewer.doneCurrent();
        const QPointF widget = viewer.screenToScenePoint(scenePoint);
        return qAlpha(image.pixel(int(widget.x()), int(widget.y())));
    }
};

TEST_F(OnionSkins, RenderOneLayerFrameAPaintUntilComplete) {
    ASSERT_TRUE(ready);
    // Three other layers, two previous and two next frames: seven renders,
    // the last of which completes the composite without another paint.
    for (int call = 1; call <= 6; ++call)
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
    hub->display().nextOnionCount = 0;
    hub->display().prevOnionCount = 1;
    hub->layers[1].fxKeys[0].stackOpacity = 0.4;
    while (!renderStep(5)) {
    }
    EXPECT_NEAR(onionAlphaAt({-100, -250}), 51, 5); // 0.5 x 0.4
    hub->clips().clipEditActive = true;
    viewer.invalidateOnionSkins();
    while (!renderStep(5)) {
    }
    EXPECT_NEAR(onionAlphaAt({-100, -250}), 128, 6);
}

TEST_F(OnionSkins, APictureOfThePaintedCanvas) {
    ASSERT_TRUE(ready);
    hub->playback().playhead = 3;
    hub->playback().displayedFrame = 3;
    const QImage image = paintSettled();
    image.save(QDir(pictureFolder()).filePath(QStringLiteral("canvas-onion-skins.png")));
    // Previous frames in the previous tint, the next one in the next tint.
    const QRgb previous = at(image, {0, -250});
    EXPECT_GT(qRed(previous), qBlue(previous));
    const QRgb next = at(image, {200, -250});
    EXPECT_GT(qGreen(next), qRed(next));
    EXPECT_TRUE(near(at(image, {100, -250}), green));
}

// A paint renders the onion frames into the widget's own multisampled target
// before it draws anything there; the composites are those that renders into
// a multisampled scratch of their own give, at either quality.
TEST_F(OnionSkins, TheWidgetsTargetGivesTheCompositesAnOwnScratchGives) {
    ASSERT_TRUE(ready);
    for (const bool highQuality : {true, false}) {
        SCOPED_TRACE(highQuality ? "high quality" : "low quality");
        hub->display().highQuality = highQuality;
        paintSettled();
        viewer.invalidateOnionSkins();
        while (!renderStep(3)) {
        }
        ASSERT_TRUE(viewer.renderer.canvasTargets.onionScratchMsaaFbo) << "outside a paint";
        const QImage under = pictureOf(viewer.renderer.canvasTargets.onionFbo);
        const QImage over = pictureOf(viewer.renderer.canvasTargets.onionFrontFbo);
        ASSERT_FALSE(over.isNull());

        viewer.releaseOnionScratchTargets();
        viewer.invalidateOnionSkins();
        const QImage canvas = paintSettled();
        EXPECT_FALSE(viewer.renderer.canvasTargets.onionScratchMsaaFbo);
        EXPECT_EQ(pictureOf(viewer.renderer.canvasTargets.onionFbo), under);
        EXPECT_EQ(pictureOf(viewer.renderer.canvasTargets.onionFrontFbo), over);
        // The widget's target was cleared again: the layers show over the
        // scene's background, not over the onion renders.
        EXPECT_EQ(paintSettled(), canvas);
        EXPECT_TRUE(near(at(canvas, {0, -250}), green)) << "the current frame";
    }
    hub->display().highQuality = true;
}

} // namespace
