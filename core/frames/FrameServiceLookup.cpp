// Key lookup and the in-betweens: which key holds a frame, building,
// caching and dropping the frames and their shapes, and shifting keys,
// thumbnails and markers along the timeline.
#include "core/Hub.h"

#include "core/Commands.h"
#include "core/DirectorWindow.h"
#include "core/MotionServices.h"
#include "core/PhysicsServices.h"
#include "core/SceneNotices.h"
#include "core/Undo.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameService.h"
#include "core/frames/FxClipResolve.h"
#include "core/frames/Interpolation.h"
#include "core/frames/PlaybackService.h"
#include "core/frames/TrackKeys.h"
#include "core/frames/Wiggle.h"
#include "geometry/Utilities.h"
#include "model/GlobalConstants.h"
#include "settings/SceneDefaults.h"
#include "settings/SettingsStore.h"
#include "widgets/DeferredIcon.h"

#include <QAction>

#include <algorithm>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <set>

namespace {

// The cost of a cached frame: its records and what makes up their bulk, the
// drawing strokes with their cubics and holes, so that the budget holds for
// heavy drawings.
std::int64_t frameCacheCost(const Frame& frame) {
    // An estimate built from element counts, not from allocated capacity. Storing and dropping an
    // entry both measure with this function, so the byte total returns to its earlier value as
    // long as the cached frame has not changed in between.
    std::int64_t cost = sizeof(Frame);
    for (const Figure& figure : frame.figures) {
        cost += std::int64_t(sizeof(Figure) + figure.polyfills.size() * sizeof(Polyfill));
        for (const Segment& segment : figure.segments) {
            cost += std::int64_t(sizeof(Segment));
            for (const DrawingStroke& stroke : segment.drawingStrokes) {
                std::size_t cubics = stroke.cubics.size();
                for (const auto& hole : stroke.holes)
                    cubics += hole.size();
                cost += std::int64_t(sizeof(DrawingStroke) + cubics * sizeof(ThickCubic));
            }
        }
    }
    return cost;
}

// A copy of the frame, written over the one the cache dropped for the same
// frame and layer while it waits to be freed: its figures, segments and
// strokes, mostly of the same shapes, keep their room, so the copy takes
// little memory anew and the dropped frame frees little.
Frame copyOverRetired(std::map<std::pair<int, int>, Frame>& retired, std::pair<int, int> place,
                      const Frame& frame) {
    // Extracting takes the frame out of the retired map, so its room is reused once and the idle
    // step no longer has it to free.
    auto dropped = retired.extract(place);
    if (dropped.empty())
        return frame;
    Frame copy = std::move(dropped.mapped());
    // Assignment replaces all the old content; what survives from the retired frame is the
    // capacity of its containers.
    copy = frame;
    return copy;
}

} // namespace

// The window brings the settings with it, so it must be stored before the defaults are read. A
// scene that already has background keys is left as it is; otherwise the key at frame 0 of each
// layer that has one takes the preset tween type.
void FrameService::setMainWindow(DirectorWindow* window) {
    m_hub.mainWindow = window;
    if (!m_hub.propKeyframes.backgroundKeys.empty())
        return;
    // The first scene was built before the settings could be read.
    ensureInitialBackgroundKey();
    const int preset = m_hub.defaultInterpolation();
    for (Layer& layer : m_hub.layers) {
        if (const auto key = layer.frames.find(0); key != layer.frames.end())
            key->second.tweenType = preset;
    }
}

// Null until setMainWindow has been given a window, so callers must test the result.
SettingsStore* FrameService::settingsStore() const {
    return m_hub.mainWindow ? &m_hub.mainWindow->settings() : nullptr;
}

// Makes sure that the earliest keyed frame carries both a background and a camera key. If the
// first keyed frame is 12 and it has both, nothing is written; if it has just one of them, frame 0
// receives both.
void FrameService::ensureInitialBackgroundKey() {
    PropKeyframes& tracks = m_hub.propKeyframes;
    const std::set<int> keyed = tracks.keyedFrames();
    if (!keyed.empty()) {
        const int first = *keyed.begin();
        if (tracks.hasBackgroundKey(first) && tracks.hasCameraKey(first))
            return;
    }
    // A key written at 0 becomes the earliest, so frame 0 gets both tracks
    // at once: a second call then finds nothing to write.
    if (!tracks.hasBackgroundKey(0))
        tracks.backgroundKeyAt(0).paint = m_hub.defaultCanvasBackground();
    if (!tracks.hasCameraKey(0)) {
        CameraKey& camera = tracks.cameraKeyAt(0);
        camera.offsetX = 0.0;
        camera.offsetY = 0.0;
        camera.scale = 1.0;
        camera.rotation = 0.0;
    }
}

// Keeps the raw answer of the lookup, with a default position for a bad layer index;
// resolveKeyForFrame is the variant that always names a usable key number.
KeyPosition FrameService::findKeyForFrame(int totalFrame, int layerIndex, bool skipClipOnly) const {
    if (layerIndex < 0 || layerIndex >= int(m_hub.layers.size()))
        return {};
    return findKeyInLayer(m_hub.layers[std::size_t(layerIndex)], totalFrame, skipClipOnly);
}

