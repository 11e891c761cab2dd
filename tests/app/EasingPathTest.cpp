#include "CommandLookup.h"
#include "ShellTest.h"

#include "core/figures/SelectionService.h"
#include "core/frames/Interpolation.h"
#include "core/frames/PlaybackService.h"
#include "panels/Controls.h"
#include "panels/Properties.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>

namespace {

using EasingPath = ShellTest;

} // namespace

// The easing picked under the canvas of the advanced timeline is what the
// properties panel shows once the classic timeline brings its tween rows
// back, and undo puts the panel back with the key.
TEST_F(EasingPath, ThePropertiesPanelShowsAnEasingPickedUnderTheCanvas) {
    Director* hub = Director::instance();
    Layer& layer = hub->layers.front();
    layer.frames[0].tweenType = Linear;
    layer.frames[8] = Frame();
    ASSERT_TRUE(window->setAdvancedTimeline(true, false));
    hub->playback().setFrame(0, false);
    hub->selection().selectedFrames = {0};
    hub->updateProperties();
    auto* panel = window->findChild<Properties*>(QStringLiteral("PropertiesPanel"));
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->interpolationCombo->currentIndex(), Linear);

    QComboBox* ease = window->playbackControls()->tweenTypeBox;
    ASSERT_TRUE(ease->isVisible()) << "the key has in-betweens before the next one";
    ease->setCurrentIndex(EaseIn);
    ASSERT_EQ(layer.frames.at(0).tweenType, EaseIn);

    command("advanced_timeline")->trigger();
    ASSERT_FALSE(command("advanced_timeline")->isChecked());
    EXPECT_TRUE(panel->tweeningGroup->isVisible());
    EXPECT_EQ(panel->interpolationCombo->currentIndex(), EaseIn);

    command("undo")->trigger();
    ASSERT_EQ(hub->layers.front().frames.at(0).tweenType, Linear);
    EXPECT_EQ(panel->interpolationCombo->currentIndex(), Linear);
}
