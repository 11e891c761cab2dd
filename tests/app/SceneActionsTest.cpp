/*
 * Triggers registered commands by id and checks what they change: the viewer's zoom and rotation,
 * and the Director's current layer. The layer test works on the shared Director, so it puts back
 * the visibility flag and the dialog runners before it ends.
 */
#include "CommandLookup.h"
#include "MainWindowFixture.h"

#include "canvas/Viewer.h"
#include "core/Commands.h"
#include "core/frames/KeyEditService.h"

#include <QAction>

namespace {

TEST_F(MainWindowTest, ViewCommandsMoveTheCanvasView) {
    Viewer* viewer = window->viewer();
    // Presses far past the lower limit, which then serves as the base for the 0.1 step of zoom_in.
    for (int i = 0; i < 200; ++i)
        command("zoom_out")->trigger();
    EXPECT_GT(viewer->frameView.zoom, 0.0); // never down to nothing
    const double smallest = viewer->frameView.zoom;
    command("zoom_in")->trigger();
    EXPECT_NEAR(viewer->frameView.zoom, smallest + 0.1, 1e-9);

    command("rotate_view_left")->trigger();
    EXPECT_NEAR(viewer->frameView.viewRotation, -15.0, 1e-9);
    command("rotate_view_right")->trigger();
    // From -15 the two right turns of 15 give 0, then 15.
    command("rotate_view_right")->trigger();
    EXPECT_NEAR(viewer->frameView.viewRotation, 15.0, 1e-9);
    command("reset_view_rotation")->trigger();
    EXPECT_EQ(viewer->frameView.viewRotation, 0.0);
}

TEST_F(MainWindowTest, LayerSwitchesSkipHiddenLayers) {
    Director* hub = Director::instance();
    while (hub->layers.size() < 3)
        hub->layers.push_back(hub->layers.front());
    command("layer2")->trigger();
    EXPECT_EQ(hub->currentLayer, 2);
    hub->layers[0].visible = false;
    QStringList messages;
    FrameDialogRunners runners;
    runners.message = [&messages](const QString& text) { messages.append(text); };
    hub->keys().setFrameDialogRunners(runners);
    command("layer0")->trigger();
    // The runner writes into the local message list, so it is removed while that list still
    // exists.
    hub->keys().setFrameDialogRunners({});
    EXPECT_EQ(hub->currentLayer, 2);
    EXPECT_EQ(messages.size(), 1) << "hidden: the user is told instead";
    hub->layers[0].visible = true;
}

} // namespace
