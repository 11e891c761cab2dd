/*
 * Tests how the Director starts in a new process, how it ends with one, and what resetScene and a
 * closed MainWindow leave behind. The first three tests are gtest death tests: a child process
 * runs one of the [[noreturn]] functions below, and the parent judges its exit code. Two of those
 * functions collect their results through check() into freshOk and turn that into the exit code;
 * the third leaves a marker file for the parent to find. The remaining tests run in the main
 * process on the shared Director, which the HubTest fixture resets before each of them.
 */
#include "HubTestSupport.h"

#include "app/MainWindow.h"
#include "audio/MediaPlayerBackend.h"
#include "core/CacheFolder.h"
#include "core/Clipboard.h"
#include "core/Commands.h"
#include "core/DisplayService.h"
#include "core/ProjectPalette.h"
#include "core/ToolService.h"
#include "core/ToolSettingsService.h"
#include "core/canvasedit/IKTool.h"
#include "core/figures/SelectionService.h"
#include "core/frames/PlaybackService.h"
#include "geometry/Utilities.h"
#include "model/ColorPalette.h"
#include "physics/PhysicsService.h"
#include "project/Backups.h"
#include "project/ProjectFileService.h"
#include "sound/SoundService.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <unistd.h>

namespace {

// Each check of a fresh process reports on stderr, which the parent shows.
bool freshOk = true;
// Stands in for the EXPECT macros, whose failures inside a death test's child are not counted by
// the parent. It carries on after a failure, so one run of the child lists every failed check
// before the exit code reports the result.
void check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "fresh state: %s\n", what);
        freshOk = false;
    }
}

// Leaves a one-byte file with the given modification time. If the path cannot be opened it returns
// without a word, so callers create the folder first.
void writeFile(const QString& path, const QDateTime& modified) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write("x");
    // The byte must reach the file before the time is set; written later, on close, it would move
    // the modification time to the present again.
    file.flush();
    file.setFileTime(modified, QFileDevice::FileModificationTime);
}

