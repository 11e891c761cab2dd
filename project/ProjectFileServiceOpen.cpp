// Opening a project: reading it aside, then handing its records to the hub
// and its parts to the services; and reading a scene for import.
#include "core/Director.h"

#include "core/DirectorWindow.h"
#include "core/HeapRelease.h"
#include "core/HubService.h"
#include "core/SceneNotices.h"
#include "core/SceneSize.h"
#include "core/ToolSettingsService.h"
#include "core/Undo.h"
#include "core/clips/ClipService.h"
#include "core/frames/FrameService.h"
#include "core/frames/KeyEditService.h"
#include "core/frames/PlaybackService.h"
#include "geometry/LayerDrawings.h"
#include "particles/ParticleSprites.h"
#include "physics/PhysicsService.h"
#include "project/Backups.h"
#include "project/DamagedProjectFiles.h"
#include "project/ImportedProjectContent.h"
#include "project/LayersXml.h"
#include "project/ProjectFileService.h"
#include "project/ProjectLoadState.h"
#include "project/ProjectSectionsOf.h"
#include "project/SceneBodyXml.h"
#include "sound/SoundService.h"
#include "stopmotion/StopMotionService.h"
#include "stopmotion/StopMotionSession.h"
#include "widgets/WaitDialog.h"

#include <QDir>
#include <QFileInfo>

#include <memory>

namespace {

// Parts without a name take their clip's; clips without one take the part's.
void nameCharacterParts(Hub& hub) {
    for (Character& character : hub.characters) {
        for (CharacterPart& part : character.parts) {
            const int index = hub.clips().getGroupIndex(part.clipId);
            if (index < 0)
                continue;
            Group& clip = hub.groups[size_t(index)];
            const QString partName = part.name.trimmed();
            if (clip.name.trimmed().isEmpty() && !partName.isEmpty()) {
                clip.name = partName;
            } else if (partName.isEmpty()) {
                part.name = hub.clips().groupDisplayName(clip);
                if (clip.name.trimmed().isEmpty())
                    clip.name = part.name;
            }
        }
    }
}

} // namespace

