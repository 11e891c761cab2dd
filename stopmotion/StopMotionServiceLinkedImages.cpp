// Which images linked to files hold their pixmaps: the playhead's
// neighbourhood and the frame being rendered, so that a long imported
// sequence never sits in memory whole.
#include "core/Hub.h"
#include "core/SceneNotices.h"
#include "core/clips/ClipFrameResolution.h"
#include "core/frames/FrameService.h"
#include "core/frames/KeyLookup.h"
#include "core/frames/PlaybackService.h"
#include "stopmotion/StopMotionService.h"

#include <QHash>

#include <cstdlib>

namespace {

constexpr int minLoadedImages = 31;
constexpr int neighbourFrames = 5;
// Taken at both ends, so a sequence of up to 20 images loads whole; of 25, places 0 to 9 and 15 to
// 24.
constexpr int sequenceEnds = 10;

// Loads the image unless it holds a pixmap; true when it holds one after.
bool holdPixmap(Image& image, bool& loadedNow) {
    loadedNow = false;
    if (!image.pixmap.isNull())
        return true;
    // A failed load gives false for both, so the id stays out of the loaded set and a later pass
    // tries again.
    loadedNow = image.loadLinkedFile();
    return loadedNow;
}

// A file that disappeared keeps the pixmap it still holds.
bool dropPixmap(Image* image) {
    if (!image || image->pixmap.isNull() || !image->hasLinkedFile())
        return false;
    image->clearPixmaps();
    return true;
}

} // namespace

// Adds to ids without clearing it, so refreshLinkedImageCache can gather several frames in one
// set. A negative frame adds nothing, which lets it step back past frame 0 unchecked.
void StopMotionService::collectLinkedImageIdsAt(int frame, std::unordered_set<int>& ids) const {
    if (frame < 0)
        return;
    const Hub& hub = m_hub;
    QHash<int, const ImageGroup*> groups;
    for (const ImageGroup& group : hub.imageGroups)
        groups.insert(group.groupId, &group);
    for (int l = 0; l < int(hub.layers.size()); ++l) {
        const Layer& layer = hub.layers[std::size_t(l)];
        const KeyPosition position = findKeyInLayer(layer, frame, true);
        const auto key = layer.frames.find(position.key);
        if (position.key < 0 || key == layer.frames.end())
            continue;
        for (const Figure& figure : key->second.figures)
            for (const Segment& segment : figure.segments) {
                const ImageGroup* group =
                    segment.imageGroupId >= 0 ? groups.value(segment.imageGroupId) : nullptr;
                if (!group)
                    continue;
                int index = segment.imageIndex;
                // A segment without an index of its own gets it resolved for this key and offset.
                // The range check below covers both an unresolved index and one past the group's
                // end.
                if (index < 0)
                    index = resolveImageIndexAt(hub, position.key, position.offset, l, figure.id,
                                                segment.id);
                if (index < 0 || index >= int(group->imageIds.size()))
                    continue;
                const int id = group->imageIds[std::size_t(index)];
                if (linkedImage(id))
                    ids.insert(id);
            }
    }
}

void StopMotionService::ensureLinkedImagesForFrame(int frame) {
    std::unordered_set<int> wanted;
    collectLinkedImageIdsAt(frame, wanted);
    if (wanted.empty())
        return;
    bool changed = false;
    for (int id : wanted) {
        Image* image = linkedImage(id);
        // The set is believed without a look at the pixmap: code that drops a pixmap has to take
        // the id out too, or the image is not loaded again here.
        if (loadedLinkedImageIds.contains(id) || !image)
            continue;
        bool loadedNow = false;
        if (holdPixmap(*image, loadedNow))
            loadedLinkedImageIds.insert(id);
        changed |= loadedNow;
    }
    // With 4 images wanted the limit is 31, with 40 it is 40, so the frame being rendered never
    // pushes out its own images.
    const std::size_t limit = std::max<std::size_t>(minLoadedImages, wanted.size());
    // Distance is counted between ids, not frames, from whichever wanted id the set yields first.
    // With reference 100 and 60, 98 and 130 loaded but not wanted, 60 goes first at distance 40.
    const int reference = *wanted.begin();
    while (loadedLinkedImageIds.size() > limit) {
        int victim = -1;
        int farthest = -1;
        for (int id : loadedLinkedImageIds) {
            const int distance = std::abs(id - reference);
            if (!wanted.contains(id) && distance > farthest) {
                farthest = distance;
                victim = id;
            }
        }
        if (victim < 0)
            break;
        changed |= dropPixmap(linkedImage(victim));
        // Erased even when dropPixmap kept the pixmap of a file that is gone; otherwise the same
        // victim would be picked for ever.
        loadedLinkedImageIds.erase(victim);
    }
    if (changed)
        tellKeyContentChanged(-1, frame);
}

