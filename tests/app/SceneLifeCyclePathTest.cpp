// New and Open through the window leave no state of the scene they replace:
// what every service held of it, and what the scene saves, is what a fresh
// program has after the same command.
#include "ShellTest.h"

#include "app/ScenePresets.h"
#include "core/Commands.h"
#include "core/ProjectPaletteService.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/clips/CharacterService.h"
#include "core/clips/ClipService.h"
#include "core/figures/FigureEditService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/ClipChangeService.h"
#include "core/frames/FrameService.h"
#include "core/frames/KeyEditService.h"
#include "core/frames/PlaybackService.h"
#include "fx/FxService.h"
#include "model/BrushId.h"
#include "morphs/MorphService.h"
#include "motion/MotionService.h"
#include "physics/PhysicsService.h"
#include "project/SaveSnapshot.h"
#include "project/SceneBodyXml.h"
#include "rig/RigService.h"
#include "stopmotion/StopMotionHost.h"

#include <QAction>
#include <QComboBox>
#include <QTemporaryDir>

#include <functional>
#include <map>

namespace {

// What one service holds of the scene: how a user's work changes it, and
// how it reads.
struct HeldState {
    // Also the key under which held() files this entry's text, so it has to be unique: a second
    // entry of the same name would overwrite the first one's state.
    const char* service;
    // Has to alter something that read reports. The New test stops at an entry whose text is the
    // same before and after the change.
    std::function<void(Director&)> change;
    // Gives the state as text, so that services with quite different fields can be compared and
    // printed in the same way.
    std::function<QString(Director&)> read;
};

// Takes QVariants so that numbers, flags and strings can stand in one list. For example {2, 3,
// true} becomes "2 3 true". An empty string still leaves its separating space, so the other fields
// keep their order.
QString joined(std::initializer_list<QVariant> values) {
    QStringList parts;
    for (const QVariant& value : values)
        parts.append(value.toString());
    return parts.join(QLatin1Char(' '));
}

// Joins with commas, where joined() uses spaces, so a list stays one field of the larger text: {0,
// 2} reads "0,2" and an empty list reads as nothing.
template <class T> QString listed(const std::vector<T>& values) {
    QStringList parts;
    for (const T& value : values)
        parts.append(QString::number(value));
    return parts.join(QLatin1Char(','));
}

// Each button gives its checked flag followed by its tool tip, so an unchecked button with the tip
// "x" reads "0x". A command that is not registered reads "-" instead of being dereferenced.
QString layerButtons() {
    QStringList parts;
    for (const char* id : {"layer0", "layer1", "layer2"}) {
        const QAction* action = Commands::instance()->find(QString::fromLatin1(id));
        parts.append(action ? QString::number(action->isChecked()) + action->toolTip() : "-");
    }
    return parts.join(QLatin1Char('|'));
}

// Every service state New and Open forget, each changed as work on a scene
// leaves it.
const std::vector<HeldState>& heldStates() {
    // Built on the first call and shared by both tests. The functions capture nothing and receive
    // the Director as an argument, so the table holds no pointer to a window or scene that a test
    // replaces.
    static const std::vector<HeldState> states = {
        {"playback",
         [](Director& hub) {
             // The fields are written directly, which leaves values behind that need not fit
             // together. Only whether they are gone afterwards matters.
             PlaybackService& playback = hub.playback();
             playback.currentKey = 2;
             playback.playhead = 3;
             playback.displayedFrame = 3;
             playback.onTweenFrame = true;
             playback.playRangeStart = 1;
             playback.playRangeEnd = 3;
         },
         [](Director& hub) {
             const PlaybackService& p = hub.playback();
             return joined({p.currentKey, p.playhead, p.displayedFrame, p.onTweenFrame,
                            p.playRangeStart, p.playRangeEnd});
         }},
        {"selection",
         [](Director& hub) {
             // Figure 5 and emitter 2 are bare ids; nothing in this table creates them. The test
             // needs leftovers in the selection, not a selection that could be edited.
             SelectionService& selection = hub.selection();
             selection.selectedFrames = {0, 2};
             selection.selectedFigureIds = {5};
             selection.selectedSegmentPairs = {{5, 1}};
             selection.primaryFigureId = 5;
             selection.selectedSegment = 1;
             selection.selectedPolyfill = 1;
             selection.selectedEmitterId = 2;
             selection.selectionFocus = 1;
             selection.timelineSelection.kind = TimelineRowSelection::ScenePropertyKey;
             selection.timelineSelection.row = 2;
             selection.timelineSelection.sceneRow = 3;
         },
         [](Director& hub) {
             // Reads the key and frame of the timeline selection too, although the change above
             // leaves them alone, so that a value coming from elsewhere would also show.
             const SelectionService& s = hub.selection();
             const TimelineRowSelection& t = s.timelineSelection;
             return joined({listed(s.selectedFrames), listed(s.selectedFigureIds),
                            int(s.selectedSegmentPairs.size()), s.primaryFigureId,
                            s.selectedSegment, s.selectedPolyfill, s.selectedEmitterId,
                            s.selectionFocus, int(t.kind),
                            t.row, t.key, t.frame, t.sceneRow});
         }},
        {"canvas input",
         [](Director& hub) {
             CanvasInputService& input = hub.canvasInput();
             input.polyfills().buildingPolyfill = true;
             input.polyfills().fillPoints = {1, 2};
             input.multiStrokeSession.segmentId = 4;
             input.drawingStrokeEditTarget.segmentId = 2;
             input.activeDrawingStrokeSegment = 2;
             input.activeDrawingStrokeIndex = 0;
             input.inkPlacementCapture.active = true;
         },
         [](Director& hub) {
             // Lists count by their size, and the stroke edit target is compared with a default
             // one, so "true" in that place means that it has been reset.
             const CanvasInputService& input = hub.canvasInput();
             return joined({input.polyfills().buildingPolyfill,
                            int(input.polyfills().fillPoints.size()),
                            input.multiStrokeSession.isActive(),
                            input.drawingStrokeEditTarget == DrawingStrokeEditTarget(),
                            input.activeDrawingStrokeSegment, input.activeDrawingStrokeIndex,
                            input.inkPlacementCapture.active});
         }},
        {"clip edit",
         [](Director& hub) {
             ClipService& clips = hub.clips();
             clips.clipEditActive = true;
             clips.editedClipId = 7;
             clips.clipIdFloor = 9;
             clips.clipEditSceneLayers.resize(1);
             clips.clipEditStack.resize(1);
             clips.pendingBlankClipPlacement.active = true;
         },
         [](Director& hub) {
             // The stored layers and the stack are read as sizes only: one left-over entry is
             // enough to differ from an empty list, whatever it contains.
             const ClipService& clips = hub.clips();
             return joined({clips.clipEditActive, clips.editedClipId, clips.clipIdFloor,
                            int(clips.clipEditSceneLayers.size()), int(clips.clipEditStack.size()),
                            clips.pendingBlankClipPlacement.active});
         }},
        {"characters",
         [](Director& hub) {
             hub.characterCommands().characterWorkspaceActive = true;
             hub.characterCommands().savedAnimationLayers.resize(2);
         },
         [](Director& hub) {
             return joined({hub.characterCommands().characterWorkspaceActive,
                            int(hub.characterCommands().savedAnimationLayers.size())});
         }},
        {"frames",
         [](Director& hub) {
             // An entry for a made-up hash. The index is read by its size, so it shows as one
             // entry more.
             hub.frames().drawingHashIndex[{99, 99}] = 7;
         },
         [](Director& hub) { return QString::number(hub.frames().drawingHashIndex.size()); }},
        {"layer buttons",
         [](Director&) {
             // These actions belong to the Commands instance and not to the Director, which is why
             // both functions of this entry ignore their argument.
             Commands::instance()->find(QStringLiteral("layer0"))->setChecked(false);
             Commands::instance()->find(QStringLiteral("layer0"))->setToolTip(QStringLiteral("x"));
             Commands::instance()->find(QStringLiteral("layer2"))->setChecked(true);
         },
         [](Director&) { return layerButtons(); }},
        {"project palette",
         [](Director& hub) {
             ColorSwatch swatch;
             swatch.id = QStringLiteral("old");
             hub.palette().projectPalette().swatches.append(swatch);
         },
         [](Director& hub) {
             return QString::number(hub.palette().projectPalette().swatches.size());
         }},
        {"morphs",
         [](Director& hub) {
             MorphService& morphs = hub.morphs();
             morphs.morphSessionOpen = true;
             morphs.armedMorphChannel = QStringLiteral("smile");
             morphs.pendingMorphRenames.emplace_back(QStringLiteral("a"), QStringLiteral("b"));
         },
         [](Director& hub) {
             const MorphService& morphs = hub.morphs();
             return joined({morphs.morphSessionOpen, morphs.armedMorphChannel,
                            int(morphs.pendingMorphRenames.size())});
         }},
        {"motion take",
         [](Director& hub) {
             hub.motion().motionBindings[3] = MotionBinding();
             hub.motion().liveMotionDriveActive = true;
             hub.motion().motionCountdownActive = true;
         },
         [](Director& hub) {
             // Reads the live drive and the countdown through the service's own questions, while
             // the change sets the fields behind them.
             const MotionService& motion = hub.motion();
             return joined({int(motion.motionBindings.size()), motion.isLiveMotionDriveActive(),
                            motion.isMotionCountdownRunning()});
         }},
        {"rig target",
         [](Director& hub) {
             RigService& rig = hub.rig();
             rig.rigTargetFigureId = 5;
             rig.rigTargetSegmentId = 1;
             rig.selectedBoneId = 2;
             rig.anchor.valid = true;
             rig.pending.open = true;
             rig.snapshot.active = true;
             rig.boneDrag.dragging = true;
             rig.lattice.valid = true;
         },
         [](Director& hub) {
             // The nested records are read by one flag each, such as valid, open or dragging.
             // Their other contents are not compared.
             const RigService& rig = hub.rig();
             return joined({rig.rigTargetFigureId, rig.rigTargetSegmentId, rig.selectedBoneId,
                            rig.anchor.valid, rig.pending.open, rig.snapshot.active,
                            rig.boneDrag.dragging, rig.lattice.valid});
         }},
        {"clip-change previews",
         [](Director& hub) {
             ClipChangeService& changes = hub.clipChanges();
             changes.lookPreview = {true, 0, 5, 1, QPointF(3, 3)};
             changes.morphPreview = {0, 5, 1, {{QStringLiteral("smile"), 0.5}}};
             changes.clipIndexUndoPending = true;
             changes.clipIndexNewKey = 2;
         },
         [](Director& hub) {
             const ClipChangeService& changes = hub.clipChanges();
             return joined({changes.lookPreview.present, changes.lookPreview.figureId,
                            changes.morphPreview.figureId,
                            int(changes.morphPreview.weights.size()),
                            changes.clipIndexUndoPending, changes.clipIndexNewKey});
         }},
        {"figure effects",
         [](Director& hub) {
             // Changed through the setters here. The reading side asks for the owning figure as
             // well as the index, so an index that was reset with a stale figure id would still
             // differ.
             hub.effects().setSelectedFigureFx(2);
             hub.effects().setActiveFxColorTarget({1, 2, 0});
         },
         [](Director& hub) {
             const FxService& effects = hub.effects();
             return joined({effects.selectedFigureFxIndex(), effects.selectedFigureFxFigureId(),
                            effects.activeFxColorTarget().ownerKind,
                            effects.activeFxColorTarget().stackIndex});
         }},
        {"figure edits",
         [](Director& hub) {
             // The capture sits in a map within a map, for figure 5 and segment 1. Only the outer
             // size is read, so this adds one.
             FigureEditService& edits = hub.figures();
             edits.grabbedHandle = true;
             edits.keepingChildren = true;
             edits.rubberInkCaptures[5][1] = {QPointF(1, 1), QPointF(2, 2)};
         },
         [](Director& hub) {
             const FigureEditService& edits = hub.figures();
             return joined({edits.grabbedHandle, edits.keepingChildren,
                            int(edits.rubberInkCaptures.size())});
         }},
        {"physics",
         [](Director& hub) {
             hub.physics().gravityAngle = 45.0;
             hub.physics().canvasBounds = false;
             hub.physics().livePhysicsPreview.valid = true;
             hub.physics().liveDynamicsOn = true;
         },
         [](Director& hub) {
             const PhysicsService& physics = hub.physics();
             return joined({physics.gravityAngle, physics.canvasBounds,
                            physics.livePhysicsPreview.valid, physics.liveDynamicsOn});
         }},
    };
    return states;
}

// The scene's own records, as a user's work leaves them.
void changeTheScene(Director& hub) {
    // Two further keys, so the scene is longer than the one New gives and than the two-key project
    // of the Open test.
    hub.keys().newFrame(false, true);
    hub.keys().newFrame(false, true);
    hub.markers[3] = Qt::red;
    hub.hasMarkers = true;
    hub.propKeyframes.cameraKeyAt(4);
    SoundKey sound;
    sound.soundFile = QStringLiteral("voice.wav");
    // The clip names voice.wav and the asset added next is only four bytes, no playable sound. The
    // data is meant for the save, not for playback.
    hub.soundClips.addClip(2, sound);
    hub.soundAssets[QStringLiteral("voice")] = "RIFF";
    hub.staticWindStrength = 4.0;
    hub.explosions.resize(1);
    hub.nextExplosionId = 3;
    hub.strokeBrushPresets.insert(BrushId::DenseFoliage,
                                  StrokeBrushSettings(BrushId::DenseFoliage));
    // The character's id is the one made active on the next line, so the active character is one
    // that the scene has.
    hub.characters.push_back(Character{4, QStringLiteral("Hero"), -1, {CharacterPart{}}});
    hub.activeCharacterId = 4;
    hub.images.resize(1);
    // Marks the scene as having unsaved work, so the commands under test run against a changed
    // project. The Discard answer chosen in SetUp covers a question about it.
    hub.modified = true;
}

class SceneLifeCycleTest : public ShellTest {
protected:
    // The base SetUp comes first; the answers set after it are those that the dialogs and prompts
    // of these tests get.
    void SetUp() override {
        ShellTest::SetUp();
        answer = [](QDialog& dialog) {
            // Return on the preset box takes the preset that the dialog offers. Any other dialog
            // fails the cast, gets no input and hands back the result it already has.
            if (auto* presets = qobject_cast<NewScenePresetDialog*>(&dialog))
                QTest::keyClick(presets->presetCombo(), Qt::Key_Return);
            return dialog.result();
        };
        promptChoice = ProjectPromptAnswer::Discard;
    }
    // The Director and the stop-motion host are shared instances that outlive a test, so the
    // camera frame and the scene are put back before the base class takes down the rest.
    void TearDown() override {
        Director* hub = Director::instance();
        StopMotionHost::instance()->cameraAtFrame = 0;
        hub->resetScene(1920, 1080);
        ShellTest::TearDown();
    }

