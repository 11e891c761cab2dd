// The Director's side of the capture images: which capture each frame shows,
// and which capture pixmaps stay in memory around the playhead. The files
// stay in the capture folder; an image holds its pixmap only while wanted.
#include "core/Hub.h"

#include "core/ImageIds.h"
#include "core/SceneNotices.h"
#include "core/Undo.h"
#include "core/clips/ClipFrameResolution.h"
#include "core/frames/FrameService.h"
#include "core/frames/PlaybackService.h"
#include "model/Image.h"
#include "model/ImageGroup.h"
#include "model/ImageWorker.h"
#include "stopmotion/CaptureImageCache.h"
#include "stopmotion/CaptureStore.h"
#include "stopmotion/StopMotion.h"
#include "stopmotion/StopMotionProjectFiles.h"
#include "stopmotion/StopMotionSections.h"
#include "stopmotion/StopMotionService.h"
#include "stopmotion/StopMotionSession.h"

#include <QFileInfo>

#include <algorithm>
#include <cstdlib>

namespace {

// Groups are looked up by id because their rows can shift as the list changes. The result is a row
// in hub.imageGroups, -1 when no group has the id.
int imageGroupRowById(const Hub& hub, int id) {
    for (std::size_t i = 0; i < hub.imageGroups.size(); ++i) {
        if (hub.imageGroups[i].groupId == id)
            return int(i);
    }
    return -1;
}

CaptureImageCache& cache() {
    return StopMotionSession::instance()->imageCache();
}

} // namespace

// Turns an image id into its row in m_hub.images through the map m_imageRows. An entry counts only
// if its row still holds that id, so code that adds, removes or reorders images need not clear the
// map. A miss rebuilds the map once; an id no image has gives -1, and costs that rebuild on each
// call.
int StopMotionService::imageRow(int id) const {
    const auto held = [this, id](int row) {
        return row >= 0 && row < int(m_hub.images.size()) &&
               m_hub.images[std::size_t(row)].id == id;
    };
    const auto known = m_imageRows.find(id);
    if (known != m_imageRows.end() && held(known->second))
        return known->second;
    // Images were added, removed or reordered since: look them all up again.
    m_imageRows.clear();
    // emplace keeps the first entry, so of two images with the same id the lower row wins.
    for (std::size_t row = 0; row < m_hub.images.size(); ++row)
        m_imageRows.emplace(m_hub.images[row].id, int(row));
    const auto found = m_imageRows.find(id);
    return found != m_imageRows.end() && held(found->second) ? found->second : -1;
}

// Tries the remembered group id first, then takes the first group with an image that has a capture
// file name. An id is remembered rather than a row, so the answer survives a reordering of the
// groups.
int StopMotionService::stopMotionImageGroupIndex() const {
    if (m_stopMotionGroupId >= 0) {
        const int row = imageGroupRowById(m_hub, m_stopMotionGroupId);
        if (row >= 0)
            return row;
    }
    for (std::size_t g = 0; g < m_hub.imageGroups.size(); ++g) {
        for (const int id : m_hub.imageGroups[g].imageIds) {
            const int row = imageRow(id);
            if (row >= 0 && !m_hub.images[std::size_t(row)].captureFileName.isEmpty()) {
                // The method is const for its callers; the id found is stored only to spare the
                // next call the search.
                const_cast<StopMotionService*>(this)->m_stopMotionGroupId =
                    m_hub.imageGroups[g].groupId;
                return int(g);
            }
        }
    }
    return -1;
}

int StopMotionService::ensureStopMotionImageGroup() {
    const int found = stopMotionImageGroupIndex();
    if (found >= 0)
        return found;
    ImageGroup group;
    group.groupId = nextImageGroupId(m_hub.imageGroups);
    m_hub.imageGroups.push_back(group);
    // The new group is empty, so the search by contents in stopMotionImageGroupIndex cannot find
    // it. Without this id, the next call would add a second group.
    m_stopMotionGroupId = group.groupId;
    return int(m_hub.imageGroups.size()) - 1;
}

