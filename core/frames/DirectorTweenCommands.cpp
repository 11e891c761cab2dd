/*
 * Turns in-between frames of a tween into stored keys, and previews a blend before it is made. The
 * commands split on where the playhead is: strictly inside a tween they write at the playhead,
 * otherwise they blend the current key with the next full key and write from the frame after it.
 * Frames are resolved before any key is written, because a new key changes the tween the others
 * are sampled from. The preview edits the live document for one render and then puts it back.
 */
#include "core/Director.h"

#include "canvas/Viewer.h"
#include "core/Undo.h"
#include "timeline/FrameViewer.h"
#include "geometry/Utilities.h"

#include <algorithm>

// Gives the tween the playhead is strictly inside, as its start position and its next full key.
// With full keys at 10 and 20, frame 14 gives offset 4 and end 20, while frame 10 has offset 0 and
// gives nothing.
std::optional<std::pair<KeyPosition, int>> Director::playheadTween() const {
    if (playing || !isValidLayer(currentLayer) || layers[std::size_t(currentLayer)].frames.empty())
        return std::nullopt;
    const KeyPosition position = findKeyForFrame(playhead, currentLayer, true);
    if (position.key < 0 || position.offset <= 0)
        return std::nullopt;
    // nextFullKeyAfter returns the key it was given when no full key follows. The commands below
    // use that equality as their test for having no tween.
    const int end = nextFullKeyAfter(currentLayer, position.key);
    if (end == position.key)
        return std::nullopt;
    return std::make_pair(position, end);
}

int Director::currentKeyTweenEnd() const {
    return nextFullKeyAfter(currentLayer, currentKey);
}

void Director::insertTweenedFrames(bool) {
    if (const auto tween = playheadTween()) {
        const std::optional<InsertTweenedFramesChoice> choice =
            frameDialogs().insertTweenedFrames();
        if (!choice || choice->count < 1)
            return;
        // The shown frames up to the next key only: never a key replaced.
        const auto& frames = layers[std::size_t(currentLayer)].frames;
        // The iterator can be dereferenced because playheadTween has just found a later key. With
        // the playhead at 14, the next key at 20 and 10 frames asked for, count becomes 6 and
        // frames 14 to 19 are stored.
        const int next = frames.upper_bound(playhead)->first;
        const int count = std::min(choice->count, next - playhead);
        std::vector<Frame> shown;
        for (int i = 0; i < count; ++i)
            shown.push_back(getFrameAt(playhead + i, currentLayer, true));
        writeTweenFrames(std::move(shown), playhead);
        return;
    }
    const int b = currentKey;
    const int c = currentKeyTweenEnd();
    // Checked before the dialog opens, so no count is asked for when there is nothing to blend.
    if (c == b || !keyAt(layers, currentLayer, b))
        return;
    const std::optional<InsertTweenedFramesChoice> choice = frameDialogs().insertTweenedFrames();
    if (!choice || choice->count < 1)
        return;
    const int m = choice->count;
    const int step = layers[std::size_t(currentLayer)].frames.at(b).tweenStepAmount;
    std::vector<Frame> blends;
    // The span is split into m + 1 steps, so the blends fall strictly between the keys. For m = 3
    // they are steps 1, 2 and 3 of 4, and neither end key is repeated.
    for (int j = 1; j <= m; ++j) {
        const double x = getTweenProgress(m + 1, j, choice->tweenType, step);
        blends.push_back(blendKeys(b, c, x, currentLayer, false));
    }
    writeTweenFrames(std::move(blends), b + 1);
}

void Director::addTweenedFrame50(bool) {
    addTweenedFrameAt(0.5);
}

void Director::addTweenedFrameAt(double progress) {
    // Inside a tween the progress argument is not used: the frame on screen is stored as it is.
    if (playheadTween()) {
        writeTweenFrames({getFrameAt(playhead, currentLayer, true)}, playhead);
        return;
    }
    const int b = currentKey;
    const int c = currentKeyTweenEnd();
    if (c == b || !keyAt(layers, currentLayer, b))
        return;
    writeTweenFrames({blendKeys(b, c, progress, currentLayer, true)}, b + 1);
}