// Never answers -1: the layer index is clamped, and a frame without a governing key falls back to
// key 0 with offset 0, even if the layer has no key there.
KeyPosition FrameService::resolveKeyForFrame(int totalFrame, int layerIndex) const {
    if (m_hub.layers.empty())
        return {0, 0};
    const Layer& layer =
        m_hub.layers[std::size_t(std::clamp(layerIndex, 0, int(m_hub.layers.size()) - 1))];
    if (layer.frames.empty())
        return {0, 0};
    // Frame 0 maps to the layer's first key wherever that lies, so a layer starting at 5 answers
    // key 5 with offset 0.
    if (totalFrame == 0)
        return {layer.frames.begin()->first, 0};
    const KeyPosition found = findKeyInLayer(layer, totalFrame, true);
    return found.key == -1 ? KeyPosition{0, 0} : found;
}

KeyPosition FrameService::resolveKeyOnCurrentLayer(int totalFrame) const {
    return resolveKeyForFrame(totalFrame, m_hub.currentLayer);
}

// Clip-only keys are skipped in the lookup, so a frame holding one counts as part of the tween
// that runs through it: with a full key at 0 and a clip-only key at 4, frame 4 is a tween frame.
bool FrameService::isTweenFrame(int totalFrame, int layerIndex) const {
    if (!m_hub.isValidLayer(layerIndex) || m_hub.layers[std::size_t(layerIndex)].frames.empty())
        return false;
    const KeyPosition found =
        findKeyInLayer(m_hub.layers[std::size_t(layerIndex)], totalFrame, true);
    return found.key >= 0 && found.offset > 0;
}

bool FrameService::isClipOnlyChangeKey(int layerIndex, int frame) const {
    const Frame* key = keyAt(m_hub.layers, layerIndex, frame);
    return key && key->clipOnlyChange;
}

bool FrameService::hasClipOnlyChangeKeys() const {
    return std::any_of(m_hub.layers.begin(), m_hub.layers.end(), [](const Layer& layer) {
        return std::any_of(layer.frames.begin(), layer.frames.end(),
                           [](const auto& key) { return key.second.clipOnlyChange; });
    });
}

int FrameService::cameraKeyAtOrBefore(int totalFrame) const {
    return keyAtOrBefore(m_hub.propKeyframes.cameraKeys, totalFrame);
}

int FrameService::nextCameraKeyAfter(int totalFrame) const {
    return keyAfter(m_hub.propKeyframes.cameraKeys, totalFrame);
}

int FrameService::windKeyAtOrBefore(int totalFrame) const {
    return keyAtOrBefore(m_hub.propKeyframes.windKeys, totalFrame);
}

// Indexes outside the list are pulled to its ends: with keys 0, 8 and 20, index -1 gives 0, index
// 1 gives 8 and index 5 gives 20. A bad layer or an empty one gives 0.
int FrameService::keyAtIndex(int layerIndex, int index) const {
    if (layerIndex < 0 || layerIndex >= int(m_hub.layers.size()))
        return 0;
    const auto& frames = m_hub.layers[std::size_t(layerIndex)].frames;
    if (frames.empty())
        return 0;
    if (index < 0)
        return frames.begin()->first;
    if (index >= int(frames.size()))
        return frames.rbegin()->first;
    return frames.keyAt(index);
}

// A key that is not on the layer answers 0, the same as the first key, so callers that must tell
// them apart have to check for the key themselves.
int FrameService::keyIndexOf(int layerIndex, int key) const {
    if (layerIndex < 0 || layerIndex >= int(m_hub.layers.size()))
        return 0;
    return std::max(m_hub.layers[std::size_t(layerIndex)].frames.indexOf(key), 0);
}

// A number that is a key wins over the same number read as an index. With keys 0, 2 and 9, the
// number 2 gives key 2 and not the third key; 1 is read as an index and also gives 2; 7 is neither
// and gives the first key, 0.
int FrameService::getKeyForFrameOrIndex(int frameOrIndex, int layerIndex) const {
    if (layerIndex < 0 || layerIndex >= int(m_hub.layers.size()))
        return 0;
    const auto& frames = m_hub.layers[std::size_t(layerIndex)].frames;
    if (frames.empty())
        return 0;
    if (frames.contains(frameOrIndex))
        return frameOrIndex;
    if (frameOrIndex < 0 || frameOrIndex >= int(frames.size()))
        return frames.begin()->first;
    return frames.keyAt(frameOrIndex);
}

int FrameService::getTweenFrameCount(int key, int layerIndex) const {
    if (layerIndex < 0 || layerIndex >= int(m_hub.layers.size()))
        return 0;
    return m_hub.layers[std::size_t(layerIndex)].tweenFrameCount(key);
}

// Zero is returned for a missing layer or key as well, so it does not prove that the key exists.
int FrameService::getKeyTweenType(int key, int layerIndex) const {
    if (layerIndex < 0 || layerIndex >= int(m_hub.layers.size()))
        return 0;
    const auto& frames = m_hub.layers[std::size_t(layerIndex)].frames;
    const auto it = frames.find(key);
    return it == frames.end() ? 0 : it->second.tweenType;
}

// Counts from frame 0 to the last key, so a layer with keys at 5 and 20 has 21 frames. The layer
// index is clamped, so a bad index answers for the nearest layer and not with 0.
int FrameService::getTotalFramesInLayer(int layerIndex) const {
    if (m_hub.layers.empty())
        return 0;
    const auto& frames =
        m_hub.layers[std::size_t(std::clamp(layerIndex, 0, int(m_hub.layers.size()) - 1))].frames;
    return frames.empty() ? 0 : frames.rbegin()->first + 1;
}

