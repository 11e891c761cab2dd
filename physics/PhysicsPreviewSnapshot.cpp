/*
 * Copies the parts of the scene that a bake touches out of the Hub, writes them back, and records
 * the difference between such a copy and the present scene for undo. take and restore must cover
 * the same fields, or a restored scene would mix old and new state.
 */
#include "physics/PhysicsPreviewSnapshot.h"

#include "core/Hub.h"
#include "core/SceneNotices.h"
#include "core/Undo.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameService.h"
#include "core/frames/PlaybackService.h"

namespace {

// Appends in step, so keys[i] belongs to frames[i]; the caller passes empty vectors.
void splitKeys(const Layer& layer, std::vector<int>& keys, std::vector<Frame>& frames) {
    for (const auto& [key, frame] : layer.frames) {
        keys.push_back(key);
        frames.push_back(frame);
    }
}

} // namespace

PhysicsPreviewSnapshot PhysicsPreviewSnapshot::take(const Hub& hub) {
    PhysicsPreviewSnapshot snapshot;
    snapshot.layers = hub.layers;
    snapshot.propKeyframes = hub.propKeyframes;
    snapshot.soundClips = hub.soundClips;
    snapshot.markers = hub.markers;
    snapshot.thumbnails = hub.thumbnails;
    snapshot.currentFrame = hub.playback().currentKey;
    snapshot.frameSelection = hub.selection().selectedFrames;
    snapshot.modified = hub.modified;
    return snapshot;
}

void PhysicsPreviewSnapshot::restore(Hub& hub) const {
    hub.layers = layers;
    hub.propKeyframes = propKeyframes;
    hub.soundClips = soundClips;
    hub.markers = markers;
    // The snapshot does not store this flag, so it is derived from the restored markers.
    hub.hasMarkers = !markers.empty();
    hub.thumbnails = thumbnails;
    hub.playback().currentKey = currentFrame;
    hub.selection().selectedFrames = frameSelection;
    hub.modified = modified;
    // The notices follow once the fields above are back, so that listeners do not read a
    // half-restored scene.
    tellSceneFramesChanged();
    tellKeyCountChanged();
    tellOnionSkinsChanged();
    hub.redrawCanvasAndTimeline();
    hub.updateProperties();
    tellShowKey(hub.frames().keyIndexOf(hub.currentLayer, hub.playback().currentKey));
    tellSoundClipsChanged();
}

void recordBakeUndo(Hub& hub, const PhysicsPreviewSnapshot& before) {
    const size_t n = hub.layers.size();
    // Layers are paired by index, which needs equal counts on both sides.
    if (before.layers.size() != n || n == 0)
        return;
    Undo* undo = Undo::instance();
    for (size_t i = 0; i < n; ++i) {
        std::vector<int> keysBefore, keysAfter;
        std::vector<Frame> framesBefore, framesAfter;
        splitKeys(before.layers[i], keysBefore, framesBefore);
        splitKeys(hub.layers[i], keysAfter, framesAfter);
        // The scene tracks travel with the first layer's entry.
        const bool first = i == 0;
        undo->addTimelineEdit(std::move(keysBefore), std::move(framesBefore), std::move(keysAfter),
                              std::move(framesAfter), int(i), before.propKeyframes,
                              hub.propKeyframes, first, before.markers, hub.markers,
                              before.thumbnails, hub.thumbnails, before.soundClips, hub.soundClips,
                              first);
        // Links the entries of the layers into one step: three layers get LinkFirst, LinkInside
        // and LinkLast, two get LinkFirst and LinkLast. A single layer's entry needs no link.
        if (n > 1)
            undo->setTopEntryMode(first ? LinkFirst : i + 1 == n ? LinkLast : LinkInside);
    }
}
