// A recovered backup is saved where the project it was made from lives.
#include "FocusWait.h"
#include "ShellTest.h"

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

} // namespace
