// Saving: the prompts, the snapshot taken on this thread, the preview reel,
// and the write on a thread of its own.
#include "core/Director.h"

#include "assets/EmbeddedBrushAssets.h"
#include "audio/ProjectSoundAssets.h"
#include "core/DirectorWindow.h"
#include "core/ImportExportService.h"
#include "core/HubService.h"
#include "core/ToolSettingsService.h"
#include "core/clips/CharacterService.h"
#include "core/clips/ClipService.h"
#include "core/frames/FrameService.h"
#include "core/frames/PlaybackService.h"
#include "io/AtomicFile.h"
#include "morphs/MorphService.h"
#include "motion/MotionService.h"
#include "particles/ParticleSprites.h"
#include "project/Backups.h"
#include "project/DamagedProjectFiles.h"
#include "project/ProjectFileService.h"
#include "project/ProjectSaveThread.h"
#include "project/ProjectSectionsOf.h"
#include "project/SaveSnapshot.h"
#include "project/SceneBodyXml.h"
#include "stopmotion/StopMotionSession.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>

#include <system_error>

namespace {

const QString kUntitled = QStringLiteral("Untitled");

bool isUntitled(const QString& path) {
    return path.isEmpty() || path == kUntitled;
}

// The files of the user and project sprites the scene effects draw with, so
// that the save thread never reads the sprite registry.
ParticleSpriteBlobs particleSpritesOf(const PropKeyframes& keys) {
    ParticleSpriteBlobs blobs;
    for (const auto& [frame, stack] : keys.sceneFxKeys) {
        for (const SceneFx& fx : stack) {
            const QString& ref = fx.particleSpriteRef;
            if (!isEmitterFx(fx) ||
                !(ref.startsWith(QLatin1String("user:")) ||
                  ref.startsWith(QLatin1String("project:"))) ||
                blobs.count(ref))
                continue;
            if (const ParticleSprite* sprite = findParticleSprite(ref))
                blobs[ref] = particleSpriteFileBytes(*sprite);
        }
    }
    return blobs;
}

// A clip's copy with the layers an edit in progress holds.
void takeEditedLayers(std::vector<Group>& clips, int clipId, const std::vector<Layer>& layers) {
    for (Group& clip : clips) {
        if (clip.id == clipId) {
            clip.clipLayers = layers;
            clip.dropMissingSegmentIds();
            return;
        }
    }
}

} // namespace

const std::vector<Layer>& ProjectFileService::topLevelLayers() const {
    if (m_hub.characterCommands().characterWorkspaceActive)
        return m_hub.characterCommands().savedAnimationLayers;
    if (m_hub.clips().clipEditActive)
        return m_hub.clips().clipEditSceneLayers;
    return m_hub.layers;
}

ProjectPromptAnswer ProjectFileService::runProjectPrompt(const ProjectPrompt& prompt) {
    return m_projectPromptRunner ? m_projectPromptRunner(m_hub.mainWindow, prompt)
                                 : showProjectPrompt(m_hub.mainWindow, prompt);
}

void ProjectFileService::setProjectPromptRunner(ProjectPromptRunner runner) {
    m_projectPromptRunner = std::move(runner);
}

QString ProjectFileService::askProjectSavePath() {
    ProjectPrompt prompt;
    prompt.kind = ProjectPrompt::SavePath;
    prompt.title = tr("Save Project");
    prompt.filter = tr("Project Files (*.vxproj)");
    // A recovered backup suggests the project it was made from.
    prompt.folder = savePathUnconfirmed && !isUntitled(projectPath)
                        ? projectPath
                        : projectDialogFolder(m_hub.toolSettings().lastSaveFolder);
    QString path = runProjectPrompt(prompt).path;
    if (!path.isEmpty() && !path.endsWith(QLatin1String(".vxproj"), Qt::CaseInsensitive))
        path += QLatin1String(".vxproj");
    return path;
}

bool ProjectFileService::refuseWhileSaving() {
    if (!saveInProgress())
        return false;
    m_hub.showTransientStatus(tr("Please wait until the project has been saved."), 4000);
    return true;
}