// Counts the ids listed in the group, whether or not an image exists for each. An index below this
// count can therefore still get -1 from captureImageRow.
int StopMotionService::stopMotionCaptureCount() const {
    const int group = stopMotionImageGroupIndex();
    return group < 0 ? 0 : int(m_hub.imageGroups[std::size_t(group)].imageIds.size());
}

// Goes from capture index to image id to row in m_hub.images. Gives -1 when there is no capture
// group, the index is out of range, or the image is gone or has no capture file name. The row
// holds only until the images change, so callers look it up afresh each time.
int StopMotionService::captureImageRow(int index) const {
    const int group = stopMotionImageGroupIndex();
    if (group < 0 || index < 0)
        return -1;
    const std::vector<int>& ids = m_hub.imageGroups[std::size_t(group)].imageIds;
    if (index >= int(ids.size()))
        return -1;
    const int row = imageRow(ids[std::size_t(index)]);
    return row >= 0 && !m_hub.images[std::size_t(row)].captureFileName.isEmpty() ? row : -1;
}

// Adds to the set without clearing it. For each layer it finds the key that applies at the frame
// and collects the captures named by that key's segments of the capture group.
void StopMotionService::captureIndicesAtFrame(int frame, std::set<int>& indices) const {
    const int group = stopMotionImageGroupIndex();
    if (group < 0)
        return;
    const ImageGroup& captures = m_hub.imageGroups[std::size_t(group)];
    const int count = int(captures.imageIds.size());
    for (int layer = 0; layer < int(m_hub.layers.size()); ++layer) {
        const KeyPosition at = m_hub.frames().findKeyForFrame(frame, layer, true);
        const auto& keys = m_hub.layers[std::size_t(layer)].frames;
        const auto key = keys.find(at.key);
        if (at.key < 0 || key == keys.end())
            continue;
        for (const Figure& figure : key->second.figures) {
            for (const Segment& segment : figure.segments) {
                if (segment.imageGroupId != captures.groupId)
                    continue;
                int index = segment.imageIndex;
                // A negative index means the segment picks its capture per frame, so the key alone
                // is not enough: the offset from the key decides which one shows.
                if (index < 0)
                    index =
                        resolveImageIndexAt(m_hub, at.key, at.offset, layer, figure.id, segment.id);
                // Out-of-range indices are dropped here, so what this adds is a valid position in
                // the group's list.
                if (index >= 0 && index < count)
                    indices.insert(index);
            }
        }
    }
}

QSet<QString> StopMotionService::captureFileNames() const {
    QSet<QString> names;
    for (const Image& image : m_hub.images) {
        if (!image.captureFileName.isEmpty())
            names.insert(image.captureFileName);
    }
    return names;
}

// Adds the names kept in undo and redo entries to those of the scene. A capture removed from the
// scene but still in an entry's imagesBefore counts as held, because undoing that entry brings its
// image back.
QSet<QString> StopMotionService::heldCaptureFileNames() const {
    QSet<QString> names = captureFileNames();
    const auto addFrom = [&names](const std::vector<Image>& images) {
        for (const Image& image : images) {
            if (!image.captureFileName.isEmpty())
                names.insert(image.captureFileName);
        }
    };
    const Undo* undo = Undo::instance();
    for (const auto* entries : {&undo->undoEntries(), &undo->redoEntries()}) {
        for (const UndoItem& item : *entries) {
            addFrom(item.imagesBefore);
            addFrom(item.imagesAfter);
        }
    }
    return names;
}

// Reads the capture on the calling thread. True means it has a pixmap on return; changed becomes
// true only when a new one was put in, so callers know which frames to redraw. It leaves
// m_loadedCaptures to the caller.
bool StopMotionService::loadCaptureImageNow(int index, bool* changed) {
    if (changed)
        *changed = false;
    const int row = captureImageRow(index);
    if (row < 0)
        return false;
    Image& image = m_hub.images[std::size_t(row)];
    const QString preferred = StopMotionSession::instance()->store().capturePath(
        cache().preferredFolderKind(), image.captureFileName);
    if (!image.pixmap.isNull()) {
        // A pixmap already held is good enough unless the preferred folder has a file for this
        // capture and the pixmap came from another path. Then it is read again, for example after
        // the preferred folder kind was switched.
        if (!QFileInfo::exists(preferred) || preferred == image.sourcePath)
            return true;
        image.clearPixmaps();
    }
    QString loadedFrom;
    const QPixmap pixmap = cache().loadCapturePixmap(image.captureFileName, &loadedFrom);
    if (pixmap.isNull())
        return false;
    image.pixmap = pixmap;
    image.resetDerived();
    // The path is what the check above compares next time. Without it, a capture with a file in
    // the preferred folder could be read again on each call.
    if (!loadedFrom.isEmpty())
        image.sourcePath = loadedFrom;
    if (changed)
        *changed = true;
    return true;
}