// Runs in a process of its own, where nothing has touched the singletons yet.
[[noreturn]] void checkFreshDirectorAndExit() {
    // What construction must clean up, put there before it runs.
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    QDir().mkpath(cache);
    // Dated now, so its removal cannot be put down to its age.
    writeFile(cache + QStringLiteral("/stale.png"), QDateTime::currentDateTime());
    const QString backups = backupFolderPath();
    QDir().mkpath(backups);
    // Starting a day back keeps all 27 times in the past, the last one being base plus 26 minutes.
    const QDateTime base = QDateTime::currentDateTime().addDays(-1);
    QStringList written;
    // Two more files than the 25 that are kept. The time in the name and the modification time
    // both rise by a minute per file, so written[0] and written[1] are the oldest by either
    // measure.
    for (int i = 0; i < 27; ++i) {
        written.append(backupFilePath(backups, QStringLiteral("Scene"),
                                      QDateTime(QDate(2025, 3, 5), QTime(9, 0)).addSecs(60 * i)));
        writeFile(written.last(), base.addSecs(60 * i));
    }

    // This call constructs the Director, and the cleaning checked further down happens during it,
    // so the files above have to exist by now.
    const Director* d = Director::instance();
    check(d->layers.size() == 1, "one layer");
    check(d->layers.front().name == QStringLiteral("Layer 1"), "layer named Layer 1");
    check(d->layers.front().frames.size() == 1 && d->layers.front().frames.contains(0),
          "one key at frame 0");
    check(d->layers.front().frames.at(0).figures.empty(), "key 0 without figures");
    check(d->layers.front().frames.at(0).tweenType == 1, "key 0 tween type 1");
    check(d->currentLayer == 0 && d->playback().playhead == 0 && d->playback().currentKey == 0,
          "at frame 0");
    check(d->selection().selectedFrames == std::vector<int>{0}, "frame 0 selected");
    check(d->selection().selectedFigureIds.empty() && d->selection().selectedSegment == -1,
          "nothing else selected");
    // The tool id and the tool object are separate fields and must agree from the start.
    check(d->tools().activeTool == ToolId::Move &&
              d->tools().activeToolObject == d->tools().toolObject(ToolId::Move),
          "the move tool's object");
    check(d->sceneWidth == 1920 && d->sceneHeight == 1080, "1920 by 1080");
    check(d->fps == 12 && d->projectFps == 12 && d->playback().lastFps == 12, "12 fps");
    check(d->projectFiles().projectPath == QStringLiteral("Untitled") && !d->modified,
          "untitled, unmodified");
    check(d->playback().playRangeStart == -1 && d->playback().playRangeEnd == -1 &&
              !d->playback().playing,
          "no play range");
    check(d->display().prevOnionCount == 1 && d->display().nextOnionCount == 1 &&
              d->display().showPrevOnions && !d->display().showNextOnions &&
              d->display().onionSourceMode == 1 && d->display().linkOnionCounts,
          "onion defaults");
    check(d->display().prevOnionColor == QColor(214, 69, 65) &&
              d->display().nextOnionColor == QColor(80, 196, 73),
          "onion colours");
    check(d->display().highQuality && d->display().drawMiddleDots && d->display().showDots &&
              !d->display().ruleOfThirds,
          "display defaults");
    check(d->toolSettings().polyfillColor == QColor(0, 100, 200), "polyfill colour");
    check(d->toolSettings().toolColorSlots[0].thickness == 10.0 &&
              d->toolSettings().toolColorSlots[6].stabilization == 20,
          "tool slots");
    check(d->selection().timelineSelection.kind == 0 &&
              d->selection().timelineSelection.sceneRow == -1,
          "no timeline cell");
    check(d->nextExplosionId == 1 && d->simulateEntireScene && d->physicsRangeStart == 1,
          "physics defaults");
    check(d->physics().gravityAngle == 90.0 && d->physics().gravityStrength == 1.0,
          "gravity defaults");
    check(d->soundClips.isEmpty() && d->soundClips.nextId == 1, "no sound clips");
    // A MainWindow puts a background key at frame 0, as the last test of this file shows; without
    // one the tracks hold nothing.
    check(d->propKeyframes.isEmpty(), "empty tracks without a window");
    check(projectPalette().id == QStringLiteral("project") && projectPalette().swatches.isEmpty(),
          "project palette");
    check(d->tools().ikTool != nullptr && d->tools().toolRegistry.size() == 21,
          "a tool object for each of the 21 tools");

    // The interval is in milliseconds: 5 x 60 x 1000 = 300000. A single-shot timer would save once
    // and then stop.
    check(d->projectFiles().autosaveTimer->isActive() &&
              d->projectFiles().autosaveTimer->interval() == 300000 &&
              !d->projectFiles().autosaveTimer->isSingleShot(),
          "autosave every five minutes");
    check(!d->physics().liveDynamicsRedrawTimer->isActive() &&
              !d->physics().liveDynamicsTimer->isActive() &&
              !d->sound().soundPreviewTimer->isActive(),
          "other timers stopped");

    check(!QFile::exists(cache + QStringLiteral("/stale.png")), "cache emptied");
    const QStringList left = QDir(backups).entryList({QStringLiteral("*.vxproj")}, QDir::Files);
    // The count alone would also hold if the wrong two files had gone, so the two oldest are
    // looked for by name.
    check(left.size() == 25 && !left.contains(QFileInfo(written[0]).fileName()) &&
              !left.contains(QFileInfo(written[1]).fileName()),
          "25 newest backups kept");

    check(Undo::instance()->undoEntries().empty() && !Undo::instance()->isPending(),
          "empty history");
    check(Clipboard::instance()->contentKind == Clipboard::Nothing &&
              Clipboard::instance()->frames.empty(),
          "empty clipboard");
    // The exit code is the result the parent tests for: 0 if no check failed, otherwise 1.
    std::exit(freshOk ? 0 : 1);
}

// Runs in a process whose GStreamer registry is empty: no player can be
// built, and the Director and its sound commands still work, silently.
[[noreturn]] void checkDirectorWithoutMediaBackendAndExit() {
    // Comes first because the rest shows nothing about a missing backend if one was found after
    // all.
    check(!mediaPlayerAvailable(), "backend reported missing");
    Director* d = Director::instance();
    // A clip at frame 0 gives the scrub on the next line a sound to try.
    d->soundClips.addClip(0, SoundKey());
    d->sound().scrubSoundAtFrame(0);
    // The timer is started by hand and its update called directly, so nothing here waits for a
    // timeout. With no preview to follow, the update itself has to stop the timer.
    d->sound().soundPreviewTimer->start(10);
    d->sound().updateSoundPreviewPosition();
    check(!d->sound().soundPreviewTimer->isActive(), "preview timer stops without a preview");
    d->sound().stopAllSounds();
    d->playback().togglePlay();
    // Read straight after togglePlay returns, so playback has to be over by then even though no
    // player sets its pace.
    check(!d->playback().playing, "playback runs on the clock to its end");
    std::exit(freshOk ? 0 : 1);
}

