/*
 * Checks how a scene is started afresh, along with the stick figure, scene size and layer commands
 * that work on it. Most tests put the hub into a known or deliberately spoilt state, make one call
 * and compare what is left; signal spies and fake runners stand in for the user interface. The
 * plain fixture has the hub alone, while the other puts a real main window over emptied settings
 * for tests that need preferences or workspace modes. The last two tests need no hub and pin down
 * the default mouth looks and the default figure.
 */
#include "HubTestSupport.h"

#include "SoundTracks.h"
#include "app/MainWindow.h"
#include "brushes/BrushCatalogue.h"
#include "core/Commands.h"
#include "core/DefaultMouthLook.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/clips/CharacterService.h"
#include "core/clips/ClipService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/PlaybackService.h"
#include "geometry/Utilities.h"
#include "morphs/MorphService.h"
#include "motion/MotionService.h"
#include "physics/PhysicsService.h"
#include "project/ProjectFileService.h"
#include "sound/SoundService.h"
#include "stopmotion/StopMotionSession.h"

#include <QAction>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

namespace {

// A window over a settings file that holds only its first-start defaults.
class SceneWindowTest : public HubTest {
protected:
    void SetUp() override {
        HubTest::SetUp();
        // Emptied before the window is built, so that it cannot pick up values left by an earlier
        // run.
        clearSettings();
        window = std::make_unique<MainWindow>();
    }
    void TearDown() override {
        // The window goes first: anything it stores while closing is then wiped as well, and it is
        // gone before the hub is taken down.
        window.reset();
        clearSettings();
        HubTest::TearDown();
    }
    static void clearSettings() {
        QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Vexlora"),
                           QStringLiteral("Vexlora"));
        settings.clear();
        // Writes the removal out, so that the next reader of the file does not find the old
        // values.
        settings.sync();
    }

    std::unique_ptr<MainWindow> window;
};

using NewSceneTest = HubTest;

