// Folders of unsaved captures and of reference frames that one run keeps in
// the shared cache folder: another running copy's stay, and those of a run
// that ended are offered (captures) or removed (reference frames).
#include "ShellTest.h"

#include "core/CacheFolder.h"
#include "core/Director.h"
#include "core/RunFolders.h"
#include "model/Layer.h"
#include "project/ProjectFileService.h"
#include "stopmotion/StopMotionSession.h"
#include "stopmotion/reference/ReferenceWindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLockFile>
#include <QProcess>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>

namespace {

// The id of a process that has ended.
qint64 deadProcessId() {
    QProcess process;
    process.start(QStringLiteral("true"), {});
    EXPECT_TRUE(process.waitForStarted());
    const qint64 id = process.processId();
    EXPECT_TRUE(process.waitForFinished());
    return id;
}

// The lock a run that crashed leaves beside its folder.
void leaveLockOfEndedRun(const QString& folder) {
    QFile lock(folder + QStringLiteral(".lock"));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write(QByteArray::number(deadProcessId()) + "\nVexlora\n" +
               QSysInfo::machineHostName().toUtf8() + "\n");
}

// Another copy of the program, running: it holds its folder's lock.
std::unique_ptr<QLockFile> holdLockOfRunningCopy(const QString& folder) {
    auto lock = std::make_unique<QLockFile>(folder + QStringLiteral(".lock"));
    EXPECT_TRUE(lock->tryLock(0));
    return lock;
}

void writeStill(const QString& path, QRgb colour) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage still(32, 24, QImage::Format_RGB32);
    still.fill(colour);
    ASSERT_TRUE(still.save(path, "PNG"));
}

int stopMotionKeys() {
    for (const Layer& layer : Director::instance()->layers)
        if (layer.role == Layer::StopMotion)
            return int(std::count_if(layer.frames.begin(), layer.frames.end(),
                                     [](const auto& key) { return !key.second.figures.empty(); }));
    return 0;
}

class EndedRunFolders : public ShellTest {};

// The captures of a run that ended unsaved: one whose folder has this run's
// process id (the id is reused), a running copy's beside it, and an empty
// one. A new scene keeps them; the start offers the ended run's only.
TEST_F(EndedRunFolders, UnsavedCapturesOfAnEndedRunAreOfferedAtStart) {
    const QString root = tempCaptureRoot();
    const QString crashed =
        root + QLatin1Char('/') + QString::number(QCoreApplication::applicationPid());
    const QString running = root + QStringLiteral("/4242-running");
    const QString empty = root + QStringLiteral("/4343-empty");
    EXPECT_NE(tempCaptureFolder(), crashed) << "named for this run, not its process id alone";
    const auto copy = holdLockOfRunningCopy(running);
    writeStill(running + QStringLiteral("/Images/stopmo_0001.png"), qRgb(0, 0, 200));

    struct Case {
        ProjectPromptAnswer::Choice choice;
        int keys;         // stop-motion keys of the scene after the offer
        bool folderStays; // the crashed run's folder
    };
    const Case cases[] = {
        {ProjectPromptAnswer::Cancel, 0, true},
        {ProjectPromptAnswer::Discard, 0, false},
        {ProjectPromptAnswer::Save, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.choice));
        writeStill(crashed + QStringLiteral("/Images/stopmo_0001.png"), qRgb(200, 0, 0));
        writeStill(crashed + QStringLiteral("/Images/stopmo_0002.png"), qRgb(0, 200, 0));
        QDir().mkpath(empty + QStringLiteral("/Images"));
        leaveLockOfEndedRun(empty);
        Director::instance()->resetScene(1920, 1080);
        ASSERT_TRUE(QFileInfo::exists(crashed + QStringLiteral("/Images/stopmo_0002.png")))
            << "a new scene leaves other runs' captures alone";

        prompts.clear();
        promptChoice = c.choice;
        window->runDeferredStartup();
        ASSERT_EQ(prompts.size(), 1) << "the running copy's captures are not offered";
        EXPECT_EQ(prompts[0].kind, ProjectPrompt::Recover);
        EXPECT_TRUE(prompts[0].text.contains(QDir::toNativeSeparators(crashed)));
        EXPECT_TRUE(prompts[0].text.contains(QStringLiteral("2 stills")));
        EXPECT_EQ(stopMotionKeys(), c.keys);
        EXPECT_EQ(QFileInfo::exists(crashed), c.folderStays);
        EXPECT_FALSE(QFileInfo::exists(empty)) << "an empty folder keeps no work";
        EXPECT_TRUE(QFileInfo::exists(running + QStringLiteral("/Images/stopmo_0001.png")));
    }
    // Recovered stills live in this scene's own folder now.
    const QString own = StopMotionSession::instance()->captureFolder();
    EXPECT_TRUE(StopMotionSession::isTempCaptureFolder(own));
    EXPECT_TRUE(QFileInfo::exists(own + QStringLiteral("/Images/stopmo_0002.png")));
    EXPECT_EQ(QImage(own + QStringLiteral("/Images/stopmo_0001.png")).pixel(0, 0), qRgb(200, 0, 0));
    prompts.clear();
    window->runDeferredStartup();
    EXPECT_TRUE(prompts.isEmpty()) << "this run's own folder is never offered to itself";
    // Once the other copy lets go, its folder is no later test's offer.
    QDir(running).removeRecursively();
}

