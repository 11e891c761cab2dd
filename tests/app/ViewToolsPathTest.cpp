// The camera and pan tools through the real window: what a drag shows while
// it runs, and what it keeps once the button is let go.
#include "MainWindowFixture.h"

#include "canvas/CanvasTestSupport.h"
#include "canvas/Viewer.h"
#include "core/Commands.h"
#include "core/Director.h"

#include <QAction>
#include <QMouseEvent>

namespace {

// Sends hand-made mouse events straight to the viewer. Positions are widget pixels; the tests
// convert to scene lengths themselves.
class ViewToolsPath : public MainWindowTest {
protected:
    // The base SetUp has to run first, as the viewer is taken from the window.
    void SetUp() override {
        MainWindowTest::SetUp();
        viewer = window->viewer();
    }
    void pick(const char* tool) {
        Commands::instance()->find(QString::fromLatin1(tool))->trigger();
    }
    // Widget pixels, the left button.
    void press(QPointF at, Qt::KeyboardModifiers keys = Qt::NoModifier) {
        send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, keys);
    }
    void moveTo(QPointF at) { send(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton); }
    void releaseAt(QPointF at) {
        send(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    }
    // The button is the one that changed, held is what is down afterwards: a press has left in
    // both, a drag move only in held, a release only in button. sendEvent returns after the
    // handler has run, so results can be checked at once.
    void send(QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held,
              Qt::KeyboardModifiers keys = Qt::NoModifier) {
        QMouseEvent event(type, at, viewer->mapToGlobal(at), button, held, keys);
        QCoreApplication::sendEvent(viewer, &event);
    }
    const CameraKey& firstCameraKey() { return Director::instance()->propKeyframes.cameraKeyAt(0); }

    Viewer* viewer = nullptr;
};

TEST_F(ViewToolsPath, ACameraDragShowsTheDraggedFramingAndKeysItOnRelease) {
    pick("camera_tool");
    // Painting fills in the panel and knob rectangles that the test reads, so it must come before
    // any of them is used.
    paintCanvas(*viewer);
    ASSERT_FALSE(viewer->cameraPanelRect.isEmpty()) << "the camera panel is drawn";
    // Scene length of one widget pixel: at a zoom product of 2, a 40 pixel drag moves the camera
    // by 20.
    const double perPixel = 1 / viewer->zoomProduct();

    // Beside the panel the drag moves the camera by the scene length under the pointer.
    const QPointF from(viewer->width() * 0.4, viewer->height() * 0.3);
    // A copy of the framing before any drag; later positions and widths are measured against it.
    const QRectF framed = viewer->frameView.cameraRect();
    press(from);
    moveTo(from + QPointF(40, 30));
    // The dragged framing is read after a repaint, while the key at frame 0 still holds the old
    // one until the release.
    paintCanvas(*viewer);
    EXPECT_NEAR(viewer->frameView.cameraRect().left(), framed.left() + 40 * perPixel, 1e-6);
    EXPECT_NEAR(viewer->frameView.cameraRect().top(), framed.top() + 30 * perPixel, 1e-6);
    EXPECT_DOUBLE_EQ(firstCameraKey().offsetX, 0) << "nothing is keyed before the release";
    releaseAt(from + QPointF(40, 30));
    EXPECT_NEAR(firstCameraKey().offsetX, 40 * perPixel, 1e-6);
    EXPECT_NEAR(firstCameraKey().offsetY, 30 * perPixel, 1e-6);
    paintCanvas(*viewer);
    EXPECT_NEAR(viewer->frameView.cameraRect().left(), framed.left() + 40 * perPixel, 1e-6)
        << "the keyed framing is the dragged one";

    // The knobs: the rotation knob turns by the pixels it travels, the scale
    // knob takes the position on its slider.
    const QPointF turnKnob = viewer->cameraRotationKnobRect.center();
    press(turnKnob);
    moveTo(turnKnob + QPointF(25, 0));
    paintCanvas(*viewer);
    EXPECT_NEAR(viewer->frameView.cameraRotation, 25, 1.0) << "the panel shows the turn while dragged";
    EXPECT_DOUBLE_EQ(firstCameraKey().rotation, 0);
    releaseAt(turnKnob + QPointF(25, 0));
    EXPECT_NEAR(firstCameraKey().rotation, 25, 1.0);

    const QPointF scaleKnob = viewer->cameraZoomKnobRect.center();
    press(scaleKnob);
    moveTo(scaleKnob + QPointF(60, 0));
    paintCanvas(*viewer);
    // A 60 pixel drag ends near 60, so the knob started near 0. The value is kept because the key
    // must match what was shown, not the round 60.
    const double scaleShown = viewer->cameraScaleValue;
    EXPECT_NEAR(scaleShown, 60, 1.0);
    // The width is divided by the zoom belonging to the scale. The two percent leaves room for a
    // shown scale up to 1 away from 60.
    EXPECT_NEAR(viewer->frameView.cameraRect().width(), framed.width() / FrameView::cameraZoomForScale(60),
                framed.width() * 0.02)
        << "the frame shrinks as the scale grows";
    releaseAt(scaleKnob + QPointF(60, 0));
    EXPECT_DOUBLE_EQ(firstCameraKey().scale, scaleShown);

    // Control beside the panel recentres the camera at once.
    press(from, Qt::ControlModifier);
    releaseAt(from);
    EXPECT_DOUBLE_EQ(firstCameraKey().offsetX, 0);
    EXPECT_DOUBLE_EQ(firstCameraKey().offsetY, 0);
}

TEST_F(ViewToolsPath, ThePanToolMovesTheViewByThePixelsDraggedEvenOnALockedLayer) {
    Director* hub = Director::instance();
    hub->layers[0].locked = true;
    pick("pan_tool");
    paintCanvas(*viewer);
    const QPointF from(viewer->width() * 0.5, viewer->height() * 0.5);
    // The scene point under the pointer: the view offset is taken off before mapping. The same sum
    // after the drag must give the same point.
    const QPointF grabbed = viewer->mapToCanvas(from - viewer->viewOffset);
    const QPointF offset = viewer->viewOffset;
    press(from);
    moveTo(from + QPointF(20, -5));
    // Moves count from the press, not from each other: the offset ends at (37, -21), where adding
    // both moves up would give (57, -26).
    moveTo(from + QPointF(37, -21));
    EXPECT_EQ(viewer->viewOffset, offset + QPointF(37, -21));
    releaseAt(from + QPointF(37, -21));
    EXPECT_EQ(viewer->viewOffset, offset + QPointF(37, -21));
    const QPointF under = viewer->mapToCanvas(from + QPointF(37, -21) - viewer->viewOffset);
    EXPECT_NEAR(under.x(), grabbed.x(), 1e-6) << "the scene point grabbed stays under the pointer";
    EXPECT_NEAR(under.y(), grabbed.y(), 1e-6);
    EXPECT_TRUE(viewer->viewSettled);

    // A later move with no button pans nothing.
    send(QEvent::MouseMove, from + QPointF(90, 90), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(viewer->viewOffset, offset + QPointF(37, -21));
    hub->layers[0].locked = false;
}

} // namespace