// Measures each layer from its own first key: keys at 5 and 20 count as 16 here, while
// getMaxFrameCount, which starts at frame 0, counts 21.
int FrameService::getTotalFrames() const {
    int total = 0;
    for (const Layer& layer : m_hub.layers) {
        if (!layer.frames.empty())
            total = std::max(total, layer.frames.rbegin()->first - layer.frames.begin()->first + 1);
    }
    return total;
}

int FrameService::getMaxFrameCount() const {
    int total = 0;
    for (int i = 0; i < int(m_hub.layers.size()); ++i)
        total = std::max(total, getTotalFramesInLayer(i));
    return total;
}

// Looks strictly before totalFrame, so a full key on that frame is not its own answer. Returning
// totalFrame itself means that none was found, and callers compare against it to notice.
int FrameService::previousFullKeyAt(int layerIndex, int totalFrame) const {
    if (layerIndex < 0 || layerIndex >= int(m_hub.layers.size()))
        return totalFrame;
    const auto& frames = m_hub.layers[std::size_t(layerIndex)].frames;
    // The reverse iterator made from lower_bound points at the last key below totalFrame, and
    // stepping it walks back over clip-only keys.
    for (auto it = std::make_reverse_iterator(frames.lower_bound(totalFrame)); it != frames.rend();
         ++it) {
        if (!it->second.clipOnlyChange)
            return it->first;
    }
    return totalFrame;
}

// The forward twin of previousFullKeyAt, with the same convention: totalFrame comes back when no
// full key follows.
int FrameService::nextFullKeyAfter(int layerIndex, int totalFrame) const {
    if (layerIndex < 0 || layerIndex >= int(m_hub.layers.size()))
        return totalFrame;
    const auto& frames = m_hub.layers[std::size_t(layerIndex)].frames;
    for (auto it = frames.upper_bound(totalFrame); it != frames.end(); ++it) {
        if (!it->second.clipOnlyChange)
            return it->first;
    }
    return totalFrame;
}

// Takes the frame from the live simulation, from the cache, or from a fresh build, in that order,
// and sends it through finishFrame in each case. A canvas drag leaves out both the simulation and
// the cached copy, so an edit in progress shows at once.
Frame FrameService::getFrameAt(int frame, int layerIndex, bool baking) {
    const bool dragging = m_hub.canvasInput().canvasDragActive;
    bool live = false;
    if (physicsServices().isLivePhysicsOn() && !dragging &&
        !physicsServices().isLivePhysicsBuilding() &&
        physicsServices().isLivePhysicsActiveAtFrame(frame)) {
        // Set before the simulation is asked: if it has no frame to give, the cache is still
        // passed over and the frame built below receives the live physics state.
        live = true;
        Frame simulated;
        if (physicsServices().livePhysicsFrameAt(frame, layerIndex, simulated))
            return finishFrame(std::move(simulated), frame, layerIndex, baking, dragging);
    }
    if (!dragging && !baking && !live) {
        const auto cached = inBetweenCache.find({frame, layerIndex});
        // The entry is copied into finishFrame's by-value parameter, so clips, dynamics and
        // performance change the copy and the cache keeps the frame as it was composed.
        if (cached != inBetweenCache.end())
            return finishFrame(cached->second, frame, layerIndex, baking, dragging);
    }
    std::optional<Frame> built = buildInBetween(frame, layerIndex, baking, live);
    return built ? finishFrame(std::move(*built), frame, layerIndex, baking, dragging) : Frame();
}

// The caller goes on to alter the frame it receives, so the cache is given a copy of its own,
// written over a retired frame of the same place where there is one.
std::optional<Frame> FrameService::buildInBetween(int frame, int layerIndex, bool baking,
                                                  bool live) {
    bool cacheable = false;
    std::optional<Frame> built = composeInBetween(frame, layerIndex, baking, live, cacheable);
    if (built && cacheable)
        storeInBetween(frame, layerIndex,
                       copyOverRetired(m_retiredFrames, {frame, layerIndex}, *built));
    return built;
}

