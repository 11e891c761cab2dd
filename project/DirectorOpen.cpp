/*
 * Opens a project in two stages: the file is read into a separate ProjectLoadState, which is then
 * moved into the live Director. Everything that can refuse the open, from a running save to a
 * cancelled prompt or a read error, comes before the second stage, so a refusal leaves the current
 * scene in place. Applying the state follows a fixed order: data first, then figures and
 * thumbnails built from it, then the selection and the viewer. Path and modified flag are set
 * last, by whether the file is a backup.
 */
#include "core/Director.h"

#include "core/DirectorWindow.h"
#include "canvas/Viewer.h"
#include "core/ProjectPalette.h"
#include "core/Undo.h"
#include "geometry/LayerDrawings.h"
#include "project/Backups.h"
#include "project/LayersXml.h"
#include "project/ProjectLoadState.h"
#include "project/SceneBodyXml.h"
#include "particles/ParticleSprites.h"
#include "stopmotion/StopMotionHost.h"
#include "stopmotion/StopMotionSession.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFileInfo>
#include <QLabel>
#include <QVBoxLayout>

#include <memory>

namespace {

// The small window-modal notice shown while a project is read.
std::unique_ptr<QDialog> showLoadingDialog(QWidget* parent) {
    // A project opened before the window shows (from the command line) gets
    // no notice: window-modal to a hidden window it would stand alone.
    if (!parent || !parent->isVisible())
        return nullptr;
    auto dialog = std::make_unique<QDialog>(parent);
    dialog->setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    dialog->setWindowModality(Qt::WindowModal);
    auto* layout = new QVBoxLayout(dialog.get());
    layout->addWidget(new QLabel(Director::tr("Loading Project. Please wait.    "), dialog.get()));
    // The read that follows keeps the event loop from turning, so the notice is painted here by
    // force; otherwise it could stay blank until the read is over.
    dialog->show();
    QCoreApplication::processEvents();
    dialog->repaint();
    QCoreApplication::processEvents();
    return dialog;
}

// Parts without a name take their clip's; clips without one take the part's.
void nameCharacterParts(Director& director) {
    // Names of blanks alone count as empty. A part "Arm" on an unnamed clip names the clip "Arm";
    // an unnamed part takes defaultPartName, which also goes to the clip if that has no name. When
    // both have names, neither changes, and a part whose clip id is unknown is skipped.
    for (Character& character : director.characters) {
        for (CharacterPart& part : character.parts) {
            const int index = director.getGroupIndex(part.clipId);
            if (index < 0)
                continue;
            Group& clip = director.groups[size_t(index)];
            const QString partName = part.name.trimmed();
            if (clip.name.trimmed().isEmpty() && !partName.isEmpty()) {
                clip.name = partName;
            } else if (partName.isEmpty()) {
                part.name = director.defaultPartName(clip);
                if (clip.name.trimmed().isEmpty())
                    clip.name = part.name;
            }
        }
    }
}

} // namespace

// True means the open project may be replaced. Choosing Save counts only if the save succeeds, so
// a failed or cancelled save stops the open just as Cancel does.
bool Director::maySetProjectAside() {
    if (!modified)
        return true;
    ProjectPrompt prompt;
    prompt.kind = ProjectPrompt::SaveChanges;
    prompt.title = tr("Vexlora");
    prompt.text = tr("You have unsaved work.\nSave before opening?\n");
    switch (runProjectPrompt(prompt).choice) {
    case ProjectPromptAnswer::Save:
        return save();
    case ProjectPromptAnswer::Discard:
        return true;
    case ProjectPromptAnswer::Cancel:
        break;
    }
    return false;
}