void Director::addCustomTweenedFrame(bool) {
    if (const auto tween = playheadTween()) {
        const std::optional<double> value = frameDialogs().customTween();
        if (!value)
            return;
        const int at = playhead;
        // Here the entered value decides the blend, so the stored frame can differ from the one
        // shown at the playhead.
        writeTweenFrames({blendKeys(tween->first.key, tween->second, *value, currentLayer, true)},
                         at);
        return;
    }
    // Keeps the dialog from asking for a value that could not be used.
    if (currentKeyTweenEnd() == currentKey)
        return;
    if (const std::optional<double> value = frameDialogs().customTween())
        addTweenedFrameAt(*value);
}

void Director::explodeSelectedTweens(bool) {
    // A lone selection is judged by the current key. Larger selections go through, and explodeKeys
    // skips the keys that have no tween.
    if (selectedFrames.empty() ||
        (selectedFrames.size() == 1 && currentKeyTweenEnd() == currentKey))
        return;
    explodeKeys(selectedFrames, currentLayer);
}

void Director::explodeTweens(bool) {
    explodeKeys({currentKey}, currentLayer);
}

// Stores every in-between of the given keys as a key of its own, in one undo step. Returns false,
// with nothing changed, when no key has frames to give.
bool Director::explodeKeys(const std::vector<int>& keys, int layerIndex) {
    if (playing || keys.empty() || !isValidLayer(layerIndex))
        return false;
    std::vector<int> sorted = keys;
    // Duplicates are dropped so that no span is resolved twice.
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    // Every frame is resolved before any is stored, from the layer as it was.
    std::vector<std::pair<int, Frame>> collected;
    for (const int k : sorted) {
        const Frame* key = keyAt(layers, layerIndex, k);
        // A clip-only key does not start a tween of its own, and a key with no full key after it
        // has nothing to blend toward.
        if (!key || key->clipOnlyChange || nextFullKeyAfter(layerIndex, k) == k)
            continue;
        const int span = getTweenFrameCount(k, layerIndex);
        const int type = key->tweenType;
        // A key at 10 with a span of 4 yields frames 11 to 14; the next key is not touched.
        for (int f = k + 1; f <= k + span; ++f) {
            Frame frame = getFrameAt(f, layerIndex, true);
            frame.tweenType = type;
            collected.emplace_back(f, std::move(frame));
        }
    }
    if (collected.empty())
        return false;
    // Taken after the empty check and before the first write, so it holds the layer as it was.
    const LayerKeysSnapshot before = snapshotLayerKeys(layerIndex);
    for (auto& [f, frame] : collected) {
        layers[std::size_t(layerIndex)].frames[f] = std::move(frame);
        updateThumbnail(f);
    }
    pushLayerKeysUndo(layerIndex, before);
    invalidateCaches();
    invalidateSoundCache();
    if (frameViewer)
        frameViewer->updateStripWidth();
    if (viewer)
        viewer->invalidateOnionSkins();
    updateViewer(false);
    updateFrameText();
    markModified();
    return true;
}

// Carries the overrides of a clip-only key over to a fully resolved frame. A change whose figure
// or segment is not in the target is skipped, and a field marked NotRecorded keeps the tweened
// value.
void Director::applyClipChangesToFrame(int layerIndex, int frame, Frame& target) const {
    const Frame* key = keyAt(layers, layerIndex, frame);
    if (!key || !key->clipOnlyChange)
        return;
    for (const ClipChange& change : key->clipChanges) {
        Figure* figure = target.findFigure(change.figureId);
        const int index = figure ? figure->segmentIndex(change.segmentId) : -1;
        if (index < 0)
            continue;
        Segment& segment = figure->segments[std::size_t(index)];
        if (change.groupFrame != ClipChange::NotRecorded)
            segment.segGroupFrame = change.groupFrame;
        if (change.imageIndex != ClipChange::NotRecorded)
            segment.imageIndex = change.imageIndex;
    }
    // The target is a full key from here on; with the flag left set, it would still be treated as
    // clip-only.
    target.clipOnlyChange = false;
    target.clipChanges.clear();
}

