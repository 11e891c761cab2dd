// In-between commands: inserting tweened frames, exploding tweens into keys,
// making a key of an in-between, and the preview of one.
#include "core/Hub.h"

#include "core/ImportExportService.h"
#include "core/OffscreenRender.h"
#include "core/SceneNotices.h"
#include "core/Undo.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameService.h"
#include "core/frames/KeyEditService.h"
#include "core/frames/PlaybackService.h"
#include "geometry/Utilities.h"

#include <algorithm>

// Tells whether the playhead stands on an in-between of the current layer, and between which full
// keys. With full keys at 0 and 10 and the playhead at 4 it gives the position for key 0 and the
// end 10. It gives nothing during playback or when the playhead is on a full key.
std::optional<std::pair<KeyPosition, int>> KeyEditService::playheadTween() const {
    if (m_hub.playback().playing || !m_hub.isValidLayer(m_hub.currentLayer) ||
        m_hub.layers[std::size_t(m_hub.currentLayer)].frames.empty())
        return std::nullopt;
    const KeyPosition position =
        m_hub.frames().findKeyForFrame(m_hub.playback().playhead, m_hub.currentLayer, true);
    if (position.key < 0 || position.offset <= 0)
        return std::nullopt;
    const int end = m_hub.frames().nextFullKeyAfter(m_hub.currentLayer, position.key);
    // Getting the same key back means no full key follows, so there is no tween. The other methods
    // here rely on the same convention.
    if (end == position.key)
        return std::nullopt;
    return std::make_pair(position, end);
}

int KeyEditService::currentKeyTweenEnd() const {
    return m_hub.frames().nextFullKeyAfter(m_hub.currentLayer, m_hub.playback().currentKey);
}

// Works in two ways. On an in-between, the frames already shown from the playhead on become keys
// and the chosen tween type plays no part. Otherwise new blends between the current key and the
// next full key are written from just after the current key.
void KeyEditService::insertTweenedFrames(bool) {
    if (const auto tween = playheadTween()) {
        const std::optional<InsertTweenedFramesChoice> choice =
            frameDialogs().insertTweenedFrames();
        if (!choice || choice->count < 1)
            return;
        // The shown frames up to the next key only: never a key replaced.
        const auto& frames = m_hub.layers[std::size_t(m_hub.currentLayer)].frames;
        // playheadTween found a full key after the playhead, so upper_bound can't reach the end of
        // the map. The key it finds may be an earlier clip-only one. With the playhead at 4 and
        // the next key at 10, a count of 20 is cut to 6, frames 4 to 9.
        const int next = frames.upper_bound(m_hub.playback().playhead)->first;
        const int count = std::min(choice->count, next - m_hub.playback().playhead);
        std::vector<Frame> shown;
        // All frames are read before the first is written, since a stored key would change the
        // tween that the later ones are read from.
        for (int i = 0; i < count; ++i)
            shown.push_back(
                m_hub.frames().getFrameAt(m_hub.playback().playhead + i, m_hub.currentLayer, true));
        writeTweenFrames(std::move(shown), m_hub.playback().playhead);
        return;
    }
    const int b = m_hub.playback().currentKey;
    const int c = currentKeyTweenEnd();
    if (c == b || !keyAt(m_hub.layers, m_hub.currentLayer, b))
        return;
    const std::optional<InsertTweenedFramesChoice> choice = frameDialogs().insertTweenedFrames();
    if (!choice || choice->count < 1)
        return;
    const int m = choice->count;
    const int step = m_hub.layers[std::size_t(m_hub.currentLayer)].frames.at(b).tweenStepAmount;
    std::vector<Frame> blends;
    for (int j = 1; j <= m; ++j) {
        // Dividing by m + 1 keeps the blends off both end keys: three frames are steps 1, 2 and 3
        // of 4. The type comes from the dialog, the step amount from the starting key.
        const double x = m_hub.frames().getTweenProgress(m + 1, j, choice->tweenType, step);
        blends.push_back(m_hub.frames().blendKeys(b, c, x, m_hub.currentLayer, false));
    }
    writeTweenFrames(std::move(blends), b + 1);
}

void KeyEditService::addTweenedFrame50(bool) {
    addTweenedFrameAt(0.5);
}

// On an in-between the progress is ignored and the shown frame itself becomes the key. The value
// counts when the blend is made from the current key, and the result then goes right after it.
void KeyEditService::addTweenedFrameAt(double progress) {
    if (playheadTween()) {
        writeTweenFrames(
            {m_hub.frames().getFrameAt(m_hub.playback().playhead, m_hub.currentLayer, true)},
            m_hub.playback().playhead);
        return;
    }
    const int b = m_hub.playback().currentKey;
    const int c = currentKeyTweenEnd();
    if (c == b || !keyAt(m_hub.layers, m_hub.currentLayer, b))
        return;
    writeTweenFrames({m_hub.frames().blendKeys(b, c, progress, m_hub.currentLayer, true)}, b + 1);
}

