/*
 * Runs the main window through its startup, new-scene and timeline-mode flows without a person at
 * the dialogs. A test sets answer, which the fixture calls with each dialog that opens, and
 * promptChoice or promptPath for the message and file prompts, and does so before it triggers the
 * flow. The fixture records dialogs and prompts, so a test can also check what was not asked. The
 * checks then read the Director's scene, the timeline and the stored settings, which must agree
 * with each other.
 */
#include "ShellTest.h"

#include "app/MainWindow.h"
#include "app/ModalDialogs.h"
#include "app/ScenePresets.h"
#include "app/StartupLabel.h"
#include "app/StartupPopup.h"
#include "core/Commands.h"
#include "core/Director.h"
#include "core/frames/FrameService.h"
#include "core/frames/KeyEditService.h"
#include "core/frames/PlaybackService.h"
#include "geometry/Utilities.h"
#include "project/ProjectFileService.h"
#include "widgets/SegmentedToggle.h"
#include "timeline/Timeline.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using StartupFlowTest = ShellTest;

TEST_F(StartupFlowTest, NewProjectFromTheStartupDialog) {
    answer = [](QDialog& dialog) {
        auto& popup = static_cast<StartupPopup&>(dialog);
        // Preset 2 is the square 1080 x 1080 scene, and position 0 of the toggle is the classic
        // timeline. Both differ from what the scene and the toggle could show by accident only in
        // the size, so the mode is checked in the window and in the settings.
        popup.presetCombo()->setCurrentIndex(2);
        popup.timelineToggle()->setCurrentIndex(0);
        popup.newProjectButton()->click();
        return popup.result();
    };
    window->runStartupPopup();
    EXPECT_EQ(dialogs, QStringList{QStringLiteral("StartupPopup")});
    EXPECT_EQ(sceneSize(), QSize(1080, 1080));
    EXPECT_FALSE(window->timeline()->isAdvanced());
    EXPECT_FALSE(window->getSettingBool(QStringLiteral("timeline/advancedmode")));
}

TEST_F(StartupFlowTest, QuittingWhileTheDialogIsOpenChangesNothing) {
    answer = [](QDialog& dialog) {
        auto& popup = static_cast<StartupPopup&>(dialog);
        // Preset 1 is not 1920 x 1080, so the scene's size would change if the flow acted on the
        // result. The dialog does end with New Project; only the quitting flag holds the flow
        // back.
        popup.presetCombo()->setCurrentIndex(1);
        popup.newProjectButton()->click();
        setApplicationQuitting(true);
        return popup.result();
    };
    window->runStartupPopup();
    EXPECT_EQ(sceneSize(), QSize(1920, 1080));
}

TEST_F(StartupFlowTest, NewAsksAboutUnsavedWorkFirst) {
    answer = [](QDialog& dialog) {
        auto& presets = static_cast<NewScenePresetDialog&>(dialog);
        presets.presetCombo()->setCurrentIndex(3);
        // Return on the combo box accepts the dialog through its default button, so no button has
        // to be found.
        QTest::keyClick(presets.presetCombo(), Qt::Key_Return);
        return presets.result();
    };
    Director::instance()->modified = true;
    promptChoice = ProjectPromptAnswer::Cancel;
    Commands::instance()->find(QStringLiteral("new"))->trigger();
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].text,
              QStringLiteral("You have unsaved work.\nSave before creating a new scene?\n"));
    EXPECT_TRUE(dialogs.isEmpty()) << "no preset dialog after Cancel";
    EXPECT_EQ(sceneSize(), QSize(1920, 1080));

    promptChoice = ProjectPromptAnswer::Discard;
    // The workspace is moved off mode 0 first, so that the checks below can show that a new scene
    // brings back mode 0 and stores it.
    window->setWorkspaceMode(1);
    window->newScene();
    EXPECT_EQ(dialogs, QStringList{QStringLiteral("NewScenePresetDialog")});
    EXPECT_EQ(sceneSize(), QSize(1440, 1080));
    EXPECT_FALSE(Director::instance()->modified);
    EXPECT_EQ(window->workspaceMode(), 0);
    EXPECT_EQ(window->getSettingInt(QStringLiteral("workspace/mode")), 0);

    // A cancelled preset dialog keeps the scene.
    answer = [](QDialog& dialog) {
        dialog.reject();
        return dialog.result();
    };
    // A size unlike the default shows that the scene was left alone and not replaced by an equal
    // one. The prompt choice is still Discard, so a question about unsaved work would not stop the
    // flow before the preset dialog.
    Director::instance()->resetScene(800, 600);
    window->newScene();
    EXPECT_EQ(sceneSize(), QSize(800, 600));
}

