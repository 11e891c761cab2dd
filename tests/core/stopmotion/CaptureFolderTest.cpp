// The capture folder: a saved project's own, the temporary one of an
// unsaved scene, and the moves between them that must never lose a shot.
#include "CaptureSupport.h"

#include "core/Undo.h"
#include "project/ProjectFileService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

namespace {

// Turns the saved project of the base fixture into an unsaved scene, so that a test starts in the
// temporary folder unless it names a project itself.
class CaptureFolder : public CaptureTest {
protected:
    void SetUp() override {
        // The base comes first: it fetches the session and names a saved project, which the next
        // lines replace.
        CaptureTest::SetUp();
        // An unsaved scene shoots into the temporary folder.
        hub->projectFiles().projectPath = QStringLiteral("Untitled");
        // The reset follows the change of path, so the session no longer holds the folder of the
        // base fixture's project.
        session->resetForNewScene();
    }

    // Creates the missing parent folders, then writes four bytes; a file already at the path is
    // truncated. The content is no real image, which is enough where only existence counts. A
    // failed assertion here leaves this helper, not the test that called it.
    void touch(const QString& path) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("shot");
    }
};

TEST(CaptureFolderPaths, NamesAndIdentity) {
    // Only the last suffix is cut off: "Garden.final.vxproj" keeps "Garden.final" and gets
    // "_StopMotion" behind it.
    EXPECT_EQ(StopMotionSession::captureFolderFor(QStringLiteral("/films/Garden.final.vxproj")),
              QStringLiteral("/films/Garden.final_StopMotion"));
    // The bare name "Untitled" stands for an unsaved scene and leads to the temporary folder.
    EXPECT_EQ(StopMotionSession::captureFolderFor(QStringLiteral("Untitled")), tempCaptureFolder());
    // A trailing slash makes no difference to a folder's identity, but the case of its letters
    // does.
    EXPECT_EQ(normalizeFolderPath(QStringLiteral("C:/x/y/")), normalizeFolderPath("C:/x/y"));
    EXPECT_NE(normalizeFolderPath(QStringLiteral("C:/x/Y")), normalizeFolderPath("C:/x/y"));
    // The temporary folder is recognised with a slash at its end as well, while an empty path does
    // not count as temporary.
    EXPECT_TRUE(StopMotionSession::isTempCaptureFolder(tempCaptureFolder() + QLatin1Char('/')));
    EXPECT_FALSE(StopMotionSession::isTempCaptureFolder(QString()));
}

TEST_F(CaptureFolder, UnsavedCapturesMoveIntoTheProjectsFolderOnce) {
    const QString temp = tempCaptureFolder();
    EXPECT_EQ(session->captureFolder(), temp);
    // Only the owner may look into unsaved captures.
    EXPECT_EQ(QFileInfo(temp).permissions() & (QFile::ReadOther | QFile::ReadGroup),
              QFileDevice::Permissions());
    goLive(testFrame({320, 180}, qRgb(0, 120, 0)));
    shoot(2);
    // Stills are written in the background, so a look at the disk has to wait for the writes to
    // end.
    engine->waitForPendingWrites();
    ASSERT_TRUE(QFile::exists(temp + QStringLiteral("/Images/stopmo_0002.jpg")));
    // Two files that no shot made: a still that no image of the scene names, and the list of test
    // shots. The first must stay behind, the second must come along.
    touch(temp + QStringLiteral("/Images/stopmo_0099.jpg"));
    touch(temp + QStringLiteral("/Tests/stopmo_tests.xml"));

    const QString project = folder.filePath(QStringLiteral("garden.vxproj"));
    hub->projectFiles().projectPath = project;
    // The new path is already set when this is called; the call compares it with the folder in use
    // and carries the captures over.
    session->ensureCaptureFolder();
    const QString own = folder.filePath(QStringLiteral("garden_StopMotion"));
    EXPECT_EQ(session->captureFolder(), own);
    EXPECT_TRUE(QFile::exists(own + QStringLiteral("/Images/stopmo_0001.jpg")));
    EXPECT_TRUE(QFile::exists(own + QStringLiteral("/LiveView/stopmo_0002.jpg")));
    EXPECT_TRUE(QFile::exists(own + QStringLiteral("/Tests/stopmo_tests.xml")));
    EXPECT_FALSE(QFile::exists(own + QStringLiteral("/Images/stopmo_0099.jpg")))
        << "no image names the leftover";
    // The whole temporary folder goes, the unnamed still 0099 included, and a move that succeeds
    // asks and reports nothing.
    EXPECT_FALSE(QFileInfo::exists(temp));
    EXPECT_TRUE(prompts.isEmpty());
}