// A marker file named after the test's main process.
QString saveMarker(qint64 mainProcess) {
    // The process id lets parent and child work out the same path without passing it on, and keeps
    // test runs going on at the same time apart.
    return QDir::temp().filePath(QStringLiteral("vexlora-save-%1").arg(mainProcess));
}

// Exits while a background save still runs; the marker file shows whether the
// Director waited for it. Runs in a child of the test's main process.
[[noreturn]] void exitDuringSave() {
    // The test process starts this child directly, so the parent id here equals the applicationPid
    // the test uses for its own marker name.
    const QString marker = saveMarker(getppid());
    Director* hub = Director::instance();
    // The 300 ms sleep outlasts the immediate exit below. The marker can therefore appear only if
    // the exit waits for this thread; otherwise the process ends while it still sleeps.
    hub->projectFiles().saveThread = std::thread([marker] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        QFile file(marker);
        if (file.open(QIODevice::WriteOnly))
            file.write("saved");
    });
    std::exit(0);
}

} // namespace

TEST(HubStartUp, FreshProcessStartsWithTheDefaultScene) {
    // In the threadsafe style the child is the test program started anew, running just this test
    // up to its EXPECT_EXIT. A plain fork would hand it the singletons that earlier tests had
    // already built.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(checkFreshDirectorAndExit(), ::testing::ExitedWithCode(0), "");
}

TEST(HubStartUp, WorksWithoutAMediaBackend) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child process inherits an environment pointing GStreamer at an empty
    // plugin folder and registry.
    QTemporaryDir empty;
    // Checked before any variable changes, because a failed ASSERT_TRUE leaves the test and would
    // skip the loop that restores them.
    ASSERT_TRUE(empty.isValid());
    const QByteArray folder = empty.path().toLocal8Bit();
    const QByteArray registry = folder + "/registry.bin";
    // GStreamer reads the names ending in _1_0 ahead of the plain ones, so both are set; a value
    // already present under either name could otherwise bring the real plugins back.
    const std::pair<const char*, QByteArray> variables[] = {
        {"GST_PLUGIN_SYSTEM_PATH", folder}, {"GST_PLUGIN_SYSTEM_PATH_1_0", folder},
        {"GST_PLUGIN_PATH", folder},        {"GST_PLUGIN_PATH_1_0", folder},
        {"GST_REGISTRY", registry},         {"GST_REGISTRY_1_0", registry},
    };
    std::vector<std::pair<const char*, std::optional<QByteArray>>> saved;
    for (const auto& [name, value] : variables) {
        // An unset variable is kept as nullopt, so that it ends up unset again and not left behind
        // as an empty one.
        saved.emplace_back(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name))
                                                                 : std::nullopt);
        qputenv(name, value);
    }
    // The last argument is matched against the child's stderr. Nothing in the child function
    // prints this text, so the sound code has to report it.
    EXPECT_EXIT(checkDirectorWithoutMediaBackendAndExit(), ::testing::ExitedWithCode(0),
                "sound playback is off");
    // EXPECT_EXIT does not leave the test on failure, so later tests in this process get their
    // environment back either way.
    for (const auto& [name, value] : saved) {
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
}

TEST(HubStartUp, ExitWaitsForARunningSave) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const QString marker = saveMarker(QCoreApplication::applicationPid());
    // A marker left by an earlier process with the same id would let the test pass without any
    // save.
    QFile::remove(marker);
    EXPECT_EXIT(exitDuringSave(), ::testing::ExitedWithCode(0), "");
    EXPECT_TRUE(QFile::exists(marker));
    QFile::remove(marker);
}

using HubStartUpTest = HubTest;

