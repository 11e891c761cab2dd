// New scenes: clearing the scene state for New and Open, the scene size
// command, clearing a layer's first key and the New Stick Figure command.
#include "core/Director.h"

#include "assets/EmbeddedBrushAssets.h"
#include "core/DirectorWindow.h"
#include "core/HubService.h"
#include "core/SceneNotices.h"
#include "core/SceneProjectFiles.h"
#include "core/SceneSize.h"
#include "core/SoundServices.h"
#include "core/StopMotionServices.h"
#include "core/Undo.h"
#include "core/clips/CharacterService.h"
#include "core/clips/ClipService.h"
#include "core/frames/FrameService.h"
#include "core/frames/PlaybackService.h"
#include "geometry/Utilities.h"
#include "settings/SceneDefaults.h"
#include "widgets/ChangeResPopup.h"

#include <QCoreApplication>
#include <QProgressDialog>

namespace {

// Blocks until the popup closes and gives nullopt on cancel. The size is copied out because the
// popup ends with this function.
std::optional<QSize> runChangeResPopup(QWidget* parent, QSize current) {
    ChangeResPopup popup(parent);
    popup.setResolution(current.width(), current.height());
    if (popup.exec() != QDialog::Accepted)
        return std::nullopt;
    return QSize(popup.width, popup.height);
}

} // namespace

// Makes an empty scene for New. If clearSceneState refuses, it returns before the new key, the
// frame rate and the project path are touched.
void Director::resetScene(int width, int height) {
    if (!clearSceneState(width, height))
        return;
    frames().ensureInitialBackgroundKey();
    updateThumbnail(playback().currentKey);
    redrawCanvasAndTimeline();

    // A new scene starts at 12 fps unless the user has chosen to keep the last rate.
    fps = playback().rememberFps ? validFrameRate(playback().lastFps) : 12;
    projectFps = fps;
    stopMotionServices().setStopMotionFrameRate(fps);
    emit updateFps(fps);
    // clearSceneDocument carried the old mark over, so it is cleared here, before updateTitle has
    // the title drawn again.
    modified = false;
    sceneProjectFiles().forgetProjectPath();
    emit updateTitle();
    for (HubService* service : services())
        service->resetForNewScene();
    refreshAfterSceneChange();
}

// Returns false, with the document as it was, if playback or a save is still going after
// stopLiveWork. Live work has been stopped by then even so.
bool Director::clearSceneState(int width, int height) {
    for (HubService* service : services())
        service->stopLiveWork();
    if (playback().playing || sceneProjectFiles().saveInProgress())
        return false;

    tellSceneFramesChanged();
    clearSceneDocument(width, height);
    // Everything else a project carries goes with it, so nothing of the old
    // scene leaks into the new one or into its next save.
    for (HubService* service : services())
        service->clearSceneState();
    tellKeyCountChanged();
    tellTimelineChanged();
    tellOnionSkinsChanged();
    // The undo steps describe keys of the document that was just replaced, so they can't be
    // applied to the new one.
    Undo::instance()->clear();
    return true;
}

// Replaces the whole SceneDocument part by a fresh one. What has to outlive the old scene is
// copied over by hand, so a new field of that kind needs its own line here.
void Director::clearSceneDocument(int width, int height) {
    clearEmbeddedStamps(embeddedStamps);
    clearEmbeddedTextures(embeddedTextures);
    SceneDocument fresh;
    fresh.fps = fps;
    fresh.projectFps = projectFps;
    fresh.modified = modified;
    // A save of the old scene still running must not clear the new one's mark.
    fresh.editCount = editCount;
    fresh.noUndo = noUndo;
    // Counting up, say from 4 to 5, lets code that kept the old number notice that the document
    // was replaced.
    fresh.documentGeneration = documentGeneration + 1;
    fresh.groupsRevision = groupsRevision;
    // Assigns the base part alone; the Director's own members stay. The default layer is added
    // afterwards, as the assignment would overwrite it.
    static_cast<SceneDocument&>(*this) = std::move(fresh);
    layers.push_back(defaultSceneLayer(defaultInterpolation()));
    clearGroupCache();
    m_thumbnailTurns.clear();
    setSceneSize(*this, width, height);
}

void Director::refreshAfterSceneChange() {
    if (mainWindow) {
        mainWindow->leaveStopMotionWorkspaceIfUnused();
        // Read after the stop motion workspace has had its chance to close, so the test sees the
        // mode that is now in force.
        if (mainWindow->workspaceMode() == 2)
            characterCommands().enterCharacterWorkspace();
    }

    soundServices().dropSceneSoundtrack();
    tellSoundClipsChanged();
    stopMotionServices().invalidateCaptureImages();
    stopMotionServices().markLinkedImageCacheDirty();
    updateProperties();
}

// Adds the default figure to the current key as one undo step. A locked character part, a tween
// frame or a missing key stops it before anything changes.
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
    // Opened before the figure is added and committed after it, so the step holds both states. The
    // key pointer is used again for the commit and has to stay valid in between.
    Undo::instance()->beginFrameEdit(*key, playback().currentKey, currentLayer);
    clips().addFigure(utilities->buildDefaultFigure(), false, -1, false, false, false, true, -1);
    updateThumbnail(playback().currentKey);
    redrawCanvasAndTimeline();
    Undo::instance()->commitFrameEdit(*key);
    markModified(keyContentChange(currentLayer, playback().currentKey));
}

void Director::sceneResolution(bool) {
    const QSize current(sceneWidth, sceneHeight);
    // A runner that has been set takes the place of the popup and gets the same parent and size.
    const std::optional<QSize> chosen = m_sceneSizeRunner ? m_sceneSizeRunner(mainWindow, current)
                                                          : runChangeResPopup(mainWindow, current);
    // Cancel, a size without width or height and an unchanged size all end here, so the scene
    // isn't marked as modified.
    if (!chosen || chosen->isEmpty() || *chosen == current)
        return;

    setSceneSize(*this, chosen->width(), chosen->height());

    // The keys are copied first because processEvents in the loop can run other code, which might
    // change the layer's frames during the walk.
    std::vector<int> keys;
    if (currentLayer >= 0 && currentLayer < int(layers.size())) {
        for (const auto& [key, frame] : layers[std::size_t(currentLayer)].frames)
            keys.push_back(key);
    }
    QProgressDialog progress(tr("Updating Thumbnails"), tr("Cancel"), 0, int(keys.size()),
                             mainWindow);
    progress.setWindowModality(Qt::WindowModal);
    progress.setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // A null button takes Cancel away, so the loop can't be left with some thumbnails in the old
    // size.
    progress.setCancelButton(nullptr);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        updateThumbnail(keys[i]);
        // Counts finished keys: with 3 keys the values are 1, 2 and 3, and the last one reaches
        // the maximum, which completes the dialog.
        progress.setValue(int(i) + 1);
        QCoreApplication::processEvents();
    }

    tellOnionSkinsChanged();
    redrawCanvasAndTimeline();
    markModified(sceneFramesChange());
}

void Director::setSceneSizeRunner(SceneSizeRunner runner) {
    m_sceneSizeRunner = std::move(runner);
}

// A negative index means the current layer. Just the key at frame 0 is emptied; without one
// nothing happens.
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
