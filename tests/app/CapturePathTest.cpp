// Stop-motion capture through the real window with a scripted webcam: the
// workspace, shots by button and Enter, undo, Delete Last Capture, saving and
// reopening the project with its captures, a still that cannot be written.
#include "CaptureShellTest.h"
#include "FocusWait.h"
#include "TestEnvironment.h"
#include "TestSegments.h"
#include "CanvasMouse.h"

#include "canvas/CanvasTestSupport.h"
#include "canvas/Viewer.h"
#include "core/Commands.h"
#include "core/ImportExportService.h"
#include "core/SceneNotices.h"
#include "core/Undo.h"
#include "core/figures/SelectionService.h"
#include "lipsync/LipSyncService.h"
#include "core/frames/FrameService.h"
#include "core/frames/PlaybackService.h"
#include "geometry/Utilities.h"
#include "project/Backups.h"
#include "stopmotion/StopMotion.h"
#include "stopmotion/StopMotionControls.h"
#include "stopmotion/StopMotionService.h"
#include "stopmotion/StopMotionSession.h"
#include "widgets/SegmentedToggle.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>

#include <functional>
#include <tuple>

namespace {

class CapturePathTest : public CaptureShellTest {
protected:
    void SetUp() override { setUpWithCameras(setPieces(1920, 1080)); }
};

TEST_F(CapturePathTest, ShootUndoDeleteSaveAndReopen) {
    Director* hub = Director::instance();
    StopMotionSession* session = StopMotionSession::instance();
    StopMotion* engine = StopMotion::instance();
    promptPath = folder.filePath(QStringLiteral("shoot.vxproj"));

    // The workspace segment; the unsaved scene is saved first.
    SegmentedToggle* segments = window->workspaceSwitch();
    QTest::mouseClick(segments, Qt::LeftButton, {}, segments->segmentRect(2).center().toPoint());
    ASSERT_EQ(window->workspaceMode(), 1);
    const QString captures = folder.filePath(QStringLiteral("shoot_StopMotion"));
    EXPECT_EQ(session->captureFolder(), captures);

    auto* choice = window->findChild<QComboBox*>(QStringLiteral("StopMotionCameraChoice"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return choice->findText(QStringLiteral("Desk Cam")) > 0; }));
    const int index = choice->findText(QStringLiteral("Desk Cam"));
    choice->setCurrentIndex(index);
    emit choice->activated(index);
    Commands::instance()->find(QStringLiteral("stopmotion_go_live"))->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine->liveViewState == 2; }));
    EXPECT_EQ(engine->liveImage.size(), QSize(1920, 1080));

    auto* bar = window->findChild<StopMotionControls*>();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->isVisible());
    QTest::mouseClick(bar->captureButton(), Qt::LeftButton);
    EXPECT_EQ(captureKeys(), std::vector<int>{0});
    engine->waitForPendingWrites();
    EXPECT_TRUE(QFile::exists(captures + QStringLiteral("/Images/stopmo_0001.jpg")));
    EXPECT_EQ(session->cameraAt(), 1);
    EXPECT_EQ(hub->playback().playhead, 1);

    ASSERT_TRUE(focusAndWait(window->viewer()));
    QTest::keyClick(window->viewer(), Qt::Key_Return);
    EXPECT_EQ(captureKeys(), (std::vector<int>{0, 1}));
    EXPECT_EQ(session->cameraAt(), 2);

    // The canvas shows the live camera with the last shot lined up over it.
    const QImage canvas = paintSettled(*window->viewer());
    EXPECT_TRUE(colourNear(canvas.pixel(canvas.width() * 425 / 1000, canvas.height() / 2),
                           QColor(230, 170, 40), 30))
        << "the set piece of the live view";
    EXPECT_TRUE(
        canvas.save(QDir(pictureFolder()).filePath(QStringLiteral("stop-motion-canvas.png"))));
    EXPECT_TRUE(window->grab().toImage().save(
        QDir(pictureFolder()).filePath(QStringLiteral("stop-motion-capture.png"))));

    ASSERT_TRUE(focusAndWait(window->viewer()));
    QTest::keyClick(window->viewer(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(captureKeys(), std::vector<int>{0});
    EXPECT_EQ(session->cameraAt(), 1);

    Commands::instance()->find(QStringLiteral("stopmotion_delete_last_capture"))->trigger();
    EXPECT_TRUE(captureKeys().empty());
    EXPECT_EQ(session->cameraAt(), 0);

    QTest::mouseClick(bar->captureButton(), Qt::LeftButton);
    ASSERT_EQ(captureKeys(), std::vector<int>{0});
    ASSERT_TRUE(hub->projectFiles().save());

    window->setWorkspaceMode(0);
    hub->resetScene(1920, 1080);
    ASSERT_TRUE(captureKeys().empty());
    ASSERT_TRUE(hub->projectFiles().openProject(promptPath));
    EXPECT_EQ(captureKeys(), std::vector<int>{0});
    EXPECT_EQ(session->captureFolder(), captures);
    EXPECT_EQ(session->cameraAt(), 1);
    const int row =
        hub->stopMotion().captureImageRow(hub->stopMotion().stopMotionCaptureCount() - 1);
    ASSERT_GE(row, 0);
    const Image& image = hub->images[std::size_t(row)];
    EXPECT_TRUE(QFile::exists(captures + QStringLiteral("/Images/") + image.captureFileName));
    EXPECT_FALSE(image.pixmap.isNull()) << "read back from the capture folder";
}

// Stop Motion sets up its layer on entry: the new scene's empty layer
// becomes it, or one is added beside the drawing. Ctrl+Z past the first shot
// gives back the layers the workspace found, and Ctrl+Y the layer and shot.
TEST_F(CapturePathTest, UndoingPastTheFirstShotGivesBackTheLayersFound) {
    Director* hub = Director::instance();
    const auto layersNow = [hub] {
        std::vector<std::tuple<QString, int, std::size_t>> layers;
        for (const Layer& layer : hub->layers)
            layers.emplace_back(layer.name, int(layer.role), layer.frames.size());
        return layers;
    };
    struct Case {
        const char* scene;
        bool drawn;
    };
    for (const Case& c : {Case{"a new scene's empty layer", false}, Case{"a drawn layer", true}}) {
        SCOPED_TRACE(c.scene);
        window->setWorkspaceMode(0);
        hub->resetScene(1920, 1080);
        if (c.drawn) {
            hub->layers.front().frames.at(0).figures = {twoSegmentFigure(7, 80.0)};
            hub->buildFigure(hub->layers.front().frames.at(0), 0, 7);
        }
        hub->modified = false;
        promptPath = folder.filePath(QStringLiteral("%1.vxproj").arg(int(c.drawn)));
        const auto found = layersNow();
        enterWithDeskCam();
        Commands::instance()->find(QStringLiteral("stopmotion_go_live"))->trigger();
        ASSERT_TRUE(QTest::qWaitFor([] { return StopMotion::instance()->liveViewState == 2; }));
        QTest::mouseClick(window->findChild<StopMotionControls*>()->captureButton(),
                          Qt::LeftButton);
        ASSERT_EQ(captureKeys(), std::vector<int>{0});
        const auto shot = layersNow();
        ASSERT_TRUE(focusAndWait(window->viewer()));
        QTest::keyClick(window->viewer(), Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(window->viewer(), Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(layersNow(), found);
        EXPECT_TRUE(Undo::instance()->undoEntries().empty());
        QTest::keyClick(window->viewer(), Qt::Key_Y, Qt::ControlModifier);
        QTest::keyClick(window->viewer(), Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(layersNow(), shot);
        EXPECT_EQ(captureKeys(), std::vector<int>{0});
        StopMotion::instance()->toggleLiveView();
        ASSERT_TRUE(QTest::qWaitFor([] { return StopMotion::instance()->liveViewState == 0; }));
    }
}

// The shot is a frame before its still is on disk; a save right after it
// waits for the still, and a still that fails takes its frame back, said in
// the status bar, before the project is written.
TEST_F(CapturePathTest, AShotIsAFrameAtOnceAndASaveRightAfterHoldsOnlyWhatLanded) {
    Director* hub = Director::instance();
    promptPath = folder.filePath(QStringLiteral("quick.vxproj"));
    SegmentedToggle* segments = window->workspaceSwitch();
    QTest::mouseClick(segments, Qt::LeftButton, {}, segments->segmentRect(2).center().toPoint());
    ASSERT_EQ(window->workspaceMode(), 1);
    auto* choice = window->findChild<QComboBox*>(QStringLiteral("StopMotionCameraChoice"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return choice->findText(QStringLiteral("Desk Cam")) > 0; }));
    const int index = choice->findText(QStringLiteral("Desk Cam"));
    choice->setCurrentIndex(index);
    emit choice->activated(index);
    Commands::instance()->find(QStringLiteral("stopmotion_go_live"))->trigger();
    ASSERT_TRUE(QTest::qWaitFor([] { return StopMotion::instance()->liveViewState == 2; }));
    auto* bar = window->findChild<StopMotionControls*>();
    ASSERT_NE(bar, nullptr);
    const QDir captures(folder.filePath(QStringLiteral("quick_StopMotion")));
    const QString first = captures.filePath(QStringLiteral("Images/stopmo_0001.jpg"));

    QTest::mouseClick(bar->captureButton(), Qt::LeftButton);
    ASSERT_EQ(captureKeys(), std::vector<int>{0});
    const int row = hub->stopMotion().captureImageRow(0);
    ASSERT_GE(row, 0);
    EXPECT_FALSE(hub->images[std::size_t(row)].pixmap.isNull()) << "shown from memory";
    ASSERT_TRUE(hub->projectFiles().save());
    EXPECT_EQ(QImage(first).size(), QSize(1920, 1080)) << "on disk once the save returns";

    // A file where the stills' folder belongs.
    ASSERT_TRUE(QDir(captures).rename(QStringLiteral("Images"), QStringLiteral("Images.kept")));
    {
        QFile blocker(captures.filePath(QStringLiteral("Images")));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    QSignalSpy status(hub, &Director::transientStatusMessage);
    QTest::mouseClick(bar->captureButton(), Qt::LeftButton);
    EXPECT_EQ(captureKeys(), (std::vector<int>{0, 1}));
    ASSERT_TRUE(hub->projectFiles().save());
    EXPECT_EQ(captureKeys(), std::vector<int>{0});
    // The save's own word follows in the status bar.
    ASSERT_FALSE(status.isEmpty());
    const QString said = status.front().front().toString();
    EXPECT_TRUE(said.contains(QStringLiteral("stopmo_0002.jpg could not be written")))
        << said.toStdString();
    ASSERT_TRUE(QFile::remove(captures.filePath(QStringLiteral("Images"))));
    ASSERT_TRUE(QDir(captures).rename(QStringLiteral("Images.kept"), QStringLiteral("Images")));

    window->setWorkspaceMode(0);
    hub->resetScene(1920, 1080);
    ASSERT_TRUE(hub->projectFiles().openProject(promptPath));
    EXPECT_EQ(captureKeys(), std::vector<int>{0});
}

// A branch picked on a drawing before a shot: the shot picks its own still,
// so Alt+L weighs the still instead of the drawing's limb on another layer.
TEST_F(CapturePathTest, AShotIsPickedWholeWhateverWasPickedBefore) {
    Director* hub = Director::instance();
    Layer& drawn = hub->layers.front();
    drawn.frames.at(0).figures = {twoSegmentFigure(7, 80.0)};
    hub->buildFigure(drawn.frames.at(0), 0, 7);
    hub->modified = false;
    SelectionService& selection = hub->selection();
    selection.selectedFigureIds = {7};
    selection.selectedSegment = 1;
    ASSERT_TRUE(selection.selectSegmentBranch());
    promptPath = folder.filePath(QStringLiteral("picked.vxproj"));
    enterWithDeskCam();
    Commands::instance()->find(QStringLiteral("stopmotion_go_live"))->trigger();
    ASSERT_TRUE(QTest::qWaitFor([] { return StopMotion::instance()->liveViewState == 2; }));
    QTest::mouseClick(window->findChild<StopMotionControls*>()->captureButton(), Qt::LeftButton);
    ASSERT_EQ(captureKeys(), std::vector<int>{0});

    // Alt+L's target is the still on the shot's key.
    int figure = -1;
    int segment = -1;
    ASSERT_TRUE(hub->lipSync().hasGeneratedMouthTarget(&figure, &segment));
    const Frame& shot = hub->layers[std::size_t(hub->currentLayer)].frames.at(0);
    const Figure* still = shot.findFigure(figure);
    ASSERT_NE(still, nullptr) << "figure " << figure << " is not on the shot's key";
    const int at = still->segmentIndex(segment);
    ASSERT_GE(at, 0);
    EXPECT_GE(still->segments[std::size_t(at)].imageGroupId, 0);
    StopMotion::instance()->toggleLiveView();
    ASSERT_TRUE(QTest::qWaitFor([] { return StopMotion::instance()->liveViewState == 0; }));
}

// In the Stop Motion workspace, the tween tool pressed on an in-between makes
// a key there and leaves the playhead at rest on it, so the live view comes up
// as after any other move of the playhead (it stayed held as during a scrub).
TEST_F(CapturePathTest, AKeyMadeOnAnInBetweenLeavesTheLiveViewFreeToRun) {
    Director* hub = Director::instance();
    promptPath = folder.filePath(QStringLiteral("tweened.vxproj"));
    enterWithDeskCam();
    Commands::instance()->find(QStringLiteral("new_zelk"))->trigger();
    const int figureId = hub->selection().selectedFigureIds.front();
    Layer& layer = hub->layers[std::size_t(hub->currentLayer)];
    layer.frames.at(0).tweenType = 1;
    Frame later = layer.frames.at(0);
    later.findFigure(figureId)->setLocation(later.findFigure(figureId)->location + QPointF(400, 0));
    layer.frames[10] = later;
    hub->buildFigure(layer.frames[10], hub->currentLayer, figureId);
    hub->setPlayheadFrame(5, true, false);
    const Frame shown = hub->frames().getFrameAt(5, hub->currentLayer, false);
    const Figure& drawn = *shown.findFigure(figureId);
    const QPointF at = Utilities::instance().segmentPosition(drawn, drawn.segments[2]);
    Commands::instance()->find(QStringLiteral("tween_tool"))->trigger();
    dragCanvasThrough(*window->viewer(), {at, at + QPointF(20, 0)});
    ASSERT_TRUE(hub->layers[std::size_t(hub->currentLayer)].frames.contains(5));

    Commands::instance()->find(QStringLiteral("stopmotion_go_live"))->trigger();
    EXPECT_TRUE(QTest::qWaitFor([] {
        const StopMotion* engine = StopMotion::instance();
        return engine->liveViewState == 2 && !engine->liveImage.isNull();
    })) << "the webcam shows no live picture";
    StopMotion::instance()->toggleLiveView();
    ASSERT_TRUE(QTest::qWaitFor([] { return StopMotion::instance()->liveViewState == 0; }));
}

// Projects opened one after another, each with a capture of its own colour:
// the canvas and the frame strip show the opened project's capture, whatever
// was open before it (another project, a new scene, itself) and when it comes
// back as a backup.
class CaptureReopenPathTest : public CaptureShellTest {
protected:
    void SetUp() override { setUpWithCameras(solid(Qt::red)); }
    void TearDown() override {
        if (StopMotion::instance()->liveViewState != 0)
            StopMotion::instance()->toggleLiveView();
        CaptureShellTest::TearDown();
    }

    static QImage solid(const QColor& colour) {
        QImage picture(320, 180, QImage::Format_RGB32);
        picture.fill(colour);
        return picture;
    }

    // A saved project whose one frame is a capture of the colour.
    QString shoot(const QString& name, const QColor& colour) {
        Director* hub = Director::instance();
        window->setWorkspaceMode(0);
        hub->resetScene(320, 180);
        hub->modified = false;
        promptPath = folder.filePath(name + QStringLiteral(".vxproj"));
        webcam->frameOnStart = bgrxFrame(solid(colour));
        enterWithDeskCam();
        StopMotion* engine = StopMotion::instance();
        engine->liveImage = QImage();
        if (engine->liveViewState != 0)
            engine->toggleLiveView();
        Commands::instance()->find(QStringLiteral("stopmotion_go_live"))->trigger();
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return engine->liveViewState == 2 && !engine->liveImage.isNull() &&
                   colourNear(engine->liveImage.pixel(160, 90), colour, 30);
        }));
        QTest::mouseClick(window->findChild<StopMotionControls*>()->captureButton(),
                          Qt::LeftButton);
        EXPECT_EQ(captureKeys(), std::vector<int>{0});
        EXPECT_TRUE(hub->projectFiles().save());
        engine->toggleLiveView();
        EXPECT_TRUE(QTest::qWaitFor([&] { return engine->liveViewState == 0; }));
        window->setWorkspaceMode(0);
        return promptPath;
    }

    // The whole scene of the project imported through File > Import Scene.
    static void importSceneOf(const QString& project) {
        ImportExportService& exports = Director::instance()->exports();
        exports.setSceneImportRunners(
            [&](const QString&, const QString&, const QString&) { return project; },
            [](int, int&, int& importTo) {
                importTo = 0;
                return true;
            });
        Commands::instance()->find(QStringLiteral("import_scene"))->trigger();
        exports.setSceneImportRunners(nullptr, nullptr);
    }

    // The middle of the canvas and of the first frame's thumbnail at frame 0.
    std::pair<QRgb, QRgb> shownAtFirstFrame() {
        Director* hub = Director::instance();
        hub->setPlayheadFrame(0, true, false);
        const QImage canvas = paintSettled(*window->viewer());
        const auto thumbnail = hub->thumbnails.find(0);
        const QImage strip =
            thumbnail == hub->thumbnails.end() ? QImage() : thumbnail->second.toImage();
        return {canvas.pixel(canvas.width() / 2, canvas.height() / 2),
                strip.isNull() ? QRgb(0) : strip.pixel(strip.width() / 2, strip.height() / 2)};
    }
};

TEST_F(CaptureReopenPathTest, EveryOpenedProjectShowsItsOwnCaptureWhateverWasOpenBefore) {
    Director* hub = Director::instance();
    const QString red = shoot(QStringLiteral("red"), QColor(220, 30, 30));
    const QString blue = shoot(QStringLiteral("blue"), QColor(30, 30, 220));
    struct Case {
        const char* route;
        // What comes before the open; none for the project open already.
        std::function<void()> before;
        QString opened;
        QColor shown;
    };
    const Case cases[] = {
        {"red, then blue",
         [&] {
             hub->modified = false;
             ASSERT_TRUE(hub->projectFiles().openProject(red));
         },
         blue, QColor(30, 30, 220)},
        {"blue, then red", [] {}, red, QColor(220, 30, 30)},
        {"a new scene, then blue",
         [&] {
             answer = [](QDialog&) { return int(QDialog::Accepted); };
             Commands::instance()->find(QStringLiteral("new"))->trigger();
             answer = nullptr;
         },
         blue, QColor(30, 30, 220)},
        {"blue, then blue again", nullptr, blue, QColor(30, 30, 220)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.route);
        if (c.before)
            c.before();
        hub->modified = false;
        EXPECT_EQ(hub->projectFiles().openProject(c.opened), c.before != nullptr);
        const auto [canvas, strip] = shownAtFirstFrame();
        EXPECT_TRUE(colourNear(canvas, c.shown, 40))
            << "canvas " << QColor(canvas).name().toStdString();
        EXPECT_TRUE(colourNear(strip, c.shown, 40))
            << "frame strip " << QColor(strip).name().toStdString();
    }

    // The backup of blue, recovered after red was opened.
    const QString backups = backupFolderPath();
    QDir(backups).removeRecursively();
    hub->projectFiles().autosave();
    ASSERT_TRUE(QTest::qWaitFor([hub] { return !hub->projectFiles().saving; }, 20000));
    ASSERT_FALSE(newestBackup(backups).isEmpty());
    hub->modified = false;
    ASSERT_TRUE(hub->projectFiles().openProject(red));
    Commands::instance()->find(QStringLiteral("recover"))->trigger();
    ASSERT_TRUE(hub->modified) << "a recovered backup is a project not saved yet";
    {
        SCOPED_TRACE("a recovered backup");
        const auto [canvas, strip] = shownAtFirstFrame();
        EXPECT_TRUE(colourNear(canvas, QColor(30, 30, 220), 40))
            << "canvas " << QColor(canvas).name().toStdString();
        EXPECT_TRUE(colourNear(strip, QColor(30, 30, 220), 40))
            << "frame strip " << QColor(strip).name().toStdString();
    }
    // Saved under a name of its own, it keeps the capture.
    promptPath = folder.filePath(QStringLiteral("recovered.vxproj"));
    ASSERT_TRUE(hub->projectFiles().save());
    ASSERT_EQ(hub->projectFiles().getProjectPath(), promptPath);
    hub->modified = false;
    ASSERT_TRUE(hub->projectFiles().openProject(red));
    ASSERT_TRUE(hub->projectFiles().openProject(promptPath));
    {
        SCOPED_TRACE("the recovered backup saved and reopened");
        const auto [canvas, strip] = shownAtFirstFrame();
        EXPECT_TRUE(colourNear(canvas, QColor(30, 30, 220), 40))
            << "canvas " << QColor(canvas).name().toStdString();
    }
}

// A scene of another project brings its captures into a project that shoots
// none: they show after the project is saved, set aside and opened again.
TEST_F(CaptureReopenPathTest, ImportedCapturesShowAfterTheReceivingProjectIsReopened) {
    Director* hub = Director::instance();
    const QString red = shoot(QStringLiteral("red"), QColor(220, 30, 30));
    hub->resetScene(320, 180);
    hub->modified = false;
    promptPath = folder.filePath(QStringLiteral("drawn.vxproj"));
    ASSERT_TRUE(hub->projectFiles().save());
    const QString drawn = hub->projectFiles().getProjectPath();
    ASSERT_EQ(drawn, promptPath);
    importSceneOf(red);
    ASSERT_TRUE(captureKeys().empty()) << "no stop-motion layer";
    EXPECT_TRUE(colourNear(shownAtFirstFrame().first, QColor(220, 30, 30), 40)) << "shown at once";
    ASSERT_TRUE(hub->projectFiles().save());

    shoot(QStringLiteral("blue"), QColor(30, 30, 220));
    hub->modified = false;
    ASSERT_TRUE(hub->projectFiles().openProject(drawn));
    const auto [canvas, strip] = shownAtFirstFrame();
    EXPECT_TRUE(colourNear(canvas, QColor(220, 30, 30), 40))
        << "canvas " << QColor(canvas).name().toStdString();
    EXPECT_TRUE(colourNear(strip, QColor(220, 30, 30), 40))
        << "frame strip " << QColor(strip).name().toStdString();
}

// Captures on no stop-motion layer of the scene (here imported with another
// project's scene) are autosaved, the scene is discarded for a new one, and
// the most recent backup is opened: it shows them, whether they were copied
// into a saved project's folder or into the folder of unsaved captures.
TEST_F(CaptureReopenPathTest, ABackupOfCapturesOnNoStopMotionLayerShowsThemAfterADiscard) {
    Director* hub = Director::instance();
    const QString red = shoot(QStringLiteral("red"), QColor(220, 30, 30));
    for (const bool saved : {true, false}) {
        SCOPED_TRACE(saved ? "a saved project" : "an unsaved scene");
        promptChoice = ProjectPromptAnswer::Discard;
        answer = [](QDialog&) { return int(QDialog::Accepted); };
        Commands::instance()->find(QStringLiteral("new"))->trigger();
        answer = nullptr;
        if (saved) {
            promptPath = folder.filePath(QStringLiteral("drawn.vxproj"));
            ASSERT_TRUE(hub->projectFiles().save());
        }
        importSceneOf(red);
        ASSERT_TRUE(captureKeys().empty()) << "no stop-motion layer";
        ASSERT_TRUE(hub->modified);

        const QString backups = backupFolderPath();
        QDir(backups).removeRecursively();
        hub->projectFiles().autosave();
        ASSERT_TRUE(QTest::qWaitFor([hub] { return !hub->projectFiles().saving; }, 20000));
        ASSERT_FALSE(newestBackup(backups).isEmpty());
        answer = [](QDialog&) { return int(QDialog::Accepted); };
        Commands::instance()->find(QStringLiteral("new"))->trigger();
        answer = nullptr;
        ASSERT_EQ(hub->projectFiles().getProjectPath(), QStringLiteral("Untitled"));
        ASSERT_FALSE(hub->modified) << "the scene was discarded";
        Commands::instance()->find(QStringLiteral("recover"))->trigger();
        const auto [canvas, strip] = shownAtFirstFrame();
        EXPECT_TRUE(colourNear(canvas, QColor(220, 30, 30), 40))
            << "canvas " << QColor(canvas).name().toStdString();
        EXPECT_TRUE(colourNear(strip, QColor(220, 30, 30), 40))
            << "frame strip " << QColor(strip).name().toStdString();
    }
}

// Stepping quickly lands on a capture whose picture is still on its loader
// thread: the canvas draws the frame again once the picture arrives.
class CaptureLoadPathTest : public CaptureShellTest {
protected:
    void SetUp() override { setUpWithCameras(setPieces(320, 180)); }
};

TEST_F(CaptureLoadPathTest, ACaptureStillLoadingWhenThePlayheadLandsOnItIsDrawnOnArrival) {
    Director* hub = Director::instance();
    StopMotionService& captures = hub->stopMotion();
    promptPath = folder.filePath(QStringLiteral("steps.vxproj"));
    SegmentedToggle* segments = window->workspaceSwitch();
    QTest::mouseClick(segments, Qt::LeftButton, {}, segments->segmentRect(2).center().toPoint());
    ASSERT_EQ(window->workspaceMode(), 1);
    auto* choice = window->findChild<QComboBox*>(QStringLiteral("StopMotionCameraChoice"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return choice->findText(QStringLiteral("Desk Cam")) > 0; }));
    const int index = choice->findText(QStringLiteral("Desk Cam"));
    choice->setCurrentIndex(index);
    emit choice->activated(index);
    Commands::instance()->find(QStringLiteral("stopmotion_go_live"))->trigger();
    ASSERT_TRUE(QTest::qWaitFor([] { return StopMotion::instance()->liveViewState == 2; }));
    auto* bar = window->findChild<StopMotionControls*>();
    for (int shot = 0; shot < 30; ++shot)
        QTest::mouseClick(bar->captureButton(), Qt::LeftButton);
    ASSERT_EQ(captures.stopMotionCaptureCount(), 30);
    // The live picture repaints the canvas on its own: without it only
    // what the captures do repaints.
    StopMotion::instance()->toggleLiveView();
    ASSERT_TRUE(QTest::qWaitFor([] { return StopMotion::instance()->liveViewState == 0; }));
    StopMotion::instance()->waitForPendingWrites();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !captures.captureImageLoadersRunning(); }, 10000));

    // As a project opened from disk: no capture in memory.
    for (Image& image : hub->images)
        image.clearPixmaps();
    captures.invalidateCaptureImages();
    const auto loaded = [&](int capture) {
        const int row = captures.captureImageRow(capture);
        return row >= 0 && !hub->images[std::size_t(row)].pixmap.isNull();
    };
    Viewer* viewer = window->viewer();
    ASSERT_TRUE(focusAndWait(viewer));
    hub->setPlayheadFrame(14, true, false);
    ASSERT_TRUE(captures.hasCaptureImageLoader(15));
    QTest::keyClick(viewer, Qt::Key_Period);
    ASSERT_EQ(hub->playback().playhead, 15);
    ASSERT_FALSE(loaded(15)) << "its loader still has it";

    // What the canvas is told to draw from here on: the step drew the frame
    // already, so a picture change told with the capture in memory came
    // after it arrived.
    bool redrawnWithIt = false;
    const QMetaObject::Connection watch = QObject::connect(
        &SceneNotices::instance(), &SceneNotices::changed, [&](const SceneChange& change) {
            if ((change.parts & SceneChange::Picture) && loaded(15))
                redrawnWithIt = true;
        });
    EXPECT_TRUE(QTest::qWaitFor([&] { return loaded(15); }, 10000));
    QCoreApplication::processEvents();
    EXPECT_TRUE(redrawnWithIt) << "the canvas was never told to draw the capture that arrived";
    QObject::disconnect(watch);
}

} // namespace
