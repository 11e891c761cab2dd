// The built program as a child process: a project on its command line, a
// damaged one, and a kill in the middle of an autosave.
#include "ProgramWindows.h"

#include "ShellTest.h"
#include "TestEnvironment.h"
#include "canvas/CanvasTestSupport.h"
#include "core/Commands.h"
#include "project/Backups.h"
#include "project/ProjectFileService.h"

#include <QAction>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTemporaryDir>

namespace {

// Two tests run the built program as a child while the test process keeps its own scene and writes
// the files the child opens. One feeds it damaged copies of a saved project and follows its
// windows through to a clean exit. The other makes a backup, kills the child halfway through
// writing another, compares the files byte for byte, then reopens the project in a new child and
// recovers the backup in the test process. This colour marks the figure, so a screen grab can tell
// that the canvas has been drawn.
const QColor figureColour(200, 40, 40);

// An unreadable file and an empty one both give an empty array, so callers check the result before
// using it as a reference.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// WriteOnly truncates, so a shorter case written to the same path keeps no tail of the longer one
// before it.
bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

class ProgramRecovery : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        ASSERT_TRUE(windows.isOpen()) << "needs an X display (run under xvfb-run)";
    }
    void TearDown() override {
        // A failed ASSERT leaves a test early with the child still running; it has to be gone
        // before the base fixture is torn down.
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(10000);
        }
        ShellTest::TearDown();
    }

    // A saved two-key scene, "walk.vxproj".
    QString saveWalk() {
        Director* hub = Director::instance();
        std::map<int, std::vector<Figure>> keys;
        // The same figure stands at a different place on each key, so a location read back from
        // key 6 can't be mistaken for key 0's.
        keys[0] = {discFigure(1, QPointF(-300, 0), 80, figureColour)};
        keys[6] = {discFigure(1, QPointF(300, 100), 80, figureColour)};
        setUpLayers(*hub, {keys});
        promptPath = folder.filePath(QStringLiteral("walk.vxproj"));
        EXPECT_TRUE(hub->projectFiles().saveAs());
        return promptPath;
    }

    ProgramWindows windows;
    QProcess program;
    QTemporaryDir folder;
};

TEST_F(ProgramRecovery, ADamagedProjectOnTheCommandLineIsReportedThenTheStartupDialogShows) {
    const QByteArray saved = fileBytes(saveWalk());
    // The index case below is 16 + 48 = 64 bytes, so the saved file must be longer for both cases
    // to be cut short.
    ASSERT_GT(saved.size(), 64);
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // The first 16 bytes stay genuine and the 48 after them are all 0xff.
    QByteArray hostileIndex = saved.left(16);
    hostileIndex.append(QByteArray(48, '\xff'));
    const std::vector<Case> cases = {
        {"truncated", saved.left(saved.size() / 2)},
        {"index pointing past the end", hostileIndex},
    };
    for (const Case& c : cases) {
        const QString path = folder.filePath(QStringLiteral("damaged.vxproj"));
        ASSERT_TRUE(writeBytes(path, c.bytes)) << c.name;
        startProgram(program, {path});
        ASSERT_TRUE(program.waitForStarted(10000)) << c.name;
        const unsigned long error = windows.waitFor(program, "Open Failed", 30000);
        ASSERT_NE(error, 0u) << c.name << ": no error shown";
        // The windows come one after another: the error is closed before the start-up dialog is
        // awaited, and that before the main window is asked to close.
        windows.requestClose(error);
        const unsigned long startup = windows.waitFor(program, "Vexlora", 30000);
        ASSERT_NE(startup, 0u) << c.name << ": no start-up dialog after the error";
        windows.requestClose(startup);
        const unsigned long shown = windows.waitFor(program, "Vexlora - Untitled", 30000);
        ASSERT_NE(shown, 0u) << c.name;
        ASSERT_TRUE(windows.closeUntilFinished(program, shown, 20000)) << c.name;
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << c.name;
        EXPECT_EQ(program.exitCode(), 0) << c.name;
    }
}

