/*
 * Saves the project by copying the live state into a snapshot that a worker thread writes, so the
 * scene can change meanwhile. save and saveAs settle the path; runUserSave then starts the thread,
 * joins it and turns the event loop until the queued result reaches onSaveFinished. Generation
 * numbers tie a result to its save, so that a late one cannot end a newer save, and an edit count
 * tells whether the project changed in between. saveToFile takes the same snapshot but writes on
 * the calling thread.
 */
#include "core/Director.h"

#include "canvas/Viewer.h"
#include "core/DirectorWindow.h"
#include "core/ProjectPalette.h"
#include "io/AtomicFile.h"
#include "project/Backups.h"
#include "project/ProjectSaveThread.h"
#include "project/SaveSnapshot.h"
#include "project/SceneBodyXml.h"
#include "particles/ParticleSprites.h"
#include "sound/ProjectSoundAssets.h"
#include "stopmotion/StopMotionSession.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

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
            // Skips effects of other kinds, sprites that are neither the user's nor the project's,
            // and references already collected, so a sprite used on many keys is read once. A
            // reference that finds no sprite gets no entry.
            if ((fx.kind != SceneFx::Particles && fx.kind != SceneFx::Light) ||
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
    // Works on the snapshot's copies, so the edit goes on undisturbed. Segment ids are checked
    // after the layers are replaced, because they have to match the new ones. An unknown clip id
    // changes nothing.
    for (Group& clip : clips) {
        if (clip.id == clipId) {
            clip.clipLayers = layers;
            clip.dropMissingSegmentIds();
            return;
        }
    }
}

} // namespace

// While a clip or character is edited, `layers` holds that clip's layers and the scene's are set
// aside. The workspace is tested first, so it decides when both modes are on.
const std::vector<Layer>& Director::topLevelLayers() const {
    if (characterWorkspaceActive)
        return characterLayersAside;
    if (editingClip)
        return sceneLayersAside;
    return layers;
}

ProjectPromptAnswer Director::runProjectPrompt(const ProjectPrompt& prompt) {
    // A runner that has been set answers in place of the dialogs; setting an empty one brings the
    // dialogs back.
    return m_projectPromptRunner ? m_projectPromptRunner(mainWindow, prompt)
                                 : showProjectPrompt(mainWindow, prompt);
}

void Director::setProjectPromptRunner(ProjectPromptRunner runner) {
    m_projectPromptRunner = std::move(runner);
}

// An empty result means that the user cancelled. A name typed as "film" comes back as
// "film.vxproj".
QString Director::askProjectSavePath() {
    ProjectPrompt prompt;
    prompt.kind = ProjectPrompt::SavePath;
    prompt.title = tr("Save Project");
    prompt.filter = tr("Project Files (*.vxproj)");
    // A recovered backup suggests the name of the project it was made from.
    prompt.folder = savePathUnconfirmed && !isUntitled(projectPath)
                        ? QDir(projectDialogFolder(lastSaveFolder)).filePath(QFileInfo(projectPath).fileName())
                        : projectDialogFolder(lastSaveFolder);
    QString path = runProjectPrompt(prompt).path;
    if (!path.isEmpty() && !path.endsWith(QLatin1String(".vxproj"), Qt::CaseInsensitive))
        path += QLatin1String(".vxproj");
    return path;
}

// Returns true when the caller has to give up; the user has then been told why.
bool Director::refuseWhileSaving() {
    if (!saveInProgress())
        return false;
    emit transientStatusMessage(tr("Please wait until the project has been saved."), 4000);
    return true;
}

bool Director::save() {
    if (refuseWhileSaving())
        return false;
    // The play loop turns the event loop until it ends, even once playback
    // was stopped: the save waits for its end.
    if (playing || inPlayLoop) {
        // The request is noted and playback told to stop. False here means "not saved yet", so a
        // caller that needs the file, such as an open, does not go on. The two pending flags
        // exclude each other: the latest request wins.
        pendingSave = true;
        pendingSaveAs = false;
        stopPlaying();
        return false;
    }
    // A recovered backup has a path that was merely derived from the backup's, so it is confirmed
    // before anything is written there.
    if (isUntitled(projectPath) || savePathUnconfirmed) {
        const QString path = askProjectSavePath();
        if (path.isEmpty())
            return false;
        projectPath = path;
        savePathUnconfirmed = false;
    }
    return runUserSave(projectPath);
}

bool Director::saveAs() {
    if (refuseWhileSaving())
        return false;
    if (playing || inPlayLoop) {
        pendingSaveAs = true;
        pendingSave = false;
        stopPlaying();
        return false;
    }
    // Cancelled: nothing is saved, the project keeps its path.
    const QString path = askProjectSavePath();
    if (path.isEmpty())
        return false;
    projectPath = path;
    savePathUnconfirmed = false;
    return runUserSave(projectPath);
}