// The state is spoilt with values the reset must not leave: turbulence is 0 where 3 is expected,
// and simulateEntireScene is false where true is. A new project field needs a line in the setup
// and a check after the call, or a reset that forgets it goes unnoticed.
TEST_F(NewSceneTest, ResetDropsEveryRecordOfTheProject) {
    Director& d = *hub;
    d.imageGroups.resize(2);
    d.images.resize(1);
    d.groups.resize(1);
    d.groupFrameCache.insert({1, 0, 0, 0}, Frame());
    // The cache counts its frames and its memos apart, with size() and memoSize(), so both are
    // filled to show that both are emptied.
    d.groupFrameCache.memoise({0, 0, 0, 1, 1}, 2);
    d.characters.push_back(Character{4, QStringLiteral("Hero"), -1, {CharacterPart{}}});
    d.activeCharacterId = 4;
    d.activeCharacterPart = 0;
    d.motion().motionBindings[3] = MotionBinding();
    d.strokeBrushPresets.insert(5, StrokeBrushSettings(5));
    d.embeddedStamps.assets.append(EmbeddedAsset{});
    d.embeddedTextures.assets.append(EmbeddedAsset{});
    d.physics().livePhysicsPreview.valid = true;
    d.physics().livePhysicsPreview.counter = 3;
    d.canvasInput().inkPlacementCapture.active = true;
    d.canvasInput().inkPlacementCapture.spineAnchors[1][2] = QPointF(3, 4);
    d.explosions.resize(1);
    d.staticWindStrength = 5.0;
    d.staticWindTurbulence = 0.0;
    d.simulateEntireScene = false;
    d.playback().playRangeStart = 1;
    d.playback().playRangeEnd = 3;
    d.canvasInput().drawingStrokeEditTarget.segmentId = 2;
    d.canvasInput().strokeBox.active = true;
    d.canvasInput().multiStrokeSession.segmentId = 4;
    d.canvasInput().activeDrawingStrokeSegment = 2;
    d.canvasInput().activeDrawingStrokeIndex = 0;
    d.canvasInput().polyfills().buildingPolyfill = true;
    d.canvasInput().polyfills().fillPoints = {1, 2};
    d.selection().selectedPolyfill = 1;
    d.selection().timelineSelection.sceneRow = 3;
    d.clips().clipEditActive = true;
    d.clips().editedClipId = 7;
    d.clips().clipEditSceneLayers.resize(1);
    d.clips().pendingBlankClipPlacement.active = true;
    d.morphs().pendingMorphRenames.emplace_back(QStringLiteral("a"), QStringLiteral("b"));
    d.sound().rebuildSceneSoundtrack();
    // Put in after the rebuild, which could otherwise replace it. The shared pointer owns the
    // track, so letting go of the pointer is enough to free it.
    d.sound().sceneSoundtrack =
        std::shared_ptr<TSoundTrack>(makeSoundTrack16(1000, 1, std::vector<qint16>(10)));
    d.thumbnails[0] = QPixmap(4, 4);
    // Project stamps are registered through free functions and not in a field of the hub, so the
    // reset has to reach beyond its own members to drop them.
    const int stamp =
        registerProjectStampBrush({QPixmap(8, 8)}, 300, QStringLiteral("project stamp"));
    // A failed registration would leave the list of stamps empty and let the later check pass for
    // nothing.
    ASSERT_GE(stamp, 0);
    // The spies are made after the setup, so they count only what the reset sends.
    QSignalSpy fps(hub, &Director::updateFps);
    QSignalSpy title(hub, &Director::updateTitle);

    d.resetScene(800, 600);

    EXPECT_TRUE(d.imageGroups.empty());
    EXPECT_TRUE(d.images.empty());
    EXPECT_TRUE(d.groups.empty());
    EXPECT_EQ(d.groupFrameCache.size(), 0u);
    EXPECT_EQ(d.groupFrameCache.memoSize(), 0u);
    EXPECT_TRUE(d.characters.empty());
    EXPECT_EQ(d.activeCharacterId, -1);
    EXPECT_EQ(d.activeCharacterPart, -1);
    EXPECT_TRUE(d.motion().motionBindings.empty());
    EXPECT_TRUE(d.strokeBrushPresets.isEmpty());
    EXPECT_TRUE(d.embeddedStamps.assets.isEmpty());
    EXPECT_TRUE(d.embeddedTextures.assets.isEmpty());
    EXPECT_TRUE(projectStampIds().isEmpty());
    EXPECT_FALSE(d.physics().livePhysicsPreview.valid);
    EXPECT_EQ(d.physics().livePhysicsPreview.counter, 0);
    EXPECT_FALSE(d.canvasInput().inkPlacementCapture.active);
    // The setup never changed this one: the capture as a whole has to be back at its defaults, not
    // just its active flag.
    EXPECT_EQ(d.canvasInput().inkPlacementCapture.reference, -1.0);
    EXPECT_TRUE(d.canvasInput().inkPlacementCapture.spineAnchors.empty());
    EXPECT_TRUE(d.explosions.empty());
    EXPECT_EQ(d.staticWindStrength, 0.0);
    EXPECT_EQ(d.staticWindTurbulence, 3.0);
    EXPECT_TRUE(d.simulateEntireScene);
    EXPECT_EQ(d.playback().playRangeStart, -1);
    EXPECT_EQ(d.canvasInput().drawingStrokeEditTarget, DrawingStrokeEditTarget());
    EXPECT_FALSE(d.canvasInput().strokeBox.active);
    EXPECT_FALSE(d.canvasInput().multiStrokeSession.isActive());
    EXPECT_EQ(d.canvasInput().activeDrawingStrokeSegment, -1);
    EXPECT_FALSE(d.canvasInput().polyfills().buildingPolyfill);
    EXPECT_TRUE(d.canvasInput().polyfills().fillPoints.empty());
    EXPECT_EQ(d.selection().selectedPolyfill, -1);
    EXPECT_EQ(d.selection().timelineSelection.sceneRow, -1);
    EXPECT_FALSE(d.clips().clipEditActive);
    EXPECT_EQ(d.clips().editedClipId, -1);
    EXPECT_TRUE(d.clips().clipEditSceneLayers.empty());
    EXPECT_FALSE(d.clips().pendingBlankClipPlacement.active);
    EXPECT_TRUE(d.morphs().pendingMorphRenames.empty());
    EXPECT_EQ(d.sound().sceneSoundtrack, nullptr);
    EXPECT_TRUE(d.sound().sceneSoundtrackStale());

    ASSERT_EQ(d.layers.size(), 1u);
    const Layer& layer = d.layers.front();
    EXPECT_EQ(layer.name, QStringLiteral("Layer 1"));
    EXPECT_TRUE(layer.visible);
    ASSERT_EQ(layer.frames.size(), 1u);
    // No window exists here to supply a preferred interpolation, so the key gets 1. The window
    // test below stores 4 and finds 4 on the new key.
    EXPECT_EQ(layer.frames.at(0).tweenType, 1);
    EXPECT_EQ(d.selection().selectedFrames, std::vector<int>{0});
    EXPECT_EQ(d.selection().timelineSelection.kind, TimelineRowSelection::KeyFrame);
    EXPECT_EQ(d.selection().timelineSelection.key, 0);
    EXPECT_EQ(d.projectFiles().projectPath, QStringLiteral("Untitled"));
    EXPECT_TRUE(d.propKeyframes.hasBackgroundKey(0));
    ASSERT_EQ(fps.count(), 1);
    EXPECT_EQ(fps.at(0).at(0).toInt(), 12);
    EXPECT_GE(title.count(), 1);
}