bool Director::openProject(const QString& givenPath) {
    if (refuseWhileSaving())
        return false;
    if (playing)
        stopPlaying();
    QString path = givenPath;
    // Any path without the project suffix, an empty one included, leads to the file prompt; a
    // cancelled prompt then ends in the notice below.
    if (!path.endsWith(QLatin1String(".vxproj"))) {
        ProjectPrompt prompt;
        prompt.kind = ProjectPrompt::OpenPath;
        prompt.title = tr("Open Project");
        prompt.filter = tr("Project Files (*.vxproj)");
        prompt.folder = projectDialogFolder(lastSaveFolder);
        path = runProjectPrompt(prompt).path;
    }
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        ProjectPrompt prompt;
        prompt.kind = ProjectPrompt::Information;
        prompt.title = tr("Vexlora");
        prompt.text = tr("Please choose a project file.");
        runProjectPrompt(prompt);
        return false;
    }
    updateSaveFolder(QFileInfo(path).absolutePath());
    // The project is already open: reading it again would throw away the edits made since. False
    // here means that nothing was opened, without any message.
    if (path == projectPath)
        return false;
    // Asked before the loading notice appears, so that the two dialogs do not overlap, and before
    // the read, so that a cancel costs nothing.
    if (!maySetProjectAside())
        return false;

    std::unique_ptr<QDialog> loading = showLoadingDialog(mainWindow);
    // Read into a state of its own: the open project stays as it is until
    // the whole file has been read.
    ProjectLoadState state;
    if (!loadProjectFile(path, state)) {
        // The window-modal notice is taken down first, so that it does not stand in the way of the
        // warning.
        loading.reset();
        ProjectPrompt prompt;
        prompt.kind = ProjectPrompt::Warning;
        prompt.title = tr("Open Failed");
        prompt.text = tr("Could not open the project %1:\n%2").arg(path, state.error);
        runProjectPrompt(prompt);
        return false;
    }
    stopLiveDynamics();
    applyLoadedProject(state);

    if (isInBackupFolder(path)) {
        // A recovered backup is a project not saved yet: its next Save asks
        // where, suggesting the name of the project it was made from.
        projectPath = projectPathForBackup(path, desktopFolder());
        savePathUnconfirmed = true;
        modified = true;
    } else {
        projectPath = path;
        savePathUnconfirmed = false;
        modified = false;
        addRecentFile(path);
    }
    emit updateTitle();
    return true;
}