// Reference players extract frames into a folder of their run: start-up and
// the window's close remove only folders whose run has ended or is this one.
TEST_F(EndedRunFolders, ReferenceFramesOfAnotherRunningCopyStay) {
    window.reset();
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::CacheLocation));
    const QString root = referenceCacheRoot();
    ASSERT_FALSE(root.isEmpty());
    QDir().mkpath(root);
    const QString running = root + QStringLiteral("/5151-running");
    const QString ended = root + QStringLiteral("/5252-ended");
    const QString older = root + QStringLiteral("/walk_1700000000000");
    const auto copy = holdLockOfRunningCopy(running);
    for (const QString& folder : {running, ended, older})
        writeStill(folder + QStringLiteral("/walk_1700000000000/walk0001.png"), qRgb(9, 9, 9));
    leaveLockOfEndedRun(ended);

    window = std::make_unique<MainWindow>();
    EXPECT_TRUE(QFileInfo::exists(running + QStringLiteral("/walk_1700000000000/walk0001.png")));
    EXPECT_FALSE(QFileInfo::exists(ended));
    EXPECT_FALSE(QFileInfo::exists(older)) << "a folder no run holds is left over";

    const QString own = makeReferenceTempFolder(QStringLiteral("walk"));
    ASSERT_FALSE(own.isEmpty());
    EXPECT_TRUE(own.startsWith(root + QLatin1Char('/') + thisRunName() + QLatin1Char('/')));
    window.reset();
    EXPECT_FALSE(QFileInfo::exists(own));
    EXPECT_TRUE(QFileInfo::exists(running + QStringLiteral("/walk_1700000000000/walk0001.png")));
    QDir(running).removeRecursively();
}