// The call has two halves: the scene keeps its two keys and its width, yet live dynamics and the
// motion drive are stopped. The stop must therefore not depend on the playback check that turns
// the reset away.
TEST_F(NewSceneTest, ResetIsIgnoredDuringPlaybackButStopsLiveDynamics) {
    setKeys(hub->layers.front(), {0, 5});
    hub->physics().liveDynamicsOn = true;
    hub->motion().liveMotionDriveActive = true;
    hub->playback().playing = true;
    hub->resetScene(640, 480);
    // Lowered right after the call, so that neither the checks nor the teardown run with playback
    // still flagged.
    hub->playback().playing = false;
    EXPECT_EQ(hub->layers.front().frames.size(), 2u);
    EXPECT_EQ(hub->sceneWidth, 1920);
    EXPECT_FALSE(hub->physics().liveDynamicsOn);
    EXPECT_FALSE(hub->motion().liveMotionDriveActive);
}

TEST_F(SceneWindowTest, ResetUsesTheDefaultInterpolationAndWorkspace) {
    window->updateSettingString(QStringLiteral("scene/defaultinterpolation"), QStringLiteral("4"));
    // Mode 2 is the character workspace, as the checks after the reset show.
    window->setWorkspaceMode(2);
    hub->characters.push_back(Character{9, QStringLiteral("Old"), -1, {}});
    QSignalSpy workspace(hub, &Director::characterWorkspaceChanged);

    hub->resetScene(1920, 1080);

    // The animation waits aside while the workspace shows the character's part.
    EXPECT_EQ(hub->characterCommands().savedAnimationLayers.front().frames.at(0).tweenType, 4);
    EXPECT_TRUE(hub->characterCommands().characterWorkspaceActive);
    // The old character is dropped, but the open workspace needs one to show, so the reset makes a
    // new one and activates it.
    ASSERT_EQ(hub->characters.size(), 1u);
    EXPECT_EQ(hub->characters.front().name, QStringLiteral("Character 1"));
    EXPECT_EQ(hub->activeCharacterId, hub->characters.front().id);
    EXPECT_GE(workspace.count(), 1);
    EXPECT_EQ(Commands::instance()->find(QStringLiteral("layer0"))->toolTip(),
              QStringLiteral("Layer 1; hold for visibility"));

    // Stop Motion opens on a saved project only.
    QTemporaryDir folder;
    hub->projectFiles().projectPath = folder.filePath(QStringLiteral("shoot.vxproj"));
    window->setWorkspaceMode(1);
    ASSERT_EQ(window->workspaceMode(), 1);
    // The character workspace outlived its reset above; this mode does not, and the window falls
    // back to mode 0.
    hub->resetScene(1920, 1080);
    EXPECT_EQ(window->workspaceMode(), 0) << "no stop-motion layer in a new scene";
    EXPECT_FALSE(StopMotionSession::instance()->isWorkspaceActive());
    hub->characterCommands().characterWorkspaceActive = false;
}

TEST_F(SceneWindowTest, NewStickFigureIsOneUndoableStepOnAKey) {
    hub->playback().onTweenFrame = false;
    hub->newZelk();
    const Frame& key = hub->layers.front().frames.at(0);
    ASSERT_EQ(key.figures.size(), 1u);
    const Figure& figure = key.figures.front();
    EXPECT_EQ(figure.segments.size(), 11u);
    EXPECT_GE(figure.id, 1);
    EXPECT_FALSE(figure.segments.front().shape->path.isEmpty()) << "built after adding";
    // Adding the figure and building its shapes must share one entry, or a single undo would leave
    // half of the step behind.
    EXPECT_EQ(undo->undoEntries().size(), 1u);
    EXPECT_TRUE(hub->modified);

    undo->undoIt();
    // Looked up anew and not through the reference above, since undo may have replaced the frame
    // it refers to.
    EXPECT_TRUE(hub->layers.front().frames.at(0).figures.empty());
}