bool ProjectFileService::save() {
    return saveInBackground() && waitForSave();
}

bool ProjectFileService::saveAs() {
    return saveAsInBackground() && waitForSave();
}

bool ProjectFileService::saveInBackground() {
    if (refuseWhileSaving())
        return false;
    // The play loop turns the event loop until it ends, even once playback
    // was stopped: the save waits for its end.
    if (m_hub.playback().playing || m_hub.playback().inPlayLoop) {
        pendingSave = true;
        pendingSaveAs = false;
        m_hub.playback().stopPlaying();
        return false;
    }
    if (isUntitled(projectPath) || savePathUnconfirmed) {
        const QString path = askProjectSavePath();
        if (path.isEmpty())
            return false;
        StopMotionSession::instance()->followProjectPath(path);
        projectPath = path;
        savePathUnconfirmed = false;
    }
    return runUserSave(projectPath);
}

bool ProjectFileService::saveAsInBackground() {
    if (refuseWhileSaving())
        return false;
    if (m_hub.playback().playing || m_hub.playback().inPlayLoop) {
        pendingSaveAs = true;
        pendingSave = false;
        m_hub.playback().stopPlaying();
        return false;
    }
    // Cancelled: nothing is saved, the project keeps its path.
    const QString path = askProjectSavePath();
    if (path.isEmpty())
        return false;
    // The captures move with the project before its file names their folder.
    StopMotionSession::instance()->followProjectPath(path);
    projectPath = path;
    savePathUnconfirmed = false;
    return runUserSave(projectPath);
}

bool ProjectFileService::runUserSave(const QString& path) {
    m_hub.toolSettings().updateSaveFolder(QFileInfo(path).absolutePath());
    QString keptAs;
    QString problem;
    if (!DamagedProjectFiles::instance().keepBeforeSave(path, &keptAs, &problem)) {
        ProjectPrompt prompt;
        prompt.kind = ProjectPrompt::Warning;
        prompt.title = tr("Save Failed");
        prompt.text =
            tr("Could not write the project file:\n%1").arg(path) + QLatin1String("\n\n") + problem;
        runProjectPrompt(prompt);
        return false;
    }
    if (!keptAs.isEmpty())
        m_hub.showTransientStatus(
            tr("The damaged file was kept as %1").arg(QFileInfo(keptAs).fileName()), 6000);
    lastSaveOk = false;
    startSave(path, true, true);
    return true;
}

bool ProjectFileService::editingInside() const {
    return m_hub.characterCommands().characterWorkspaceActive || m_hub.clips().clipEditActive;
}

void ProjectFileService::startSave(const QString& path, bool preview, bool userSave) {
    finishSaves();
    // The file gets the rest shape with every recorded stop, never a blend.
    if (userSave)
        m_hub.morphs().commitMorphSession();
    if (m_hub.clips().clipEditActive)
        m_hub.morphs().applyPendingMorphRenames();
    const bool reelDue = preview && !editingInside();
    auto snapshot = std::make_shared<SaveSnapshot>();
    // The reel's pictures come after the snapshot, a few at a time.
    const QList<QImage> reelLater;
    prepareSaveSnapshot(*snapshot, topLevelLayers(), preview, path, true, &reelLater);

    SaveResult result;
    result.path = snapshot->savePath;
    result.snapshot = std::move(snapshot);
    result.generation = ++saveGeneration;
    result.userSave = userSave;
    result.editCount = m_hub.editCount;
    saving = true;
    if (userSave)
        userSaveGeneration = result.generation;
    if (reelDue) {
        m_reelSave = std::make_unique<PendingReelSave>();
        m_reelSave->result = std::move(result);
        m_reelSave->frames = previewReelFrames(m_hub.frames().getTotalFrames());
        QTimer::singleShot(0, this, &ProjectFileService::renderNextReelPicture);
        return;
    }
    startSaveThread(std::move(result));
}

