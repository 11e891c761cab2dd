#include "MainWindowFixture.h"

#include "app/UpdateChecker.h"
#include "core/Commands.h"
#include "core/Undo.h"
#include "core/frames/PlaybackService.h"
#include "geometry/Utilities.h"
#include "motion/MotionPanel.h"
#include "panels/KeyframeCaddyPanel.h"
#include "project/ProjectFileService.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

namespace {

class ShowCloseTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        qApp->setQuitOnLastWindowClosed(false);
    }
    void TearDown() override {
        Director* hub = Director::instance();
        hub->playback().playing = false;
        hub->playback().inPlayLoop = false;
        hub->projectFiles().pendingSave = false;
        hub->projectFiles().pendingCloseAfterSave = false;
        qApp->setQuitOnLastWindowClosed(true);
        MainWindowTest::TearDown();
    }

    // A project path the save writes to without asking.
    QString givePath() {
        Director* hub = Director::instance();
        hub->projectFiles().projectPath = folder.filePath(QStringLiteral("scene.vxproj"));
        hub->projectFiles().savePathUnconfirmed = false;
        return hub->projectFiles().projectPath;
    }

    QTemporaryDir folder;
};

TEST_F(ShowCloseTest, TheCloseQuestionDecides) {
    Director* hub = Director::instance();
    struct Case {
        const char* name;
        ProjectPromptAnswer::Choice choice;
        bool closes;
        bool written;
    };
    const Case cases[] = {
        {"cancel", ProjectPromptAnswer::Cancel, false, false},
        {"save", ProjectPromptAnswer::Save, true, true},
        {"discard", ProjectPromptAnswer::Discard, true, false},
    };
    for (const Case& c : cases) {
        const QString path = givePath();
        QFile::remove(path);
        hub->modified = true;
        setApplicationQuitting(true);
        promptChoice = c.choice;
        prompts.clear();
        EXPECT_EQ(window->close(), c.closes) << c.name;
        EXPECT_EQ(prompts, QStringList{QStringLiteral("Save before closing?\n")}) << c.name;
        EXPECT_EQ(QFileInfo::exists(path), c.written) << c.name;
        // A close that did not happen leaves the program running.
        EXPECT_EQ(isApplicationQuitting(), c.closes) << c.name;
        window->show();
    }
    setApplicationQuitting(false);
}

TEST_F(ShowCloseTest, UnmodifiedOrForcedClosesAskNothing) {
    Director* hub = Director::instance();
    hub->modified = false;
    EXPECT_TRUE(window->close());
    window->show();
    EXPECT_TRUE(window->promptSaveBeforeUpdate()); // the user agrees to the update
    hub->modified = true;
    window->quitForUpdate(); // nothing changed since the user agreed
    EXPECT_TRUE(prompts.isEmpty());
    EXPECT_FALSE(window->isVisible());
}

TEST_F(ShowCloseTest, SaveDuringThePlayLoopClosesAfterTheDeferredSave) {
    Director* hub = Director::instance();
    const QString path = givePath();
    hub->modified = true;
    promptChoice = ProjectPromptAnswer::Save;
    bool firstClose = true;
    // The close arrives while the play loop turns the event loop.
    QTimer::singleShot(50, window.get(), [&] { firstClose = window->close(); });
    hub->playback().loopPlayback = true;
    hub->playback().togglePlay(); // returns once the close stopped the loop
    hub->playback().loopPlayback = false;
    EXPECT_FALSE(firstClose);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, 5000));
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(prompts.size(), 1);
}

