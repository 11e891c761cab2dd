// Each shot becomes one key of the stop-motion layer: room is made at the
// camera frame, the key gets the capture's figure, and one undo step takes
// it all back with the camera.
#include "core/Hub.h"

#include "core/Director.h"
#include "core/ImageIds.h"
#include "core/ImageSequenceImport.h"
#include "core/SceneNotices.h"
#include "core/Undo.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameService.h"
#include "core/frames/KeyEditService.h"
#include "core/frames/LayerKeysSnapshot.h"
#include "core/frames/PlaybackService.h"
#include "geometry/Utilities.h"
#include "io/ImageSequence.h"
#include "stopmotion/CaptureFileWriter.h"
#include "stopmotion/CaptureImageCache.h"
#include "stopmotion/CaptureStore.h"
#include "stopmotion/StopMotion.h"
#include "stopmotion/StopMotionService.h"
#include "stopmotion/StopMotionSession.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>

namespace {

bool holdsFigure(const Frame& frame) {
    return !frame.figures.empty();
}

// Undo keeps capture images without their pixmaps: the capture folder
// gives them back, and old entries must not hold pictures alive.
std::vector<Image> withoutCapturePixmaps(std::vector<Image> images) {
    // The vector came in by value, so the project's own image list is not touched. An image with
    // encoded data keeps its pixmaps, since it does not rely on the capture folder.
    for (Image& image : images)
        if (!image.captureFileName.isEmpty() && image.encodedData.isEmpty())
            image.clearPixmaps();
    return images;
}

} // namespace

// Runs at the start of each prepare and at the end of commit and rollback, so a snapshot taken for
// one shot can't end up in the undo entry of the next.
void StopMotionService::clearPendingCapture() {
    m_pendingCapture = PendingCapture();
}

void StopMotionService::refreshCaptureViews() {
    tellKeyCountChanged();
    tellTimelineChanged();
}

// First half of a capture: makes room at the camera frame, puts a blank key there and returns that
// frame for the record's slot. What the layer and scene held before goes into m_pendingCapture,
// which commitStopMotionCapture turns into an undo entry and rollBackCaptureSlot uses to restore.
// A hold below 1 counts as 1, and a negative camera frame as 0.
int StopMotionService::prepareStopMotionCapture(int holdFrames) {
    const int hold = std::max(holdFrames, 1);
    const int L = ensureStopMotionLayer();
    const int slot = std::max(StopMotionSession::instance()->cameraAt(), 0);
    clearPendingCapture();
    Layer& layer = m_hub.layers[std::size_t(L)];
    const auto at = layer.frames.find(slot);
    const bool keyAtSlot = at != layer.frames.end();
    // An empty key that carries no clip-only change can be filled in place, so nothing has to move
    // for it.
    const bool emptyPlainKey = keyAtSlot && !holdsFigure(at->second) && !at->second.clipOnlyChange;
    const auto after = layer.frames.upper_bound(slot);
    const int next = after == layer.frames.end() ? -1 : after->first;
    if (emptyPlainKey) {
        // The blank key below overwrites this one, so its copy is kept here for undo and rollback.
        m_pendingCapture.slotHadKey = true;
        m_pendingCapture.slotKeyBefore = at->second;
    }
    // Room is needed when the slot's key must survive or when a later key exists. With neither,
    // the shot simply goes on the end and no scene snapshot is taken.
    if (!emptyPlainKey && (keyAtSlot || next >= 0)) {
        // The snapshot has to come before the shifts below. They also touch scene keys and
        // thumbnails, so saving the layer's keys alone would not be enough to go back.
        const LayerKeysSnapshot before = m_hub.keys().snapshotLayerKeys(L);
        m_pendingCapture.keysBefore = before.keys;
        m_pendingCapture.framesBefore = before.frames;
        m_pendingCapture.tracks = m_hub.propKeyframes;
        m_pendingCapture.sound = m_hub.soundClips;
        m_pendingCapture.markers = m_hub.markers;
        m_pendingCapture.thumbnails = m_hub.thumbnails;
        m_pendingCapture.sceneValid = true;
        // Tells commit to record the whole scene state and rollback to put it back, instead of
        // dealing with the one slot.
        m_pendingCapture.insertPending = true;
        m_pendingCapture.hold = hold;
        FrameService& frames = m_hub.frames();
        frames.shiftLayerKeys(L, slot, hold);
        frames.shiftFrameThumbnails(slot, hold);
        frames.shiftSceneKeys(slot, hold);
        // From an in-between frame the following key ends up right after
        // the new capture.
        const int gap = next - slot;
        // With the camera at 5, the next key at 8 and a hold of 2, the first shift takes that key
        // to 10. The gap of 3 then pulls it back to 7, which is slot + hold. When the slot has a
        // key of its own, that key already lands on slot + hold and no pull is needed.
        if (!keyAtSlot && next >= 0 && gap > 0) {
            frames.shiftLayerKeys(L, next + hold, -gap);
            frames.shiftFrameThumbnails(next + hold, -gap);
            frames.shiftSceneKeys(next + hold, -gap);
        }
        invalidateCaptureImages();
    }
    Frame blank;
    blank.tweenType = 0;
    // Whatever key stood here has by now been shifted away or saved, so it may be overwritten.
    // Commit refuses a slot that has no key, which makes this blank one its precondition.
    m_hub.layers[std::size_t(L)].frames[slot] = blank;
    m_hub.currentLayer = L;
    m_hub.playback().currentKey = slot;
    m_hub.setPlayheadFrame(slot, true, false);
    tellKeyCountChanged();
    tellLayerFramesChanged(L);
    m_hub.markModified();
    return slot;
}