void Director::insertKeyFromTween(int frame) {
    if (frame < 0 || layers.empty() || !isValidLayer(currentLayer))
        return;
    const int L = currentLayer;
    // Done before the position lookup, which depends on the keys the layer has.
    if (!layers[std::size_t(L)].frames.empty())
        ensureLayerStartKey(L);
    if (frame >= getTotalFramesInLayer(L))
        return;
    const KeyPosition position = findKeyForFrame(frame, L, true);
    // Offset 0 means the frame is the key itself, so there is no in-between to store.
    if (position.key < 0 || position.offset == 0 || nextFullKeyAfter(L, position.key) == position.key)
        return;
    invalidateCaches();
    Frame made = getFrameAt(frame, L, true);
    // Taking the preset of the tween's start key keeps the second half of the split span on the
    // same preset.
    made.tweenType = layers[std::size_t(L)].frames.at(position.key).tweenType;
    made.tweenStepAmount = 1;
    // Must come before the store below, which overwrites the clip-only key these changes are read
    // from.
    applyClipChangesToFrame(L, frame, made);
    layers[std::size_t(L)].frames[frame] = made;
    currentKey = frame;
    selectedFrames = {frame};
    // One undo step: removing the key gives its frames back to the tween.
    if (!noUndo)
        Undo::instance()->addFrameInsert(made, frame, L);
    updateThumbnail(frame);
    if (frameViewer)
        frameViewer->updateStripWidth();
    if (viewer)
        viewer->invalidateOnionSkins();
    updateViewer(false);
    updateProperties();
    // The index is looked up after the insert, so it counts the new key.
    if (frameViewer)
        frameViewer->scrollToFrame(keyIndexOf(L, frame));
    invalidateSoundCache();
    markModified();
}

bool Director::isFigureAtPoint(QPointF scenePoint) {
    if (layers.empty() || !isValidLayer(currentLayer))
        return false;
    // Tests the frame shown at the playhead, in-betweens included, not just stored keys. Passing
    // either the distance test or the segment pick is enough for a figure.
    const Frame shown = getFrameAt(playhead, currentLayer, false);
    Utilities& shapes = utilities ? *utilities : Utilities::instance();
    return std::any_of(shown.figures.begin(), shown.figures.end(), [&](const Figure& figure) {
        return shapes.pickInFigure(scenePoint, figure).distance < 20000.0 ||
               Utilities::pickSegmentAt(scenePoint, figure) >= 0;
    });
}

void Director::selectFigureSegment(int figureId, int segmentId) {
    // These fields are set together so that they all name the same single segment; changing one
    // alone would leave the selection inconsistent.
    selectedFigureIds = {figureId};
    primaryFigureId = figureId;
    selectedSegment = segmentId;
    selectedSegmentPairs = {{figureId, segmentId}};
    selectedPolyfill = -1;
    setSelectionMode(2);
    updateProperties();
    updateTopBar();
    updateViewer(false);
}

// Renders the blend as if it were already a key after the current one. No undo step is added and
// the document is not marked modified; an empty image means there is no tween, viewer or valid
// layer.
QImage Director::renderTweenPreview(double t) {
    const int k = currentKey;
    const int n = nextFullKeyAfter(currentLayer, k);
    if (n == k || !viewer || !isValidLayer(currentLayer))
        return QImage();
    // Blended before the shift, while n still names the frame of the next key.
    const Frame blend = blendKeys(k, n, t, currentLayer, false);
    // These copies must cover everything shifted below. A further track that gets shifted needs
    // its own copy here and its own restore, or each preview would move it by a frame.
    const std::vector<Layer> savedLayers = layers;
    const PropKeyframes savedTracks = propKeyframes;
    const SoundClips savedSound = soundClips;
    const std::map<int, QPixmap> savedThumbnails = thumbnails;
    const std::map<int, QColor> savedMarkers = markers;
    const int s = k + 1;
    // With the current key at 10, everything from frame 11 on moves one frame later, and the blend
    // takes the freed frame 11.
    shiftAllLayersKeys(s, 1);
    shiftFrameThumbnails(s, 1);
    propKeyframes.shiftFrames(s, 1);
    soundClips.shiftFrames(s, 1);
    shiftMarkers(s, 1);
    layers[std::size_t(currentLayer)].frames[s] = blend;
    // In-betweens cached for the real layout would show in the shifted one.
    invalidateCaches();
    viewer->renderExportFrame(s, true, false, true);
    // A deep copy, so the result does not depend on what the viewer later does with its export
    // image.
    const QImage image = viewer->exportImage.copy();
    layers = savedLayers;
    propKeyframes = savedTracks;
    soundClips = savedSound;
    thumbnails = savedThumbnails;
    markers = savedMarkers;
    // The render cached in-betweens of the shifted layout; none may stay.
    invalidateCaches();
    return image;
}
