// The wind page's key bars step the playhead between wind keys and select
// the key they land on; a click inside an effects-row span shows the page.
#include "MainWindowFixture.h"

#include "core/figures/SelectionService.h"
#include "core/frames/PlaybackService.h"
#include "core/frames/TimelineCellService.h"
#include "fx/FxPropertyKeyBar.h"
#include "panels/Properties.h"

#include <QToolButton>

namespace {

class WindKeysPath : public MainWindowTest {
protected:
    void TearDown() override {
        Director::instance()->propKeyframes.windKeys.clear();
        MainWindowTest::TearDown();
    }
    Properties* properties() const { return window->findChild<Properties*>(); }
};

TEST_F(WindKeysPath, TheKeyBarsStepBetweenWindKeysAndSelectThem) {
    Director* hub = Director::instance();
    hub->propKeyframes.windKeys[5] = WindKeyframe();
    hub->propKeyframes.windKeys[12] = WindKeyframe();
    hub->setPlayheadFrame(8, true, false);
    ASSERT_EQ(hub->playback().playhead, 8);
    Properties* panel = properties();
    ASSERT_TRUE(panel);
    panel->showWindFrameOnly();
    ASSERT_FALSE(panel->windKeyBars().empty());
    FxPropertyKeyBar* bar = panel->windKeyBars().front();
    const auto selectedKey = [hub] {
        const TimelineRowSelection& cell = hub->selection().timelineSelection;
        return cell.sceneRow == TimelineRowSelection::FxRow ? cell.frame : -1;
    };
    struct Step {
        QToolButton* button;
        int playhead;
    };
    // Backwards a key at the playhead counts; past the last key nothing moves.
    const Step steps[] = {{bar->previousKeyButton, 5},
                          {bar->previousKeyButton, 5},
                          {bar->nextKeyButton, 12},
                          {bar->nextKeyButton, 12}};
    for (const Step& step : steps) {
        hub->updateProperties();
        QCoreApplication::processEvents();
        step.button->click();
        EXPECT_EQ(hub->playback().playhead, step.playhead);
        EXPECT_EQ(selectedKey(), step.playhead);
    }

    // A click inside the wind span shows the effects page for its first key.
    panel->showPhysicsTab();
    ASSERT_EQ(panel->currentPage(), Properties::PhysicsPage);
    ASSERT_TRUE(hub->timelineCells().selectPropSpanCell(TimelineRowSelection::FxRow, 8));
    EXPECT_EQ(panel->currentPage(), Properties::FxPage);
    EXPECT_EQ(hub->playback().playhead, 8);
}

} // namespace