TEST_F(StartupFlowTest, SavedProjectReopensFromItsRecentTile) {
    QTemporaryDir folder;
    answer = [](QDialog& dialog) {
        auto& popup = static_cast<StartupPopup&>(dialog);
        popup.newProjectButton()->click();
        return popup.result();
    };
    window->runStartupPopup();
    Director* hub = Director::instance();
    hub->keys().newFrame(false, true);
    // The count after adding a key differs from that of a fresh scene, so it can prove that the
    // keys came from the file.
    const int keys = hub->frames().getMaxKeyCount();
    promptPath = folder.filePath(QStringLiteral("walk.vxproj"));
    ASSERT_TRUE(hub->projectFiles().saveAs());
    ASSERT_EQ(hub->projectFiles().recentFiles.value(0), promptPath);

    // Next start: the first tile opens the project.
    window.reset();
    // The Director lives on between the two windows and keeps the recent files. Its scene has to
    // be emptied by hand, as it would be at a real start.
    hub->resetScene(1920, 1080);
    window = std::make_unique<MainWindow>();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    answer = [](QDialog& dialog) {
        auto& popup = static_cast<StartupPopup&>(dialog);
        EXPECT_EQ(popup.tiles.value(0)->sceneName(), QStringLiteral("walk"));
        EXPECT_FALSE(popup.tiles.value(0)->cover.isNull()) << "the saved cover";
        popup.tiles.value(0)->click();
        return popup.result();
    };
    window->runStartupPopup();
    EXPECT_EQ(hub->projectFiles().getProjectPath(), promptPath);
    EXPECT_EQ(hub->frames().getMaxKeyCount(), keys);
}

// ---- Timeline mode

class TimelineModeTest : public StartupFlowTest {
protected:
    // The three keys 0, 2 and 6 on the one layer.
    void threeKeys() {
        Director* hub = Director::instance();
        LayerKeys& frames = hub->layers.front().frames;
        const Frame first = frames.at(0);
        frames[2] = first;
        frames[6] = first;
    }
};