// Makes the frame before clips and dynamics, in one of three ways: a wiggle, a blend of two full
// keys, or the key held. The flag cacheable is written just when a frame was built, so callers
// must start it at false.
std::optional<Frame> FrameService::composeInBetween(int frame, int layerIndex, bool baking,
                                                    bool live, bool& cacheable) {
    if (!m_hub.isValidLayer(layerIndex))
        return std::nullopt;
    Layer& layer = m_hub.layers[std::size_t(layerIndex)];
    const KeyPosition position = findKeyInLayer(layer, frame, true);
    const auto owner = layer.frames.find(position.key);
    if (owner == layer.frames.end())
        return std::nullopt;
    // The governing key, and below also the next one, must have its shapes built before it is
    // copied or blended, or the result would carry the unbuilt state.
    buildPendingShapes(owner->second, layerIndex);
    const Frame& key = owner->second;
    Utilities& shapes = m_hub.utilities ? *m_hub.utilities : Utilities::instance();

    Frame built;
    const bool wiggle = position.offset > 0 && key.tweenType == Wiggle;
    const int next = nextFullKeyAfter(layerIndex, position.key);
    // nextFullKeyAfter answers with the key itself when none follows, so the comparison is what
    // tells a real tween from a key held to the end.
    const bool blends = position.offset > 0 && next != position.key && layer.hasFrame(next);
    if (blends)
        buildPendingShapes(layer.frames.at(next), layerIndex);
    if (wiggle) {
        // With full keys at 0 and 10 the span is 9. Without a next full key there is no such
        // distance, and the layer's own count of tween frames is used.
        const int span =
            next == position.key ? layer.tweenFrameCount(position.key) : next - position.key - 1;
        const double w = wiggleProgress(span, position.offset, key.tweenStepAmount);
        built = blends ? blendKeys(position.key, next, w, layerIndex, baking) : key;
        applyWiggleMotion(built, w, shapes);
        // The wiggle moves figures after blendKeys has placed the attachments, so they have to be
        // placed again.
        shapes.updateAttachmentsInFrame(built, true, true);
    } else if (blends) {
        const double progress = getTweenProgress(next - position.key - 1, position.offset,
                                                 key.tweenType, key.tweenStepAmount);
        built = blendKeys(position.key, next, progress, layerIndex, baking);
    } else {
        // A key, or a tween that only clip-only keys follow: the key held.
        built = key;
        shapes.updateAttachmentsInFrame(built, true, true);
    }
    if (live)
        physicsServices().applyLivePhysicsState(built, frame, layerIndex);
    // Frames built during a drag, with live physics or with a wiggle are kept out of the cache and
    // composed anew on each request.
    cacheable = !m_hub.canvasInput().canvasDragActive && !live && !wiggle;
    return built;
}

// Key shapes are built on first use. The flag is cleared before the loop, so a read that comes
// back to this key during the build finds nothing pending and does not start over.
void FrameService::buildPendingShapes(Frame& key, int layerIndex) {
    if (!key.shapesPending)
        return;
    key.shapesPending = false;
    for (const int id : key.figureIds())
        m_hub.buildFigure(key, layerIndex, id);
}

// Builds ahead what the user can see or act on: the keys under the playhead on every layer, and
// the selected keys of the current layer, since the selection holds frames of that layer.
void FrameService::buildPendingShapesInUse() {
    const int playhead = m_hub.playback().playhead;
    for (int index = 0; index < int(m_hub.layers.size()); ++index) {
        auto& keys = m_hub.layers[std::size_t(index)].frames;
        // A clip-only key and the full key before it both serve the playhead.
        for (const bool skipClipOnly : {false, true}) {
            const auto key = keys.find(findKeyForFrame(playhead, index, skipClipOnly).key);
            if (key != keys.end())
                buildPendingShapes(key->second, index);
        }
    }
    const int current = m_hub.currentLayer;
    if (!m_hub.isValidLayer(current))
        return;
    for (const int selected : m_hub.selection().selectedFrames)
        if (Frame* key = keyAt(m_hub.layers, current, selected))
            buildPendingShapes(*key, current);
}

// Gives the cached frame as composed, without clips, dynamics or performance. The result is null
// when the frame cannot be built, may not be cached or does not fit the budget, and the pointer
// holds until the entry is dropped.
const Frame* FrameService::ensureInBetween(int frame, int layerIndex) {
    const auto cached = inBetweenCache.find({frame, layerIndex});
    if (cached != inBetweenCache.end())
        return &cached->second;
    // Nobody else holds the frame built here: the cache takes it whole.
    bool cacheable = false;
    std::optional<Frame> built = composeInBetween(frame, layerIndex, false, false, cacheable);
    return built && cacheable ? storeInBetween(frame, layerIndex, std::move(*built)) : nullptr;
}

// Adds what must not be cached, in a fixed order: clips, then segment dynamics, then the live
// performance. Baking ends after the clips, so baked frames carry neither of the other two from
// here.
Frame FrameService::finishFrame(Frame frame, int totalFrame, int layerIndex, bool baking,
                                bool dragging) {
    if (m_hub.isValidLayer(layerIndex) && !m_hub.layers[std::size_t(layerIndex)].fxClips.empty()) {
        const auto& clips = m_hub.layers[std::size_t(layerIndex)].fxClips;
        for (Figure& figure : frame.figures)
            resolveFigureFxClips(figure.fxStack, clips, double(totalFrame), figure.id);
    }
    if (baking)
        return frame;
    // Dynamics resolve earlier frames through getFrameAt; the guard keeps
    // those nested reads from stepping again.
    if (!dynamicsStepRunning && !dragging && !physicsServices().isLivePhysicsBuilding() &&
        totalFrame >= 0 && layerIndex >= 0) {
        dynamicsStepRunning = true;
        const bool changed =
            physicsServices().applySegmentDynamics(frame, totalFrame, layerIndex, m_hub.fps);
        dynamicsStepRunning = false;
        // Dynamics move segments after the shapes were built, so attachments and union paths have
        // to follow them.
        if (changed)
            refreshDynamicFigures(frame, layerIndex);
    }
    motionServices().applyLivePerformance(frame, totalFrame, layerIndex);
    return frame;
}