// Adds the file as a new project image and returns its id, or -1 when the path is empty or the
// file is missing, has no bytes or does not load. A failure leaves the image list unchanged, so
// the caller can go on to its next source.
int StopMotionService::addCaptureImageFromFile(const QString& path) {
    const QFileInfo file(path);
    if (path.isEmpty() || !file.exists() || file.size() <= 0)
        return -1;
    Image image;
    if (!image.loadFromFile(path))
        return -1;
    image.id = nextImageId(m_hub.images);
    image.sourcePath = path;
    m_hub.images.push_back(image);
    return image.id;
}

// Same contract as the file version, for a picture in memory. The source path is only noted down;
// the file need not exist yet.
int StopMotionService::addCaptureImageFromImage(const QImage& picture, const QString& sourcePath) {
    if (picture.isNull())
        return -1;
    Image image;
    if (!image.setFromPixmap(QPixmap::fromImage(picture)))
        return -1;
    image.id = nextImageId(m_hub.images);
    image.sourcePath = sourcePath;
    m_hub.images.push_back(image);
    return image.id;
}

// Can't fail, unlike the two functions above. The image is still without a picture when it joins
// the list; commit gives it a pixmap from the cache or from the pending still.
int StopMotionService::addPendingCaptureImage(const QString& sourcePath) {
    // Neither pixmap nor encoded copy: the capture cache gives the picture
    // in memory, and the capture folder will hold the file.
    Image image;
    image.id = nextImageId(m_hub.images);
    image.sourcePath = sourcePath;
    m_hub.images.push_back(image);
    return image.id;
}