TEST_F(ShowCloseTest, WorkChangedAfterTheUpdateYesIsAskedAbout) {
    Director* hub = Director::instance();
    hub->modified = true;
    promptChoice = ProjectPromptAnswer::Discard;
    EXPECT_TRUE(window->promptSaveBeforeUpdate());
    hub->markModified(); // an edit while the installer got ready
    promptChoice = ProjectPromptAnswer::Cancel;
    window->quitForUpdate();
    EXPECT_EQ(prompts.size(), 2);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(ShowCloseTest, UpdatePromptAnswers) {
    Director* hub = Director::instance();
    EXPECT_TRUE(window->promptSaveBeforeUpdate()); // nothing to save: no question
    EXPECT_TRUE(prompts.isEmpty());
    hub->modified = true;
    promptChoice = ProjectPromptAnswer::Cancel;
    EXPECT_FALSE(window->promptSaveBeforeUpdate());
    EXPECT_EQ(prompts.last(), QStringLiteral("Save before installing the update?\n"));
    // Save for an untitled project whose file dialog is cancelled: no.
    promptChoice = ProjectPromptAnswer::Save;
    hub->projectFiles().projectPath = QStringLiteral("Untitled");
    EXPECT_FALSE(window->promptSaveBeforeUpdate());
}

// Ctrl+Z or Ctrl+Y after a save leaves another scene than the file holds:
// closing must ask, or the window's scene is lost without a word.
TEST_F(ShowCloseTest, AnUndoOrRedoAfterASaveIsAskedAboutOnClose) {
    Director* hub = Director::instance();
    const struct {
        const char* name;
        bool undoBeforeSave;
        Qt::Key afterSave;
    } cases[] = {
        {"undo after the save", false, Qt::Key_Z},
        {"redo after the save", true, Qt::Key_Y},
    };
    for (const auto& c : cases) {
        hub->resetScene(1920, 1080);
        Undo::instance()->clear();
        givePath();
        keyClick(Qt::Key_N); // a blank key, one undo step
        if (c.undoBeforeSave)
            keyClick(Qt::Key_Z, Qt::ControlModifier);
        keyClick(Qt::Key_S, Qt::ControlModifier);
        hub->projectFiles().finishSaves();
        ASSERT_FALSE(hub->modified) << c.name;
        keyClick(c.afterSave, Qt::ControlModifier);
        prompts.clear();
        promptChoice = ProjectPromptAnswer::Cancel;
        EXPECT_FALSE(window->close()) << c.name;
        EXPECT_EQ(prompts, QStringList{QStringLiteral("Save before closing?\n")}) << c.name;
        window->show();
    }
}

TEST_F(ShowCloseTest, CloseStoresFloatingPanelsAndCancelBringsThemBack) {
    Director* hub = Director::instance();
    // The motion panel, once opened and closed again, is hidden.
    QAction* motion = Commands::instance()->find(QStringLiteral("motion_capture"));
    motion->trigger();
    motion->trigger();
    ASSERT_FALSE(window->motionPanel()->isVisible());
    window->floatFramePicker();
    Commands::instance()->find(QStringLiteral("keyframe_caddy_toggle"))->trigger();
    KeyframeCaddyPanel* picker = window->framePicker();
    ASSERT_TRUE(picker->isVisible());
    picker->move(picker->pos() + QPoint(17, 9));
    // Hidden meanwhile, as a tool window may be while the window asks.
    picker->hide();

    hub->modified = true;
    setApplicationQuitting(true);
    promptChoice = ProjectPromptAnswer::Cancel;
    EXPECT_FALSE(window->close());
    EXPECT_EQ(window->getSettingValue(QStringLiteral("caddy/floatgeometry")).toByteArray(),
              picker->saveGeometry());
    EXPECT_FALSE(window->getSettingValue(QStringLiteral("motion/floatgeometry")).isNull())
        << "the motion panel's place is kept even while it is hidden";
    EXPECT_TRUE(picker->isVisible()) << "a checked floating panel shows again after Cancel";
    EXPECT_FALSE(isApplicationQuitting());

    // A docked panel leaves the floating place it had alone.
    const QByteArray floating = picker->saveGeometry();
    window->dockFramePicker();
    hub->modified = false;
    EXPECT_TRUE(window->close());
    EXPECT_EQ(window->getSettingValue(QStringLiteral("caddy/floatgeometry")).toByteArray(),
              floating);
}

} // namespace