void FrameService::prebuildInbetweens(int first, int last) {
    // A canvas drag bypasses the cache, so there is nothing to build.
    if (m_hub.canvasInput().canvasDragActive || m_hub.layers.empty() ||
        m_hub.layers.front().frames.empty())
        return;
    const int total = getTotalFrames();
    if (total == 0)
        return;
    // The range is cut to the existing frames; if first ends up after last, the inner loop simply
    // does not run.
    last = std::min(last, total - 1);
    first = std::max(first, 0);
    for (int layer = 0; layer < int(m_hub.layers.size()); ++layer) {
        for (int frame = first; frame <= last; ++frame)
            ensureInBetween(frame, layer);
    }
}

// Refuses a frame that would take the cache over its budget and returns null, leaving what is
// cached in place; nothing is evicted to make room.
const Frame* FrameService::storeInBetween(int totalFrame, int layerIndex, Frame frame) {
    // The cost must be taken before the frame is moved from, as an emptied frame would be counted
    // far too low.
    const std::int64_t cost = frameCacheCost(frame);
    if (inBetweenCacheBytes + cost > inBetweenCacheBudget)
        return nullptr;
    // When the place is taken, try_emplace leaves its argument unmoved, which is what allows the
    // same frame to be moved into the existing entry below.
    const auto [entry, inserted] =
        inBetweenCache.try_emplace({totalFrame, layerIndex}, std::move(frame));
    if (!inserted) {
        // The old frame's cost comes off before it is overwritten, because it can no longer be
        // measured afterwards.
        inBetweenCacheBytes -= frameCacheCost(entry->second);
        entry->second = std::move(frame);
    }
    inBetweenCacheBytes += cost;
    return &entry->second;
}

// Drops the composed frame and its outlines for one frame and layer. The cost is taken off before
// the erase and held at zero or above.
void FrameService::dropFrameCacheEntry(int totalFrame, int layerIndex) {
    const auto it = inBetweenCache.find({totalFrame, layerIndex});
    if (it != inBetweenCache.end()) {
        inBetweenCacheBytes =
            std::max<std::int64_t>(0, inBetweenCacheBytes - frameCacheCost(it->second));
        inBetweenCache.erase(it);
    }
    // Outlines are sorted by frame, layer and figure, so starting from the smallest possible
    // figure id finds the first entry of this place. With (7,1,3), (7,1,9) and (7,2,3) cached,
    // dropping frame 7 of layer 1 erases the first two and stops at the third.
    auto path =
        outlinePathCache.lower_bound({totalFrame, layerIndex, std::numeric_limits<int>::min()});
    while (path != outlinePathCache.end() && std::get<0>(path->first) == totalFrame &&
           std::get<1>(path->first) == layerIndex)
        path = outlinePathCache.erase(path);
}

namespace {

// Spines are keyed by figure id: a figure removed by any edit, undo or new
// scene leaves none behind.
void dropSpines(Utilities* utilities) {
    if (utilities)
        utilities->clearSpineCache();
}

} // namespace

// Clears the caches of the whole scene. The in-between frames are set aside instead of freed, to
// be written over by copyOverRetired or released later, and the idle work is queued just when
// there are some.
void FrameService::invalidateCaches() {
    if (!inBetweenCache.empty()) {
        // Dropped frames are freed by the idle step. Frames still waiting
        // when newer ones are dropped mean it has not run since: they are
        // freed here, so that the frames built next reuse their memory
        // instead of touching fresh pages on every build.
        m_retiredFrames = std::exchange(inBetweenCache, {});
        queueIdleWork();
    }
    // The budget covers cached frames alone, so the total restarts at zero while the retired
    // frames still hold memory.
    inBetweenCacheBytes = 0;
    // The memo checks every cubic it serves: only keys gone need dropping.
    m_handlePolars.prune(m_hub.layers);
    physicsServices().clearSegmentDynamicsCache();
    outlinePathCache.clear();
    figurePixmapCache.clear();
    figureStampMeshes.clear();
    strokeStampMeshes.clear();
    figureStampMeshIndex.clear();
    strokeStampMeshIndex.clear();
    m_hub.groupFrameCache.clear();
    dropSpines(m_hub.utilities);
    // The caches above are already empty when the generation goes up and listeners are told, so
    // whatever they ask for in answer is built anew. The -1 stands where a single figure's id
    // would go.
    ++renderCacheGeneration;
    tellStampsChanged(-1);
}

// The single-layer counterpart of invalidateCaches. The layer sits at a different place in the
// keys of different caches, hence the separate predicates: second for frames, outlines and
// pixmaps, third for stamp meshes, first for the mesh indexes.
void FrameService::invalidateLayerCaches(int layerIndex) {
    // The predicate also keeps the byte total right, lowering it by each frame's cost just before
    // that frame is erased.
    std::erase_if(inBetweenCache, [&](const auto& entry) {
        if (entry.first.second != layerIndex)
            return false;
        inBetweenCacheBytes =
            std::max<std::int64_t>(0, inBetweenCacheBytes - frameCacheCost(entry.second));
        return true;
    });
    const auto onLayer = [layerIndex](const auto& entry) {
        return std::get<1>(entry.first) == layerIndex;
    };
    std::erase_if(outlinePathCache, onLayer);
    std::erase_if(figurePixmapCache, onLayer);
    const auto meshOnLayer = [layerIndex](const auto& entry) {
        return std::get<2>(entry.first) == layerIndex;
    };
    std::erase_if(figureStampMeshes, meshOnLayer);
    std::erase_if(strokeStampMeshes, meshOnLayer);
    const auto indexOnLayer = [layerIndex](const auto& entry) {
        return std::get<0>(entry.first) == layerIndex;
    };
    std::erase_if(figureStampMeshIndex, indexOnLayer);
    std::erase_if(strokeStampMeshIndex, indexOnLayer);
    // Dynamics, clips and spines are kept for the scene as a whole.
    m_handlePolars.prune(m_hub.layers);
    physicsServices().clearSegmentDynamicsCache();
    m_hub.groupFrameCache.clear();
    dropSpines(m_hub.utilities);
    tellStampsChanged(-1);
}

