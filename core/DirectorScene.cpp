// New scenes: clearing the scene state for New and Open, the scene size
// command, clearing a layer's first key and the New Stick Figure command.
#include "core/Director.h"

#include "assets/EmbeddedBrushAssets.h"
#include "core/Commands.h"
#include "core/DirectorWindow.h"
#include "core/MorphServices.h"
#include "core/MotionServices.h"
#include "core/PhysicsServices.h"
#include "core/SceneNotices.h"
#include "core/SceneProjectFiles.h"
#include "core/SceneSize.h"
#include "core/SoundServices.h"
#include "core/StopMotionServices.h"
#include "core/Undo.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/clips/CharacterService.h"
#include "core/clips/ClipService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameService.h"
#include "core/frames/Interpolation.h"
#include "core/frames/KeyEditService.h"
#include "core/frames/PlaybackService.h"
#include "geometry/Utilities.h"
#include "settings/SceneDefaults.h"
#include "widgets/ChangeResPopup.h"
#include "widgets/DeferredIcon.h"

#include <QAction>
#include <QCoreApplication>
#include <QProgressDialog>

namespace {

std::optional<QSize> runChangeResPopup(QWidget* parent, QSize current) {
    ChangeResPopup popup(parent);
    popup.setResolution(current.width(), current.height());
    if (popup.exec() != QDialog::Accepted)
        return std::nullopt;
    return QSize(popup.width, popup.height);
}

} // namespace

void Director::resetScene(int width, int height) {
    if (!clearSceneState(width, height))
        return;
    frames().ensureInitialBackgroundKey();
    updateThumbnail(playback().currentKey);
    updateViewer(false);

    fps = playback().rememberFps ? validFrameRate(playback().lastFps) : 12;
    projectFps = fps;
    stopMotionServices().setStopMotionFrameRate(fps);
    emit updateFps(fps);
    modified = false;
    sceneProjectFiles().forgetProjectPath();
    emit updateTitle();
    stopMotionServices().resetForNewScene();
    refreshAfterSceneChange();
}

bool Director::clearSceneState(int width, int height) {
    motionServices().resetMotionState();
    physicsServices().stopLiveDynamics();
    // The old scene's simulation must not show over the new one.
    physicsServices().endLivePhysics();
    if (playback().playing || sceneProjectFiles().saveInProgress())
        return false;

    tellSceneFramesChanged();
    ++documentGeneration;
    keys().clearStepDragSnapshot();
    layers.clear();
    layers.push_back(defaultSceneLayer(defaultInterpolation()));
    propKeyframes.clear();
    soundClips.clear();
    // No clip is left, so this lets go of every decoded sound.
    soundServices().reloadSoundTracks();
    frames().drawingHashIndex.clear();
    resetProjectPalette();
    markers.clear();
    thumbnails.clear();
    m_thumbnailTurns.clear();
    images.clear();
    setSceneSize(*this, width, height);
    // A new scene starts with the default physics; an opened one reads its own.
    physicsServices().resetGravity();
    explosions.clear();
    nextExplosionId = 1;

    playback().currentKey = 0;
    playback().playhead = 0;
    playback().displayedFrame = 0;
    playback().onTweenFrame = false;
    selection().timelineSelection = TimelineRowSelection();
    selection().timelineSelection.kind = TimelineRowSelection::KeyFrame;
    selection().timelineSelection.row = 0;
    selection().timelineSelection.key = 0;
    selection().timelineSelection.frame = 0;
    tellKeyCountChanged();
    tellTimelineChanged();

    selection().selectionFocus = 0;
    selection().selectedSegment = -1;

    if (QAction* first = Commands::instance()->find(QStringLiteral("layer0"))) {
        first->setIcon(deferredIcon(QStringLiteral(":/Resources/layer1.png")));
        first->setToolTip(tr("Layer 1; hold for visibility"));
        first->setChecked(true);
    }
    for (const QString& id : {QStringLiteral("layer1"), QStringLiteral("layer2")}) {
        if (QAction* action = Commands::instance()->find(id))
            action->setChecked(false);
    }

    currentLayer = 0;
    selection().selectedFrames.clear();
    selection().selectedFigureIds.clear();
    selection().selectedSegmentPairs.clear();
    selection().primaryFigureId = -1;
    canvasInput().polyfills().buildingPolyfill = false;
    canvasInput().polyfills().fillPoints.clear();
    canvasInput().multiStrokeSession = MultiStrokeBuildSession();
    canvasInput().clearDrawingStrokeEditTarget();
    canvasInput().clearDrawingStrokeEditAnchor();
    canvasInput().activeDrawingStrokeSegment = -1;
    canvasInput().activeDrawingStrokeIndex = -1;
    canvasInput().inkStrokePreview = InkMesh();
    canvasInput().clearInkPlacementSources();
    explosions.clear();
    nextExplosionId = 1;
    simulateEntireScene = true;
    physicsRangeStart = 1;
    physicsRangeEnd = 1;
    staticWindAngle = 0.0;
    staticWindStrength = 0.0;
    staticWindTurbulence = 3.0;
    physicsServices().invalidateLivePhysicsCache();
    hasMarkers = false;
    selection().selectedPolyfill = -1;
    playback().playRangeStart = -1;
    playback().playRangeEnd = -1;
    selection().deselectTimelineRow();

    tellOnionSkinsChanged();
    Undo::instance()->clear();

    selection().selectedFrames = {0};
    // Everything else a project carries goes with it, so nothing of the old
    // scene leaks into the new one or into its next save.
    groups.clear();
    clearGroupCache();
    imageGroups.clear();
    characters.clear();
    activeCharacterId = -1;
    activeCharacterPart = -1;
    characterCommands().characterWorkspaceActive = false;
    characterCommands().savedAnimationLayers.clear();
    clips().clipEditActive = false;
    clips().editedClipId = -1;
    clips().clipIdFloor = 0;
    clips().clipEditSceneLayers.clear();
    clips().clipEditStack.clear();
    clips().pendingBlankClipPlacement = {};
    clips().pendingSegmentAssignment = {};
    morphServices().resetMorphState();
    motionServices().clearMotionBindings();
    strokeBrushPresets.clear();
    clearEmbeddedStamps(embeddedStamps);
    clearEmbeddedTextures(embeddedTextures);
    soundAssets.clear();
    return true;
}