// Moves the contents out of `state`, which the caller must not use for project data afterwards.
// There is no way back from here: the previous scene is cleared by the first call.
void Director::applyLoadedProject(ProjectLoadState& state) {
    clearSceneState(state.scene.width, state.scene.height);
    currentKey = 0;
    layers = std::move(state.layers);
    // Staging is applied to the live layers, so it has to follow the move above.
    applyLayerStaging(layers, state.staging);
    for (size_t i = 0; i < layers.size(); ++i) {
        fixLayerDrawings(layers[i]);
        // Numbering starts at 1: the unnamed layer at index 0 becomes "Layer 1".
        if (layers[i].name.isEmpty())
            layers[i].name = tr("Layer %1").arg(i + 1);
    }
    markers = std::move(state.markers);
    updateHasMarkers();
    // Stored pictures are QImages, which can be read without a window system; the live thumbnails
    // are pixmaps and are made here.
    thumbnails.clear();
    for (const auto& [frame, image] : state.thumbnails)
        thumbnails[frame] = QPixmap::fromImage(image);
    images = std::move(state.images);
    imageGroups = std::move(state.imageGroups);
    groups = std::move(state.clips);
    // Cached lookups belong to the previous project's clips and must go before anything asks for a
    // clip by id.
    clearGroupCache();
    characters = std::move(state.characters);
    activeCharacterId = characters.empty() ? -1 : characters.front().id;
    // Needs both the clips and the characters in place, since it looks up each part's clip in
    // `groups`.
    nameCharacterParts(*this);

    // A file without a palette leaves the current one as it is.
    if (state.paletteRead) {
        projectPalette() = state.palette;
        emit projectPaletteChanged();
    }
    strokeBrushPresets = std::move(state.brushPresets);
    embeddedStamps = std::move(state.embeddedStamps);
    embeddedTextures = std::move(state.embeddedTextures);
    StopMotionSession::instance()->setProjectSections(state.stopMotion);
    // A library item does not replace the motion bindings; those already held stay.
    if (!state.libraryItem)
        motionBindings = std::move(state.motionBindings);
    soundClips = std::move(state.soundClips);
    soundAssets = std::move(state.soundAssets);
    propKeyframes = std::move(state.propKeyframes);
    registerProjectSprites(state.particleSprites);

    // Both rates and the stop-motion host get the same checked value, so that a bad rate in the
    // file does not reach playback.
    fps = projectFps = validFrameRate(state.scene.frameRate);
    StopMotionHost::instance()->frameRate = fps;
    emit updateFps(fps);
    sceneWidth = state.scene.width;
    sceneHeight = state.scene.height;
    gravityAngle = state.scene.gravityAngle;
    gravityStrength = state.scene.gravityStrength;
    staticWindAngle = state.scene.windAngle;
    staticWindStrength = state.scene.windStrength;
    staticWindTurbulence = state.scene.windTurbulence;
    explosions = std::move(state.scene.explosions);
    nextExplosionId = state.scene.nextExplosionId;
    ensureInitialBackgroundKey();
    // A layer whose first key is not at frame 0 would show nothing before it.
    ensureAllLayersStartKey();

    // Figures are rebuilt, and frames without a stored thumbnail rendered.
    const auto rebuildFigures = [this](Frame& frame, int layer) {
        // The ids are collected first, so that buildFigure can work on the frame without a loop
        // running over the very vector it may change.
        std::vector<int> ids;
        for (const Figure& figure : frame.figures)
            ids.push_back(figure.id);
        for (int id : ids)
            buildFigure(frame, layer, id);
    };
    for (int layer = 0; layer < int(layers.size()); ++layer) {
        // updateThumbnail receives a key but no layer, so the current layer is kept in step with
        // the frame being rebuilt.
        currentLayer = layer;
        for (auto& [key, frame] : layers[size_t(layer)].frames) {
            rebuildFigures(frame, layer);
            const auto stored = thumbnails.find(key);
            // A stored picture of zero width counts as missing and is rendered anew.
            if (stored == thumbnails.end() || stored->second.width() <= 0)
                updateThumbnail(key);
        }
    }
    // The first visible layer becomes current, except that a visible layer 1 wins over layer 0.
    // With layers 0 and 1 both visible the result is 1; with only layer 2 visible it is 2; with
    // none visible it stays 0.
    currentLayer = 0;
    for (int layer = 0; layer < int(layers.size()); ++layer) {
        if (layers[size_t(layer)].visible) {
            currentLayer = layer;
            break;
        }
    }
    if (layers.size() >= 2 && layers[1].visible)
        currentLayer = 1;
    updateLayerButtons();
    // Clip figures keep no geometry in the file either; lookups made while
    // the scene was rebuilt saw them unbuilt.
    clearGroupCache();
    for (Group& clip : groups)
        for (int layer = 0; layer < int(clip.clipLayers.size()); ++layer)
            for (auto& [key, frame] : clip.clipLayers[size_t(layer)].frames)
                rebuildFigures(frame, layer);

    // Linked images load from their files; missing ones are named.
    QStringList missing;
    for (Image& image : images) {
        if (!image.linkedExternal)
            continue;
        // The linked file is the source of such an image, so encoded bytes from the project are
        // dropped even when the file is missing.
        image.clearEncodedData();
        if (image.hasLinkedFile()) {
            image.clearPixmaps();
            image.loadLinkedFile();
        } else {
            missing.append(image.sourcePath);
        }
    }
    markLinkedImagesDirty();
    invalidateCaptureImages();
    // The capture camera waits after the opened project's last shot, not
    // where the previous project left it.
    StopMotionSession::instance()->syncCameraAtToLayerEnd();

    // Opens on the last key; the clamp keeps the index at 0 when there are no keys.
    const int lastIndex = std::max(getMaxKeyCount() - 1, 0);
    selectedFrames = {keyAtIndex(currentLayer, lastIndex)};
    setFrame(lastIndex, false);
    // Undo steps recorded for the previous project would not fit the new layers.
    Undo::instance()->clear();
    if (viewer) {
        viewer->sceneWidth = sceneWidth;
        viewer->sceneHeight = sceneHeight;
        viewer->resetSceneImage();
        viewer->invalidateOnionSkins();
    }
    updateViewer(false);
    refreshAfterSceneChange();

    // Comes last because a dialog can turn the event loop, and by now the scene is complete enough
    // to be painted.
    if (!missing.isEmpty()) {
        ProjectPrompt prompt;
        prompt.kind = ProjectPrompt::Warning;
        prompt.title = tr("Linked Images Missing");
        prompt.text = tr("These linked image files were not found:\n%1").arg(missing.join('\n'));
        runProjectPrompt(prompt);
    }
}