// Drops the frames that a change at totalFrame can reach, on one layer or, with a negative
// layerIndex, on all of them. It first works out a range for each layer and then drops them,
// because the dynamics have to be cut from the earliest frame over all the ranges.
void FrameService::invalidateFrameCaches(int layerIndex, int totalFrame) {
    // The frames that can show a changed frame run from the full key before
    // its governing full key (whose tween blends toward it) up to the next
    // full key: clip-only keys between them do not end a tween.
    int earliest = totalFrame;
    // The range {0, -1} is empty, so layers that are skipped below drop nothing in the last loop.
    std::vector<std::pair<int, int>> ranges(m_hub.layers.size(), {0, -1});
    for (int i = 0; i < int(m_hub.layers.size()); ++i) {
        if (layerIndex >= 0 && i != layerIndex)
            continue;
        const Layer& layer = m_hub.layers[std::size_t(i)];
        if (layer.frames.empty())
            continue;
        int key = totalFrame;
        // A clip-only key is replaced by the full key before it, which governs the tween it lies
        // in; without one, the clip-only key itself is used.
        if (isClipOnlyChangeKey(i, totalFrame)) {
            const int previous = previousFullKeyAt(i, totalFrame);
            key = previous != totalFrame ? previous : totalFrame;
        } else if (!layer.hasFrame(totalFrame)) {
            key = findKeyInLayer(layer, totalFrame, true).key;
        }
        if (key < 0)
            continue;
        const int first = previousFullKeyAt(i, key);
        earliest = std::min(earliest, first);
        const int next = nextFullKeyAfter(i, key);
        // With full keys at 0, 10, 20 and 30, a change at frame 14 is governed by 10; the range
        // starts at 0, whose tween blends toward 10, and ends at 19. When no full key follows, it
        // runs to the layer's last key.
        ranges[std::size_t(i)] = {first, next > key ? next - 1 : layer.frames.rbegin()->first};
    }
    // Segment dynamics at a frame draw on the frames before it, so everything from the earliest
    // changed frame on is out of date, not just the range itself.
    physicsServices().invalidateSegmentDynamicsFrom(earliest);
    m_handlePolars.prune(m_hub.layers);
    if (m_hub.layers.empty())
        return;
    m_hub.groupFrameCache.clear();
    dropSpines(m_hub.utilities);
    for (int i = 0; i < int(m_hub.layers.size()); ++i) {
        const auto [first, last] = ranges[std::size_t(i)];
        for (int frame = first; frame <= last; ++frame)
            dropFrameCacheEntry(frame, i);
    }
}

namespace {

// Erases the entries of a cache keyed (frame, layer, figure, ...) that belong
// to one layer and figure.
template <typename Map> void eraseLayerFigure(Map& cache, int layerIndex, int figureId) {
    std::erase_if(cache, [layerIndex, figureId](const auto& entry) {
        return std::get<1>(entry.first) == layerIndex && std::get<2>(entry.first) == figureId;
    });
}

// The index maps have no frame in their keys: layer comes first and figure second, so one call
// covers the figure at all frames.
template <typename Map> void eraseIndexOf(Map& index, int layerIndex, int figureId) {
    std::erase_if(index, [layerIndex, figureId](const auto& entry) {
        return std::get<0>(entry.first) == layerIndex && std::get<1>(entry.first) == figureId;
    });
}

// Erases the stamp meshes, keyed (frame, offset, layer, figure, ...), of one
// layer and figure.
template <typename Map> void eraseStampMeshesOf(Map& meshes, int layerIndex, int figureId) {
    std::erase_if(meshes, [layerIndex, figureId](const auto& entry) {
        return std::get<2>(entry.first) == layerIndex && std::get<3>(entry.first) == figureId;
    });
}

} // namespace

// Outlines go for all frames of the figure on this layer, and listeners holding ink meshes are
// told by figure id. Pixmaps and stamp meshes have their own calls.
void FrameService::invalidateCachedShapes(int layerIndex, int figureId) {
    eraseLayerFigure(outlinePathCache, layerIndex, figureId);
    tellInkMeshesChanged(figureId);
}

void FrameService::invalidateCachedPixmaps(int layerIndex, int figureId) {
    eraseLayerFigure(figurePixmapCache, layerIndex, figureId);
}

void FrameService::eraseStrokeLookupEntries(int layerIndex, int figureId) {
    eraseIndexOf(figureStampMeshIndex, layerIndex, figureId);
    eraseIndexOf(strokeStampMeshIndex, layerIndex, figureId);
}