// Second half of a capture: finds a picture for the shot, adds it to the stop-motion image group,
// puts the figure on the key that prepareStopMotionCapture left blank, and records the undo entry.
// It returns false at once for a negative slot or one without a key. If no picture turns up, it
// rolls the slot back before returning false.
bool StopMotionService::commitStopMotionCapture(CaptureRecord& record) {
    const int slot = record.slot;
    if (slot < 0)
        return false;
    const int L = ensureStopMotionLayer();
    if (!m_hub.layers[std::size_t(L)].hasFrame(slot))
        return false;
    StopMotionSession* session = StopMotionSession::instance();
    const CaptureStore& store = session->store();
    // Copied before the shot adds its image and group entry, because the undo entry needs both
    // lists as they were.
    const std::vector<ImageGroup> groupsBefore = m_hub.imageGroups;
    const std::vector<Image> imagesBefore = m_hub.images;
    const int cameraBefore = session->cameraAt();
    const QString imagesPath = store.capturePath(CaptureStore::Images, record.fileName);
    const QString livePath = store.capturePath(CaptureStore::LiveView, record.fileName);
    const QString thumbPath = store.capturePath(CaptureStore::Thumbs, record.fileName);

    // Without a picture in the record the thumbnail must come from disk, and its file may still be
    // queued for writing. Waiting first keeps the load from missing it. With a picture in memory
    // no wait is needed.
    if (record.image.isNull()) {
        session->stopMotion()->waitForPendingWrites();
        QPixmap thumbnail;
        if (thumbnail.load(thumbPath))
            m_hub.thumbnails[slot] = thumbnail;
    } else {
        m_hub.thumbnails[slot] = QPixmap::fromImage(record.image);
    }

    // A still on its way to the folder is shown from memory: reading it back
    // would wait for its encode.
    const QImage pending = session->stopMotion()->captureWriter().pendingImage(imagesPath);
    // The sources are tried in order until one gives an id: the still being written, the file in
    // the images folder, the live-view copy, the engine's last captured picture and the record's
    // own picture.
    int id = pending.isNull() ? -1 : addPendingCaptureImage(imagesPath);
    if (id < 0)
        id = addCaptureImageFromFile(imagesPath);
    if (id < 0)
        id = addCaptureImageFromFile(livePath);
    if (id < 0)
        id = addCaptureImageFromImage(session->stopMotion()->capturedImage, imagesPath);
    if (id < 0 && !record.image.isNull())
        id = addCaptureImageFromImage(record.image, imagesPath);
    // Every source failed, so no image was added and only the keys and what moved with them have
    // to be restored.
    if (id < 0) {
        qWarning("commitStopMotionCapture: no image data for %s — rolling back slot %d",
                 record.fileName.toLocal8Bit().constData(), slot);
        rollBackCaptureSlot(slot);
        return false;
    }
    // The helpers return an id, not a position, so the row has to be looked up.
    int row = -1;
    for (std::size_t i = 0; i < m_hub.images.size(); ++i)
        if (m_hub.images[i].id == id)
            row = int(i);
    if (row < 0) {
        rollBackCaptureSlot(slot);
        return false;
    }

    Image& image = m_hub.images[std::size_t(row)];
    // keyShowingCapture finds a shot's key again by this name.
    image.setCaptureFileName(record.fileName);
    CaptureImageCache& cache = session->imageCache();
    // The project keeps no copy of what lies in the capture folder.
    if (cache.hasImageFile(record.fileName))
        image.clearEncodedData();
    QString loadedFrom;
    QPixmap pixmap = cache.loadCapturePixmap(record.fileName, &loadedFrom);
    // The cache may have nothing for this shot yet; the still waiting to be written then serves as
    // its picture.
    if (pixmap.isNull() && !pending.isNull())
        pixmap = QPixmap::fromImage(pending);
    // When neither gave a pixmap, the image keeps the one it was loaded with. An empty loadedFrom
    // likewise leaves the source path as it was.
    if (!pixmap.isNull()) {
        image.pixmap = pixmap;
        image.resetDerived();
        if (!loadedFrom.isEmpty())
            image.sourcePath = loadedFrom;
    }

    const int groupRow = ensureStopMotionImageGroup();
    ImageGroup& group = m_hub.imageGroups[std::size_t(groupRow)];
    group.addImageId(id, false);
    // The new image is the last of the group, so a group that now has 4 images gives index 3. The
    // figure refers to its picture by this index, not by the image id.
    const int captureIndex = int(group.imageIds.size()) - 1;

    // The display height: the shot's proportions over the scene's width.
    // A still still on its way has its size in memory.
    QSize size = pending.isNull() ? readImageFileSize(imagesPath) : pending.size();
    // A file that can't be measured falls back to the pixmap's size, then to 4:3, so the division
    // by the width below never meets zero.
    if (size.width() <= 0 || size.height() <= 0)
        size = image.pixmap.size();
    if (size.width() <= 0 || size.height() <= 0)
        size = QSize(4, 3);
    // A 1920 x 1080 shot in a scene 1280 wide gets the height 1080 / 1920 * 1280 = 720. Without a
    // scene width the shot's own pixel height, 1080, is used.
    const double sceneWidth = m_hub.sceneWidth;
    double height =
        sceneWidth > 0 ? double(size.height()) / size.width() * sceneWidth : double(size.height());
    if (height <= 0)
        height = m_hub.sceneHeight > 0 ? m_hub.sceneHeight : 720;

    // Successive captures share the layer's capture figure and segment ids.
    Layer& layer = m_hub.layers[std::size_t(L)];
    // The first segment in key order that uses this image group supplies both ids. If there is
    // none, as for the first shot, a new figure id is taken and the segment id stays 1.
    int figureId = -1;
    int segmentId = 1;
    for (const auto& [key, frame] : layer.frames) {
        for (const Figure& figure : frame.figures) {
            for (const Segment& segment : figure.segments) {
                if (figureId < 0 && segment.imageGroupId == group.groupId) {
                    figureId = figure.id;
                    segmentId = segment.id;
                }
            }
        }
    }
    if (figureId < 0)
        figureId = m_hub.utilities->nextFigureId();
    // The whole figure list is replaced, so the key holds the capture's figure and nothing else.
    Frame& key = layer.frames[slot];
    key.figures = {buildImageSequenceFigure(figureId, segmentId, group.groupId, captureIndex,
                                            height, *m_hub.utilities)};

    m_hub.currentLayer = L;
    m_hub.playback().currentKey = slot;
    // The shot's still is picked alone: a segment picked before names a
    // figure that is not on this key.
    m_hub.selection().pickFigure(figureId, segmentId);
    // Covers a slot still without a usable thumbnail, for example when its file could not be
    // loaded above.
    const auto thumbnail = m_hub.thumbnails.find(slot);
    if (thumbnail == m_hub.thumbnails.end() || thumbnail->second.isNull())
        m_hub.updateThumbnail(slot);

    const int hold = std::max(record.holdFrames, 1);
    // Taken once the figure is on the key, so that redo brings back the filled key and not the
    // blank one.
    const LayerKeysSnapshot after = m_hub.keys().snapshotLayerKeys(L);
    Undo* undo = Undo::instance();
    // Keys were moved, so the entry carries the layer's keys together with the tracks, markers,
    // thumbnails and sound clips, before and after.
    if (m_pendingCapture.insertPending) {
        undo->addTimelineEdit(m_pendingCapture.keysBefore, m_pendingCapture.framesBefore,
                              after.keys, after.frames, L, m_pendingCapture.tracks,
                              m_hub.propKeyframes, true, m_pendingCapture.markers, m_hub.markers,
                              m_pendingCapture.thumbnails, m_hub.thumbnails, m_pendingCapture.sound,
                              m_hub.soundClips, true);
    } else {
        // The key the capture filled (an empty one, or none) comes back on
        // undo, so a fresh layer keeps its first key.
        LayerKeysSnapshot before = after;
        // Only this slot differs, so the earlier state is worked out from the later one. With keys
        // 0, 1, 2 and the shot on 2, a slot that had no key gives 0, 1. The position is computed
        // before the erase, which invalidates the iterator, and serves both lists because keys and
        // frames run in parallel.
        const auto it = std::find(before.keys.begin(), before.keys.end(), slot);
        const std::ptrdiff_t at = it - before.keys.begin();
        if (m_pendingCapture.slotHadKey) {
            before.frames[std::size_t(at)] = m_pendingCapture.slotKeyBefore;
        } else if (it != before.keys.end()) {
            before.keys.erase(it);
            before.frames.erase(before.frames.begin() + at);
        }
        undo->addTimelineEdit(before.keys, before.frames, after.keys, after.frames, L, {}, {},
                              false, {}, {}, {}, {}, {}, {}, false);
    }
    undo->attachImages(withoutCapturePixmaps(imagesBefore), withoutCapturePixmaps(m_hub.images),
                       groupsBefore, m_hub.imageGroups);
    // This changes the entry on top of the undo stack, so it has to follow addTimelineEdit. With
    // the camera at 5 and a hold of 2, the entry records 5 and 7.
    undo->patchTopEntry(cameraBefore, cameraBefore + hold);
    // Not before this point: the undo entry above still reads the pending state.
    clearPendingCapture();

    refreshCaptureViews();
    invalidateCaptureImages();
    updateCaptureImageCache();
    tellSceneFramesChanged();
    m_hub.redrawCanvasAndTimeline();
    m_hub.markModified();
    emit m_hub.asDirector().frameNumberChanged(slot);
    return true;
}