TEST_F(HubStartUpTest, ResetSceneReturnsToAnEmptySceneAndHistory) {
    // From here to the reset, each kind of state is moved off its starting value, so that the
    // expectations below cannot hold by chance.
    hub->layers.push_back(Layer());
    setKeys(hub->layers.back(), {0, 4});
    hub->layers.front().frames[0].figures.push_back(makeFigure(3, {{1, -1}}));
    hub->playback().playhead = 7;
    hub->currentLayer = 1;
    hub->selection().selectedFigureIds = {3};
    hub->markers[2] = Qt::red;
    hub->hasMarkers = true;
    hub->groups.resize(1);
    hub->propKeyframes.cameraKeyAt(3);
    hub->soundClips.addClip(2, SoundKey());
    hub->modified = true;
    undo->addMarkers({2}, {std::nullopt}, {QColor(Qt::red)});
    // Begun and not committed: the history now holds one finished entry and one open edit, and the
    // reset has to drop both.
    undo->beginFrameEdit(Frame(), 0, 0);

    hub->resetScene(640, 480);

    EXPECT_EQ(hub->layers.size(), 1u);
    EXPECT_TRUE(hub->layers.front().frames.at(0).figures.empty());
    EXPECT_EQ(hub->playback().playhead, 0);
    EXPECT_EQ(hub->currentLayer, 0);
    EXPECT_TRUE(hub->selection().selectedFigureIds.empty());
    EXPECT_TRUE(hub->markers.empty());
    EXPECT_FALSE(hub->hasMarkers);
    EXPECT_TRUE(hub->groups.empty());
    EXPECT_TRUE(hub->soundClips.isEmpty());
    EXPECT_FALSE(hub->propKeyframes.hasCameraKey(3));
    EXPECT_FALSE(hub->modified);
    EXPECT_EQ(hub->sceneWidth, 640);
    EXPECT_EQ(hub->sceneHeight, 480);
    EXPECT_TRUE(undo->undoEntries().empty());
    EXPECT_FALSE(undo->isPending());
}

TEST_F(HubStartUpTest, RemovedFiguresLeaveNoCachedSpines) {
    // A curved segment carrying strokes has a spine once asked for.
    Figure figure = makeFigure(5, {{1, -1}});
    figure.segments[0].curve = 30;
    figure.segments[0].drawingStrokes.resize(1);
    ASSERT_TRUE(figure.segments[0].needsSpine());
    Utilities& utilities = Utilities::instance();
    Frame& key = hub->layers.front().frames[0];
    // Asks for the spine through the local figure, which outlives its copy in the key, so it can
    // fill the cache again after the undo. The check that the count is above 0 gives the later 0
    // its meaning.
    const auto cacheSpine = [&] {
        utilities.segmentSpine(figure, figure.segments[0]);
        ASSERT_GT(utilities.cachedSpineCount(), 0u);
    };

    // Undoing the figure's creation removes it.
    undo->beginFrameEdit(key, 0, 0);
    key.figures.push_back(figure);
    undo->commitFrameEdit(key);
    cacheSpine();
    undo->undoIt();
    EXPECT_EQ(utilities.cachedSpineCount(), 0u);

    // The figure is no longer in the scene at this point, yet its spine must go with the reset
    // too.
    cacheSpine();
    hub->resetScene(640, 480);
    EXPECT_EQ(utilities.cachedSpineCount(), 0u);
}

TEST_F(HubStartUpTest, ResetSceneClampsARememberedFrameRate) {
    hub->playback().rememberFps = true;
    // Rates from 1 up are taken as remembered, while 0 and -5 fall back to 12. The first pair is
    // spelled out so that the compiler can deduce the type of the others.
    for (const auto& [remembered, expected] : {std::pair{24, 24}, {1, 1}, {0, 12}, {-5, 12}}) {
        hub->playback().lastFps = remembered;
        hub->resetScene(1920, 1080);
        EXPECT_EQ(hub->fps, expected) << remembered;
    }
    hub->playback().rememberFps = false;
    hub->resetScene(1920, 1080);
    EXPECT_EQ(hub->fps, 12);
}

TEST_F(HubStartUpTest, MainWindowBindsCanvasActionsAndBackground) {
    {
        // The inner scope destroys the window before the checks that follow it.
        MainWindow window;
        EXPECT_EQ(hub->mainWindow, &window);
        EXPECT_EQ(hub->viewer, window.viewer());
        EXPECT_TRUE(hub->propKeyframes.hasBackgroundKey(0));
        EXPECT_NE(Commands::instance()->find(QStringLiteral("undo")), nullptr);
    }
    // The window is gone: every pointer to it reads null, nothing dangles.
    EXPECT_EQ(hub->mainWindow, nullptr);
    EXPECT_EQ(hub->viewer, nullptr);
    EXPECT_EQ(Commands::instance()->find(QStringLiteral("undo")), nullptr);
    // These calls have no expectation of their own; they pass if none of them follows a pointer to
    // the destroyed window.
    hub->markModified();
    hub->redrawCanvasAndTimeline();
    hub->warnTweenActionBlocked();
}