// True means the capture is in memory on return. An urgent one is read at once; for the others a
// loader is started, false is returned, and the pixmap arrives later through onCaptureImageLoaded.
bool StopMotionService::requestCaptureImage(int index, bool urgent, bool* changed) {
    if (changed)
        *changed = false;
    const int row = captureImageRow(index);
    if (row < 0)
        return false;
    const Image& image = m_hub.images[std::size_t(row)];
    if (!image.pixmap.isNull()) {
        const QString preferred = StopMotionSession::instance()->store().capturePath(
            cache().preferredFolderKind(), image.captureFileName);
        if (!QFileInfo::exists(preferred) || preferred == image.sourcePath)
            return true;
    }
    // This comes before the urgent case: a capture already being loaded is not read twice, even
    // when the playhead shows it. onCaptureImageLoaded then has the picture redrawn.
    if (hasCaptureImageLoader(index))
        return false;
    if (urgent)
        return loadCaptureImageNow(index, changed);
    startCaptureImageLoader(index);
    return false;
}

void StopMotionService::startCaptureImageLoader(int index) {
    if (hasCaptureImageLoader(index))
        return;
    // The loader reads the live-view copies on its own thread.
    StopMotionSession::instance()->stopMotion()->waitForPendingWrites();
    const int row = captureImageRow(index);
    if (row < 0)
        return;
    QStringList paths = cache().candidatePaths(m_hub.images[std::size_t(row)].captureFileName);
    if (paths.isEmpty())
        return;
    // The worker gets the index and a list of paths, nothing that points into m_hub.images, so the
    // scene may change while it reads.
    auto* worker = new ImageWorker(index, std::move(paths));
    const quint64 generation = m_loaderGeneration;
    // With this as the context object, the lambda runs on the service's thread, where images may
    // be changed. The generation is captured by value, to be compared on arrival.
    connect(worker, &ImageWorker::imageReady, this,
            [this, generation](int captureIndex, const QImage& image, const QString& path) {
                onCaptureImageLoaded(generation, captureIndex, image, path);
            });
    // cancelCaptureImageLoaders leaves this connection in place, so a cancelled worker still takes
    // itself out of m_runningLoaders and is deleted once its thread has ended. m_captureLoaders,
    // by contrast, lists only loaders whose result is still wanted.
    connect(worker, &QThread::finished, this, [this, worker] {
        m_runningLoaders.erase(worker);
        worker->deleteLater();
    });
    m_captureLoaders[index] = worker;
    m_runningLoaders.insert(worker);
    worker->start(QThread::InheritPriority);
}

void StopMotionService::onCaptureImageLoaded(quint64 generation, int index, const QImage& image,
                                             const QString& loadedPath) {
    // The scene may have changed since this loader started.
    if (generation != m_loaderGeneration)
        return;
    // The entry goes even when the read failed. The index is then neither loading nor loaded, so a
    // later cache update can request it again.
    m_captureLoaders.erase(index);
    if (image.isNull())
        return;
    const int row = captureImageRow(index);
    if (row < 0)
        return;
    Image& target = m_hub.images[std::size_t(row)];
    // The worker delivers a QImage, and the pixmap is made here because QPixmap belongs on the GUI
    // thread.
    target.pixmap = QPixmap::fromImage(image);
    target.resetDerived();
    if (!loadedPath.isEmpty())
        target.sourcePath = loadedPath;
    m_loadedCaptures.insert(index);
    invalidateFramesShowingCaptures({index});
    // The playhead may have landed on this capture while it loaded: the
    // canvas drew the frame without it.
    const PlaybackService& playback = m_hub.playback();
    std::set<int> shown;
    // During playback the picture on screen is displayedFrame, otherwise the frame at the
    // playhead.
    captureIndicesAtFrame(playback.playing ? playback.displayedFrame : playback.playhead, shown);
    if (shown.count(index))
        tellPictureChanged();
}