// Takes back what prepareStopMotionCapture did when no picture could be had, without adding an
// undo entry. Afterwards the playhead stands on the nearest key before the slot, or on the first
// key if none lies before it.
void StopMotionService::rollBackCaptureSlot(int slot) {
    const int L = ensureStopMotionLayer();
    Layer& layer = m_hub.layers[std::size_t(L)];
    layer.frames.erase(slot);
    m_hub.thumbnails.erase(slot);
    // The key at the slot was the blank one from prepare; the empty key it replaced returns in its
    // place.
    if (m_pendingCapture.slotHadKey)
        layer.frames[slot] = m_pendingCapture.slotKeyBefore;
    // The layer is not left without keys: if the blank was its only one, it starts over with an
    // empty key at frame 0.
    if (layer.frames.empty()) {
        Frame start;
        start.tweenType = m_hub.defaultInterpolation();
        layer.frames[0] = start;
    }
    // Room had been made, so the saved keys replace the layer's whole map, including anything the
    // steps above put there, and the scene data that was shifted goes back too.
    if (m_pendingCapture.insertPending && m_pendingCapture.hold > 0) {
        layer.frames.clear();
        for (std::size_t i = 0; i < m_pendingCapture.keysBefore.size(); ++i)
            layer.frames[m_pendingCapture.keysBefore[i]] = m_pendingCapture.framesBefore[i];
        m_hub.propKeyframes = m_pendingCapture.tracks;
        m_hub.soundClips = m_pendingCapture.sound;
        tellSoundClipsChanged();
        m_hub.markers = m_pendingCapture.markers;
        // This flag mirrors the marker list and must be set again whenever the list is replaced.
        m_hub.hasMarkers = !m_hub.markers.empty();
        m_hub.thumbnails = m_pendingCapture.thumbnails;
        invalidateCaptureImages();
    }
    clearPendingCapture();

    // lower_bound gives the first key at or after the slot, so the one before it lies strictly
    // earlier. With keys 0, 3, 6 and slot 6 the target is 3; with slot 0 there is no earlier key
    // and the target is 0.
    const auto below = layer.frames.lower_bound(slot);
    int target = -1;
    if (below != layer.frames.begin())
        target = std::prev(below)->first;
    else if (!layer.frames.empty())
        target = layer.frames.begin()->first;
    m_hub.playback().setFrameSelection({}, false);
    tellSceneFramesChanged();
    if (target >= 0) {
        m_hub.playback().currentKey = target;
        m_hub.setPlayheadFrame(target, true, false);
    }
    refreshCaptureViews();
    invalidateCaptureImages();
    m_hub.markModified();
}