bool Director::runUserSave(const QString& path) {
    updateSaveFolder(QFileInfo(path).absolutePath());
    // Cleared before the start, so that an earlier success cannot be taken for this save's result.
    lastSaveOk = false;
    startSave(path, true, true);
    // The join waits for the writing, but the result arrives as a queued event, which is not
    // handled until waitForSave turns the event loop.
    if (saveThread.joinable())
        saveThread.join();
    return waitForSave();
}

void Director::startSave(const QString& path, bool preview, bool userSave) {
    // Assigning to a std::thread that is still joinable ends the program, so the previous one is
    // joined even if its work is long done.
    if (saveThread.joinable())
        saveThread.join();
    auto snapshot = std::make_shared<SaveSnapshot>();
    // The snapshot is taken on the calling thread, before the worker exists; the worker then has
    // no need to read the live scene.
    prepareSaveSnapshot(*snapshot, topLevelLayers(), preview, path, true);

    SaveResult result;
    result.path = snapshot->savePath;
    result.snapshot = std::move(snapshot);
    result.generation = ++saveGeneration;
    result.userSave = userSave;
    result.editCount = editCount;
    saving = true;
    if (userSave)
        userSaveGeneration = result.generation;
    // `result` is moved into the thread's arguments and may be empty if the start throws, so a
    // copy is kept for the error report. It drops the snapshot, which that report does not need.
    SaveResult unstarted = result;
    unstarted.snapshot.reset();
    try {
        saveThread = std::thread(saveThreadMain, this, std::move(result));
    } catch (const std::system_error& error) {
        // Reported like any failed write, through the same queued result.
        unstarted.error = QString::fromLocal8Bit(error.what());
        QMetaObject::invokeMethod(
            this, [this, unstarted]() mutable { onSaveFinished(unstarted); }, Qt::QueuedConnection);
    }
}

void Director::prepareSaveSnapshot(SaveSnapshot& snapshot, const std::vector<Layer>& sourceLayers,
                                   bool preview, const QString& path, bool prune,
                                   const QList<QImage>* previewImages) {
    // Clips with what edits in progress hold, without closing the edits.
    std::vector<Group> clips = groups;
    // Edits can be nested: each stack entry that was itself a clip edit holds the layers of an
    // outer clip, while the innermost edit is in `layers` and is handled below.
    for (const ClipEditContext& context : clipEditStack)
        if (context.wasEditingClip)
            takeEditedLayers(clips, context.outerClipId, context.layers);
    const bool editMode = characterWorkspaceActive || editingClip;
    if (characterWorkspaceActive) {
        for (const Character& character : characters)
            if (character.id == activeCharacterId && activeCharacterPartIndex >= 0 &&
                size_t(activeCharacterPartIndex) < character.parts.size())
                takeEditedLayers(clips, character.parts[size_t(activeCharacterPartIndex)].clipId,
                                 layers);
    } else if (editingClip) {
        takeEditedLayers(clips, editingClipId, layers);
    }

    snapshot.layers = sourceLayers;
    snapshot.scene.frameRate = validFrameRate(fps);
    // While a clip is edited the canvas shows the clip's size; the scene's is kept aside.
    const bool keptAside = editingClip && !clipEditStack.empty() &&
                           clipEditStack.front().canvasSceneWidth > 0 &&
                           clipEditStack.front().canvasSceneHeight > 0;
    snapshot.scene.width = keptAside ? clipEditStack.front().canvasSceneWidth
                           : viewer  ? viewer->sceneWidth
                                     : sceneWidth;
    snapshot.scene.height = keptAside ? clipEditStack.front().canvasSceneHeight
                            : viewer  ? viewer->sceneHeight
                                      : sceneHeight;
    snapshot.scene.gravityAngle = gravityAngle;
    snapshot.scene.gravityStrength = gravityStrength;
    snapshot.scene.windAngle = staticWindAngle;
    snapshot.scene.windStrength = staticWindStrength;
    snapshot.scene.windTurbulence = staticWindTurbulence;
    snapshot.scene.explosions = explosions;
    snapshot.scene.nextExplosionId = nextExplosionId;
    snapshot.soundClips = soundClips;
    snapshot.propKeyframes = propKeyframes;
    snapshot.particleSprites = particleSpritesOf(propKeyframes);
    // Plain file references are skipped. Sounds used by several clips share one key and so are
    // stored once; a sound whose bytes cannot be found is left out.
    const auto keepSound = [this, &snapshot](const QString& source) {
        if (!isProjectAssetRef(source))
            return;
        const QString key = projectAssetKey(source);
        const QByteArray bytes = soundAssetBytes(key);
        if (!bytes.isEmpty())
            snapshot.soundAssets[key] = bytes;
    };
    for (const SoundClip& clip : soundClips.clips)
        keepSound(clip.soundFile);
    for (const auto& [frame, key] : propKeyframes.soundKeys)
        keepSound(key.soundFile);
    snapshot.palette = projectPalette();
    snapshot.markers = markers;
    // During an edit the thumbnails are left out, as `layers` does not hold the scene then. The
    // rest become QImages because pixmaps belong to the GUI thread.
    if (!editMode)
        for (const auto& [frame, pixmap] : thumbnails)
            if (pixmap.width() > 0)
                snapshot.thumbnails[frame] = pixmap.toImage();
    snapshot.preview = preview;

    // The order matters: groups are found from the full clip list, images from those groups, and
    // the clips are narrowed down last.
    if (prune) {
        snapshot.imageGroups = imageGroupsInUse(clips);
        snapshot.images = imagesInUse(snapshot.imageGroups);
        clips = clipsInUse(clips);
    } else {
        snapshot.imageGroups = imageGroups;
        snapshot.images = images;
    }
    // Pixmaps must not travel to the worker thread with the snapshot.
    for (Image& image : snapshot.images)
        image.clearPixmaps();
    snapshot.clips = std::move(clips);
    snapshot.characters = characters;
    snapshot.brushPresets = strokeBrushPresets;
    snapshot.embeddedStamps = embeddedStamps;
    snapshot.embeddedTextures = embeddedTextures;
    snapshot.brushReferences = BrushReferenceSnapshot::capture();
    snapshot.stopMotion = StopMotionSession::instance()->projectSections();
    snapshot.motionBindings = motionBindings;

    // The cover is the current key's picture or, failing that, the one of the earliest stored
    // frame. Without thumbnails it stays unset.
    const auto cover = snapshot.thumbnails.find(currentKey);
    if (cover != snapshot.thumbnails.end())
        snapshot.cover = cover->second;
    else if (!snapshot.thumbnails.empty())
        snapshot.cover = snapshot.thumbnails.begin()->second;
    if (preview) {
        // Pictures handed in by the caller win. During an edit no reel is built, since rendering
        // would show the edited clip.
        if (previewImages)
            snapshot.previewReel = *previewImages;
        else if (!editMode)
            snapshot.previewReel = buildPreviewReel(snapshot.thumbnails);
    }
    snapshot.savePath = path.isEmpty() ? projectPath : path;
}