// Meshes and their lookup entries are erased together, so that no lookup entry outlasts the mesh
// it was made for. Listeners are told last, once the old meshes are gone.
void FrameService::invalidateMeshCache(int layerIndex, int figureId) {
    eraseStampMeshesOf(figureStampMeshes, layerIndex, figureId);
    eraseStampMeshesOf(strokeStampMeshes, layerIndex, figureId);
    eraseStrokeLookupEntries(layerIndex, figureId);
    tellStampsChanged(figureId);
}

// Works on the key the playhead is on, not on a frame passed in. If the figure is not in that key,
// the method returns before touching anything, the mesh caches included.
void FrameService::invalidateCachedStrokes(int layerIndex, int figureId) {
    Frame* key = keyAt(m_hub.layers, layerIndex, m_hub.playback().currentKey);
    Figure* figure = key ? key->findFigure(figureId) : nullptr;
    if (!figure)
        return;
    for (Segment& segment : figure->segments) {
        // Editing a record allocates or unshares it: only those holding a
        // baked outline or samples are touched.
        const SegmentShape& baked = *segment.shape;
        if (!baked.bakedOutlineValid && !baked.bakedSamplesValid && baked.bakedOutline.isEmpty() &&
            baked.bakedSamples.empty())
            continue;
        // Outline, samples and both valid flags are reset together, so that a flag cannot vouch
        // for data that has been emptied.
        SegmentShape& shape = segment.shape.edit();
        shape.bakedOutline = QPainterPath();
        shape.bakedOutlineValid = false;
        shape.bakedSamplesValid = false;
        shape.bakedSamples.clear();
    }
    // The drawing hash goes as well, so that the next lookup does not match the figure to its
    // strokes from before the change.
    drawingHashIndex.erase({layerIndex, figureId});
    invalidateMeshCache(layerIndex, figureId);
}

// A plain move needs no rebuilding: listeners get the distance and can shift what they hold. The
// figure is just tested for null, and without one nobody is told.
void FrameService::offsetCachedInkMeshes(int figureId, const QPointF& delta, Figure* figure) {
    if (figure)
        tellInkMoved(figureId, delta);
}

namespace {

// The map with every entry at or after fromFrame moved by delta; entries
// moved outside the time axis are dropped, and a later entry wins a frame.
template <typename Value>
std::map<int, Value> shiftedMap(const std::map<int, Value>& map, int fromFrame, int delta) {
    std::map<int, Value> shifted;
    for (const auto& [frame, value] : map) {
        // The sum is made in 64 bits, so a large delta cannot overflow before the range test.
        // Moving entries 0, 5 and 10 from frame 5 by -6 keeps 0, drops 5, which would land on -1,
        // and puts 10 at frame 4.
        const std::int64_t moved = frame >= fromFrame ? std::int64_t(frame) + delta : frame;
        if (moved < 0 || moved > maxTotalFrame)
            continue;
        shifted[int(moved)] = value;
    }
    return shifted;
}

} // namespace

// Keys and effect clips shift by the same rule, so clips stay lined up with the drawing they act
// on. The in-between cache is keyed by frame number and is not touched here; entries from before
// the shift remain until an invalidate call drops them.
void FrameService::shiftLayerKeys(int layerIndex, int fromFrame, int delta) {
    if (delta == 0 || !m_hub.isValidLayer(layerIndex))
        return;
    Layer& layer = m_hub.layers[std::size_t(layerIndex)];
    layer.frames = shiftedMap(layer.frames.map(), fromFrame, delta);
    for (FxClip& clip : layer.fxClips)
        clip.shiftFrames(fromFrame, delta);
}

void FrameService::shiftAllLayersKeys(int fromFrame, int delta) {
    for (int i = 0; i < int(m_hub.layers.size()); ++i)
        shiftLayerKeys(i, fromFrame, delta);
}

// Thumbnails are keyed by frame for the scene and not by layer, so they are shifted apart from the
// layers' keys, once per edit.
void FrameService::shiftFrameThumbnails(int fromFrame, int delta) {
    if (delta != 0)
        m_hub.thumbnails = shiftedMap(m_hub.thumbnails, fromFrame, delta);
}

void FrameService::shiftMarkers(int fromFrame, int delta) {
    if (delta != 0)
        m_hub.markers = shiftedMap(m_hub.markers, fromFrame, delta);
}

// Shifts what belongs to the scene as a whole: property keys, sound and markers. Layer keys and
// thumbnails are left to their own methods.
void FrameService::shiftSceneKeys(int fromFrame, int delta) {
    if (delta == 0)
        return;
    m_hub.propKeyframes.shiftFrames(fromFrame, delta);
    // A copy is compared afterwards, so listeners hear of a sound change just when a clip really
    // moved, for example not when all clips end before fromFrame.
    const SoundClips soundBefore = m_hub.soundClips;
    m_hub.soundClips.shiftFrames(fromFrame, delta);
    if (!(m_hub.soundClips == soundBefore))
        tellSoundClipsChanged();
    shiftMarkers(fromFrame, delta);
}

