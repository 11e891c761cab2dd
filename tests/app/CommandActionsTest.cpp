/*
 * Triggers registered commands by id in a main window and checks what they leave in the Director,
 * the canvas, the top bar and the title bar. The arrow and brush tests run tables of cases,
 * setting the start values again before each trigger so that no case inherits the last one's
 * result. Other tests depend on order within themselves, where a second trigger starts from the
 * state the first one left.
 */
#include "CommandLookup.h"
#include "MainWindowFixture.h"

#include "app/TitleBar.h"
#include "canvas/Viewer.h"
#include "core/Commands.h"
#include "core/ToolSettingsService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/PlaybackService.h"
#include "panels/TopBar.h"
#include "widgets/SegmentedToggle.h"
#include "widgets/SliderEdit.h"

#include <QAction>
#include <QLayout>
#include <QSlider>

namespace {

// Keys 0 and 3, each with figure 1 at the origin, one of them current.
void twoKeys(Director& hub, int current) {
    Layer& layer = hub.layers.front();
    // Clearing first drops the figure that the previous case may have moved, so every case starts
    // at the origin.
    layer.frames.clear();
    for (const int key : {0, 3}) {
        Frame frame;
        Figure figure;
        figure.id = 1;
        Segment segment;
        segment.id = 1;
        segment.dx = segment.length = 10.0;
        figure.segments.push_back(segment);
        frame.figures.push_back(figure);
        layer.frames[key] = frame;
    }
    hub.currentLayer = 0;
    hub.playback().currentKey = current;
    hub.playback().playhead = current;
    hub.selection().selectedFrames = {current};
    hub.selection().selectedSegment = -1;
    hub.selection().selectedSegmentPairs.clear();
    hub.selection().selectionFocus = 0;
}

TEST_F(MainWindowTest, ArrowCommandsMoveTheSelection) {
    // The fields up to current set the scene up; moved, keys and currentAfter are what must hold
    // after the trigger.
    struct Case {
        const char* id;
        bool figureSelected;
        int current;
        QPointF moved;
        std::vector<int> keys;
        int currentAfter;
    };
    // Up is negative y, so nudge_big_up takes the figure from (0, 0) to (0, -10). The snap case
    // starts at the origin and must stay there, and with no figure selected nothing moves.
    const Case cases[] = {
        {"nudge_big_up", true, 0, {0.0, -10.0}, {0, 3}, 0},
        {"nudge_left", true, 0, {-0.2, 0.0}, {0, 3}, 0},
        {"slide_small_right", true, 0, {1.0, 0.0}, {0, 3}, 0},
        {"snap_down", true, 0, {0.0, 0.0}, {0, 3}, 0},
        {"nudge_small_down", false, 0, {0.0, 0.0}, {0, 3}, 0},
    };
    Director* hub = Director::instance();
    window->takeFocus(); // the canvas, not a text field, has the keyboard
    for (const Case& c : cases) {
        twoKeys(*hub, c.current);
        hub->selection().selectedFigureIds =
            c.figureSelected ? std::vector<int>{1} : std::vector<int>{};
        command(c.id)->trigger();
        std::vector<int> keys;
        for (const auto& [key, frame] : hub->layers.front().frames)
            keys.push_back(key);
        // An arrow command must move the figure only, without adding, dropping or shifting keys.
        EXPECT_EQ(keys, c.keys) << c.id;
        EXPECT_EQ(hub->playback().currentKey, c.currentAfter) << c.id;
        const Frame& first = hub->layers.front().frames.begin()->second;
        // QPointF compares with a tolerance, so -0.2 need not match to the last bit.
        EXPECT_EQ(first.findFigure(1)->location, c.moved) << c.id;
    }
}

TEST_F(MainWindowTest, BrushSizeStepsGrowWithTheSize) {
    struct Case {
        int from;
        const char* id;
        int to;
    };
    // The step is 1 from 9 and 5 from 10 upwards, so 9 goes to 10 and 10 to 15. Going down, 10
    // already takes the larger step and lands on 5. The ends hold: 100 stays 100 and 0 stays 0.
    const Case cases[] = {
        {9, "increase_brush_size", 10},    {10, "increase_brush_size", 15},
        {10, "decrease_brush_size", 5},    {95, "increase_brush_size", 100},
        {100, "increase_brush_size", 100}, {0, "decrease_brush_size", 0},
    };
    Director* hub = Director::instance();
    window->drawToolPressed();
    SliderEdit* size = window->topBar()->slider(9);
    ASSERT_TRUE(size->isVisibleTo(window->topBar()));
    for (const Case& c : cases) {
        // The notifying setter is used here because the Director's thickness is checked along with
        // the slider.
        size->setValueAndNotify(c.from);
        command(c.id)->trigger();
        EXPECT_EQ(size->editValue(), c.to) << c.from << " " << c.id;
        EXPECT_EQ(hub->toolSettings().getToolThickness(), c.to) << "the Director holds the size";
    }

    // The sculpt page reaches further, and its size is the sculpt tool's own.
    window->sculptToolPressed();
    // The same slider now serves the sculpt page: 450 steps by 50 to 500, well past the 100 where
    // the draw page stops.
    size->setValue(450);
    command("increase_brush_size")->trigger();
    EXPECT_EQ(hub->toolSettings().sculptThickness, 500.0);

    // Without a size on the page the keys change nothing.
    window->moveToolPressed();
    command("increase_brush_size")->trigger();
    EXPECT_EQ(hub->toolSettings().sculptThickness, 500.0);
}

TEST_F(MainWindowTest, DimFadesTheOtherLayers) {
    Viewer* viewer = window->viewer();
    command("dim")->trigger();
    EXPECT_TRUE(viewer->dimOtherLayers);
    // The second trigger must undo the first, which shows a switch and not a one-way setting.
    command("dim")->trigger();
    EXPECT_FALSE(viewer->dimOtherLayers);
}

TEST_F(MainWindowTest, WorkspaceSwitchLeadsTheTitleBarCluster) {
    QLayout* cluster = window->titleBarCluster()->layout();
    // Stops the test when an item is missing, since itemAt gives null past the end and the result
    // is dereferenced below.
    ASSERT_GE(cluster->count(), 2);
    EXPECT_EQ(cluster->itemAt(0)->widget(), window->workspaceSwitch());
    EXPECT_EQ(cluster->itemAt(1)->widget()->objectName(), QStringLiteral("TitleBarExportButton"));
}

TEST_F(MainWindowTest, CharacterCommandsSwitchWorkspaceFirst) {
    command("character_add_figure_clips")->trigger();
    EXPECT_EQ(window->workspaceMode(), 2);
    // Starts in workspace 2, where the first command left the window, so arriving at 0 proves a
    // real switch. Run alone, this check could pass without one.
    command("character_add_to_stage")->trigger();
    EXPECT_EQ(window->workspaceMode(), 0);
}

} // namespace