// Does nothing during playback or while an interval shoot is running. Otherwise it walks back from
// the end to the last key that holds a figure, skipping empty ones: with figures on 0 and 1 and an
// empty key at 2, key 1 goes. Returns false when no key holds a figure.
bool StopMotionService::deleteLastCapture() {
    StopMotion* engine = StopMotionSession::instance()->stopMotion();
    if (m_hub.playback().playing || (engine->intervalMode && engine->intervalRunning))
        return false;
    const int L = ensureStopMotionLayer();
    Layer& layer = m_hub.layers[std::size_t(L)];
    int last = -1;
    for (auto it = layer.frames.rbegin(); it != layer.frames.rend() && last < 0; ++it)
        if (holdsFigure(it->second))
            last = it->first;
    if (last < 0)
        return false;
    deleteCaptureKey(last);
    return true;
}

// Follows each segment of the stop-motion group from its image index to the image row and compares
// the capture file name there. The first match in key order wins; -1 means no key shows the
// capture. It looks the layer and group up without creating them.
int StopMotionService::keyShowingCapture(const QString& fileName) const {
    const int L = stopMotionLayerIndex();
    const int groupRow = stopMotionImageGroupIndex();
    if (L < 0 || groupRow < 0 || fileName.isEmpty())
        return -1;
    const int groupId = m_hub.imageGroups[std::size_t(groupRow)].groupId;
    for (const auto& [slot, frame] : m_hub.layers[std::size_t(L)].frames)
        for (const Figure& figure : frame.figures)
            for (const Segment& segment : figure.segments) {
                if (segment.imageGroupId != groupId || segment.imageIndex < 0)
                    continue;
                const int row = captureImageRow(segment.imageIndex);
                if (row >= 0 && m_hub.images[std::size_t(row)].captureFileName == fileName)
                    return slot;
            }
    return -1;
}

