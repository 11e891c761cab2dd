#include "core/Director.h"

#include "core/DirectorWindow.h"
#include "core/HeapRelease.h"
#include "core/ProjectPaletteService.h"
#include "core/SceneNotices.h"
#include "core/SceneSize.h"
#include "core/ToolSettingsService.h"
#include "core/Undo.h"
#include "core/clips/ClipService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameService.h"
#include "core/frames/KeyEditService.h"
#include "core/frames/MarkerService.h"
#include "core/frames/PlaybackService.h"
#include "core/motion/MotionService.h"
#include "geometry/LayerDrawings.h"
#include "particles/ParticleSprites.h"
#include "physics/PhysicsService.h"
#include "project/Backups.h"
#include "project/DamagedProjectFiles.h"
#include "project/ImportedProjectContent.h"
#include "project/LayersXml.h"
#include "project/ProjectFileService.h"
#include "project/ProjectLoadState.h"
#include "project/SceneBodyXml.h"
#include "sound/SoundService.h"
#include "stopmotion/StopMotionHost.h"
#include "stopmotion/StopMotionService.h"
#include "stopmotion/StopMotionSession.h"
#include "widgets/WaitDialog.h"

#include <QFileInfo>

#include <memory>

namespace {

// Parts without a name take their clip's; clips without one take the part's.
void nameCharacterParts(Hub& director) {
    for (Character& character : director.characters) {
        for (CharacterPart& part : character.parts) {
            const int index = director.clips().getGroupIndex(part.clipId);
            if (index < 0)
                continue;
            Group& clip = director.groups[size_t(index)];
            const QString partName = part.name.trimmed();
            if (clip.name.trimmed().isEmpty() && !partName.isEmpty()) {
                clip.name = partName;
            } else if (partName.isEmpty()) {
                part.name = director.clips().groupDisplayName(clip);
                if (clip.name.trimmed().isEmpty())
                    clip.name = part.name;
            }
        }
    }
}

} // namespace