TEST_F(TimelineModeTest, ClassicStripRefusesWhatItCannotShow) {
    Director* hub = Director::instance();
    ASSERT_TRUE(window->setAdvancedTimeline(true, true));
    struct Case {
        const char* name;
        std::function<void()> arrange;
        bool refused;
    };
    // The classic strip shows one layer with its keys. A second layer, a key that changes only the
    // clip, or a camera or background key at a frame without a layer key has no place on it. After
    // the reset the only layer key is at 0, so frame 4 is off the keys.
    const std::vector<Case> cases = {
        {"two layers", [hub] { hub->layers.push_back(hub->layers.front()); }, true},
        {"clip-only change",
         [hub] {
             Frame key = hub->layers.front().frames.at(0);
             key.clipOnlyChange = true;
             hub->layers.front().frames[3] = key;
         },
         true},
        {"camera key off the keys", [hub] { hub->propKeyframes.cameraKeyAt(4); }, true},
        {"coloured background off the keys",
         [hub] { hub->propKeyframes.backgroundKeyAt(4).paint = GradientData::fromColor(Qt::red); },
         true},
        {"white background off the keys",
         [hub] {
             // White at frame 4 is accepted where red is refused, so the rule looks at the paint
             // and not just at the position of the key.
             hub->propKeyframes.backgroundKeyAt(4).paint = GradientData::fromColor(Qt::white);
         },
         false},
        {"camera key on a key", [hub] { hub->propKeyframes.cameraKeyAt(0); }, false},
    };
    for (const Case& c : cases) {
        hub->resetScene(1920, 1080);
        // An accepted switch leaves the window in classic mode, so each round goes back to
        // advanced before it arranges its case.
        window->setAdvancedTimeline(true, true);
        prompts.clear();
        c.arrange();
        // The return value says whether the switch took place. After a refusal the timeline, the
        // menu's check mark and the stored setting must all still say advanced, and one message
        // explains why.
        EXPECT_EQ(window->setAdvancedTimeline(false, true), !c.refused) << c.name;
        EXPECT_EQ(window->timeline()->isAdvanced(), c.refused) << c.name;
        EXPECT_EQ(Commands::instance()->find(QStringLiteral("advanced_timeline"))->isChecked(),
                  c.refused)
            << c.name;
        EXPECT_EQ(window->getSettingBool(QStringLiteral("timeline/advancedmode")), c.refused);
        ASSERT_EQ(prompts.size(), c.refused ? 1 : 0) << c.name;
        if (c.refused) {
            EXPECT_EQ(prompts[0].title, QStringLiteral("Cannot switch to Classic Timeline"));
        }
    }

    // A new scene's switch is never refused.
    hub->layers.push_back(hub->layers.front());
    EXPECT_TRUE(window->setAdvancedTimeline(false, false));
}

TEST_F(TimelineModeTest, ClassicStripSnapsThePlayheadToAKey) {
    Director* hub = Director::instance();
    // Each pair is a playhead and the index of the key it snaps to, with keys at 0, 2 and 6. The
    // nearest key wins: 5 goes to 6, index 2, and 3 goes to 2, index 1. Frame 4 is equally far
    // from 2 and 6 and takes the earlier one. Frame 9, past the last key, takes that last key.
    const std::vector<std::pair<int, int>> cases = {{5, 2}, {4, 1}, {3, 1}, {9, 2}, {2, 1}};
    for (const auto& [playhead, index] : cases) {
        hub->resetScene(1920, 1080);
        threeKeys();
        window->setAdvancedTimeline(true, true);
        hub->playback().playhead = playhead;
        ASSERT_TRUE(window->setAdvancedTimeline(false, true));
        EXPECT_EQ(hub->frames().keyIndexOf(hub->currentLayer, hub->playback().playhead), index)
            << "playhead " << playhead;
    }
}

TEST_F(TimelineModeTest, AdvancedHeightIsRememberedAcrossSwitches) {
    QSplitter* splitter = window->findChild<QSplitter*>(QStringLiteral("MainSplitter"));
    ASSERT_NE(splitter, nullptr);
    window->setAdvancedTimeline(true, true);
    addTimelineRows(12);
    const int total = splitter->sizes().value(0) + splitter->sizes().value(1);
    splitter->setSizes({total - 260, 260});
    // QSplitter emits this signal when the handle is dragged, not when setSizes is called, so the
    // drag is announced by hand.
    emit splitter->splitterMoved(total - 260, 1);
    EXPECT_EQ(window->getSettingInt(QStringLiteral("timeline/advancedheight")), 260);

    window->setAdvancedTimeline(false, true);
    EXPECT_EQ(splitter->sizes().value(1), window->timeline()->classicHeight())
        << "the strip's fixed height";
    EXPECT_FALSE(splitter->handle(1)->isEnabled());
    // A move reported in classic mode must not replace the remembered height. With 160 announced
    // here, going back to advanced still has to give 260.
    emit splitter->splitterMoved(total - 160, 1);
    window->setAdvancedTimeline(true, true);
    EXPECT_EQ(splitter->sizes().value(1), 260);
    EXPECT_TRUE(splitter->handle(1)->isEnabled());
}

} // namespace