void ProjectFileService::renderNextReelPicture() {
    if (!m_reelSave)
        return;
    PendingReelSave& pending = *m_reelSave;
    SaveSnapshot& snapshot = *pending.result.snapshot;
    // The reel shows the scene as saved: an edit since the snapshot, or a
    // clip opened on the canvas, ends it with the pictures it has.
    const bool sceneAsSaved = m_hub.editCount == pending.result.editCount && !editingInside();
    while (sceneAsSaved && pending.next < pending.frames.size()) {
        const int frame = pending.frames[pending.next++];
        const bool stored = snapshot.thumbnails.count(frame) != 0;
        const QImage picture = previewReelPicture(frame, snapshot.thumbnails);
        // The reel is read up to its first missing picture: leave no gaps.
        if (!picture.isNull())
            snapshot.previewReel.append(picture);
        if (!stored) {
            // One render per turn: the window answers in between.
            QTimer::singleShot(0, this, &ProjectFileService::renderNextReelPicture);
            return;
        }
    }
    std::unique_ptr<PendingReelSave> done = std::move(m_reelSave);
    startSaveThread(std::move(done->result));
}

void ProjectFileService::finishSaves() {
    if (m_reelSave) {
        std::unique_ptr<PendingReelSave> done = std::move(m_reelSave);
        startSaveThread(std::move(done->result));
    }
    if (saveThread.joinable())
        saveThread.join();
}

void ProjectFileService::startSaveThread(SaveResult result) {
    SaveResult unstarted = result;
    unstarted.snapshot.reset();
    try {
        saveThread = std::thread(saveThreadMain, &m_hub, std::move(result));
    } catch (const std::system_error& error) {
        // Reported like any failed write, through the same queued result.
        unstarted.error = QString::fromLocal8Bit(error.what());
        QMetaObject::invokeMethod(
            this, [this, unstarted]() mutable { onSaveFinished(unstarted); }, Qt::QueuedConnection);
    }
}