void KeyEditService::addCustomTweenedFrame(bool) {
    if (const auto tween = playheadTween()) {
        const std::optional<double> value = frameDialogs().customTween();
        if (!value)
            return;
        const int at = m_hub.playback().playhead;
        // Unlike addTweenedFrameAt, this uses the entered value on an in-between too: the tween's
        // two end keys are blended afresh and the result lands at the playhead.
        writeTweenFrames({m_hub.frames().blendKeys(tween->first.key, tween->second, *value,
                                                   m_hub.currentLayer, true)},
                         at);
        return;
    }
    // Tested before the dialog opens, so no value is asked for when there is no tween to use it
    // on.
    if (currentKeyTweenEnd() == m_hub.playback().currentKey)
        return;
    if (const std::optional<double> value = frameDialogs().customTween())
        addTweenedFrameAt(*value);
}

void KeyEditService::explodeSelectedTweens(bool) {
    // With one frame selected the test looks at the current key, not at the selected one. With
    // several, explodeKeys passes over those that have no tween.
    if (m_hub.selection().selectedFrames.empty() ||
        (m_hub.selection().selectedFrames.size() == 1 &&
         currentKeyTweenEnd() == m_hub.playback().currentKey))
        return;
    explodeKeys(m_hub.selection().selectedFrames, m_hub.currentLayer);
}

void KeyEditService::explodeTweens(bool) {
    explodeKeys({m_hub.playback().currentKey}, m_hub.currentLayer);
}

// Turns every in-between that follows the given keys into a key of its own, as one undo step.
// Returns true only if at least one frame was stored.
bool KeyEditService::explodeKeys(const std::vector<int>& keys, int layerIndex) {
    if (m_hub.playback().playing || keys.empty() || !m_hub.isValidLayer(layerIndex))
        return false;
    std::vector<int> sorted = keys;
    std::sort(sorted.begin(), sorted.end());
    // A key listed twice would have its frames collected twice.
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    // Every frame is resolved before any is stored, from the layer as it was.
    std::vector<std::pair<int, Frame>> collected;
    for (const int k : sorted) {
        const Frame* key = keyAt(m_hub.layers, layerIndex, k);
        if (!key || key->clipOnlyChange || m_hub.frames().nextFullKeyAfter(layerIndex, k) == k)
            continue;
        const int span = m_hub.frames().getTweenFrameCount(k, layerIndex);
        const int type = key->tweenType;
        // A key at 0 with four tweened frames yields frames 1 to 4; the key that ends the tween is
        // not touched.
        for (int f = k + 1; f <= k + span; ++f) {
            Frame frame = m_hub.frames().getFrameAt(f, layerIndex, true);
            frame.tweenType = type;
            collected.emplace_back(f, std::move(frame));
        }
    }
    if (collected.empty())
        return false;
    // Taken before the first store, as undo needs the layer without the new keys. Leaving earlier
    // when nothing was collected avoids an empty undo step.
    const LayerKeysSnapshot before = snapshotLayerKeys(layerIndex);
    for (auto& [f, frame] : collected) {
        m_hub.layers[std::size_t(layerIndex)].frames[f] = std::move(frame);
        m_hub.updateThumbnail(f);
    }
    pushLayerKeysUndo(layerIndex, before);
    tellLayerFramesChanged(layerIndex);
    tellKeyCountChanged();
    tellOnionSkinsChanged();
    m_hub.redrawCanvasAndTimeline();
    m_hub.updateFrameText();
    m_hub.markModified();
    return true;
}

// Lays the image and clip choices recorded in a clip-only key over a full frame, then clears the
// clip-only marks so that the target can be stored as a full key. Without such a key at the frame,
// the target is left as it came.
void KeyEditService::applyClipChangesToFrame(int layerIndex, int frame, Frame& target) const {
    const Frame* key = keyAt(m_hub.layers, layerIndex, frame);
    if (!key || !key->clipOnlyChange)
        return;
    for (const ClipChange& change : key->clipChanges) {
        Figure* figure = target.findFigure(change.figureId);
        const int index = figure ? figure->segmentIndex(change.segmentId) : -1;
        // A change whose figure or segment is absent from the target is dropped.
        if (index < 0)
            continue;
        Segment& segment = figure->segments[std::size_t(index)];
        if (change.groupFrame != ClipChange::NotRecorded)
            segment.segGroupFrame = change.groupFrame;
        if (change.imageIndex != ClipChange::NotRecorded)
            segment.imageIndex = change.imageIndex;
    }
    target.clipOnlyChange = false;
    target.clipChanges.clear();
}

