#include "core/Director.h"

#include "brushes/BrushCatalogue.h"
#include "canvas/Viewer.h"
#include "core/Commands.h"
#include "core/DirectorWindow.h"
#include "core/Undo.h"
#include "geometry/Utilities.h"
#include "panels/ChangeResPopup.h"
#include "settings/SceneDefaults.h"
#include "stopmotion/StopMotionHost.h"
#include "stopmotion/StopMotionSession.h"
#include "timeline/AdvancedTimeline.h"
#include "timeline/FrameViewer.h"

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
    ensureInitialBackgroundKey();
    updateThumbnail(currentKey);
    updateViewer(false);

    fps = rememberFps ? validFrameRate(lastFps) : 12;
    projectFps = fps;
    StopMotionHost::instance()->frameRate = fps;
    emit updateFps(fps);
    modified = false;
    projectPath = QStringLiteral("Untitled");
    savePathUnconfirmed = false;
    emit updateTitle();
    StopMotionSession::instance()->resetForNewScene();
    refreshAfterSceneChange();
}

bool Director::clearSceneState(int width, int height) {
    stopLiveMotionDrive();
    stopLiveDynamics();
    if (playing || saveInProgress())
        return false;

    invalidateCaches();
    ++documentGeneration;
    clearStepDragSnapshot();
    layers.clear();
    layers.push_back(defaultSceneLayer(defaultInterpolation()));
    propKeyframes.clear();
    soundClips.clear();
    soundClipLengths.clear();
    drawingHashIndex.clear();
    resetProjectPalette();
    markers.clear();
    thumbnails.clear();
    images.clear();
    sceneWidth = width;
    sceneHeight = height;

    currentKey = 0;
    playhead = 0;
    displayedFrame = 0;
    onTweenFrame = false;
    timelineSelection = TimelineRowSelection();
    timelineSelection.kind = TimelineRowSelection::KeyFrame;
    timelineSelection.row = 0;
    timelineSelection.key = 0;
    timelineSelection.frame = 0;
    if (frameViewer) {
        frameViewer->updateStripWidth();
        frameViewer->update();
    }
    if (advancedTimeline)
        advancedTimeline->refresh();

    selectionFocus = 0;
    selectedSegment = -1;

    if (QAction* first = Commands::instance()->find(QStringLiteral("layer0"))) {
        first->setIcon(QIcon(QStringLiteral(":/Resources/layer1.png")));
        first->setToolTip(tr("Layer 1; hold for visibility"));
        first->setChecked(true);
    }
    for (const QString& id : {QStringLiteral("layer1"), QStringLiteral("layer2")}) {
        if (QAction* action = Commands::instance()->find(id))
            action->setChecked(false);
    }

    currentLayer = 0;
    selectedFrames.clear();
    selectedFigureIds.clear();
    selectedSegmentPairs.clear();
    primaryFigureId = -1;
    drawingPolyfill = false;
    pendingPolyfillPoints.clear();
    multiStrokeSession = MultiStrokeBuildSession();
    clearDrawingStrokeEditTarget();
    clearDrawingStrokeEditAnchor();
    activeDrawingStrokeSegment = -1;
    activeDrawingStrokeIndex = -1;
    inkStrokePreview = InkMesh();
    clearInkPlacementSources();
    explosions.clear();
    nextExplosionId = 1;
    simulateEntireScene = true;
    physicsRangeStart = 1;
    physicsRangeEnd = 1;
    staticWindAngle = 0.0;
    staticWindStrength = 0.0;
    staticWindTurbulence = 3.0;
    invalidateLivePhysicsCache();
    hasMarkers = false;
    selectedPolyfill = -1;
    playRangeStart = -1;
    playRangeEnd = -1;
    deselectTimelineRow();

    if (viewer) {
        viewer->sceneWidth = width;
        viewer->sceneHeight = height;
        viewer->resetSceneImage();
        viewer->invalidateOnionSkins();
    }
    Undo::instance()->clear();

    selectedFrames = {0};
    // Everything else a project carries goes with it, so nothing of the old
    // scene leaks into the new one or into its next save.
    groups.clear();
    clearGroupCache();
    imageGroups.clear();
    characters.clear();
    activeCharacterId = -1;
    activeCharacterPartIndex = -1;
    characterWorkspaceActive = false;
    characterLayersAside.clear();
    editingClip = false;
    editingClipId = -1;
    sceneLayersAside.clear();
    clipEditStack.clear();
    pendingBlankClipPlacement = false;
    pendingSegmentAssignment = false;
    morphSessionOpen = false;
    morphSessionDirty = false;
    morphSessionKey = -1;
    morphRenames.clear();
    motionBindings.clear();
    strokeBrushPresets.clear();
    embeddedStamps.assets.clear();
    embeddedTextures.assets.clear();
    clearProjectStamps();
    clearProjectTextures();
    soundAssets.clear();
    return true;
}

void Director::refreshAfterSceneChange() {
    if (mainWindow) {
        mainWindow->leaveStopMotionWorkspaceIfUnused();
        if (mainWindow->workspaceMode() == 2)
            enterCharacterWorkspace();
    }

    sceneSoundtrack.reset();
    invalidateSoundCache();
    invalidateCaptureImages();
    markLinkedImagesDirty();
    updateProperties();
}

void Director::newZelk(bool) {
    if (activeCharacterPartLocked())
        return;
    if (onTweenFrame) {
        warnTweenActionBlocked();
        return;
    }
    Frame* key = keyAt(layers, currentLayer, currentKey);
    if (!key)
        return;
    Undo::instance()->beginFrameEdit(*key, currentKey, currentLayer);
    addFigure(utilities->buildDefaultFigure(), false, -1, false, false, false, true, -1);
    updateThumbnail(currentKey);
    updateViewer(false);
    Undo::instance()->commitFrameEdit(*key);
    markModified();
}

void Director::sceneResolution(bool) {
    const QSize current =
        viewer ? QSize(viewer->sceneWidth, viewer->sceneHeight) : QSize(sceneWidth, sceneHeight);
    const std::optional<QSize> chosen = m_sceneSizeRunner ? m_sceneSizeRunner(mainWindow, current)
                                                          : runChangeResPopup(mainWindow, current);
    if (!chosen || chosen->isEmpty() || *chosen == current)
        return;

    sceneWidth = chosen->width();
    sceneHeight = chosen->height();
    if (viewer) {
        viewer->sceneWidth = sceneWidth;
        viewer->sceneHeight = sceneHeight;
        viewer->resetSceneImage();
    }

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

    if (viewer)
        viewer->invalidateOnionSkins();
    updateViewer(false);
    markModified();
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
    invalidateFrameCaches(0);
    updateThumbnail(0);
}

void Director::clearDrawingStrokeEditTarget() {
    drawingStrokeEditTarget = DrawingStrokeEditTarget();
}

void Director::clearInkPlacementSources() {
    inkPlacementCapture = InkPlacementCapture();
}

int Director::defaultInterpolation() const {
    return readDefaultInterpolation(settingsStore());
}

GradientData Director::defaultCanvasBackground() const {
    return readDefaultCanvasBackground(settingsStore());
}