// Threads are not stopped; they run to their end and their results are ignored. Disconnecting does
// not recall a delivery already queued, which is what the counter is for: a loader started at
// generation 4 that reports when the counter is 5 returns before it can erase the entry of a newer
// loader for the same index.
void StopMotionService::cancelCaptureImageLoaders() {
    ++m_loaderGeneration;
    for (const auto& [index, worker] : m_captureLoaders)
        disconnect(worker, &ImageWorker::imageReady, this, nullptr);
    m_captureLoaders.clear();
}

// True only if a pixmap was dropped. The file name stays, so the capture can be loaded again.
// m_loadedCaptures is not touched here; callers remove the index themselves.
bool StopMotionService::unloadCaptureImage(int index) {
    const int row = captureImageRow(index);
    if (row < 0)
        return false;
    Image& image = m_hub.images[std::size_t(row)];
    // An image that cannot be read back from the capture folder stays.
    if (image.pixmap.isNull() || !cache().hasImageFile(image.captureFileName))
        return false;
    image.clearPixmaps();
    return true;
}

// Brings the pixmaps in memory in line with the playhead. The captures shown there and the cache's
// window around them form the wanted set; others are unloaded, missing ones requested, and the
// frames affected are told once at the end.
void StopMotionService::updateCaptureImageCache() {
    const int count = stopMotionCaptureCount();
    if (count < 1) {
        m_loadedCaptures.clear();
        captureImagesStale = false;
        return;
    }
    std::set<int> shown;
    captureIndicesAtFrame(m_hub.playback().playhead, shown);
    // The set is sorted, so rbegin is the highest index: with captures 3 and 7 shown, the cache
    // gets 7. When none is shown, this step leaves its position alone.
    if (!shown.empty())
        cache().setHighestCaptureIndex(*shown.rbegin());
    std::set<int> wanted = cache().wantedCaptureIndices(count, m_hub.playback().playing);
    wanted.insert(shown.begin(), shown.end());
    std::set<int> changed;
    // What the playhead shows is loaded now, the rest on loader threads.
    const auto request = [&](int index) {
        bool updated = false;
        // Only captures ready now are recorded. One handed to a loader is recorded by
        // onCaptureImageLoaded when it arrives.
        if (requestCaptureImage(index, shown.count(index) > 0, &updated))
            m_loadedCaptures.insert(index);
        if (updated)
            changed.insert(index);
    };
    // After an invalidation m_loadedCaptures says nothing about which images hold pixmaps, so this
    // pass walks every capture index. The other branch needs only the difference between loaded
    // and wanted.
    if (captureImagesStale) {
        captureImagesStale = false;
        m_loadedCaptures.clear();
        for (int i = 0; i < count; ++i) {
            if (wanted.count(i))
                request(i);
            else if (unloadCaptureImage(i))
                changed.insert(i);
        }
    } else {
        for (auto it = m_loadedCaptures.begin(); it != m_loadedCaptures.end();) {
            if (wanted.count(*it) || hasCaptureImageLoader(*it)) {
                ++it;
                continue;
            }
            if (unloadCaptureImage(*it))
                changed.insert(*it);
            // The index goes even if the image kept its pixmap for want of a file to read it back
            // from.
            it = m_loadedCaptures.erase(it);
        }
        for (const int index : wanted) {
            if (index >= 0 && index < count && !m_loadedCaptures.count(index))
                request(index);
        }
    }
    invalidateFramesShowingCaptures(changed);
}

// Loads and unloads nothing itself: the next updateCaptureImageCache makes the full pass. To be
// called when capture indices may have come to mean other images.
void StopMotionService::invalidateCaptureImages() {
    cancelCaptureImageLoaders();
    captureImagesStale = true;
    // The indices held may be another scene's: a frame drawn before the next
    // update (a thumbnail of an opened or imported key) loads its own.
    m_loadedCaptures.clear();
    m_captureKeys.valid = false;
    // Another scene may use the remembered group id for something else.
    m_stopMotionGroupId = -1;
}

