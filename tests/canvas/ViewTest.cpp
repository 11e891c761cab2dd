/*
 * Exercises the view state of a Viewer that is never shown: rotation, zoom, mappings between scene
 * and widget, refitting, the settle timer and the floating buttons. Each test gets a fresh viewer
 * from the fixture, drives it through its setters or sent events, and reads the results back from
 * frameView and viewOffset. The Director and the stop-motion objects are shared by the whole
 * process, so whatever a test changes there has to be put back, either at its end or in TearDown.
 */
#include "CanvasTestSupport.h"

#include "core/ToolService.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/figures/SelectionService.h"
#include "geometry/Utilities.h"
#include "physics/PhysicsService.h"
#include "stopmotion/StopMotionHost.h"
#include "stopmotion/StopMotionSession.h"

#include <QPushButton>
#include <QResizeEvent>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

// A canvas whose view was fitted to 640 x 400 without being shown.
class CanvasView : public ::testing::Test {
protected:
    void SetUp() override {
        setUpLayers(*Director::instance(), {{{0, {}}}});
        viewer.setMinimumSize(0, 0);
        viewer.resize(640, 400);
        viewer.fitToViewport();
    }
    // The viewer dies with the fixture, but these two singletons outlive it; left on, the flipped
    // view would carry over into later tests.
    void TearDown() override {
        StopMotionSession::instance()->setWorkspaceActive(false);
        StopMotionHost::instance()->flipHoriz = false;
    }

    // Sends one wheel event at the centre of the 640 x 400 widget. sendEvent delivers it before
    // returning, so the zoom can be checked on the next line.
    void wheel(int angle) {
        QWheelEvent event(QPointF(320, 200), viewer.mapToGlobal(QPointF(320, 200)), QPoint(),
                          QPoint(0, angle), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&viewer, &event);
    }

    Viewer viewer;
};

// Stored angles lie in (-180, 180]: 190 becomes 190 - 360 = -170, 540 becomes 180, and -180 is
// stored as its equal, 180. An angle as small as 0.04 is stored as exactly 0.
TEST_F(CanvasView, RotationsAreKeptInTheHalfOpenCircle) {
    struct Case {
        double request;
        double stored;
    };
    for (const Case& c :
         {Case{190, -170}, Case{-180, 180}, Case{0.04, 0}, Case{540, 180}, Case{-190, 170}}) {
        SCOPED_TRACE(c.request);
        viewer.setViewRotation(c.request, viewer.frameView.viewCenter, true);
        EXPECT_DOUBLE_EQ(viewer.frameView.viewRotation, c.stored);
    }
    // The same rotation again changes nothing, not even the pan.
    viewer.setViewRotation(30, QPointF(100, 80), true);
    const QPointF offset = viewer.viewOffset;
    // The pivot differs from the first call on purpose: if an equal angle were still applied, the
    // pan would be recomputed around (10, 10) and the offset would move.
    viewer.setViewRotation(30, QPointF(10, 10), true);
    EXPECT_EQ(viewer.viewOffset, offset);
    // A rotation about a pivot keeps the scene point under it.
    const QPointF pivot(150, 90);
    // mapToCanvas expects a widget point with the pan already taken off. The offset has to be read
    // again after the rotation, because turning about a pivot away from the view centre moves the
    // pan.
    const QPointF before = viewer.mapToCanvas(pivot - viewer.viewOffset);
    viewer.setViewRotation(75, pivot, true);
    const QPointF after = viewer.mapToCanvas(pivot - viewer.viewOffset);
    EXPECT_NEAR(before.x(), after.x(), 1e-6);
    EXPECT_NEAR(before.y(), after.y(), 1e-6);
}