void StopMotionService::markLinkedImageCacheDirty() {
    linkedImageCacheDirty = true;
}

// Leaves loadedLinkedImageIds alone, so it can be called while that set is walked; the caller
// updates the set.
bool StopMotionService::releaseLinkedImagePixmap(int imageId) {
    for (Image& image : m_hub.images)
        if (image.id == imageId)
            return image.linkedExternal && dropPixmap(&image);
    return false;
}

// Null both for an unknown id and for an image that isn't linked. The pointer leads into the hub's
// images and lasts only until that vector changes.
Image* StopMotionService::linkedImage(int id) const {
    const int row = imageRow(id);
    Image* image = row < 0 ? nullptr : &m_hub.images[std::size_t(row)];
    return image && image->linkedExternal ? image : nullptr;
}

void StopMotionService::refreshLinkedImageCache() {
    // Captures are the capture cache's; a scene of thousands of them costs
    // this nothing on a playhead step.
    const int captureGroup = stopMotionImageGroupIndex();
    std::unordered_set<int> inUse;
    std::vector<std::vector<int>> sequences;
    for (int g = 0; g < int(m_hub.imageGroups.size()); ++g) {
        if (g == captureGroup)
            continue;
        std::vector<int> sequence;
        for (int id : m_hub.imageGroups[std::size_t(g)].imageIds)
            if (linkedImage(id)) {
                inUse.insert(id);
                sequence.push_back(id);
            }
        if (!sequence.empty())
            sequences.push_back(std::move(sequence));
    }
    linkedImageCacheDirty = false;
    if (inUse.empty()) {
        if (loadedLinkedImageIds.empty())
            return;
        for (int id : loadedLinkedImageIds)
            releaseLinkedImagePixmap(id);
        loadedLinkedImageIds.clear();
        for (Image& image : m_hub.images)
            if (image.linkedExternal)
                image.clearPixmaps();
        return;
    }

    const PlaybackService& playback = m_hub.playback();
    const int playhead = playback.playhead;
    std::unordered_set<int> atPlayhead;
    collectLinkedImageIdsAt(playhead, atPlayhead);
    // A copy: atPlayhead has to stay the playhead's own images, since the windows below are
    // centred on them.
    std::unordered_set<int> wanted = atPlayhead;
    for (int step = 1; step <= neighbourFrames; ++step) {
        collectLinkedImageIdsAt(playhead + step, wanted);
        // Playing, nothing behind the playhead is wanted again soon.
        if (!playback.playing)
            collectLinkedImageIdsAt(playhead - step, wanted);
    }
    if (!playback.playing)
        for (const std::vector<int>& sequence : sequences) {
            const int size = int(sequence.size());
            for (int p = 0; p < size; ++p) {
                // With 200 images and the playhead on place 50, this and the window below give 0
                // to 9, 45 to 55 and 190 to 199: 31 images.
                if (p < sequenceEnds || p >= size - sequenceEnds)
                    wanted.insert(sequence[std::size_t(p)]);
                if (!atPlayhead.contains(sequence[std::size_t(p)]))
                    continue;
                for (int q = std::max(p - neighbourFrames, 0);
                     q <= std::min(p + neighbourFrames, size - 1); ++q)
                    wanted.insert(sequence[std::size_t(q)]);
            }
        }

    bool changed = false;
    std::unordered_set<int> loaded;
    // Dropping comes before loading, so that memory need not hold the old and the new
    // neighbourhood together.
    for (int id : loadedLinkedImageIds)
        if (!(wanted.contains(id) && inUse.contains(id)))
            changed |= dropPixmap(linkedImage(id));
    for (int id : wanted) {
        Image* image = linkedImage(id);
        if (!inUse.contains(id) || !image)
            continue;
        bool loadedNow = false;
        if (holdPixmap(*image, loadedNow))
            loaded.insert(id);
        changed |= loadedNow;
    }
    // Only wanted images that hold a pixmap now are kept in the set; failed loads are tried again
    // at the next refresh.
    loadedLinkedImageIds = std::move(loaded);
    if (changed)
        tellSceneFramesChanged();
}