void StopMotionService::reloadCaptureImages() {
    // Must run before the set is cleared, since the set says what to unload. With the pixmaps
    // gone, the update below has to read the files again. The remembered group and the key table
    // stay, as the scene is the same.
    for (const int index : m_loadedCaptures)
        unloadCaptureImage(index);
    m_loadedCaptures.clear();
    cancelCaptureImageLoaders();
    captureImagesStale = true;
    updateCaptureImageCache();
    tellSceneFramesChanged();
    m_hub.redrawCanvasAndTimeline();
}

// Makes one frame's captures ready without moving the playhead. It reads on the calling thread, so
// the frame can be drawn right after, and then trims what such calls pile up.
void StopMotionService::loadCaptureImagesForFrame(int frame) {
    if (stopMotionCaptureCount() < 1)
        return;
    std::set<int> shown;
    captureIndicesAtFrame(frame, shown);
    if (shown.empty() || std::all_of(shown.begin(), shown.end(),
                                     [this](int i) { return m_loadedCaptures.count(i); }))
        return;
    const int focus = *shown.rbegin();
    std::set<int> changed;
    for (const int index : shown) {
        if (m_loadedCaptures.count(index))
            continue;
        bool updated = false;
        if (loadCaptureImageNow(index, &updated))
            m_loadedCaptures.insert(index);
        if (updated)
            changed.insert(index);
    }
    const CaptureImageCache& windows = cache();
    // Room for the window on both sides plus the centre: windows of 5 and 3 would give (5 + 3) * 2
    // + 1 = 17. It is raised to the number shown, so a frame with more captures than that keeps
    // them all.
    const std::size_t limit = std::max<std::size_t>(
        std::size_t(windows.neighbourWindow + windows.edgeWindow) * 2 + 1, shown.size());
    while (m_loadedCaptures.size() > limit) {
        int farthest = -1;
        for (const int index : m_loadedCaptures) {
            // Captures this frame shows are not candidates. On a tie the lower index goes first,
            // as the set runs upwards and the comparison is strict: with the focus at 10, 4 is
            // picked before 16.
            if (!shown.count(index) &&
                (farthest < 0 || std::abs(index - focus) > std::abs(farthest - focus)))
                farthest = index;
        }
        if (farthest < 0)
            break;
        if (unloadCaptureImage(farthest))
            changed.insert(farthest);
        // Erased whether or not the pixmap could be dropped, so the set shrinks each round and the
        // loop ends.
        m_loadedCaptures.erase(farthest);
    }
    invalidateFramesShowingCaptures(changed);
}

namespace {

std::size_t keyCount(const Hub& hub) {
    std::size_t keys = 0;
    for (const Layer& layer : hub.layers)
        keys += layer.frames.size();
    return keys;
}

// The capture indices a key's segments of the group name; -1 for one that
// picks its capture per frame.
template <typename Visit> void visitCaptureSegments(const Frame& frame, int groupId, Visit visit) {
    for (const Figure& figure : frame.figures)
        for (const Segment& segment : figure.segments)
            if (segment.imageGroupId == groupId)
                visit(segment.imageIndex < 0 ? -1 : segment.imageIndex);
}

} // namespace

// A cheap test by group, layer count and total key count. An edit that leaves the counts alone,
// such as moving a key, passes it; entries that no longer fit are found one by one in
// invalidateFramesShowingCaptures.
bool StopMotionService::captureKeyTableHolds(int groupId) const {
    return m_captureKeys.valid && m_captureKeys.groupId == groupId &&
           m_captureKeys.layers == m_hub.layers.size() && m_captureKeys.keys == keyCount(m_hub);
}