TEST_F(CanvasView, WheelAndButtonsZoomWithinLimits) {
    viewer.setZoom(1.0);
    viewer.viewOffset = QPointF();
    wheel(-120);
    EXPECT_NEAR(viewer.frameView.zoom, 0.9, 1e-12);
    // A wheel step leaves the view unsettled, while after setZoom and zoomOut below it is settled.
    EXPECT_FALSE(viewer.viewSettled);
    wheel(-1200); // would reach zero: unchanged
    EXPECT_NEAR(viewer.frameView.zoom, 0.9, 1e-12);

    // At 0.1 the zoom-out button has no further effect, so the value must come back unchanged.
    viewer.setZoom(0.1);
    viewer.zoomOut();
    EXPECT_NEAR(viewer.frameView.zoom, 0.1, 1e-12);
    EXPECT_TRUE(viewer.viewSettled);
    // Many large steps in each direction push against the limits: the zoom may not fall below 0.01
    // nor rise above 64, and zoomIn may not pass the upper limit either.
    for (int i = 0; i < 100; ++i)
        wheel(-120 * 9);
    EXPECT_GE(viewer.frameView.zoom, 0.01);
    EXPECT_GT(viewer.frameView.effectiveZoom, 0.0);
    for (int i = 0; i < 200; ++i)
        wheel(1200);
    EXPECT_LE(viewer.frameView.zoom, 64.0);
    viewer.zoomIn();
    EXPECT_LE(viewer.frameView.zoom, 64.0);

    // Painting uses whole widget pixels across the scene.
    viewer.setZoom(0.3337);
    viewer.updateViewCenter();
    // 1920 * 0.3337 is 640.7 pixels; the part pixel is dropped, so the zoom used for painting is
    // 640 / 1920 and not 0.3337.
    EXPECT_DOUBLE_EQ(viewer.frameView.effectiveZoom, 640.0 / 1920.0);
    // A scene narrower than a pixel still has a zoom to paint with.
    viewer.frameView.sceneWidth = 20;
    // A width of 20 at zoom 0.01 is 0.2 pixel, which would drop to 0 whole pixels and give a zoom
    // of zero.
    viewer.setZoom(0.01);
    viewer.updateViewCenter();
    EXPECT_GT(viewer.frameView.effectiveZoom, 0.0);
}

// The cursor is the same widget point that wheel() sends. The scene point below it is computed
// before and after with the pan of that moment, so the zoom and the pan have to change together
// for the two to agree.
TEST_F(CanvasView, WheelKeepsThePointUnderTheCursor) {
    const QPointF cursor(320, 200);
    const QPointF before = viewer.mapToCanvas(cursor - viewer.viewOffset);
    wheel(240);
    const QPointF after = viewer.mapToCanvas(cursor - viewer.viewOffset);
    EXPECT_NEAR(before.x(), after.x(), 1e-6);
    EXPECT_NEAR(before.y(), after.y(), 1e-6);
}

TEST_F(CanvasView, MappingsAreInversesInEveryMode) {
    struct Mode {
        const char* name;
        std::function<void(Viewer&)> set;
    };
    // The modes run in order on one viewer and nothing resets it between them, so each adds to
    // those before: the camera preview and its scale of 40 are still set in the playing and
    // flipped cases. Reordering the entries changes what is tested.
    const Mode modes[] = {
        {"plain", [](Viewer&) {}},
        {"panned and rotated",
         [](Viewer& v) {
             v.viewOffset = QPointF(37, -21);
             v.setViewRotation(-33, QPointF(200, 100), true);
         }},
        {"camera preview",
         [](Viewer& v) {
             v.frameView.cameraPreviewShown = true;
             v.frameView.cameraOffset = QPointF(120, -40);
             v.setCameraScaleValue(40);
             v.frameView.cameraRotation = 12;
             v.setViewRotation(45, v.frameView.viewCenter, true);
         }},
        {"preview frame while playing",
         [](Viewer& v) {
             v.frameView.previewFrameShown = true;
             v.frameView.playingSnapshot = true;
             v.frameView.cameraOffset = QPointF(-60, 10);
             v.frameView.cameraRotation = -7;
         }},
        {"flipped stop-motion view",
         [](Viewer& v) {
             StopMotionSession::instance()->setWorkspaceActive(true);
             StopMotionHost::instance()->flipHoriz = true;
             v.setViewRotation(20, v.frameView.viewCenter, true);
         }},
    };
    for (const Mode& mode : modes) {
        SCOPED_TRACE(mode.name);
        mode.set(viewer);
        for (const QPointF s : {QPointF(0, 0), QPointF(-700, 300), QPointF(911.5, -512.25)}) {
            // Despite its name, screenToScenePoint takes a scene point and gives a widget point
            // with the pan included. The pan is therefore subtracted before mapToCanvas leads back
            // to the start.
            const QPointF back =
                viewer.mapToCanvas(viewer.screenToScenePoint(s) - viewer.viewOffset);
            EXPECT_NEAR(back.x(), s.x(), 1e-6);
            EXPECT_NEAR(back.y(), s.y(), 1e-6);
        }
    }
}