    void newThroughTheWindow() { Commands::instance()->find(QStringLiteral("new"))->trigger(); }
    // Success is judged by the project path afterwards, because triggering an action returns
    // nothing. The caller has to assert the result: a failed open would otherwise leave the old
    // scene to be compared.
    bool openThroughTheWindow(const QString& path) {
        promptPath = path;
        Commands::instance()->find(QStringLiteral("open"))->trigger();
        return Director::instance()->projectFiles().getProjectPath() == path;
    }

    // Each service's state and the scene as a save writes it.
    static std::map<QString, QString> held() {
        Director& hub = *Director::instance();
        std::map<QString, QString> state;
        for (const HeldState& entry : heldStates())
            state[QString::fromLatin1(entry.service)] = entry.read(hub);
        // Writing the scene as a save does covers its own records, such as markers, sounds and
        // characters, without an entry for each in the table above.
        SaveSnapshot snapshot;
        hub.projectFiles().prepareSaveSnapshot(snapshot, hub.projectFiles().topLevelLayers(), false,
                                               QString(), true);
        // Filled while the body is written, so its size can be taken only after that call. The
        // assets are compared by count, not by content.
        AssetMap assets;
        state[QStringLiteral("saved scene")] =
            QString::fromUtf8(writeProjectBody(snapshot, &assets));
        state[QStringLiteral("saved assets")] = QString::number(assets.size());
        return state;
    }