// Reorders the frames of the current layer over an unchanged set of keys. With record false the
// move is the same, but no undo entry is added, the scene is not marked modified and the
// properties are not refreshed.
void FrameService::moveSelectedKeysTo(int targetIndex, bool record) {
    if (m_hub.currentLayer < 0 || m_hub.currentLayer >= int(m_hub.layers.size()))
        return;
    auto& frames = m_hub.layers[std::size_t(m_hub.currentLayer)].frames;

    // The layer's keys stay where they are; their frames change places as in
    // the frame strip: the selected cells move as one block so that they start
    // at the target index, and the cells between shift over.
    std::vector<int> keys;
    std::vector<int> order;
    std::vector<int> block;
    for (const auto& [key, frame] : frames) {
        const bool selected = std::find(m_hub.selection().selectedFrames.begin(),
                                        m_hub.selection().selectedFrames.end(),
                                        key) != m_hub.selection().selectedFrames.end();
        (selected ? block : order).push_back(int(keys.size()));
        keys.push_back(key);
    }
    if (block.empty())
        return;
    const int source = block.front();
    const int count = int(block.size());
    const int target = std::clamp(targetIndex, 0, int(keys.size()));
    // The target counts positions in the full list, while order lacks the selected ones, so those
    // before the target are subtracted. With keys 0, 4, 9 and 12, key 4 selected and target 3,
    // before is 1 and index 1 goes in at position 2: the order becomes 0, 2, 1, 3.
    const int before =
        int(std::count_if(block.begin(), block.end(), [target](int i) { return i < target; }));
    order.insert(order.begin() + (target - before), block.begin(), block.end());

    // All frames and thumbnails are copied out before the first is written back, since each write
    // replaces a frame that another key may still need.
    std::vector<Frame> moved;
    std::vector<std::optional<QPixmap>> movedThumbnails;
    for (const int index : order) {
        moved.push_back(frames.at(keys[std::size_t(index)]));
        const auto thumbnail = m_hub.thumbnails.find(keys[std::size_t(index)]);
        movedThumbnails.push_back(thumbnail == m_hub.thumbnails.end()
                                      ? std::nullopt
                                      : std::optional<QPixmap>(thumbnail->second));
    }
    // The selection follows the frames and not the keys: in the example above the selected drawing
    // moves from key 4 to key 9, and 9 is selected afterwards.
    m_hub.selection().selectedFrames.clear();
    for (std::size_t i = 0; i < order.size(); ++i) {
        const int key = keys[i];
        frames[key] = std::move(moved[i]);
        // A frame that came without a thumbnail must clear the one at its new key, or the picture
        // of the frame that was there before would stay.
        if (movedThumbnails[i])
            m_hub.thumbnails[key] = *movedThumbnails[i];
        else
            m_hub.thumbnails.erase(key);
        if (std::find(block.begin(), block.end(), order[i]) != block.end())
            m_hub.selection().selectedFrames.push_back(key);
    }
    tellLayerFramesChanged(m_hub.currentLayer);
    tellOnionSkinsChanged();
    m_hub.redrawCanvasAndTimeline();

    if (record) {
        // The move is recorded as positions in the key list and not as frame numbers: the first
        // selected index, the clamped target and the number of selected keys.
        Undo::instance()->addKeyMove(source, target, count, m_hub.currentLayer);
        m_hub.markModified();
        m_hub.updateProperties();
    }
}

// Covers the first three layers. Action names count from 0 and icon files from 1, so action layer0
// shows layer1.png or, when the layer is hidden, layer1disabled.png. Buttons without a layer are
// disabled and hidden.
void FrameService::updateLayerButtons() {
    for (int i = 0; i < 3; ++i) {
        QAction* action = Commands::instance()->find(QStringLiteral("layer%1").arg(i));
        if (!action)
            continue;
        const bool exists = i < int(m_hub.layers.size());
        if (exists) {
            const bool visible = m_hub.layers[std::size_t(i)].visible;
            action->setIcon(deferredIcon(
                visible ? QStringLiteral(":/Resources/layer%1.png").arg(i + 1)
                        : QStringLiteral(":/Resources/layer%1disabled.png").arg(i + 1)));
        }
        action->setEnabled(exists);
        action->setVisible(exists);
    }
}

int FrameService::getCurrentLayerLength() const {
    return getTotalFramesInLayer(m_hub.currentLayer);
}

// Counts stored keys, clip-only ones included, and not frames: a layer with keys at 0 and 50
// counts as 2.
int FrameService::getMaxKeyCount() const {
    std::size_t most = 0;
    for (const Layer& layer : m_hub.layers)
        most = std::max(most, layer.frames.size());
    return int(most);
}

// Clip-only keys count as keys in this lookup. On false, key and offset keep whatever the caller
// had in them, while extra is always written; it is true just when the key stands in for a frame
// being recorded past the layer's end.
bool FrameService::findKeyForFrameLive(int layerIndex, int frame, int& key, int& offset,
                                       bool& extra) const {
    extra = false;
    if (!m_hub.isValidLayer(layerIndex))
        return false;
    const Layer& layer = m_hub.layers[std::size_t(layerIndex)];
    KeyPosition position = findKeyInLayer(layer, frame, false);
    if (position.key < 0 && motionServices().isRecordingPastLayerEnd(layerIndex, frame) &&
        !layer.frames.empty()) {
        // The frame being recorded shows the last key as it stands there,
        // as the key the recording writes will.
        position = findKeyInLayer(layer, layer.frames.rbegin()->first, false);
        extra = position.key >= 0;
    }
    if (position.key < 0)
        return false;
    key = position.key;
    offset = position.offset;
    return true;
}