void Director::refreshAfterSceneChange() {
    if (mainWindow) {
        mainWindow->leaveStopMotionWorkspaceIfUnused();
        if (mainWindow->workspaceMode() == 2)
            characterCommands().enterCharacterWorkspace();
    }

    soundServices().dropSceneSoundtrack();
    tellSoundClipsChanged();
    stopMotionServices().invalidateCaptureImages();
    stopMotionServices().markLinkedImageCacheDirty();
    updateProperties();
}

void Director::newZelk(bool) {
    if (characterCommands().activeCharacterPartLocked())
        return;
    if (playback().onTweenFrame) {
        warnTweenActionBlocked();
        return;
    }
    Frame* key = keyAt(layers, currentLayer, playback().currentKey);
    if (!key)
        return;
    Undo::instance()->beginFrameEdit(*key, playback().currentKey, currentLayer);
    clips().addFigure(utilities->buildDefaultFigure(), false, -1, false, false, false, true, -1);
    updateThumbnail(playback().currentKey);
    updateViewer(false);
    Undo::instance()->commitFrameEdit(*key);
    markModified(keyContentChange(currentLayer, playback().currentKey));
}

void Director::sceneResolution(bool) {
    const QSize current(sceneWidth, sceneHeight);
    const std::optional<QSize> chosen = m_sceneSizeRunner ? m_sceneSizeRunner(mainWindow, current)
                                                          : runChangeResPopup(mainWindow, current);
    if (!chosen || chosen->isEmpty() || *chosen == current)
        return;

    setSceneSize(*this, chosen->width(), chosen->height());

    std::vector<int> keys;
    if (currentLayer >= 0 && currentLayer < int(layers.size())) {
        for (const auto& [key, frame] : layers[std::size_t(currentLayer)].frames)
            keys.push_back(key);
    }
    QProgressDialog progress(tr("Updating Thumbnails"), tr("Cancel"), 0, int(keys.size()),
                             mainWindow);
    progress.setWindowModality(Qt::WindowModal);
    progress.setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    progress.setCancelButton(nullptr);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        updateThumbnail(keys[i]);
        progress.setValue(int(i) + 1);
        QCoreApplication::processEvents();
    }

    tellOnionSkinsChanged();
    updateViewer(false);
    markModified(sceneFramesChange());
}

void Director::setSceneSizeRunner(SceneSizeRunner runner) {
    m_sceneSizeRunner = std::move(runner);
}

void Director::clearLayer(int layerIndex) {
    const int index = layerIndex < 0 ? currentLayer : layerIndex;
    Frame* first = keyAt(layers, index, 0);
    if (!first)
        return;
    // The key stays where it is, so the span up to the next key is kept.
    *first = Frame();
    tellKeyContentChanged(index, 0);
    updateThumbnail(0);
}
