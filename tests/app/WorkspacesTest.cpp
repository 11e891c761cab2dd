/*
 * Drives the main window between its workspaces and checks what each one shows, enables and
 * stores. A test either moves the segmented switch or writes the "workspace/mode" setting and
 * calls restoreWorkspaceOnce(), then reads the result back from the window, the commands and the
 * singletons behind them. Switch index and mode are numbered differently: index 1 is mode 2, the
 * character workspace, and index 2 is mode 1, stop motion. Questions the program asks are read
 * from prompts, and promptPath supplies the path for a save.
 */
#include "ShellTest.h"

#include "canvas/Viewer.h"
#include "core/Commands.h"
#include "core/ToolService.h"
#include "core/clips/CharacterService.h"
#include "core/clips/ClipService.h"
#include "panels/CharacterDesignColumn.h"
#include "panels/KeyframeCaddyPanel.h"
#include "panels/Properties.h"
#include "panels/Toolbar.h"
#include "stopmotion/StopMotionService.h"
#include "stopmotion/StopMotionSession.h"
#include "widgets/IconicTabBar.h"
#include "widgets/SegmentedToggle.h"

#include <QAction>
#include <QFileInfo>
#include <QSplitter>
#include <QStackedWidget>
#include <QTemporaryDir>

namespace {

// The id must belong to a registered command, as the callers use the result at once.
QAction* action(const char* id) {
    return Commands::instance()->find(QString::fromLatin1(id));
}

using WorkspacesTest = ShellTest;

// Counts the paints a widget receives.
class PaintCounter : public QObject {
public:
    // Set back to 0 between phases, so that a count covers one phase only.
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        // False lets the paint go on to the widget; true would swallow it and the canvas would
        // never draw.
        return false;
    }
};

TEST_F(WorkspacesTest, OnlyAChangedPathsOverlayRepaintsTheCanvas) {
    Viewer* viewer = window->viewer();
    ASSERT_NE(viewer, nullptr);
    PaintCounter counter;
    viewer->installEventFilter(&counter);
    // The canvas comes to rest (the onion composite may take a few paints).
    for (int seen = -1, round = 0; seen != counter.paints && round < 40; ++round) {
        // The loop ends once a 150 ms wait brings no new paint. Starting seen at -1 forces a first
        // wait even while the count is 0, and 40 rounds limit the whole to about 6 seconds.
        seen = counter.paints;
        QTest::qWait(150);
    }
    counter.paints = 0;
    // The workspace restored at start is the one shown: the canvas stays as drawn.
    window->restoreWorkspaceOnce();
    QTest::qWait(150);
    EXPECT_EQ(counter.paints, 0);
    window->setMotionPathPanelVisible(true);
    QTest::qWait(150);
    // At least one, as the number of paints an update takes is not fixed.
    EXPECT_GE(counter.paints, 1) << "the paths now show over the canvas";
    viewer->removeEventFilter(&counter);
}