TEST_F(ProgramRecovery, AKillDuringAnAutosaveLosesNothingAndTheBackupIsOffered) {
    Director* hub = Director::instance();
    const QString path = saveWalk();
    const QByteArray saved = fileBytes(path);
    ASSERT_FALSE(saved.isEmpty());
    // An earlier backup of the project.
    const QString backups = backupFolderPath();
    // With older backups gone, the newest one found below is the one this autosave makes.
    QDir(backups).removeRecursively();
    hub->projectFiles().autosave();
    ASSERT_TRUE(QTest::qWaitFor([hub] { return !hub->projectFiles().saving; }, 20000));
    const QString backup = newestBackup(backups);
    ASSERT_FALSE(backup.isEmpty());
    const QByteArray backedUp = fileBytes(backup);

    // The program opens the project from its command line and autosaves at
    // once through a writer that stops halfway; it is killed there.
    program.setProcessChannelMode(QProcess::SeparateChannels);
    startProgram(program, {path, QStringLiteral("--test-autosave-interval=200"),
                           QStringLiteral("--test-save-pause=60000")});
    ASSERT_TRUE(program.waitForStarted(10000));
    const QByteArray marker("vexlora: save paused halfway: ");
    QByteArray errors;
    // A read can end in the middle of a line, so the marker alone is not enough: without the
    // newline after it the path could be cut short.
    const auto pauseReported = [&errors, &marker] {
        const qsizetype at = errors.indexOf(marker);
        return at >= 0 && errors.indexOf('\n', at) > at;
    };
    QDeadlineTimer deadline(30000);
    while (!pauseReported() && !deadline.hasExpired() && program.state() == QProcess::Running) {
        // The wait's result doesn't matter, since standard error is drained on every pass; 500 ms
        // bounds how late the deadline or the child's exit is noticed.
        program.waitForReadyRead(500);
        errors += program.readAllStandardError();
    }
    const qsizetype at = errors.indexOf(marker);
    ASSERT_GE(at, 0) << "no save started: " << errors.toStdString();
    // The path runs from the marker's end to the newline: the marker is 30 bytes, so with it at 0
    // and the newline at 52, bytes 30 to 51 are taken.
    const QString interrupted = QString::fromLocal8Bit(
        errors.mid(at + marker.size(), errors.indexOf('\n', at) - at - marker.size()));
    EXPECT_EQ(QFileInfo(interrupted).absolutePath(), QFileInfo(backup).absolutePath());
    program.kill();
    ASSERT_TRUE(program.waitForFinished(10000));

    EXPECT_EQ(fileBytes(path), saved) << "the project file is untouched";
    EXPECT_EQ(fileBytes(backup), backedUp) << "the earlier backup is whole";
    // When the paused save names the earlier backup itself, that file must exist, and the byte
    // comparison above has already covered it.
    if (interrupted != backup) {
        EXPECT_FALSE(QFileInfo::exists(interrupted)) << "no half-written backup";
    }
    EXPECT_EQ(newestBackup(backups), backup);

    // The next start: the project opens from the command line as saved ...
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    startProgram(program, {path});
    ASSERT_TRUE(program.waitForStarted(10000));
    const unsigned long reopened = windows.waitFor(program, "Vexlora - walk", 30000);
    ASSERT_NE(reopened, 0u) << "the project was not opened from the command line";
    // The picture of the main window the README shows, once the figure is drawn.
    QImage shot;
    // Raised on each try, as the grab reads what the screen shows. Every fourth pixel is tested
    // both ways, and the channel differences must sum to less than 12: (205, 43, 42) is off by 5 +
    // 3 + 2 = 10 and counts as the figure.
    const auto figureShown = [this, &shot, reopened] {
        windows.raise(reopened);
        shot = QGuiApplication::primaryScreen()->grabWindow(reopened).toImage();
        for (int y = 0; y < shot.height(); y += 4)
            for (int x = 0; x < shot.width(); x += 4)
                if (const QRgb pixel = shot.pixel(x, y);
                    std::abs(qRed(pixel) - figureColour.red()) +
                        std::abs(qGreen(pixel) - figureColour.green()) +
                        std::abs(qBlue(pixel) - figureColour.blue()) <
                    12)
                    return true;
        return false;
    };
    ASSERT_TRUE(QTest::qWaitFor(figureShown, 30000)) << "the figure never showed";
    // The picture saved is the grab in which the figure was found.
    shot.save(pictureFolder() + QStringLiteral("/main-window.png"));
    ASSERT_TRUE(windows.closeUntilFinished(program, reopened, 20000));
    EXPECT_EQ(program.exitCode(), 0);

    // ... and "Open Most Recent Backup" offers the whole backup.
    const std::vector<Figure> keyFigures = hub->layers.front().frames.at(6).figures;
    hub->resetScene(1920, 1080);
    Commands::instance()->find(QStringLiteral("recover"))->trigger();
    EXPECT_EQ(QFileInfo(hub->projectFiles().getProjectPath()).fileName(),
              QStringLiteral("walk.vxproj"));
    EXPECT_TRUE(hub->modified) << "a recovered backup is not saved yet";
    ASSERT_EQ(hub->layers.size(), 1u);
    ASSERT_EQ(hub->layers.front().frames.count(6), 1u);
    EXPECT_EQ(hub->layers.front().frames.at(6).figures.front().location,
              keyFigures.front().location);
    // The star goes with the modified flag checked above; the child that opened the saved project
    // was awaited under the title without it.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Vexlora - walk*"));
}

} // namespace