std::vector<int> Director::previewReelFrames(int totalFrames) {
    std::vector<int> frames;
    const int count = std::min(totalFrames, 10);
    // Spreads at most ten frames evenly from first to last: 100 frames give 0, 11, 22 and so on to
    // 99, while 4 frames give 0, 1, 2, 3. A single frame is handled apart to avoid dividing by
    // zero, and the 64-bit product keeps long movies from overflowing. No frames give an empty
    // list.
    for (int i = 0; i < count; ++i)
        frames.push_back(count == 1 ? 0 : int(qint64(totalFrames - 1) * i / (count - 1)));
    return frames;
}

QList<QImage> Director::buildPreviewReel(const std::map<int, QImage>& stored) {
    QList<QImage> reel;
    for (int frame : previewReelFrames(getTotalFrames())) {
        const auto found = stored.find(frame);
        const QImage picture =
            found != stored.end() ? found->second : renderFrameThumbnail(frame).toImage();
        // The reel is read up to its first missing picture: leave no gaps.
        if (!picture.isNull())
            reel.append(picture);
    }
    return reel;
}

bool Director::saveToFile(const std::vector<Layer>& sourceLayers, bool preview, const QString& path,
                          bool prune, const QList<QImage>* previewImages) {
    SaveSnapshot snapshot;
    prepareSaveSnapshot(snapshot, sourceLayers, preview, path, prune, previewImages);
    // Project and library files become containers; any other suffix gets the bare scene XML.
    // Neither the modified flag nor the save generations are touched.
    const bool container = snapshot.savePath.endsWith(QLatin1String(".vxproj")) ||
                           snapshot.savePath.endsWith(QLatin1String(".vxlib"));
    const QByteArray bytes =
        container ? buildProjectContainer(snapshot) : writeSceneBodyXml(snapshot, nullptr);
    return writeFileAtomically(snapshot.savePath, bytes);
}

void Director::onSaveFinished(SaveResult& result) {
    result.snapshot.reset();
    // If autosave 7 has been written but its result is still queued when save 8 starts, that
    // result finds 7 against 8 and leaves `saving` on.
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
        if (editCount == result.editCount)
            modified = false;
        addRecentFile(result.path);
        emit updateTitle();
        emit transientStatusMessage(tr("Saved %1").arg(QFileInfo(result.path).fileName()), 4000);
    } else {
        ProjectPrompt prompt;
        prompt.kind = ProjectPrompt::Warning;
        prompt.title = tr("Save Failed");
        prompt.text = tr("Could not write the project file:\n%1").arg(result.path);
        if (!result.error.isEmpty())
            prompt.text += QLatin1String("\n\n") + result.error;
        runProjectPrompt(prompt);
    }
    // Cleared last, since this is what lets waitForSave return: the outcome is set and any warning
    // closed by then.
    userSaveGeneration = 0;
}

bool Director::waitForSave() {
    // Sleeps until events arrive instead of spinning. The loop ends when onSaveFinished has
    // handled the current user save, whether it was written or not.
    while (userSaveGeneration != 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return lastSaveOk;
}