// A run's temporary files (a take being recorded, an export's frames) lie
// in a folder of its own in the cache: a start, which clears the files loose
// there, removes the folders of ended runs and never a running copy's.
TEST_F(EndedRunFolders, TemporaryFilesOfAnotherRunningCopyStay) {
    const QString own = runCacheFolder();
    ASSERT_FALSE(own.isEmpty());
    const QString root = QFileInfo(own).absolutePath();
    const QString running = root + QStringLiteral("/5151-running");
    const QString ended = root + QStringLiteral("/5252-ended");
    const auto copy = holdLockOfRunningCopy(running);
    const QString frame = QStringLiteral("/export_frame_0001.png");
    for (const QString& folder : {own, running, ended})
        writeStill(folder + frame, qRgb(9, 9, 9));
    const QString loose = QFileInfo(root).absolutePath() + frame;
    writeStill(loose, qRgb(9, 9, 9));

    Director::instance()->clearCacheFolder();
    EXPECT_TRUE(QFileInfo::exists(own + frame)) << "this run's";
    EXPECT_TRUE(QFileInfo::exists(running + frame)) << "a running copy's";
    EXPECT_FALSE(QFileInfo::exists(ended)) << "an ended run's";
    EXPECT_FALSE(QFileInfo::exists(loose)) << "one loose in the cache";
    QDir(running).removeRecursively();
    QFile::remove(own + frame);
}

// The window's close takes this run's temporary files and their lock with
// it; a running copy's, in the same cache folder, stay.
TEST_F(EndedRunFolders, ClosingTheWindowRemovesThisRunsTemporaryFilesOnly) {
    const QString own = runCacheFolder();
    ASSERT_FALSE(own.isEmpty());
    const QString running = QFileInfo(own).absolutePath() + QStringLiteral("/5353-running");
    const auto copy = holdLockOfRunningCopy(running);
    const QString frame = QStringLiteral("/export_frame_0001.png");
    for (const QString& folder : {own, running})
        writeStill(folder + frame, qRgb(9, 9, 9));

    ASSERT_TRUE(window->close());
    window.reset();
    EXPECT_FALSE(QFileInfo::exists(own)) << "this run's";
    EXPECT_FALSE(QFileInfo::exists(own + QStringLiteral(".lock")));
    EXPECT_TRUE(QFileInfo::exists(running + frame)) << "a running copy's";
    EXPECT_TRUE(QFileInfo::exists(running + QStringLiteral(".lock")));
    QDir(running).removeRecursively();
}

// A run's lock goes with its folder of unsaved captures: once the scene is
// saved and the captures moved into the project, no lock of this run is
// left in the cache folder (the exit removes the folder the same way), and a
// start removes the locks that ended runs left beside folders already gone.
TEST_F(EndedRunFolders, ALockGoesWithItsFolderAndAStartRemovesThoseOfEndedRuns) {
    const QString root = tempCaptureRoot();
    const QString crashed = root + QStringLiteral("/4545-crashed");
    writeStill(crashed + QStringLiteral("/Images/stopmo_0001.png"), qRgb(200, 0, 0));
    const QStringList orphans = {root + QStringLiteral("/4646-gone.lock"),
                                 root + QStringLiteral("/4747-gone-1.lock")};
    for (const QString& orphan : orphans)
        leaveLockOfEndedRun(orphan.chopped(5));
    const auto running = holdLockOfRunningCopy(root + QStringLiteral("/4848-starting"));

    promptChoice = ProjectPromptAnswer::Save;
    window->runDeferredStartup();
    ASSERT_EQ(stopMotionKeys(), 1) << "the ended run's still is this scene's now";
    for (const QString& orphan : orphans)
        EXPECT_FALSE(QFileInfo::exists(orphan)) << "its run ended and its folder is gone";
    EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("/4848-starting.lock")))
        << "a running copy's lock stays, before its folder is made too";
    const QString own = tempCaptureFolder();
    ASSERT_TRUE(QFileInfo::exists(own + QStringLiteral("/Images/stopmo_0001.png")));
    ASSERT_TRUE(QFileInfo::exists(own + QStringLiteral(".lock")));

    const QTemporaryDir folder;
    promptPath = folder.filePath(QStringLiteral("recovered.vxproj"));
    ASSERT_TRUE(Director::instance()->projectFiles().saveAs());
    EXPECT_FALSE(QFileInfo::exists(own)) << "the captures moved into the project's folder";
    EXPECT_FALSE(QFileInfo::exists(own + QStringLiteral(".lock"))) << "and the lock went with them";
}

} // namespace