TEST_F(SceneWindowTest, NewStickFigureOnATweenFrameOnlyWarns) {
    QStringList warnings;
    // Takes the place of the warning dialog, so the test does not wait for a user, and keeps the
    // title for the check.
    hub->setWarningRunner([&warnings](QWidget*, const QString& title, const QString&) {
        warnings.append(title);
        return false;
    });
    hub->playback().onTweenFrame = true;
    hub->newZelk();
    hub->playback().onTweenFrame = false;
    EXPECT_EQ(warnings, QStringList{QStringLiteral("Can't Edit on a Tween Frame")});
    EXPECT_TRUE(hub->layers.front().frames.at(0).figures.empty());
    // A refused command must leave no entry, or the next undo would appear to do nothing.
    EXPECT_TRUE(undo->undoEntries().empty());
}

TEST_F(NewSceneTest, NewStickFigureOnALockedPartIsRefused) {
    // The lock belongs to a part of a character, so the active character, the part's index and the
    // workspace flag are all set before the call.
    hub->characters.push_back(
        Character{1, QStringLiteral("C"), -1, {CharacterPart{3, QString(), true, true, {}, {}}}});
    hub->activeCharacterId = 1;
    hub->activeCharacterPart = 0;
    hub->characterCommands().characterWorkspaceActive = true;
    QSignalSpy status(hub, &Director::transientStatusMessage);
    hub->newZelk();
    hub->characterCommands().characterWorkspaceActive = false;
    EXPECT_TRUE(hub->layers.front().frames.at(0).figures.empty());
    ASSERT_EQ(status.count(), 1);
    EXPECT_EQ(status.at(0).at(0).toString(), QStringLiteral("This clip is locked."));
}

TEST_F(NewSceneTest, SceneSizeChangeRerendersTheThumbnailsOfTheCurrentLayer) {
    // Viewer and renderer write to the same log, which is what lets the test see the order of
    // their calls.
    CallLog log;
    FakeViewer viewer(log);
    hub->viewer = &viewer;
    FakeRender render(log);
    hub->exports().installRender(&render);
    setKeys(hub->layers.front(), {0, 3, 7});
    hub->layers.push_back(Layer());
    // The second layer gets different keys, so rendering the wrong layer, or both, would change
    // the list of frames compared below.
    setKeys(hub->layers.back(), {0, 1, 2, 3, 4});
    std::optional<QSize> answer;
    // The runner holds the answer by reference, so giving it a new value changes what the next
    // call returns.
    hub->setSceneSizeRunner([&answer](QWidget*, QSize current) {
        EXPECT_EQ(current, QSize(1920, 1080));
        return answer;
    });

    // An empty answer is a cancelled dialog, and the second is the size the scene already has;
    // neither may touch the canvas or mark the scene.
    for (const std::optional<QSize>& unchanged :
         {std::optional<QSize>(), std::optional(QSize(1920, 1080))}) {
        answer = unchanged;
        hub->sceneResolution();
        EXPECT_TRUE(log.calls.isEmpty());
        EXPECT_FALSE(hub->modified);
    }

    answer = QSize(640, 480);
    hub->sceneResolution();
    EXPECT_EQ(viewer.frameView.sceneWidth, 640);
    EXPECT_EQ(hub->sceneHeight, 480);
    // The canvas takes its new size before the first thumbnail is rendered.
    EXPECT_EQ(log.calls.value(0), QStringLiteral("canvas.resetSceneImage 640x480"));
    QStringList renders;
    for (const QString& call : log.calls) {
        if (call.startsWith(QLatin1String("render.frame")))
            renders.append(call.section(QLatin1Char(' '), 1, 1));
    }
    EXPECT_EQ(renders, (QStringList{"0", "3", "7"}));
    EXPECT_TRUE(hub->modified);
    // The viewer is local to this test while the hub lives on into the teardown, so the pointer is
    // taken back.
    hub->viewer = nullptr;
}