void KeyEditService::insertKeyFromTween(int frame) {
    if (frame < 0 || m_hub.layers.empty() || !m_hub.isValidLayer(m_hub.currentLayer))
        return;
    const int L = m_hub.currentLayer;
    // Comes before the frame count and the key lookup, so both read the layer as this call leaves
    // it.
    if (!m_hub.layers[std::size_t(L)].frames.empty())
        ensureLayerStartKey(L);
    if (frame >= m_hub.frames().getTotalFramesInLayer(L))
        return;
    const KeyPosition position = m_hub.frames().findKeyForFrame(frame, L, true);
    // An offset of 0 means the frame is already a key, and without a later full key there is no
    // tween to take it from.
    if (position.key < 0 || position.offset == 0 ||
        m_hub.frames().nextFullKeyAfter(L, position.key) == position.key)
        return;
    tellLayerFramesChanged(L);
    Frame made = m_hub.frames().getFrameAt(frame, L, true);
    made.tweenType = m_hub.layers[std::size_t(L)].frames.at(position.key).tweenType;
    made.tweenStepAmount = 1;
    // Has to run before the store below, which replaces any clip-only key at this frame and its
    // recorded choices with it.
    applyClipChangesToFrame(L, frame, made);
    m_hub.layers[std::size_t(L)].frames[frame] = made;
    m_hub.playback().currentKey = frame;
    m_hub.selection().selectedFrames = {frame};
    // One undo step: removing the key gives its frames back to the tween.
    if (!m_hub.noUndo)
        Undo::instance()->addFrameInsert(made, frame, L);
    m_hub.updateThumbnail(frame);
    tellKeyCountChanged();
    tellOnionSkinsChanged();
    m_hub.redrawCanvasAndTimeline();
    m_hub.updateProperties();
    tellShowKey(m_hub.frames().keyIndexOf(L, frame));
    m_hub.markModified();
}

// Tests the frame shown at the playhead, in-betweens included, rather than the current key. Either
// a near enough pick or a segment under the point counts as a hit.
bool KeyEditService::isFigureAtPoint(QPointF scenePoint) {
    if (m_hub.layers.empty() || !m_hub.isValidLayer(m_hub.currentLayer))
        return false;
    const Frame shown =
        m_hub.frames().getFrameAt(m_hub.playback().playhead, m_hub.currentLayer, false);
    Utilities& shapes = m_hub.utilities ? *m_hub.utilities : Utilities::instance();
    return std::any_of(shown.figures.begin(), shown.figures.end(), [&](const Figure& figure) {
        return shapes.pickInFigure(scenePoint, figure).distance < 20000.0 ||
               shapes.pickSegmentAt(scenePoint, figure) >= 0;
    });
}

void KeyEditService::selectFigureSegment(int figureId, int segmentId) {
    m_hub.selection().pickSegment(figureId, segmentId);
    m_hub.playback().setSelectionMode(2);
    m_hub.updateProperties();
    m_hub.updateTopBar();
    m_hub.redrawCanvasAndTimeline();
}

// Puts the blend into the live scene as a key right after the current one, renders that frame and
// puts the scene back. No undo step is made and the document isn't marked as modified. The image
// is null if there is no tween or no renderer.
QImage KeyEditService::renderTweenPreview(double t) {
    const int k = m_hub.playback().currentKey;
    const int n = m_hub.frames().nextFullKeyAfter(m_hub.currentLayer, k);
    OffscreenRender* render = m_hub.exports().offscreen();
    if (n == k || !render || !m_hub.isValidLayer(m_hub.currentLayer))
        return QImage();
    // Blended before the shift, because n is the end key's place in the old layout only.
    const Frame blend = m_hub.frames().blendKeys(k, n, t, m_hub.currentLayer, false);
    // These five copies match the five shifts below. Whatever else is made to shift needs a copy
    // here and a restore after the render.
    const std::vector<Layer> savedLayers = m_hub.layers;
    const PropKeyframes savedTracks = m_hub.propKeyframes;
    const SoundClips savedSound = m_hub.soundClips;
    const std::map<int, QPixmap> savedThumbnails = m_hub.thumbnails;
    const std::map<int, QColor> savedMarkers = m_hub.markers;
    const int s = k + 1;
    // Every layer and track moves, not just the current layer, so they stay in step: with keys at
    // 0 and 10 the blend takes frame 1 and the end key moves to 11.
    m_hub.frames().shiftAllLayersKeys(s, 1);
    m_hub.frames().shiftFrameThumbnails(s, 1);
    m_hub.propKeyframes.shiftFrames(s, 1);
    m_hub.soundClips.shiftFrames(s, 1);
    m_hub.frames().shiftMarkers(s, 1);
    m_hub.layers[std::size_t(m_hub.currentLayer)].frames[s] = blend;
    // In-betweens cached for the real layout would show in the shifted one.
    tellSceneFramesChanged();
    const QImage image = render->renderExportFrame(s, true, false, true);
    // A return placed between the shifts and this point would leave the extra frame in the
    // document.
    m_hub.layers = savedLayers;
    m_hub.propKeyframes = savedTracks;
    m_hub.soundClips = savedSound;
    m_hub.thumbnails = savedThumbnails;
    m_hub.markers = savedMarkers;
    // The render cached in-betweens of the shifted layout; none may stay.
    tellSceneFramesChanged();
    return image;
}
