/*
 * Drives the main window's side panels through showing, docking, floating, hiding and a restart,
 * and checks where they land, how wide they are and which settings remember it. The tests reach
 * the panes through the window's splitter, where index 0 is the canvas side and docked panels come
 * between it and Properties. Steps within a test build on the settings and pane positions left by
 * earlier ones, so their order matters.
 */
#include "ShellTest.h"

#include "core/Commands.h"
#include "morphs/MorphsPanel.h"
#include "motion/MotionPanel.h"
#include "motion/MotionService.h"
#include "panels/CharacterDesignColumn.h"
#include "panels/KeyframeCaddyPanel.h"
#include "panels/Properties.h"
#include "stopmotion/paths/MotionPathWindow.h"
#include "timeline/Timeline.h"

#include <QAction>
#include <QSplitter>
#include <QToolButton>

namespace {

QAction* action(const char* id) {
    // Callers use the result at once, so the id has to name a registered command.
    return Commands::instance()->find(QString::fromLatin1(id));
}

class PanelDocksTest : public ShellTest {
protected:
    // Asked of the window on each call, since PanelsSavedVisibleAreBuiltAtStart replaces the
    // window and a kept pointer would dangle.
    QSplitter* docks() const { return window->dockSplitter(); }
    // After the splitter has laid out the panes shown meanwhile.
    int paneWidth(QWidget* pane) const {
        QCoreApplication::processEvents();
        // A pane outside the splitter has index -1, for which value() gives 0, so a floating panel
        // reads as width 0 instead of failing.
        return docks()->sizes().value(docks()->indexOf(pane));
    }
};

TEST_F(PanelDocksTest, DockedWidthComesFromTheCanvasSide) {
    // Room for a 400 px picker beside the canvas's minimum and the 270 px
    // Properties panel.
    window->resize(1680, 800);
    KeyframeCaddyPanel* picker = window->framePicker();
    ASSERT_FALSE(picker->isDocked()) << "a first run floats it";
    window->setFramePickerVisible(true);
    // Stored while the picker still floats, because docking takes the pane's width from this
    // setting.
    window->updateSettingInt(QStringLiteral("caddy/dockedwidth"), 400);
    const int host = paneWidth(docks()->widget(0));
    window->dockFramePicker();
    EXPECT_TRUE(picker->isDocked());
    EXPECT_EQ(picker->dockButton()->toolTip(), QStringLiteral("Float this panel"));
    EXPECT_EQ(paneWidth(picker), 400);
    // The new pane brings one more handle, so the canvas side pays for both. With a host of 1400
    // and a handle of 4, it keeps 996.
    EXPECT_EQ(paneWidth(docks()->widget(0)), host - 400 - docks()->handleWidth());
    EXPECT_TRUE(window->getSettingBool(QStringLiteral("caddy/docked")));

    // Floating keeps the width a drag gave it; docking again brings it back.
    QList<int> sizes = docks()->sizes();
    // Moves 50 px from the picker at index 1 to the canvas side. The total stays the same, so the
    // splitter has nothing to rescale and the picker ends at 350.
    sizes[0] += 50;
    sizes[1] -= 50;
    docks()->setSizes(sizes);
    window->floatFramePicker();
    EXPECT_EQ(window->getSettingInt(QStringLiteral("caddy/dockedwidth")), 350);
    window->dockFramePicker();
    EXPECT_EQ(paneWidth(picker), 350);

    // A stored width beyond the canvas side is bounded by it less 100, and the
    // canvas keeps its own minimum.
    window->floatFramePicker();
    // Written after floating, because floating saves the pane's current width to this same setting
    // and would replace the 5000.
    window->updateSettingInt(QStringLiteral("caddy/dockedwidth"), 5000);
    window->dockFramePicker();
    // An upper bound, not an exact width: the canvas minimum checked next may leave the picker
    // less than this.
    EXPECT_LE(paneWidth(picker), host - 100);
    EXPECT_GE(paneWidth(docks()->widget(0)), docks()->widget(0)->minimumSizeHint().width());

    // Docking the morphs panel next puts it after the picker, before Properties.
    window->setMorphsPanelVisible(true);
    window->dockMorphsPanel();
    // Fatal, because widget(3) is dereferenced below and a splitter with fewer panes returns null
    // for it.
    ASSERT_EQ(docks()->count(), 4);
    EXPECT_EQ(docks()->widget(1), picker);
    EXPECT_EQ(docks()->widget(2), window->morphsPanel());
    EXPECT_EQ(docks()->widget(3)->objectName(), QStringLiteral("PropertiesPanel"));
}

TEST_F(PanelDocksTest, FirstFloatPlacesThePanelsByTheWindowsRightEdge) {
    window->move(0, 0);
    window->resize(1280, 800);
    QTest::qWait(50);
    // Read back after the wait instead of taken as zero, as a window manager may put the window
    // elsewhere.
    const QPoint origin = window->pos();
    window->dockFramePicker();
    window->floatFramePicker();
    EXPECT_EQ(window->framePicker()->size(), QSize(260, 420));
    // x is 980 from the window's left; with a width of 260 the panel ends at 1240, 40 px short of
    // the right edge.
    EXPECT_EQ(window->framePicker()->pos(), origin + QPoint(1280 - 300, 80));
    EXPECT_TRUE(window->framePicker()->isWindow());
    EXPECT_FALSE(window->getSettingBool(QStringLiteral("caddy/docked")));
}

TEST_F(PanelDocksTest, ToggleActionsAndCloseButtonsKeepTheirChecks) {
    QAction* caddy = action("keyframe_caddy_toggle");
    caddy->trigger();
    EXPECT_TRUE(window->framePicker()->isVisible());
    EXPECT_TRUE(window->getSettingBool(QStringLiteral("caddy/visible")));
    // Emitting the panel's signal goes straight to the window's handling of a close, which has to
    // keep the action, the panel and the stored setting in step.
    emit window->framePicker()->closeRequested();
    EXPECT_FALSE(caddy->isChecked());
    EXPECT_FALSE(window->framePicker()->isVisible());
    EXPECT_FALSE(window->getSettingBool(QStringLiteral("caddy/visible")));

    // The motion panel turns the camera drive off and keeps its place.
    Director::instance()->motion().liveMotionDriveActive = true;
    action("motion_capture")->trigger();
    EXPECT_TRUE(window->motionPanel()->isVisible());
    emit window->motionPanel()->closeRequested();
    EXPECT_FALSE(action("motion_capture")->isChecked());
    EXPECT_FALSE(Director::instance()->motion().liveMotionDriveActive);
    EXPECT_FALSE(
        window->getSettingValue(QStringLiteral("motion/floatgeometry")).toByteArray().isEmpty());

    // Motion paths show only in Animation; the action follows.
    window->setWorkspaceMode(2);
    action("motion_path_panel_toggle")->trigger();
    EXPECT_FALSE(window->motionPathWindow()->isVisible());
    // Triggering a checkable action flips its mark, so a refusal to show the window has to take
    // the mark off again. Left on, the next trigger would uncheck the action instead of opening
    // the window.
    EXPECT_FALSE(action("motion_path_panel_toggle")->isChecked());
    window->setWorkspaceMode(0);
    action("motion_path_panel_toggle")->trigger();
    EXPECT_TRUE(window->motionPathWindow()->isVisible());
}

TEST_F(PanelDocksTest, HidePanelsHidesAndBringsBackWhatWasShown) {
    window->setFramePickerVisible(true);
    QAction* hide = action("hide_panels");
    hide->trigger();
    EXPECT_TRUE(window->hidePanels());
    EXPECT_FALSE(window->timeline()->isVisible());
    EXPECT_FALSE(window->framePicker()->isVisible());
    EXPECT_TRUE(window->getSettingBool(QStringLiteral("caddy/visible"))) << "hiding stores nothing";
    hide->trigger();
    EXPECT_TRUE(window->timeline()->isVisible());
    EXPECT_TRUE(window->framePicker()->isVisible());
    EXPECT_FALSE(window->getSettingBool(QStringLiteral("ui/hide_panels")));
}

TEST_F(PanelDocksTest, CharacterColumnHostsTheDockedMorphsPanel) {
    window->dockMorphsPanel();
    window->setMorphsPanelVisible(true);
    window->setCharacterColumnShown(true);
    CharacterDesignColumn* column = window->characterColumn();
    EXPECT_EQ(docks()->indexOf(column), 1);
    EXPECT_EQ(column->hostedWidget(), window->morphsPanel());
    // A hosted panel is a child of the column and no longer a pane itself, so the splitter does
    // not find it.
    EXPECT_EQ(docks()->indexOf(window->morphsPanel()), -1);

    window->setCharacterColumnShown(false);
    EXPECT_EQ(docks()->indexOf(column), -1);
    EXPECT_EQ(docks()->indexOf(window->morphsPanel()), 1) << "back into the splitter";
    EXPECT_TRUE(window->morphsPanel()->isVisible());
    EXPECT_GT(window->getSettingInt(QStringLiteral("character/dockedwidth")), 0);
}

// The side panels are built when first shown: through their actions and the
// workspace switch they open complete, as built at start they did.
TEST_F(PanelDocksTest, HiddenPanelsAreBuiltWhenFirstShown) {
    // findChild only looks. The window's own accessor would not do here: other tests use the
    // result of framePicker() before showing anything, so it has to build the panel on demand.
    EXPECT_EQ(window->findChild<KeyframeCaddyPanel*>(), nullptr);
    EXPECT_EQ(window->findChild<MorphsPanel*>(), nullptr);
    EXPECT_EQ(window->findChild<MotionPanel*>(), nullptr);
    EXPECT_EQ(window->findChild<MotionPathWindow*>(), nullptr);
    EXPECT_EQ(window->findChild<CharacterDesignColumn*>(), nullptr);

    action("keyframe_caddy_toggle")->trigger();
    // A floating panel is a window of its own but still a QObject child of the main window, so
    // this finds it in either state.
    auto* picker = window->findChild<KeyframeCaddyPanel*>();
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(picker->isVisible());
    EXPECT_TRUE(picker->isWindow()) << "a first run floats it";
    EXPECT_EQ(picker->dockButton()->toolTip(), QStringLiteral("Dock this panel"));
    picker->dockButton()->click();
    EXPECT_TRUE(picker->isDocked());
    EXPECT_EQ(docks()->indexOf(picker), 1);
    emit picker->closeRequested();
    EXPECT_FALSE(action("keyframe_caddy_toggle")->isChecked());
    EXPECT_FALSE(picker->isVisible());

    action("morphs_panel_toggle")->trigger();
    auto* morphs = window->findChild<MorphsPanel*>();
    ASSERT_NE(morphs, nullptr);
    EXPECT_TRUE(morphs->isVisible());
    EXPECT_TRUE(action("morphs_panel_toggle")->isChecked());
    morphs->dockButton()->click();
    EXPECT_TRUE(morphs->isDocked());

    action("motion_capture")->trigger();
    auto* motion = window->findChild<MotionPanel*>();
    ASSERT_NE(motion, nullptr);
    EXPECT_TRUE(motion->isVisible());
    EXPECT_EQ(motion->size(), QSize(332, 480));

    // Has to come before the switch to mode 2 below, where this action refuses to show the window.
    action("motion_path_panel_toggle")->trigger();
    auto* paths = window->findChild<MotionPathWindow*>();
    ASSERT_NE(paths, nullptr);
    EXPECT_TRUE(paths->isVisible());

    window->setWorkspaceMode(2);
    auto* column = window->findChild<CharacterDesignColumn*>();
    ASSERT_NE(column, nullptr);
    // Stated relative to Properties, not as a fixed index, so other panes further left do not
    // matter.
    EXPECT_EQ(docks()->indexOf(column),
              docks()->indexOf(window->findChild<Properties*>(QStringLiteral("PropertiesPanel"))) -
                  1);
    EXPECT_TRUE(column->isVisible());
    EXPECT_EQ(column->hostedWidget(), morphs) << "it hosts the docked morphs panel";
    window->setWorkspaceMode(0);
}

// A panel the saved layout shows is built, placed and shown at start; the
// others still wait.
TEST_F(PanelDocksTest, PanelsSavedVisibleAreBuiltAtStart) {
    window->setFramePickerVisible(true);
    window->dockFramePicker();
    // The old window goes before the new one is made. Assigning over it would construct the second
    // while the first still lived, and anything stored on closing would come too late to be read.
    window.reset();
    window = std::make_unique<MainWindow>();
    window->resize(1280, 800);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // Looked up afresh, as the earlier picker went with the old window.
    auto* picker = window->findChild<KeyframeCaddyPanel*>();
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(picker->isVisible());
    EXPECT_TRUE(picker->isDocked());
    EXPECT_EQ(docks()->indexOf(picker), 1);
    EXPECT_TRUE(action("keyframe_caddy_toggle")->isChecked());
    EXPECT_EQ(window->findChild<MorphsPanel*>(), nullptr);
    EXPECT_FALSE(action("morphs_panel_toggle")->isChecked());
}

} // namespace