    // The scene comes first because its new keys go through the key service, which may touch the
    // playhead or selection. The table's direct writes come last and so are the values that the
    // command under test meets.
    static void changeEverything() {
        Director& hub = *Director::instance();
        changeTheScene(hub);
        for (const HeldState& entry : heldStates())
            entry.change(hub);
    }

    // Both maps come from held() and have the same names, so at() finds each one. The check is not
    // fatal, so one run lists all the services that kept something.
    static void expectSame(const std::map<QString, QString>& fresh,
                           const std::map<QString, QString>& after) {
        for (const auto& [name, value] : fresh)
            EXPECT_EQ(after.at(name).toStdString(), value.toStdString()) << name.toStdString();
    }
};

// The baseline is taken after a first New and not from the untouched program, so both sides have
// gone through the same command and differ only in the work done in between.
TEST_F(SceneLifeCycleTest, NewLeavesWhatAFreshProgramHas) {
    newThroughTheWindow();
    StopMotionHost::instance()->cameraAtFrame = 0;
    const auto fresh = held();

    changeEverything();
    // Guards the comparison below: if a change did not show in its entry's text, the entry would
    // match the baseline even when New had cleared nothing.
    for (const HeldState& entry : heldStates())
        ASSERT_NE(entry.read(*Director::instance()), fresh.at(entry.service))
            << entry.service << ": the change shows";
    // Not part of held(), so it is set and checked by hand. Any value but 0 would do, as the check
    // afterwards expects 0.
    StopMotionHost::instance()->cameraAtFrame = 5;
    newThroughTheWindow();

    expectSame(fresh, held());
    // New alone starts the capture camera over.
    EXPECT_EQ(StopMotionHost::instance()->cameraAtFrame, 0);
}

// Compares two opens of the same file, one straight after New and one over a scene full of work.
// The second has no New after the work, so the clearing has to come from Open itself.
TEST_F(SceneLifeCycleTest, OpenLeavesWhatOpeningFromAFreshProgramLeaves) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // A project of two keys with a marker.
    Director* hub = Director::instance();
    hub->keys().newFrame(false, true);
    hub->markers[1] = Qt::blue;
    // The save dialog's answer: saveAs takes its file name from here.
    promptPath = folder.filePath(QStringLiteral("other.vxproj"));
    ASSERT_TRUE(hub->projectFiles().saveAs());
    // saveAs can return while the file is still being written. Opening it too early could read an
    // unfinished project, so the test waits up to 20 seconds for the save to end.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !hub->projectFiles().saveInProgress(); }, 20000));
    // Replaces the scene that was just saved, so that the baseline open does not start from the
    // very content it is about to load.
    newThroughTheWindow();

    ASSERT_TRUE(openThroughTheWindow(folder.filePath(QStringLiteral("other.vxproj"))));
    // The opened project shows its last key, selected.
    EXPECT_EQ(hub->playback().playhead, 1);
    EXPECT_EQ(hub->selection().selectedFrames, std::vector<int>{1});
    const auto fresh = held();

    // Starts the work from the same fresh scene as the baseline, so what the opened project leaves
    // in memory does not mix with the changes.
    newThroughTheWindow();
    changeEverything();
    ASSERT_TRUE(openThroughTheWindow(folder.filePath(QStringLiteral("other.vxproj"))));

    expectSame(fresh, held());
}

} // namespace