TEST_F(CanvasView, LengthsFollowZoomAndCamera) {
    viewer.setZoom(2.0);
    EXPECT_DOUBLE_EQ(viewer.canvasToViewLength(10), 20);
    EXPECT_DOUBLE_EQ(viewer.viewToCanvasLength(16), 8);
    viewer.frameView.cameraPreviewShown = true;
    viewer.setCameraScaleValue(100);
    EXPECT_NEAR(viewer.frameView.cameraZoom, std::pow(1.0064, 100), 1e-9);
    EXPECT_NEAR(viewer.viewToCanvasLength(16), 8 / std::pow(1.0064, 100), 1e-9);
    // The editing tools' screen tolerances go through the Director's canvas.
    const QPointer<Viewer> shown = std::exchange(Director::instance()->viewer, &viewer);
    // Needs the camera preview and the scale of 100 set above, so that the comparison covers the
    // camera zoom as well as the view zoom.
    EXPECT_NEAR(Utilities::instance().scaledByView(16), viewer.viewToCanvasLength(16), 1e-12);
    Director::instance()->viewer = shown;

    // A scale of 1 means exactly no camera zoom, not one step of it. The small scale of 5 uses the
    // base 1.005, giving about 1.025, where 100 used 1.0064.
    viewer.setCameraScaleValue(1.0);
    EXPECT_EQ(viewer.frameView.cameraZoom, 1.0);
    viewer.setCameraScaleValue(5);
    EXPECT_NEAR(viewer.frameView.cameraZoom, std::pow(1.005, 5), 1e-12);
}

TEST_F(CanvasView, ResizeRefitsAndFitViewerReturnsToTheFit) {
    viewer.setZoom(3);
    viewer.viewOffset = QPointF(50, 50);
    viewer.setViewRotation(40, viewer.frameView.viewCenter, true);
    viewer.fitViewer();
    EXPECT_DOUBLE_EQ(viewer.frameView.zoom, viewer.fitZoom);
    EXPECT_EQ(viewer.frameView.viewRotation, 0);
    EXPECT_EQ(viewer.viewOffset, QPointF());

    viewer.setViewRotation(40, viewer.frameView.viewCenter, true);
    viewer.resize(900, 500);
    // Qt holds back the resize event of a widget that is not shown, so the test sends it itself.
    QResizeEvent resized(QSize(900, 500), QSize(640, 400));
    QCoreApplication::sendEvent(&viewer, &resized);
    paintCanvas(viewer); // the paint that follows a resize
    EXPECT_TRUE(viewer.viewFitted);
    // The fit leaves 20 pixels free in each direction: 880 / 1920 is 0.458 and 480 / 1080 is
    // 0.444, so here the height decides.
    EXPECT_DOUBLE_EQ(viewer.frameView.zoom, std::min(880.0 / 1920, 480.0 / 1080));
    EXPECT_EQ(viewer.frameView.viewRotation, 0);
    EXPECT_EQ(viewer.frameView.viewCenter, QPointF(450, 250));
}