TEST_F(NewSceneTest, ClearLayerEmptiesItsFirstKeyOnly) {
    Layer& layer = hub->layers.front();
    setKeys(layer, {0, 5});
    layer.frames[0] = makeFrame({makeFigure(1, {{1, -1}})}, 3);
    layer.frames[5] = makeFrame({makeFigure(2)});
    // No layer has the index -1; the call falls to the front layer here.
    hub->clearLayer(-1);
    EXPECT_TRUE(layer.frames.at(0).figures.empty());
    EXPECT_EQ(layer.frames.at(0).tweenType, 0);
    EXPECT_EQ(layer.frames.at(5).figures.size(), 1u);

    hub->layers.push_back(Layer());
    setKeys(hub->layers.back(), {2});
    hub->layers.back().frames[2] = makeFrame({makeFigure(3)});
    // This layer has a key at 2 and none at 0. Clearing goes by key 0 and not by the earliest key,
    // so the figure stays; index 4 lies past the two layers and changes nothing.
    hub->clearLayer(1);
    hub->clearLayer(4);
    EXPECT_EQ(hub->layers.back().frames.at(2).figures.size(), 1u);
}

TEST(DefaultMouthLook, StylesChangeOnlyTheirFields) {
    const MouthLook plain;
    EXPECT_EQ(plain.thickness, 1.1);
    EXPECT_EQ(plain.lineColor, QColor(146, 34, 44));
    // Style 0 is the plain look itself, and numbers on either side of the range 0 to 10 fall back
    // to it.
    for (const int style : {0, 11, -1})
        EXPECT_EQ(defaultMouthLook(style), plain) << style;

    const MouthLook open = defaultMouthLook(1);
    // 1.25 times the plain thickness of 1.1.
    EXPECT_EQ(open.thickness, 1.375);
    EXPECT_EQ(open.fillColor, QColor(20, 16, 18, 0));
    EXPECT_EQ(open.teethColor, plain.teethColor);
    EXPECT_EQ(defaultMouthLook(4).teethColor, QColor(246, 242, 220));
    EXPECT_EQ(defaultMouthLook(5).tongueColor, QColor(236, 118, 128));
    EXPECT_EQ(defaultMouthLook(7).insideColor, QColor(34, 10, 14));
    EXPECT_EQ(defaultMouthLook(10).lineColor.alpha(), 0);
    EXPECT_EQ(defaultMouthLook(10).fillColor, QColor(60, 220, 255));

    const MotionBinding binding;
    EXPECT_EQ(binding.figureId, -1);
    // A new binding already holds the default look of each of the 11 styles, so it can be indexed
    // by style without being filled first.
    for (int style = 0; style < 11; ++style)
        EXPECT_EQ(binding.mouthLooks[std::size_t(style)], defaultMouthLook(style));
}

TEST(DefaultFigure, IsTheJointedStickFigure) {
    Utilities& utilities = Utilities::instance();
    const Figure figure = utilities.buildDefaultFigure();
    ASSERT_EQ(figure.segments.size(), 11u);
    // Ids follow the order of the list, starting at 1, so the segment with id n sits at index n -
    // 1. The checks below rely on it: the head's parent 6 is segments[5].
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(figure.segments[std::size_t(i)].id, i + 1);
    EXPECT_EQ(figure.thickness, 22.0);
    EXPECT_EQ(figure.segments[2].parent, 1);
    // Sixty degrees in radians, with the same rounded factor the figure is built with, as this
    // comparison allows almost no difference. The segment is 95 long, and 95 times the cosine of
    // 60 degrees gives the 47.5 below.
    EXPECT_DOUBLE_EQ(figure.segments[0].angle, 60.0 / 57.295779513);
    EXPECT_NEAR(figure.segments[0].dx, 47.5, 1e-9);
    const Segment& head = figure.segments[10];
    EXPECT_EQ(head.type, Segment::Ellipse);
    EXPECT_TRUE(head.filled);
    EXPECT_EQ(head.parent, 6);
    // The torso rises 160 from the hip, and the head sits on top.
    const QPointF top = utilities.segmentPosition(figure, figure.segments[5]);
    EXPECT_NEAR(top.x(), 0.0, 1e-9);
    EXPECT_NEAR(top.y(), -160.0, 1e-9);
    // y grows downwards, so -230 is 70 above the top of the torso at -160.
    EXPECT_NEAR(utilities.segmentPosition(figure, head).y(), -230.0, 1e-9);
    // Two default figures in one scene must not share an id, because selections and edits name a
    // figure by it.
    EXPECT_GT(utilities.buildDefaultFigure().id, figure.id) << "a fresh id each time";
}

} // namespace