TEST_F(WorkspacesTest, SwitchSegmentsChooseTheWorkspaces) {
    Director* hub = Director::instance();
    // Starts from the camera tool, so that the move tool found below can only come from the
    // switch.
    action("camera_tool")->trigger();
    window->workspaceSwitch()->setCurrentIndex(1);
    EXPECT_EQ(window->workspaceMode(), 2);
    EXPECT_EQ(window->getSettingInt(QStringLiteral("workspace/mode")), 2);
    EXPECT_TRUE(hub->characterCommands().characterWorkspaceActive);
    EXPECT_EQ(window->dockSplitter()->indexOf(window->characterColumn()), 1);
    EXPECT_FALSE(action("camera_tool")->isVisible());
    EXPECT_TRUE(action("handles_tool")->isVisible());
    EXPECT_FALSE(action("layer1")->isEnabled());
    EXPECT_EQ(hub->tools().activeTool, ToolId::Move) << "the camera gives way to the move tool";
    EXPECT_FALSE(action("motion_path_panel_toggle")->isEnabled());
    auto* properties = window->findChild<Properties*>();
    ASSERT_NE(properties, nullptr);
    EXPECT_FALSE(properties->tabBar->isTabVisible(Properties::SoundPage))
        << "a character's parts hold no sounds";

    // The way back has to undo each change: page, column, tool and commands.
    window->workspaceSwitch()->setCurrentIndex(0);
    EXPECT_TRUE(properties->tabBar->isTabVisible(Properties::SoundPage));
    EXPECT_EQ(window->workspaceMode(), 0);
    EXPECT_FALSE(hub->characterCommands().characterWorkspaceActive);
    // An index of -1 means the column has left the splitter, not merely been hidden in it.
    EXPECT_EQ(window->dockSplitter()->indexOf(window->characterColumn()), -1);
    EXPECT_TRUE(action("camera_tool")->isVisible());
    EXPECT_TRUE(action("layer1")->isEnabled());
    EXPECT_TRUE(action("motion_path_panel_toggle")->isEnabled());
}

TEST_F(WorkspacesTest, StopMotionNeedsASavedProject) {
    // Opened first, so that the later checks can tell a picker the workspace hid from one that was
    // never shown.
    window->setFramePickerVisible(true);
    window->workspaceSwitch()->setCurrentIndex(2);
    // The reason first, then Save As, cancelled: back in Animation, nothing stored.
    ASSERT_EQ(prompts.size(), 2);
    EXPECT_EQ(prompts[0].title, QStringLiteral("Stop Motion Needs a Saved Project"));
    EXPECT_TRUE(prompts[0].text.contains(QStringLiteral("next dialog")));
    EXPECT_EQ(prompts[1].kind, ProjectPrompt::SavePath);
    EXPECT_EQ(window->workspaceMode(), 0);
    // The switch has already moved to index 2 when the save is refused, so it must be put back
    // along with the mode.
    EXPECT_EQ(window->workspaceSwitch()->currentIndex(), 0);
    EXPECT_EQ(window->getSettingInt(QStringLiteral("workspace/mode")), 0);
    EXPECT_FALSE(action("stopmotion_flip_h")->isEnabled());
    EXPECT_TRUE(window->framePicker()->isVisible());
    EXPECT_FALSE(StopMotionSession::instance()->isWorkspaceActive());

    QTemporaryDir folder;
    // The save prompt is answered with this path. The capture folder is derived from it:
    // shoot.vxproj gives shoot_StopMotion beside the project.
    promptPath = folder.filePath(QStringLiteral("shoot.vxproj"));
    Director* hub = Director::instance();
    hub->markModified();
    // Without this the prompts of the cancelled try would still sit at 0 and 1.
    prompts.clear();
    window->workspaceSwitch()->setCurrentIndex(2);
    ASSERT_EQ(prompts.size(), 2);
    EXPECT_EQ(prompts[0].title, QStringLiteral("Stop Motion Needs a Saved Project"));
    EXPECT_EQ(prompts[1].kind, ProjectPrompt::SavePath);
    // The save the switch asked for names the window as Ctrl+S would.
    EXPECT_TRUE(QFileInfo::exists(promptPath));
    EXPECT_EQ(hub->projectFiles().getProjectPath(), promptPath);
    // Takes the modified flag as it stands, so the check holds whether or not the switch left the
    // project changed.
    EXPECT_EQ(window->windowTitle(), MainWindow::windowTitleFor(promptPath, hub->modified));
    EXPECT_TRUE(window->windowTitle().startsWith(QStringLiteral("Vexlora - shoot")));
    EXPECT_EQ(window->workspaceMode(), 1);
    EXPECT_EQ(window->getSettingInt(QStringLiteral("workspace/mode")), 1);
    EXPECT_TRUE(StopMotionSession::instance()->isWorkspaceActive());
    EXPECT_EQ(StopMotionSession::instance()->captureFolder(),
              folder.filePath(QStringLiteral("shoot_StopMotion")));
    ASSERT_TRUE(window->projectHasStopMotionLayer());
    EXPECT_EQ(hub->layers.at(std::size_t(hub->currentLayer)).role, Layer::StopMotion);
    EXPECT_TRUE(action("stopmotion_flip_h")->isEnabled());
    EXPECT_FALSE(window->toolsBar()->isVisible());
    EXPECT_FALSE(window->framePicker()->isVisible());
    EXPECT_TRUE(window->getSettingBool(QStringLiteral("caddy/visible")))
        << "quitting here keeps the picker for next time";
    // Hide Panels has no effect here.
    action("hide_panels")->trigger();
    EXPECT_FALSE(window->hidePanels());
    EXPECT_FALSE(action("hide_panels")->isChecked());

    window->workspaceSwitch()->setCurrentIndex(0);
    EXPECT_TRUE(window->framePicker()->isVisible());
    EXPECT_TRUE(window->toolsBar()->isVisible());
    EXPECT_FALSE(StopMotionSession::instance()->isWorkspaceActive());
}