void ProjectFileService::prepareSaveSnapshot(SaveSnapshot& snapshot,
                                             const std::vector<Layer>& sourceLayers, bool preview,
                                             const QString& path, bool prune,
                                             const QList<QImage>* previewImages) {
    // Captures still being written are in the project only once on disk; a
    // still that fails takes its frame back before the snapshot.
    StopMotionSession::instance()->flushCaptureWrites();
    // The part view shows its clip moved by the part's offset: only the
    // commit takes it back into clip units.
    if (m_hub.characterCommands().characterWorkspaceActive)
        m_hub.characterCommands().commitActiveCharacterPart(true);
    // Clips with what edits in progress hold, without closing the edits.
    std::vector<Group> clips = m_hub.groups;
    for (const GroupEditContext& context : m_hub.clips().clipEditStack)
        if (context.wasEditingClip)
            takeEditedLayers(clips, context.outerClipId, context.layers);
    const bool editMode = editingInside();
    if (m_hub.clips().clipEditActive)
        takeEditedLayers(clips, m_hub.clips().editedClipId, m_hub.morphs().layersAtRest());

    snapshot.layers = sourceLayers;
    // A new clip's figure takes its id from what the file holds: a clip left
    // unused (made in an edit that was cancelled) must not move it.
    if (prune)
        clips = m_hub.clips().gatherUsedGroups(clips);
    m_hub.clips().placeBlankClipForSave(snapshot.layers, clips);
    snapshot.scene.frameRate = m_hub.validFrameRate(m_hub.fps);
    // While a clip is edited the canvas shows the clip's size; the scene's is kept aside.
    const bool keptAside = m_hub.clips().clipEditActive && !m_hub.clips().clipEditStack.empty() &&
                           m_hub.clips().clipEditStack.front().canvasSceneWidth > 0 &&
                           m_hub.clips().clipEditStack.front().canvasSceneHeight > 0;
    snapshot.scene.width =
        keptAside ? m_hub.clips().clipEditStack.front().canvasSceneWidth : m_hub.sceneWidth;
    snapshot.scene.height =
        keptAside ? m_hub.clips().clipEditStack.front().canvasSceneHeight : m_hub.sceneHeight;
    snapshot.scene.windAngle = m_hub.staticWindAngle;
    snapshot.scene.windStrength = m_hub.staticWindStrength;
    snapshot.scene.windTurbulence = m_hub.staticWindTurbulence;
    snapshot.scene.explosions = m_hub.explosions;
    snapshot.scene.nextExplosionId = m_hub.nextExplosionId;
    snapshot.soundClips = m_hub.soundClips;
    snapshot.propKeyframes = m_hub.propKeyframes;
    snapshot.particleSprites = particleSpritesOf(m_hub.propKeyframes);
    const auto keepSound = [this, &snapshot](const QString& source) {
        if (!isProjectAssetRef(source))
            return;
        const QString key = projectAssetKey(source);
        const QByteArray bytes = soundAssetBytes(key);
        if (!bytes.isEmpty())
            snapshot.soundAssets[key] = bytes;
    };
    for (const SoundClip& clip : m_hub.soundClips.clips)
        keepSound(clip.soundFile);
    for (const auto& [frame, key] : m_hub.propKeyframes.soundKeys)
        keepSound(key.soundFile);
    snapshot.markers = m_hub.markers;
    if (!editMode)
        for (const auto& [frame, pixmap] : m_hub.thumbnails)
            if (pixmap.width() > 0)
                snapshot.thumbnails[frame] = pixmap.toImage();
    snapshot.preview = preview;

    if (prune) {
        snapshot.imageGroups = m_hub.clips().imageGroupsInUse(clips);
        snapshot.images = m_hub.clips().gatherUsedImages(snapshot.imageGroups);
    } else {
        snapshot.imageGroups = m_hub.imageGroups;
        snapshot.images = m_hub.images;
    }
    for (Image& image : snapshot.images)
        image.clearPixmaps();
    snapshot.clips = std::move(clips);
    snapshot.characters = m_hub.characters;
    snapshot.brushPresets = m_hub.strokeBrushPresets;
    // The user's own stamps and tiles go with the project, so it opens the
    // same on a machine without them.
    EmbeddedBrushAssets embedded =
        collectEmbeddedBrushAssets(snapshot.layers, snapshot.brushPresets, snapshot.clips,
                                   {m_hub.embeddedStamps, m_hub.embeddedTextures});
    snapshot.embeddedStamps = std::move(embedded.stamps);
    snapshot.embeddedTextures = std::move(embedded.textures);
    snapshot.brushReferences = BrushReferenceSnapshot::capture();

    const auto cover = snapshot.thumbnails.find(m_hub.playback().currentKey);
    if (cover != snapshot.thumbnails.end())
        snapshot.cover = cover->second;
    else if (!snapshot.thumbnails.empty())
        snapshot.cover = snapshot.thumbnails.begin()->second;
    if (preview) {
        if (previewImages)
            snapshot.previewReel = *previewImages;
        else if (!editMode)
            snapshot.previewReel = buildPreviewReel(snapshot.thumbnails);
    }
    snapshot.savePath = path.isEmpty() ? projectPath : path;
    ProjectSectionsOf<SaveSnapshot> sections(snapshot, isLibraryItemPath(snapshot.savePath), true);
    for (const HubService* service : m_hub.services())
        service->giveSavedProject(sections);
}

std::vector<int> ProjectFileService::previewReelFrames(int totalFrames) {
    std::vector<int> frames;
    const int count = std::min(totalFrames, 10);
    for (int i = 0; i < count; ++i)
        frames.push_back(count == 1 ? 0 : int(qint64(totalFrames - 1) * i / (count - 1)));
    return frames;
}

QImage ProjectFileService::previewReelPicture(int frame, const std::map<int, QImage>& stored) {
    const auto found = stored.find(frame);
    return found != stored.end() ? found->second
                                 : m_hub.exports().renderFrameThumbnail(frame).toImage();
}

QList<QImage> ProjectFileService::buildPreviewReel(const std::map<int, QImage>& stored) {
    QList<QImage> reel;
    for (int frame : previewReelFrames(m_hub.frames().getTotalFrames())) {
        const QImage picture = previewReelPicture(frame, stored);
        // The reel is read up to its first missing picture: leave no gaps.
        if (!picture.isNull())
            reel.append(picture);
    }
    return reel;
}

