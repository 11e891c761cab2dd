#include "physics/PhysicsPreviewSnapshot.h"

#include "core/Hub.h"
#include "core/SceneNotices.h"
#include "core/Undo.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameService.h"
#include "core/frames/PlaybackService.h"

namespace {

void splitKeys(const Layer& layer, std::vector<int>& keys, std::vector<Frame>& frames) {
    for (const auto& [key, frame] : layer.frames) {
        keys.push_back(key);
        frames.push_back(frame);
    }
}

} // namespace

PhysicsPreviewSnapshot PhysicsPreviewSnapshot::take(const Hub& director) {
    PhysicsPreviewSnapshot snapshot;
    snapshot.layers = director.layers;
    snapshot.propKeyframes = director.propKeyframes;
    snapshot.soundClips = director.soundClips;
    snapshot.markers = director.markers;
    snapshot.thumbnails = director.thumbnails;
    snapshot.currentFrame = director.playback().currentKey;
    snapshot.frameSelection = director.selection().selectedFrames;
    snapshot.modified = director.modified;
    return snapshot;
}

void PhysicsPreviewSnapshot::restore(Hub& director) const {
    director.layers = layers;
    director.propKeyframes = propKeyframes;
    director.soundClips = soundClips;
    director.markers = markers;
    director.hasMarkers = !markers.empty();
    director.thumbnails = thumbnails;
    director.playback().currentKey = currentFrame;
    director.selection().selectedFrames = frameSelection;
    director.modified = modified;
    director.frames().invalidateCaches();
    tellKeyCountChanged();
    tellOnionSkinsChanged();
    director.updateViewer(false);
    director.updateProperties();
    tellShowKey(
        director.frames().keyIndexOf(director.currentLayer, director.playback().currentKey));
    tellSoundClipsChanged();
}

void recordBakeUndo(Hub& director, const PhysicsPreviewSnapshot& before) {
    const size_t n = director.layers.size();
    if (before.layers.size() != n || n == 0)
        return;
    Undo* undo = Undo::instance();
    for (size_t i = 0; i < n; ++i) {
        std::vector<int> keysBefore, keysAfter;
        std::vector<Frame> framesBefore, framesAfter;
        splitKeys(before.layers[i], keysBefore, framesBefore);
        splitKeys(director.layers[i], keysAfter, framesAfter);
        // The scene tracks travel with the first layer's entry.
        const bool first = i == 0;
        undo->addTimelineEdit(std::move(keysBefore), std::move(framesBefore), std::move(keysAfter),
                              std::move(framesAfter), int(i), before.propKeyframes,
                              director.propKeyframes, first, before.markers, director.markers,
                              before.thumbnails, director.thumbnails, before.soundClips,
                              director.soundClips, first);
        if (n > 1)
            undo->setTopEntryMode(first ? LinkFirst : i + 1 == n ? LinkLast : LinkInside);
    }
}