bool ProjectFileService::maySetProjectAside() {
    if (!m_director.modified)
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

bool ProjectFileService::openProject(const QString& givenPath) {
    if (refuseWhileSaving())
        return false;
    if (m_director.playback().playing)
        m_director.playback().stopPlaying();
    QString path = givenPath;
    if (!path.endsWith(QLatin1String(".vxproj"))) {
        ProjectPrompt prompt;
        prompt.kind = ProjectPrompt::OpenPath;
        prompt.title = tr("Open Project");
        prompt.filter = tr("Project Files (*.vxproj)");
        prompt.folder = projectDialogFolder(m_director.toolSettings().lastSaveFolder);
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
    m_director.toolSettings().updateSaveFolder(QFileInfo(path).absolutePath());
    if (path == projectPath)
        return false;
    if (!maySetProjectAside())
        return false;

    std::unique_ptr<QDialog> loading =
        showWaitDialog(m_director.mainWindow, Director::tr("Loading Project. Please wait.    "));
    // Read into a state of its own: the open project stays as it is until
    // the whole file has been read.
    ProjectLoadState state;
    if (!loadProjectFile(path, state)) {
        loading.reset();
        ProjectPrompt prompt;
        prompt.kind = ProjectPrompt::Warning;
        prompt.title = tr("Open Failed");
        prompt.text = tr("Could not open the project %1:\n%2").arg(path, state.error);
        runProjectPrompt(prompt);
        return false;
    }
    m_director.physics().stopLiveDynamics();
    const MissingAssets missing = state.missing;
    const QStringList adjusted = state.adjusted;
    const QStringList leftOut = applyLoadedProject(state);
    // The pages the read used for its buffers go back to the system.
    state = ProjectLoadState(path);
    releaseFreedHeap();
    if (missing.any()) {
        DamagedProjectFiles::instance().remember(path);
        ProjectPrompt prompt;
        prompt.kind = ProjectPrompt::Warning;
        prompt.title = tr("Project Damaged");
        prompt.text = tr("The project %1 is damaged. These media it uses could not be read "
                         "and are left out:\n%2\n\nThe first save over the file keeps the "
                         "damaged file beside it.")
                          .arg(path, describeMissingAssets(missing));
        runProjectPrompt(prompt);
    } else {
        DamagedProjectFiles::instance().forget(path);
    }
    if (!adjusted.isEmpty()) {
        ProjectPrompt prompt;
        prompt.kind = ProjectPrompt::Warning;
        prompt.title = tr("Project Adjusted");
        prompt.text = tr("The project %1 was changed to open here:\n%2\n\nSaving keeps the change.")
                          .arg(path, adjusted.join('\n'));
        runProjectPrompt(prompt);
    }
    if (!leftOut.isEmpty()) {
        ProjectPrompt prompt;
        prompt.kind = ProjectPrompt::Warning;
        prompt.title = tr("Stamps and Textures Left Out");
        prompt.text = tr("These stamps and textures of the project %1 could not be installed; "
                         "the rest of the project is open:\n%2\n\nTheir strokes and fills show "
                         "a plain stand-in, and saving keeps them as they came unless said "
                         "otherwise.")
                          .arg(path, leftOut.join(QLatin1Char('\n')));
        runProjectPrompt(prompt);
    }
    if (const QStringList& tooLong = m_director.sound().soundsTooLong(); !tooLong.isEmpty()) {
        ProjectPrompt prompt;
        prompt.kind = ProjectPrompt::Warning;
        prompt.title = tr("Sounds Too Long");
        prompt.text = tr("These sounds are longer than %1 minutes and stay silent; the rest of "
                         "the project is open and saving keeps them:\n%2")
                          .arg(SoundService::kMaxSoundSeconds / 60)
                          .arg(tooLong.join(QLatin1Char('\n')));
        runProjectPrompt(prompt);
    }

    if (isInBackupFolder(path)) {
        // A recovered backup is a project not saved yet: its next Save asks
        // where, suggesting the name of the project it was made from.
        projectPath = projectPathForBackup(path, projectDialogFolder({}));
        savePathUnconfirmed = true;
        m_director.modified = true;
    } else {
        projectPath = path;
        savePathUnconfirmed = false;
        m_director.modified = false;
        addRecentFile(path);
    }
    emit m_director.asDirector().updateTitle();
    return true;
}

QStringList ProjectFileService::applyLoadedProject(ProjectLoadState& state) {
    m_director.asDirector().clearSceneState(state.scene.width, state.scene.height);
    // The previous project's stamps and textures are gone: this one's take
    // their places, and its strokes learn where they landed.
    EmbeddedResolution embedded = resolveEmbeddedReferences(
        state.embeddedReferences, state.embeddedStamps, state.embeddedTextures);
    remapEmbeddedIndexes(embedded.remap, state.layers, state.clips, state.brushPresets);
    m_director.playback().currentKey = 0;
    m_director.layers = std::move(state.layers);
    applyLayerStaging(m_director.layers, state.staging);
    for (size_t i = 0; i < m_director.layers.size(); ++i) {
        fixLayerDrawings(m_director.layers[i]);
        if (m_director.layers[i].name.isEmpty())
            m_director.layers[i].name = tr("Layer %1").arg(i + 1);
    }
    m_director.markers = std::move(state.markers);
    m_director.markerCommands().updateHasMarkers();
    m_director.thumbnails.clear();
    for (const auto& [frame, image] : state.thumbnails)
        m_director.thumbnails[frame] = QPixmap::fromImage(image);
    m_director.images = std::move(state.images);
    m_director.imageGroups = std::move(state.imageGroups);
    m_director.groups = std::move(state.clips);
    m_director.clearGroupCache();
    m_director.characters = std::move(state.characters);
    m_director.activeCharacterId =
        m_director.characters.empty() ? -1 : m_director.characters.front().id;
    nameCharacterParts(m_director);

    if (state.paletteRead)
        m_director.palette().replaceProjectPalette(state.palette);
    m_director.strokeBrushPresets = std::move(state.brushPresets);
    m_director.embeddedStamps = std::move(state.embeddedStamps);
    m_director.embeddedTextures = std::move(state.embeddedTextures);
    StopMotionSession::instance()->setProjectSections(state.stopMotion);
    // A library item never changes the project's bindings or options; a
    // project without bindings starts from the usual options.
    MotionService& motion = m_director.motion();
    motion.libraryBindingsLoaded = state.libraryItem;
    if (state.libraryItem) {
        motion.libraryBindings = std::move(state.motionBindings);
    } else {
        motion.libraryBindings.clear();
        motion.motionBindings = std::move(state.motionBindings);
        motion.motionOptions = state.motionOptions;
        motion.migrateBindingMouthSetups();
    }
    m_director.soundClips = std::move(state.soundClips);
    m_director.soundAssets = std::move(state.soundAssets);
    m_director.sound().reloadSoundTracks();
    m_director.propKeyframes = std::move(state.propKeyframes);
    registerProjectSprites(state.particleSprites);

    m_director.fps = m_director.projectFps = m_director.validFrameRate(state.scene.frameRate);
    StopMotionHost::instance()->framesPerSecond = m_director.fps;
    emit m_director.asDirector().updateFps(m_director.fps);
    setSceneSize(m_director, state.scene.width, state.scene.height);
    m_director.physics().canvasBounds = state.scene.physicsCanvasBounds;
    m_director.physics().gravityAngle = state.scene.gravityAngle;
    m_director.physics().gravityStrength = state.scene.gravityStrength;
    m_director.staticWindAngle = state.scene.windAngle;
    m_director.staticWindStrength = state.scene.windStrength;
    m_director.staticWindTurbulence = state.scene.windTurbulence;
    m_director.explosions = std::move(state.scene.explosions);
    m_director.nextExplosionId = state.scene.nextExplosionId;
    m_director.frames().ensureInitialBackgroundKey();
    // A layer whose first key is not at frame 0 would show nothing before it.
    m_director.keys().ensureAllLayersStartKey();

    // Keys build their figures when first shown (their geometry is no part of
    // the file), and frames without a stored thumbnail are rendered.
    for (int layer = 0; layer < int(m_director.layers.size()); ++layer) {
        m_director.currentLayer = layer;
        for (auto& [key, frame] : m_director.layers[size_t(layer)].frames) {
            frame.shapesPending = true;
            const auto stored = m_director.thumbnails.find(key);
            if (stored == m_director.thumbnails.end() || stored->second.width() <= 0)
                m_director.updateThumbnail(key);
        }
    }
    m_director.currentLayer = 0;
    for (int layer = 0; layer < int(m_director.layers.size()); ++layer) {
        if (m_director.layers[size_t(layer)].visible) {
            m_director.currentLayer = layer;
            break;
        }
    }
    if (m_director.layers.size() >= 2 && m_director.layers[1].visible)
        m_director.currentLayer = 1;
    m_director.frames().updateLayerButtons();
    // Clip figures keep no geometry in the file either; lookups made while
    // the scene was rebuilt saw them unbuilt.
    m_director.clearGroupCache();
    for (Group& clip : m_director.groups)
        for (int layer = 0; layer < int(clip.clipLayers.size()); ++layer)
            for (auto& [key, frame] : clip.clipLayers[size_t(layer)].frames)
                for (const int id : frame.figureIds())
                    m_director.buildFigure(frame, layer, id);

    // Linked images load from their files around the playhead (the refresh
    // after the playhead is placed); missing ones are named.
    QStringList missing;
    m_director.stopMotion().loadedLinkedImageIds.clear();
    for (Image& image : m_director.images) {
        if (!image.linkedExternal)
            continue;
        image.clearEncodedData();
        image.clearPixmaps();
        if (!image.hasLinkedFile())
            missing.append(image.sourcePath);
    }
    m_director.stopMotion().markLinkedImageCacheDirty();
    m_director.stopMotion().invalidateCaptureImages();
    // The capture camera waits after the opened project's last shot, not
    // where the previous project left it.
    StopMotionSession::instance()->syncCameraAtToLayerEnd();
    StopMotionSession::instance()->refreshLineUpImage();
    StopMotionSession::instance()->restoreCamera();

    const int lastIndex = std::max(m_director.frames().getMaxKeyCount() - 1, 0);
    m_director.selection().selectedFrames = {
        m_director.frames().keyAtIndex(m_director.currentLayer, lastIndex)};
    m_director.playback().setFrame(lastIndex, false);
    m_director.stopMotion().updateCaptureImageCache();
    m_director.stopMotion().refreshLinkedImageCache();
    Undo::instance()->clear();
    tellOnionSkinsChanged();
    m_director.updateViewer(false);
    m_director.asDirector().refreshAfterSceneChange();

    if (!missing.isEmpty()) {
        ProjectPrompt prompt;
        prompt.kind = ProjectPrompt::Warning;
        prompt.title = tr("Linked Images Missing");
        prompt.text = tr("These linked image files were not found:\n%1").arg(missing.join('\n'));
        runProjectPrompt(prompt);
    }
    return embedded.leftOut;
}

bool ProjectFileService::readImportedScene(const QString& path, ImportedScene& scene) {
    ProjectLoadState loaded(path);
    const QString problem = readImportedContentProblem(path, loaded);
    if (!problem.isEmpty()) {
        m_director.clips().showMessage(problem);
        return false;
    }
    scene.layers = std::move(loaded.layers);
    scene.images = std::move(loaded.images);
    scene.imageGroups = std::move(loaded.imageGroups);
    scene.clips = std::move(loaded.clips);
    scene.captureRoot = loaded.stopMotion.captureRoot;
    return true;
}
