// Presses on an in-between through the real window: they take what the stage
// draws at the playhead, however the playhead came there.
#include "CanvasMouse.h"
#include "CommandLookup.h"
#include "MainWindowFixture.h"

#include "canvas/Viewer.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameService.h"
#include "core/frames/LayerService.h"
#include "core/frames/PlaybackService.h"
#include "geometry/Utilities.h"

namespace {

class TweenToolPath : public MainWindowTest {
protected:
    // On the first layer a new stick figure at key 0 and, 400 to the right,
    // at key 10; a second layer holds keys at 0 and 5 and is current.
    int stickOnTwoLayers() {
        Director* hub = Director::instance();
        command("new_zelk")->trigger();
        const int figureId = hub->selection().selectedFigureIds.front();
        Layer& first = hub->layers[std::size_t(hub->currentLayer)];
        first.frames.at(0).tweenType = 1;
        Frame later = first.frames.at(0);
        Figure& moved = *later.findFigure(figureId);
        moved.setLocation(moved.location + QPointF(400, 0));
        first.frames[10] = later;
        hub->buildFigure(first.frames[10], hub->currentLayer, figureId);
        hub->layerCommands().addContentLayer();
        Layer& second = hub->layers[std::size_t(hub->currentLayer)];
        second.frames[5] = second.frames.at(0);
        hub->redrawCanvasAndTimeline();
        return figureId;
    }

    static QPointF segmentEnd(const Frame& frame, int figureId, int segmentIndex) {
        Director* hub = Director::instance();
        const Figure* figure = frame.findFigure(figureId);
        const Utilities& shapes = hub->utilities ? *hub->utilities : Utilities::instance();
        return shapes.segmentPosition(*figure, figure->segments[std::size_t(segmentIndex)]);
    }
};

} // namespace

// Frame 5 is a key on the second layer and an in-between on the first: a
// switch to the first layer there shows the in-between, 200 to the right of
// key 0's pose. The tween tool takes the figure where it is drawn and makes
// a key; the move tool, pressed where key 0 has it but nothing is drawn,
// moves nothing.
TEST_F(TweenToolPath, APressAfterALayerSwitchTakesTheInBetweenAsDrawn) {
    Director* hub = Director::instance();
    struct Case {
        const char* tool;
        bool atDrawnPose;
        bool makesKey;
    };
    for (const Case& c : {Case{"tween_tool", true, true}, Case{"move_tool", false, false}}) {
        SCOPED_TRACE(c.tool);
        hub->resetScene(1920, 1080);
        const int figureId = stickOnTwoLayers();
        hub->setPlayheadFrame(5, true, false);
        command("layer0")->trigger();
        ASSERT_EQ(hub->currentLayer, 0);
        ASSERT_EQ(hub->playback().currentKey, 0);
        const auto& keys = hub->layers[0].frames;
        const Frame keyBefore = keys.at(0);
        const Frame shown = hub->frames().getFrameAt(5, 0, false);
        const QPointF at = segmentEnd(c.atDrawnPose ? shown : keyBefore, figureId, 2);
        command(c.tool)->trigger();
        dragCanvasThrough(*window->viewer(),
                          {at, at + QPointF(20, 0), at + QPointF(60, 0), at + QPointF(100, 0)});
        EXPECT_EQ(keys.contains(5), c.makesKey);
        if (c.makesKey && keys.contains(5)) {
            const double x = keys.at(5).findFigure(figureId)->location.x();
            EXPECT_GT(x, shown.findFigure(figureId)->location.x() + 1.0)
                << "the new key took the blend toward key 10";
        }
        EXPECT_EQ(keys.at(0).findFigure(figureId)->location,
                  keyBefore.findFigure(figureId)->location)
            << "key 0, not drawn here, stays";
        EXPECT_EQ(segmentEnd(keys.at(0), figureId, 2), segmentEnd(keyBefore, figureId, 2));
    }
}