// The scene here has no stop motion layer, so even a stored character mode (2) falls back to 0,
// and the setting is rewritten to match.
TEST_F(WorkspacesTest, StartupRestoresTheStoredWorkspaceOnlyWithAStopMotionLayer) {
    window->updateSettingInt(QStringLiteral("workspace/mode"), 2);
    window->restoreWorkspaceOnce();
    EXPECT_EQ(window->workspaceMode(), 0);
    EXPECT_EQ(window->getSettingInt(QStringLiteral("workspace/mode")), 0);
}

// With the layer present the stored mode is taken up, except that mode 1 also needs a project with
// a file. Without one the window opens in mode 0 but keeps 1 stored, so the wish survives for a
// later start.
TEST_F(WorkspacesTest, AStopMotionSceneStartsInTheStoredWorkspaceUnlessNeverSaved) {
    struct Case {
        const char* name;
        int stored;
        bool saved;
        int mode;       // after the restore
        int storedThen; // "workspace/mode" after it
    };
    const Case cases[] = {
        {"stop motion on a saved project", 1, true, 1, 1},
        {"stop motion on a project never saved waits", 1, false, 0, 1},
        {"character", 2, false, 2, 2},
        {"animation", 0, true, 0, 0},
    };
    Director* hub = Director::instance();
    QTemporaryDir folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The restore runs once per window: each case starts a new one.
        window.reset();
        // The old window is destroyed before this one is built, so two never exist side by side.
        window = std::make_unique<MainWindow>();
        window->resize(1280, 800);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // The Director outlives the window: the scene is emptied first, so that each case begins
        // with the same layers.
        hub->resetScene(1920, 1080);
        hub->stopMotion().ensureStopMotionLayer();
        // Setting the path directly makes the project count as saved with no file written;
        // "Untitled" is the path of one never saved.
        hub->projectFiles().projectPath =
            c.saved ? folder.filePath(QStringLiteral("shoot.vxproj")) : QStringLiteral("Untitled");
        window->updateSettingInt(QStringLiteral("workspace/mode"), c.stored);
        window->restoreWorkspaceOnce();
        EXPECT_EQ(window->workspaceMode(), c.mode);
        EXPECT_EQ(window->getSettingInt(QStringLiteral("workspace/mode")), c.storedThen);
        EXPECT_TRUE(prompts.isEmpty()) << "no save is offered at start-up";
        // The workspace state reaches into singletons, so it is left before the next case replaces
        // the window.
        window->setWorkspaceMode(0);
    }
    // The path is shared beyond this test and goes back to that of an unsaved project.
    hub->projectFiles().projectPath = QStringLiteral("Untitled");
}

} // namespace