TEST_F(CaptureFolder, AFailedMoveKeepsTheUnsavedCaptures) {
    goLive(testFrame({320, 180}, qRgb(120, 0, 0)));
    shoot();
    const QString temp = tempCaptureFolder();
    // A file where the project's capture folder belongs.
    touch(folder.filePath(QStringLiteral("blocked_StopMotion")));
    hub->projectFiles().projectPath = folder.filePath(QStringLiteral("blocked.vxproj"));
    // The folder cannot be made, because a plain file already has its name. The move must give up
    // with one warning and leave the source as it was.
    session->ensureCaptureFolder();
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].kind, ProjectPrompt::Warning);
    EXPECT_TRUE(QFile::exists(temp + QStringLiteral("/Images/stopmo_0001.jpg")));
    EXPECT_EQ(session->captureFolder(), temp) << "shots go on into the kept folder";
    // The numbering goes on at 0002 in the kept folder, so the new still does not overwrite the
    // first.
    shoot();
    EXPECT_TRUE(QFile::exists(temp + QStringLiteral("/Images/stopmo_0002.jpg")));

    // A new scene leaves the kept captures alone and shoots elsewhere.
    hub->projectFiles().projectPath = QStringLiteral("Untitled");
    // After a failed move the temporary folder holds the only copies of a project's shots. The
    // reset must therefore switch to another folder instead of clearing this one.
    session->resetForNewScene();
    EXPECT_TRUE(QFile::exists(temp + QStringLiteral("/Images/stopmo_0002.jpg")));
    EXPECT_NE(session->captureFolder(), temp);
    EXPECT_TRUE(session->captureFolder().contains(QStringLiteral("vexlora-stopmotion")));
    // That fresh folder is this run's own again: the next new scene clears it.
    const QString fresh = session->captureFolder();
    // Numbering starts again at 0001, since the fresh folder has no stills yet.
    shoot();
    engine->waitForPendingWrites();
    ASSERT_TRUE(QFile::exists(fresh + QStringLiteral("/Images/stopmo_0001.jpg")));
    // The second reset keeps the path and removes the content, unlike the first one, which kept
    // the content and changed the path.
    session->resetForNewScene();
    EXPECT_EQ(session->captureFolder(), fresh);
    EXPECT_FALSE(QFile::exists(fresh + QStringLiteral("/Images/stopmo_0001.jpg")));
    // Both resets left this folder in place, so the test removes it by hand.
    QDir(temp).removeRecursively();
}

TEST_F(CaptureFolder, ANewSceneDropsTheOldScenesTestShot) {
    StopMotionHost* host = StopMotionHost::instance();
    QImage shot(8, 8, QImage::Format_RGB32);
    shot.fill(Qt::gray);
    host->setTestShot(shot, QStringLiteral("Desk Cam"));
    // The spy starts after the test shot is set, so the count of one belongs to the reset alone.
    QSignalSpy listed(host, &StopMotionHost::updateTestShots);
    session->resetForNewScene();
    EXPECT_FALSE(host->testShotShown);
    EXPECT_TRUE(host->testShotImage.isNull());
    EXPECT_EQ(listed.count(), 1) << "the panel lists the new folder's tests";
}

TEST_F(CaptureFolder, SaveAsCopiesTheCapturesBeforeTheFolderFollows) {
    hub->projectFiles().projectPath = folder.filePath(QStringLiteral("first.vxproj"));
    session->ensureCaptureFolder();
    goLive(testFrame({320, 180}, qRgb(0, 0, 120)));
    shoot();
    const QString first = folder.filePath(QStringLiteral("first_StopMotion"));
    ASSERT_EQ(session->captureFolder(), first);

    // The session is told the new path while the hub still names the first project, so both the
    // source and the target are known during the copy.
    session->followProjectPath(folder.filePath(QStringLiteral("second.vxproj")));
    const QString second = folder.filePath(QStringLiteral("second_StopMotion"));
    EXPECT_EQ(session->captureFolder(), second);
    EXPECT_TRUE(QFile::exists(second + QStringLiteral("/Images/stopmo_0001.jpg")));
    EXPECT_TRUE(QFile::exists(first + QStringLiteral("/Images/stopmo_0001.jpg")))
        << "the first project keeps its own";

    // Again a plain file blocks the folder's name. The copy fails with one warning, and the
    // session stays with the second folder, where the stills are.
    touch(folder.filePath(QStringLiteral("third_StopMotion")));
    session->followProjectPath(folder.filePath(QStringLiteral("third.vxproj")));
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(session->captureFolder(), second) << "a failed copy keeps the old root";
}

// Save As of a scene whose captures were all deleted: the next shot and the
// file name the new project's folder, made only when it shoots.
TEST_F(CaptureFolder, SaveAsWithoutCapturesFollowsWithoutAFolder) {
    hub->projectFiles().projectPath = folder.filePath(QStringLiteral("first.vxproj"));
    session->ensureCaptureFolder();
    const QString first = folder.filePath(QStringLiteral("first_StopMotion"));
    ASSERT_EQ(session->captureFolder(), first);
    // The case needs a scene that names no capture file at all, so that there is nothing to copy.
    ASSERT_TRUE(hub->stopMotion().captureFileNames().isEmpty());

    const QString project = folder.filePath(QStringLiteral("second.vxproj"));
    // The session follows first and the hub's path changes afterwards, the same order as in the
    // Save As routes below.
    session->followProjectPath(project);
    hub->projectFiles().projectPath = project;
    const QString second = folder.filePath(QStringLiteral("second_StopMotion"));
    EXPECT_EQ(session->captureFolder(), second);
    EXPECT_FALSE(QFileInfo::exists(second)) << "no folder before the first shot";
    goLive(testFrame({320, 180}, qRgb(0, 90, 0)));
    shoot();
    engine->waitForPendingWrites();
    // The shot creates the folder and starts at 0001 there; the first project's folder must not
    // receive it.
    EXPECT_TRUE(QFile::exists(second + QStringLiteral("/Images/stopmo_0001.jpg")));
    EXPECT_FALSE(QFile::exists(first + QStringLiteral("/Images/stopmo_0001.jpg")));
    EXPECT_TRUE(prompts.isEmpty());
}