bool ProjectFileService::maySetProjectAside() {
    if (!m_hub.modified)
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
    if (m_hub.playback().playing)
        m_hub.playback().stopPlaying();
    QString path = givenPath;
    if (!path.endsWith(QLatin1String(".vxproj"))) {
        ProjectPrompt prompt;
        prompt.kind = ProjectPrompt::OpenPath;
        prompt.title = tr("Open Project");
        prompt.filter = tr("Project Files (*.vxproj)");
        prompt.folder = projectDialogFolder(m_hub.toolSettings().lastSaveFolder);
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
    const bool backup = isInBackupFolder(path);
    // The backups folder is no place the user saves to: the dialogs keep
    // starting where the user's own projects are.
    if (!backup)
        m_hub.toolSettings().updateSaveFolder(QFileInfo(path).absolutePath());
    // A recovered backup only suggests its path: the file there is another scene.
    if (path == projectPath && !savePathUnconfirmed)
        return false;
    if (!maySetProjectAside())
        return false;

    std::unique_ptr<QDialog> loading =
        showWaitDialog(m_hub.mainWindow, Director::tr("Loading Project. Please wait.    "));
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
    m_hub.physics().stopLiveDynamics();
    state.stopMotion.recovered = backup;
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
    if (const QStringList& tooLong = m_hub.sound().soundsTooLong(); !tooLong.isEmpty()) {
        ProjectPrompt prompt;
        prompt.kind = ProjectPrompt::Warning;
        prompt.title = tr("Sounds Too Long");
        prompt.text = tr("These sounds are longer than %1 minutes and stay silent; the rest of "
                         "the project is open and saving keeps them:\n%2")
                          .arg(SoundService::kMaxSoundSeconds / 60)
                          .arg(tooLong.join(QLatin1Char('\n')));
        runProjectPrompt(prompt);
    }

    if (backup) {
        // A recovered backup is a project not saved yet: its next Save asks
        // where, suggesting the project it was made from in that project's folder.
        projectPath = projectPathForBackup(path, recoveredProjectFolder(path));
        savePathUnconfirmed = true;
        m_hub.modified = true;
    } else {
        projectPath = path;
        savePathUnconfirmed = false;
        m_hub.modified = false;
        addRecentFile(path);
    }
    emit m_hub.asDirector().updateTitle();
    return true;
}

QString ProjectFileService::recoveredProjectFolder(const QString& backupPath) const {
    // The newest recent project of the backup's name is the one it was made from.
    const QString name = QFileInfo(projectPathForBackup(backupPath, {})).fileName();
    for (const QString& recent : recentFiles)
        if (QFileInfo(recent).fileName() == name && QFileInfo(recent).absoluteDir().exists())
            return QFileInfo(recent).absolutePath();
    return projectDialogFolder({});
}

QStringList ProjectFileService::applyLoadedProject(ProjectLoadState& state) {
    m_hub.asDirector().clearSceneState(state.scene.width, state.scene.height);
    // The previous project's stamps and textures are gone: this one's take
    // their places, and its strokes learn where they landed.
    EmbeddedResolution embedded = resolveEmbeddedReferences(
        state.embeddedReferences, state.embeddedStamps, state.embeddedTextures);
    remapEmbeddedIndexes(embedded.remap, state.layers, state.clips, state.brushPresets);
    m_hub.layers = std::move(state.layers);
    applyLayerStaging(m_hub.layers, state.staging);
    fixOpenedDrawings(m_hub.layers, state.clips);
    for (size_t i = 0; i < m_hub.layers.size(); ++i) {
        if (m_hub.layers[i].name.isEmpty())
            m_hub.layers[i].name = tr("Layer %1").arg(i + 1);
    }
    m_hub.markers = std::move(state.markers);
    m_hub.thumbnails.clear();
    for (const auto& [frame, image] : state.thumbnails)
        m_hub.thumbnails[frame] = QPixmap::fromImage(image);
    m_hub.images = std::move(state.images);
    m_hub.imageGroups = std::move(state.imageGroups);
    m_hub.groups = std::move(state.clips);
    m_hub.clearGroupCache();
    m_hub.characters = std::move(state.characters);
    m_hub.activeCharacterId = m_hub.characters.empty() ? -1 : m_hub.characters.front().id;
    nameCharacterParts(m_hub);
    m_hub.strokeBrushPresets = std::move(state.brushPresets);
    m_hub.embeddedStamps = std::move(state.embeddedStamps);
    m_hub.embeddedTextures = std::move(state.embeddedTextures);
    m_hub.soundClips = std::move(state.soundClips);
    m_hub.soundAssets = std::move(state.soundAssets);
    m_hub.propKeyframes = std::move(state.propKeyframes);
    registerProjectSprites(state.particleSprites);
    // The scene's records stand: each service takes its own part of the file.
    ProjectSectionsOf<ProjectLoadState> sections(state, state.libraryItem, state.paletteRead);
    for (HubService* service : m_hub.services())
        service->takeLoadedProject(sections);

    m_hub.fps = m_hub.projectFps = m_hub.validFrameRate(state.scene.frameRate);
    m_hub.stopMotion().setStopMotionFrameRate(m_hub.fps);
    emit m_hub.asDirector().updateFps(m_hub.fps);
    setSceneSize(m_hub, state.scene.width, state.scene.height);
    m_hub.staticWindAngle = state.scene.windAngle;
    m_hub.staticWindStrength = state.scene.windStrength;
    m_hub.staticWindTurbulence = state.scene.windTurbulence;
    m_hub.explosions = std::move(state.scene.explosions);
    m_hub.nextExplosionId = state.scene.nextExplosionId;
    m_hub.frames().ensureInitialBackgroundKey();
    // A layer whose first key is not at frame 0 would show nothing before it.
    m_hub.keys().ensureAllLayersStartKey();

    // Keys build their figures when first shown (their geometry is no part of
    // the file), and frames without a stored thumbnail are rendered.
    for (int layer = 0; layer < int(m_hub.layers.size()); ++layer) {
        m_hub.currentLayer = layer;
        for (auto& [key, frame] : m_hub.layers[size_t(layer)].frames) {
            frame.shapesPending = true;
            const auto stored = m_hub.thumbnails.find(key);
            if (stored == m_hub.thumbnails.end() || stored->second.width() <= 0)
                m_hub.updateThumbnail(key);
        }
    }
    m_hub.currentLayer = 0;
    for (int layer = 0; layer < int(m_hub.layers.size()); ++layer) {
        if (m_hub.layers[size_t(layer)].visible) {
            m_hub.currentLayer = layer;
            break;
        }
    }
    if (m_hub.layers.size() >= 2 && m_hub.layers[1].visible)
        m_hub.currentLayer = 1;
    m_hub.frames().updateLayerButtons();
    // Clip figures keep no geometry in the file either; lookups made while
    // the scene was rebuilt saw them unbuilt.
    m_hub.clearGroupCache();
    for (Group& clip : m_hub.groups)
        for (int layer = 0; layer < int(clip.clipLayers.size()); ++layer)
            for (auto& [key, frame] : clip.clipLayers[size_t(layer)].frames)
                for (const int id : frame.figureIds())
                    m_hub.buildFigure(frame, layer, id);

    // Linked images load from their files around the playhead (the refresh
    // after the playhead is placed); missing ones are named.
    QStringList missing;
    for (Image& image : m_hub.images) {
        if (!image.linkedExternal)
            continue;
        image.clearEncodedData();
        image.clearPixmaps();
        if (!image.hasLinkedFile())
            missing.append(image.sourcePath);
    }
    m_hub.stopMotion().markLinkedImageCacheDirty();
    m_hub.stopMotion().invalidateCaptureImages();
    // The capture camera waits after the opened project's last shot, not
    // where the previous project left it.
    StopMotionSession::instance()->syncCameraAtToLayerEnd();
    StopMotionSession::instance()->refreshLineUpImage();
    StopMotionSession::instance()->restoreCamera();

    // The playhead goes to the last key, which it selects.
    const int lastIndex = std::max(m_hub.frames().getMaxKeyCount() - 1, 0);
    m_hub.playback().setFrame(lastIndex, false);
    m_hub.stopMotion().updateCaptureImageCache();
    m_hub.stopMotion().refreshLinkedImageCache();
    Undo::instance()->clear();
    tellOnionSkinsChanged();
    m_hub.redrawCanvasAndTimeline();
    m_hub.asDirector().refreshAfterSceneChange();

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
        m_hub.clips().showMessage(problem);
        return false;
    }
    // The layers arrive as an open gives them: an older file's strokes
    // take their ids here, once, not at every open of the receiving project.
    fixOpenedDrawings(loaded.layers, loaded.clips);
    scene.layers = std::move(loaded.layers);
    scene.images = std::move(loaded.images);
    scene.imageGroups = std::move(loaded.imageGroups);
    scene.clips = std::move(loaded.clips);
    scene.captureRoot = loaded.stopMotion.captureRoot;
    return true;
}