void StopMotionService::rebuildCaptureKeyTable(int groupId) {
    m_captureKeys = CaptureKeyTable();
    m_captureKeys.groupId = groupId;
    m_captureKeys.layers = m_hub.layers.size();
    m_captureKeys.keys = keyCount(m_hub);
    for (int layer = 0; layer < int(m_hub.layers.size()); ++layer) {
        for (const auto& [key, frame] : m_hub.layers[std::size_t(layer)].frames) {
            // The set gives a key one entry per capture: segments naming 2, 2 and 5 put it once
            // under 2 and once under 5.
            std::set<int> shown;
            visitCaptureSegments(frame, groupId, [&](int index) { shown.insert(index); });
            for (const int index : shown) {
                if (index < 0)
                    m_captureKeys.anyCapture.emplace_back(layer, key);
                else
                    m_captureKeys.byCapture[index].emplace_back(layer, key);
            }
        }
    }
    m_captureKeys.valid = true;
}

// Turns captures into the keys that show them and announces each key once. It works from the key
// table, which spares a walk through all keys for each capture loaded, and rebuilds the table when
// it proves out of date.
void StopMotionService::invalidateFramesShowingCaptures(const std::set<int>& indices) {
    const int group = stopMotionImageGroupIndex();
    if (indices.empty() || group < 0)
        return;
    const int groupId = m_hub.imageGroups[std::size_t(group)].groupId;
    // A key still shows the capture the table has it under.
    const auto holds = [&](const std::pair<int, int>& entry, int index) {
        // The table may have been built before layers were removed.
        if (entry.first >= int(m_hub.layers.size()))
            return false;
        const auto& frames = m_hub.layers[std::size_t(entry.first)].frames;
        const auto key = frames.find(entry.second);
        bool found = false;
        if (key != frames.end())
            visitCaptureSegments(key->second, groupId, [&](int shown) { found |= shown == index; });
        return found;
    };
    // (layer, key) of each key still showing one of the captures.
    std::vector<std::pair<int, int>> keys;
    const auto collect = [&]() {
        // A first attempt may have stopped halfway, leaving part of a list behind.
        keys.clear();
        const auto add = [&](const std::pair<int, int>& entry, int index) {
            if (!holds(entry, index))
                return false;
            if (std::find(keys.begin(), keys.end(), entry) == keys.end())
                keys.push_back(entry);
            return true;
        };
        // Keys that pick their capture per frame are included whatever the indices are, since the
        // table cannot tell which captures they show.
        for (const auto& entry : m_captureKeys.anyCapture)
            if (!add(entry, -1))
                return false;
        for (const int index : indices) {
            const auto found = m_captureKeys.byCapture.find(index);
            if (found == m_captureKeys.byCapture.end())
                continue;
            for (const auto& entry : found->second)
                if (!add(entry, index))
                    return false;
        }
        return true;
    };
    // One stale entry is enough to rebuild. The second collect needs no check, because a table
    // just built from the scene matches it.
    if (!captureKeyTableHolds(groupId) || !collect()) {
        rebuildCaptureKeyTable(groupId);
        collect();
    }
    for (const auto& [layer, key] : keys)
        tellKeyContentChanged(layer, key);
}

void StopMotionService::prepareStopMotionFrame(int frame) {
    loadCaptureImagesForFrame(frame);
    ensureLinkedImagesForFrame(frame);
}

// Empty for a project not saved yet; otherwise the path ends in a slash, which captureFilePath
// relies on. A temporary bound folder is passed over in favour of the one that goes with the
// project's path.
QString StopMotionService::captureFolder() const {
    // A saved project's captures are in its own folder unless the session
    // kept another one (a copy that failed).
    const QString bound = StopMotionSession::instance()->captureFolder();
    const QString project = m_projectFiles.getProjectPath();
    const bool saved = !project.isEmpty() && project != QLatin1String("Untitled");
    if (!saved)
        return {};
    if (bound.isEmpty() || StopMotionSession::isTempCaptureFolder(bound))
        return stopMotionFolderFor(project) + QLatin1Char('/');
    return bound + QLatin1Char('/');
}

// Only composes the path, with kind choosing the subfolder; whether the file exists is for the
// caller to test.
QString StopMotionService::captureFilePath(const QString& fileName, int kind) const {
    const QString folder = captureFolder();
    if (folder.isEmpty())
        return {};
    return folder + CaptureStore::subfolderName(kind) + QLatin1Char('/') + fileName;
}
