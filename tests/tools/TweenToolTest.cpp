/*
 * Drags the tween tool sideways over three keys and checks how far the figure is pulled toward the
 * key before or after. The drag's distance becomes a signed amount, which blends the current pose
 * with that neighbour's; release settles the key and its undo step. The uneven gaps between the
 * keys, 100 and 200, tell the two directions apart.
 */
#include "ToolTestSupport.h"

#include "core/DisplayService.h"
#include "core/frames/FrameService.h"
#include "tools/TweenTool.h"

namespace {

// Figure 1 (one segment 10 long along x) at x 0 in key 0, 100 in key 10 and
// 300 in key 20.
class TweenToolTest : public ToolTest {
protected:
    void SetUp() override {
        ToolTest::SetUp();
        Layer& layer = hub->layers.front();
        for (const auto& [frame, x] : {std::pair{0, 0.0}, {10, 100.0}, {20, 300.0}}) {
            Figure figure = makeFigure(1, {{1, -1}});
            figure.location = QPointF(x, 0);
            layer.frames[frame] = makeFrame({figure});
            hub->buildFigure(layer.frames[frame], 0, 1);
        }
        hub->tools().setActiveTool(ToolId::Tween);
    }
    // Playhead and current key are set apart so that a test can stand on an in-between: at(5, 0)
    // shows frame 5 while key 0 stays current.
    void at(int frame, int key) {
        hub->playback().playhead = frame;
        hub->playback().currentKey = key;
    }
    // The frame must already be a key that holds figure 1.
    double x(int frame) { return key(frame).findFigure(1)->location.x(); }
};

TEST_F(TweenToolTest, HorizontalTravelPullsTowardTheNeighbouringKeys) {
    // dx -> amount and the figure's place in key 10
    const struct {
        // Travel is measured from the press point. A positive amount heads for key 20: 100 + 0.5 *
        // (300 - 100) is 200; a negative one for key 0: 100 - 0.5 * (100 - 0) is 50.
        double dx;
        double amount;
        double x;
    } cases[] = {{1, 0, 100}, {100, 0.5, 200}, {300, 1, 300}, {-100, -0.5, 50}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dx);
        at(10, 10);
        undo->clear();
        press({110, 0});
        ASSERT_TRUE(hub->canvasInput().tweenDrag.tweenActive);
        drag({110 + c.dx, 0});
        EXPECT_NEAR(hub->canvasInput().tweenDrag.tweenAmount, c.amount, 1e-9);
        release({110 + c.dx, 0});
        EXPECT_NEAR(x(10), c.x, 1e-6);
        // A travel of 1 gives amount 0 and must leave no entry; the other cases leave one, whose
        // undo brings the figure back to 100 for the next case.
        EXPECT_EQ(undo->undoEntries().size(), c.dx == 1 ? 0u : 1u);
        EXPECT_FALSE(hub->canvasInput().tweenDrag.tweenActive);
        if (!undo->undoEntries().empty())
            undo->undoIt();
        EXPECT_NEAR(x(10), 100, 1e-6);
    }
    EXPECT_DOUBLE_EQ(TweenTool::amountFor(-1000), -1);
}

TEST_F(TweenToolTest, AStartOnAnInBetweenMakesAKeyAtRelease) {
    key(0).tweenType = 1;
    at(5, 0);
    // Read before the drag, since frame 5 then becomes a key; the check below so holds wherever
    // the tween places the figure.
    const double shown = hub->frames().getFrameAt(5, 0, false).findFigure(1)->location.x();
    press({10, 0});
    drag({110, 0});
    EXPECT_FALSE(hub->layers.front().frames.contains(5)) << "nothing while moving";
    release({110, 0});
    ASSERT_TRUE(hub->layers.front().frames.contains(5));
    EXPECT_NEAR(x(5), (shown + 100) / 2, 1e-6) << "halfway from the in-between toward key 10";
    EXPECT_NEAR(x(0), 0, 1e-9);
}

TEST_F(TweenToolTest, OnionCountsComeBackAtRelease) {
    const bool linked = hub->display().linkOnionCounts;
    // Linked or not, both counts come back as they were at the press.
    for (const bool link : {false, true}) {
        SCOPED_TRACE(link);
        hub->display().linkOnionCounts = link;
        hub->display().prevOnionCount = 3;
        hub->display().nextOnionCount = 2;
        at(10, 10);
        press({110, 0});
        // Zeroed in mid-drag, so that only a restore at release can bring 3 and 2 back.
        hub->display().prevOnionCount = 0;
        hub->display().nextOnionCount = 0;
        drag({111, 1});
        release({111, 1});
        EXPECT_EQ(hub->display().prevOnionCount, 3);
        EXPECT_EQ(hub->display().nextOnionCount, 2);
        EXPECT_NEAR(x(10), 100, 1e-9) << "a drag inside the dead zone changes nothing";
    }
    hub->display().linkOnionCounts = linked;
}

} // namespace