TEST_F(CanvasView, PlayheadMovesSettleAfterTheLastOne) {
    viewer.onionCacheValid = true;
    viewer.markViewUnsettled();
    EXPECT_FALSE(viewer.viewSettled);
    EXPECT_FALSE(viewer.onionCacheValid);
    EXPECT_EQ(viewer.settleTimer.interval(), 150);
    QTest::qWait(60);
    viewer.markViewUnsettled();
    // The wait starts again with every move.
    EXPECT_FALSE(viewer.viewSettled);
    // Had the first 150 ms wait gone on, at most 90 ms would be left after the 60 ms pause; more
    // than 100 shows that the timer was restarted.
    EXPECT_GT(viewer.settleTimer.remainingTime(), 100);
    // Polls for up to about a second rather than sleeping a fixed time, so a late timer does not
    // fail the test.
    for (int i = 0; i < 100 && !viewer.viewSettled; ++i)
        QTest::qWait(10);
    EXPECT_TRUE(viewer.viewSettled);

    viewer.markViewUnsettled();
    // Set after markViewUnsettled, so that only markViewSettled can be what clears it.
    viewer.clipBackdropValid = true;
    viewer.markViewSettled();
    EXPECT_TRUE(viewer.viewSettled);
    EXPECT_FALSE(viewer.settleTimer.isActive());
    EXPECT_FALSE(viewer.clipBackdropValid); // dropped with the onion skins
}

TEST_F(CanvasView, FloatingButtonsLayOutInOneCentredRow) {
    Director* hub = Director::instance();
    std::vector<QPushButton*> buttons{viewer.addStrokesButton, viewer.finishButton,
                                      viewer.endLiveDynamicsButton};
    const int minimumWidths[] = {100, 80, 140};
    viewer.updateFloatingButtons();
    // isHidden tells whether the button itself was hidden; isVisible would be false for every
    // button here, since the viewer is not shown.
    for (QPushButton* button : buttons)
        EXPECT_TRUE(button->isHidden());

    // A drawing segment of the one selected figure, a session figure without
    // a segment yet, and live dynamics.
    Figure figure = discFigure(3, QPointF(), 50, Qt::red);
    figure.segments.front().type = Segment::Line;
    setUpLayers(*hub, {{{0, {figure}}}});
    hub->tools().activeTool = ToolId::Draw;
    hub->selection().selectedFigureIds = {3};
    hub->selection().selectedSegment = 1;
    hub->canvasInput().multiStrokeSession.figureId = 8;
    hub->physics().liveDynamicsOn = true;
    // At their minimum widths the buttons take 100 + 80 + 140 plus two gaps of 8, or 336 pixels.
    // In 600 that row starts at 132; in 200 centring would give -68, so it starts at 0 and runs
    // over the right edge.
    for (int width : {600, 200}) {
        SCOPED_TRACE(width);
        viewer.resize(width, 400);
        viewer.updateFloatingButtons();
        const int left = buttons.front()->x();
        int x = left;
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            EXPECT_FALSE(buttons[i]->isHidden());
            EXPECT_EQ(buttons[i]->x(), x);
            EXPECT_EQ(buttons[i]->y(), 10);
            EXPECT_GE(buttons[i]->width(), minimumWidths[i]);
            EXPECT_GE(buttons[i]->height(), 30);
            x += buttons[i]->width() + 8;
        }
        // After the loop x stands one gap past the last button, so that gap is taken off to get
        // the width of the row.
        const int row = x - 8 - left;
        EXPECT_EQ(left, std::max(0, (width - row) / 2 < 1 ? 0 : (width - row) / 2));
    }
    // These settings belong to the shared Director and would show buttons in later tests; TearDown
    // does not reset them.
    hub->canvasInput().multiStrokeSession = MultiStrokeBuildSession();
    hub->physics().liveDynamicsOn = false;
    hub->tools().activeTool = ToolId::Move;
    hub->selection().selectedFigureIds.clear();
}

} // namespace