// A shot undone before the captures move (the first save of an unsaved
// scene, Save As with other shots, Save As with none left): the redo finds
// its still in the folder the scene moved to.
struct CaptureMove {
    // Becomes the last part of the test's name, so it must be unique and made of letters, digits
    // or underscores.
    const char* name;
    const char* startProject; // empty: unsaved
    // One of these is undone before the move: 2 leaves one capture in the scene, 1 leaves none.
    int shots;
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second Test base
// beside the one from CaptureFolder.
class CaptureFolderMove : public CaptureFolder, public ::testing::WithParamInterface<CaptureMove> {};

TEST_P(CaptureFolderMove, AnUndoneShotMovesWithTheCaptures) {
    const CaptureMove route = GetParam();
    // An empty string has the terminator as its first character, so the unsaved route skips this
    // and shoots into the temporary folder.
    if (*route.startProject) {
        hub->projectFiles().projectPath = folder.filePath(QLatin1String(route.startProject));
        session->ensureCaptureFolder();
    }
    goLive(testFrame({320, 180}, qRgb(0, 60, 120)));
    shoot(route.shots);
    engine->waitForPendingWrites();
    // Taken before the undo, this set still holds the undone shot's name and is what the redo has
    // to restore.
    const QSet<QString> shot = hub->stopMotion().captureFileNames();
    // From here until the redo no image in the scene names the last still. A move that went by the
    // scene's images alone would leave it behind.
    Undo::instance()->undoIt();
    ASSERT_LT(hub->stopMotion().captureFileNames().size(), shot.size());

    const QString project = folder.filePath(QStringLiteral("moved.vxproj"));
    // Save As copies through followProjectPath before the hub's path changes. The first save has
    // no earlier project to copy from and relies on ensureCaptureFolder below.
    if (*route.startProject)
        session->followProjectPath(project);
    hub->projectFiles().projectPath = project;
    session->ensureCaptureFolder();
    Undo::instance()->redo();
    // The names must be unchanged by the move; the loop then looks for each of them in the folder
    // now in use.
    ASSERT_EQ(hub->stopMotion().captureFileNames(), shot);
    for (const QString& name : shot)
        EXPECT_TRUE(QFile::exists(session->captureFolder() + QStringLiteral("/Images/") + name))
            << name.toStdString() << " in " << session->captureFolder().toStdString();
    EXPECT_TRUE(prompts.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Routes, CaptureFolderMove,
                         ::testing::Values(CaptureMove{"FirstSave", "", 2},
                                           CaptureMove{"SaveAsWithOtherShots", "first.vxproj", 2},
                                           CaptureMove{"SaveAsWithNoneLeft", "first.vxproj", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CaptureFolder, StopMotionNeedsASavedProject) {
    // The prompt runner of the base fixture returns a default answer, which counts as a cancelled
    // Save As, so the workspace is not entered and the folder does not change.
    EXPECT_FALSE(session->enterWorkspace(nullptr));
    // The reason was given, then Save As was offered and cancelled.
    ASSERT_EQ(prompts.size(), 2);
    EXPECT_EQ(prompts[0].title, QStringLiteral("Stop Motion Needs a Saved Project"));
    EXPECT_EQ(prompts[1].kind, ProjectPrompt::SavePath);
    EXPECT_EQ(session->captureFolder(), tempCaptureFolder());
}

TEST_F(CaptureFolder, AProjectNamingAnotherFolderUsesItsOwn) {
    StopMotionSections sections;
    sections.captureRoot = folder.filePath(QStringLiteral("shoot_StopMotion"));
    sections.cameraAt = 7;
    // This root differs from captureRoot. The session must use captureRoot and mention the matter
    // in one status message, without a prompt.
    sections.foreignRoot = folder.filePath(QStringLiteral("elsewhere"));
    QSignalSpy status(hub, &Director::transientStatusMessage);
    hub->projectFiles().projectPath = folder.filePath(QStringLiteral("shoot.vxproj"));
    session->setProjectSections(sections);
    EXPECT_EQ(session->captureFolder(), sections.captureRoot);
    EXPECT_EQ(session->cameraAt(), 7);
    ASSERT_EQ(status.count(), 1);
    const QString said = status.at(0).at(0).toString();
    EXPECT_TRUE(said.contains(sections.captureRoot)) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("If captures are missing"))) << said.toStdString();
}

} // namespace
