// A recovered backup is saved where the project it was made from lives, and
// its suggested path is no project that stays open.
#include "FocusWait.h"
#include "ShellTest.h"

#include "canvas/CanvasTestSupport.h"
#include "core/Commands.h"
#include "project/Backups.h"

#include <QAction>
#include <QDir>
#include <QTemporaryDir>

namespace {

using RecoveredBackupPathTest = ShellTest;

// The walk is saved in its folder and backed up; another project is saved
// elsewhere later. Recovering the walk's backup, the first Ctrl+S offers the
// walk in its own folder, never the backups folder, and the open dialog
// still starts where the user saved last.
TEST_F(RecoveredBackupPathTest, TheFirstSaveOffersTheProjectsOwnFolder) {
    Director* hub = Director::instance();
    QTemporaryDir walkFolder;
    QTemporaryDir otherFolder;
    const QString walk = QDir(walkFolder.path()).filePath(QStringLiteral("walk.vxproj"));
    promptPath = walk;
    Commands::instance()->find(QStringLiteral("save_as"))->trigger();
    ASSERT_TRUE(QFileInfo::exists(walk));
    QDir(backupFolderPath()).removeRecursively();
    hub->projectFiles().autosave();
    ASSERT_TRUE(QTest::qWaitFor(
        [hub] {
            return !hub->projectFiles().saving && !newestBackup(backupFolderPath()).isEmpty();
        },
        10000));

    promptPath = QDir(otherFolder.path()).filePath(QStringLiteral("other.vxproj"));
    Commands::instance()->find(QStringLiteral("save_as"))->trigger();
    ASSERT_TRUE(QFileInfo::exists(promptPath));
    Commands::instance()->find(QStringLiteral("recover"))->trigger();
    ASSERT_TRUE(hub->projectFiles().savePathUnconfirmed);

    prompts.clear();
    promptPath.clear();
    ASSERT_TRUE(activateAndWait(window.get()));
    QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts.front().kind, ProjectPrompt::SavePath);
    EXPECT_EQ(QFileInfo(prompts.front().folder).absoluteFilePath().toStdString(),
              QFileInfo(walk).absoluteFilePath().toStdString());

    prompts.clear();
    Commands::instance()->find(QStringLiteral("open"))->trigger();
    ASSERT_FALSE(prompts.isEmpty());
    EXPECT_EQ(prompts.front().kind, ProjectPrompt::OpenPath);
    EXPECT_EQ(QDir(prompts.front().folder).canonicalPath().toStdString(),
              QDir(otherFolder.path()).canonicalPath().toStdString());
}

// An older scene "story" was backed up; a new scene is saved as "story" in
// another folder before it is ever backed up. Open Most Recent Backup opens
// the older scene's backup and, as the newest project of that name, suggests
// the new scene's file for its first save. Opening that file still opens it:
// the recovered backup is not the project the path names.
TEST_F(RecoveredBackupPathTest, TheProjectARecoveredBackupSuggestsStillOpens) {
    Director* hub = Director::instance();
    QTemporaryDir oldFolder;
    QTemporaryDir newFolder;
    QDir(backupFolderPath()).removeRecursively();
    setUpLayers(*hub, {{{0, {discFigure(1, QPointF(-300, 0), 80, QColor(200, 40, 40))}}}});
    promptPath = QDir(oldFolder.path()).filePath(QStringLiteral("story.vxproj"));
    Commands::instance()->find(QStringLiteral("save_as"))->trigger();
    ASSERT_TRUE(QFileInfo::exists(promptPath));
    hub->projectFiles().autosave();
    ASSERT_TRUE(QTest::qWaitFor(
        [hub] {
            return !hub->projectFiles().saving && !newestBackup(backupFolderPath()).isEmpty();
        },
        10000));

    answer = [](QDialog&) { return int(QDialog::Accepted); };
    Commands::instance()->find(QStringLiteral("new"))->trigger();
    answer = nullptr;
    ASSERT_EQ(hub->projectFiles().getProjectPath(), QStringLiteral("Untitled"));
    setUpLayers(*hub, {{{0,
                         {discFigure(1, QPointF(200, 0), 60, QColor(40, 200, 40)),
                          discFigure(2, QPointF(400, 100), 60, QColor(40, 40, 200))}}}});
    const QString story = QDir(newFolder.path()).filePath(QStringLiteral("story.vxproj"));
    promptPath = story;
    Commands::instance()->find(QStringLiteral("save_as"))->trigger();
    ASSERT_TRUE(QFileInfo::exists(story));

    Commands::instance()->find(QStringLiteral("recover"))->trigger();
    ASSERT_TRUE(hub->projectFiles().savePathUnconfirmed);
    ASSERT_EQ(hub->layers.front().frames.at(0).figures.size(), 1u) << "the older scene";
    EXPECT_EQ(hub->projectFiles().getProjectPath(), story);

    prompts.clear();
    promptChoice = ProjectPromptAnswer::Discard;
    Commands::instance()->find(QStringLiteral("open"))->trigger();
    ASSERT_EQ(prompts.size(), 2) << "where, and whether to keep the recovered scene";
    EXPECT_EQ(prompts[1].kind, ProjectPrompt::SaveChanges);
    EXPECT_EQ(hub->layers.front().frames.at(0).figures.size(), 2u) << "the new scene's file";
    EXPECT_FALSE(hub->projectFiles().savePathUnconfirmed);
    EXPECT_FALSE(hub->modified);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Vexlora - story"));
}

} // namespace