// The user may have deleted the key before the failed write is reported. The message is shown
// either way, since the file is missing all the same.
void StopMotionService::withdrawCapture(const QString& fileName, const QString& folder) {
    const int slot = keyShowingCapture(fileName);
    if (slot >= 0)
        deleteCaptureKey(slot);
    m_hub.showTransientStatus(tr("The capture %1 could not be written to the folder %2; "
                                 "its frame was taken back.")
                                  .arg(fileName, QDir::toNativeSeparators(folder)),
                              8000);
}

// Removes one key as its own undo step and leaves the later keys where they are. The camera moves
// only if it stood beyond the removed key.
void StopMotionService::deleteCaptureKey(int last) {
    const int L = ensureStopMotionLayer();
    Layer& layer = m_hub.layers[std::size_t(L)];
    m_hub.currentLayer = L;
    StopMotionSession* session = StopMotionSession::instance();
    const int cameraBefore = session->cameraAt();
    const LayerKeysSnapshot before = m_hub.keys().snapshotLayerKeys(L);
    // Frame 0 is cleared through the director instead of being erased from the map.
    if (last != 0)
        layer.frames.erase(last);
    else
        m_hub.asDirector().clearLayer(L);
    m_hub.thumbnails.erase(last);
    const LayerKeysSnapshot after = m_hub.keys().snapshotLayerKeys(L);
    // The entry carries today's markers and thumbnails both ways, so its
    // undo can never wipe them.
    Undo* undo = Undo::instance();
    undo->addTimelineEdit(before.keys, before.frames, after.keys, after.frames, L, {}, {}, false,
                          m_hub.markers, m_hub.markers, m_hub.thumbnails, m_hub.thumbnails, {}, {},
                          false);
    int cameraAfter = cameraBefore;
    if (last < cameraBefore) {
        // Asked for after the key is gone, so the answer fits the shortened layer. The entry gets
        // both camera frames, and the camera itself is moved further down.
        cameraAfter = session->endCameraFrame();
        undo->patchTopEntry(cameraBefore, cameraAfter);
    }

    SelectionService& selection = m_hub.selection();
    selection.clearPick();
    // If the frame still has a key, that one stays current; otherwise the last remaining key
    // becomes current and selected.
    if (layer.hasFrame(last)) {
        m_hub.playback().currentKey = last;
        selection.selectedFrames = {last};
    } else if (!layer.frames.empty()) {
        m_hub.playback().currentKey = layer.frames.rbegin()->first;
        selection.selectedFrames = {layer.frames.rbegin()->first};
    }
    tellSceneFramesChanged();
    invalidateCaptureImages();
    updateCaptureImageCache();
    if (last < cameraBefore)
        session->placeCameraAt(cameraAfter);
    refreshCaptureViews();
    m_hub.redrawCanvasAndTimeline();
    m_hub.markModified();
}