bool ProjectFileService::saveToFile(const std::vector<Layer>& sourceLayers, bool preview,
                                    const QString& path, bool prune,
                                    const QList<QImage>* previewImages) {
    SaveSnapshot snapshot;
    prepareSaveSnapshot(snapshot, sourceLayers, preview, path, prune, previewImages);
    const bool container = snapshot.savePath.endsWith(QLatin1String(".vxproj")) ||
                           snapshot.savePath.endsWith(QLatin1String(".vxlib"));
    const QByteArray bytes =
        container ? buildProjectContainer(snapshot) : writeProjectBody(snapshot, nullptr);
    return writeFileAtomically(snapshot.savePath, bytes);
}

bool ProjectFileService::saveItemToFile(const std::vector<Frame>& frames, std::vector<Image> images,
                                        std::vector<ImageGroup> imageGroups,
                                        std::vector<Group> clips, const QString& path,
                                        const QImage& cover, const QList<QImage>& previewReel) {
    Layer layer;
    layer.name = tr("Layer 1");
    for (std::size_t i = 0; i < frames.size(); ++i)
        layer.frames[int(i)] = frames[i];
    // The selection's item carries the project's bindings of its figures.
    m_hub.motion().libraryBindings.clear();
    m_hub.motion().libraryBindingsLoaded = false;
    SaveSnapshot snapshot;
    prepareSaveSnapshot(snapshot, {layer}, false, path, false, nullptr);
    // The item carries its own content, never the project's.
    for (Image& image : images)
        image.clearPixmaps();
    snapshot.images = std::move(images);
    snapshot.imageGroups = std::move(imageGroups);
    snapshot.clips = std::move(clips);
    snapshot.characters.clear();
    snapshot.thumbnails.clear();
    snapshot.cover = cover;
    snapshot.previewReel = previewReel;
    return writeFileAtomically(snapshot.savePath, buildProjectContainer(snapshot));
}

void ProjectFileService::onSaveFinished(SaveResult& result) {
    if (result.generation == saveGeneration)
        saving = false;
    if (!result.userSave) {
        if (!result.written)
            qWarning() << "[Director] autosave failed:" << result.path << result.error;
        return;
    }
    if (result.generation != userSaveGeneration)
        return;
    lastSaveOk = result.written;
    if (result.written) {
        // Edits made while the file was written are not in it.
        if (m_hub.editCount == result.editCount)
            m_hub.modified = false;
        addRecentFile(result.path);
        emit m_hub.asDirector().updateTitle();
        m_hub.showTransientStatus(tr("Saved %1").arg(QFileInfo(result.path).fileName()), 4000);
    } else {
        ProjectPrompt prompt;
        prompt.kind = ProjectPrompt::Warning;
        prompt.title = tr("Save Failed");
        prompt.text = tr("Could not write the project file:\n%1").arg(result.path);
        if (!result.error.isEmpty())
            prompt.text += QLatin1String("\n\n") + result.error;
        runProjectPrompt(prompt);
    }
    userSaveGeneration = 0;
}

bool ProjectFileService::waitForSave() {
    while (userSaveGeneration != 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return lastSaveOk;
}

void ProjectFileService::runDeferredRequests() {
    if (pendingSave) {
        pendingSave = false;
        pendingSaveAs = false;
        pendingAutosave = false;
        const bool closeAfterSave = pendingCloseAfterSave;
        pendingCloseAfterSave = false;
        if (save() && closeAfterSave && m_hub.mainWindow) {
            const QPointer<DirectorWindow> window = m_hub.mainWindow;
            QTimer::singleShot(0, this, [window] {
                if (window)
                    window->close();
            });
        }
        return;
    }
    pendingCloseAfterSave = false;
    if (pendingSaveAs) {
        pendingSaveAs = false;
        pendingAutosave = false;
        saveAs();
    } else if (pendingAutosave) {
        autosave();
    }
}
