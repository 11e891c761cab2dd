#include "core/Hub.h"

#include "core/ImportExportService.h"
#include "core/OffscreenRender.h"
#include "core/SceneNotices.h"
#include "core/SoundServices.h"
#include "core/Undo.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameService.h"
#include "core/frames/KeyEditService.h"
#include "core/frames/PlaybackService.h"
#include "geometry/Utilities.h"

#include <algorithm>

std::optional<std::pair<KeyPosition, int>> KeyEditService::playheadTween() const {
    if (m_director.playback().playing || !m_director.isValidLayer(m_director.currentLayer) ||
        m_director.layers[std::size_t(m_director.currentLayer)].frames.empty())
        return std::nullopt;
    const KeyPosition position = m_director.frames().findKeyForFrame(m_director.playback().playhead,
                                                                     m_director.currentLayer, true);
    if (position.key < 0 || position.offset <= 0)
        return std::nullopt;
    const int end = m_director.frames().nextFullKeyAfter(m_director.currentLayer, position.key);
    if (end == position.key)
        return std::nullopt;
    return std::make_pair(position, end);
}

int KeyEditService::currentKeyTweenEnd() const {
    return m_director.frames().nextFullKeyAfter(m_director.currentLayer,
                                                m_director.playback().currentKey);
}

void KeyEditService::insertTweenedFrames(bool) {
    if (const auto tween = playheadTween()) {
        const std::optional<InsertTweenedFramesChoice> choice =
            frameDialogs().insertTweenedFrames();
        if (!choice || choice->count < 1)
            return;
        // The shown frames up to the next key only: never a key replaced.
        const auto& frames = m_director.layers[std::size_t(m_director.currentLayer)].frames;
        const int next = frames.upper_bound(m_director.playback().playhead)->first;
        const int count = std::min(choice->count, next - m_director.playback().playhead);
        std::vector<Frame> shown;
        for (int i = 0; i < count; ++i)
            shown.push_back(m_director.frames().getFrameAt(m_director.playback().playhead + i,
                                                           m_director.currentLayer, true));
        writeTweenFrames(std::move(shown), m_director.playback().playhead);
        return;
    }
    const int b = m_director.playback().currentKey;
    const int c = currentKeyTweenEnd();
    if (c == b || !keyAt(m_director.layers, m_director.currentLayer, b))
        return;
    const std::optional<InsertTweenedFramesChoice> choice = frameDialogs().insertTweenedFrames();
    if (!choice || choice->count < 1)
        return;
    const int m = choice->count;
    const int step =
        m_director.layers[std::size_t(m_director.currentLayer)].frames.at(b).tweenStepAmount;
    std::vector<Frame> blends;
    for (int j = 1; j <= m; ++j) {
        const double x = m_director.frames().getTweenProgress(m + 1, j, choice->tweenType, step);
        blends.push_back(m_director.frames().blendKeys(b, c, x, m_director.currentLayer, false));
    }
    writeTweenFrames(std::move(blends), b + 1);
}

void KeyEditService::addTweenedFrame50(bool) {
    addTweenedFrameAt(0.5);
}

void KeyEditService::addTweenedFrameAt(double progress) {
    if (playheadTween()) {
        writeTweenFrames({m_director.frames().getFrameAt(m_director.playback().playhead,
                                                         m_director.currentLayer, true)},
                         m_director.playback().playhead);
        return;
    }
    const int b = m_director.playback().currentKey;
    const int c = currentKeyTweenEnd();
    if (c == b || !keyAt(m_director.layers, m_director.currentLayer, b))
        return;
    writeTweenFrames({m_director.frames().blendKeys(b, c, progress, m_director.currentLayer, true)},
                     b + 1);
}

void KeyEditService::addCustomTweenedFrame(bool) {
    if (const auto tween = playheadTween()) {
        const std::optional<double> value = frameDialogs().customTween();
        if (!value)
            return;
        const int at = m_director.playback().playhead;
        writeTweenFrames({m_director.frames().blendKeys(tween->first.key, tween->second, *value,
                                                        m_director.currentLayer, true)},
                         at);
        return;
    }
    if (currentKeyTweenEnd() == m_director.playback().currentKey)
        return;
    if (const std::optional<double> value = frameDialogs().customTween())
        addTweenedFrameAt(*value);
}

void KeyEditService::explodeSelectedTweens(bool) {
    if (m_director.selection().selectedFrames.empty() ||
        (m_director.selection().selectedFrames.size() == 1 &&
         currentKeyTweenEnd() == m_director.playback().currentKey))
        return;
    explodeKeys(m_director.selection().selectedFrames, m_director.currentLayer);
}

void KeyEditService::explodeTweens(bool) {
    explodeKeys({m_director.playback().currentKey}, m_director.currentLayer);
}

bool KeyEditService::explodeKeys(const std::vector<int>& keys, int layerIndex) {
    if (m_director.playback().playing || keys.empty() || !m_director.isValidLayer(layerIndex))
        return false;
    std::vector<int> sorted = keys;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    // Every frame is resolved before any is stored, from the layer as it was.
    std::vector<std::pair<int, Frame>> collected;
    for (const int k : sorted) {
        const Frame* key = keyAt(m_director.layers, layerIndex, k);
        if (!key || key->clipOnlyChange || m_director.frames().nextFullKeyAfter(layerIndex, k) == k)
            continue;
        const int span = m_director.frames().getTweenFrameCount(k, layerIndex);
        const int type = key->tweenType;
        for (int f = k + 1; f <= k + span; ++f) {
            Frame frame = m_director.frames().getFrameAt(f, layerIndex, true);
            frame.tweenType = type;
            collected.emplace_back(f, std::move(frame));
        }
    }
    if (collected.empty())
        return false;
    const LayerKeysSnapshot before = snapshotLayerKeys(layerIndex);
    for (auto& [f, frame] : collected) {
        m_director.layers[std::size_t(layerIndex)].frames[f] = std::move(frame);
        m_director.updateThumbnail(f);
    }
    pushLayerKeysUndo(layerIndex, before);
    m_director.frames().invalidateCaches();
    soundServices().invalidateSoundCache();
    tellKeyCountChanged();
    tellOnionSkinsChanged();
    m_director.updateViewer(false);
    m_director.updateFrameText();
    m_director.markModified();
    return true;
}

void KeyEditService::applyClipChangesToFrame(int layerIndex, int frame, Frame& target) const {
    const Frame* key = keyAt(m_director.layers, layerIndex, frame);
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
    target.clipOnlyChange = false;
    target.clipChanges.clear();
}

void KeyEditService::insertKeyFromTween(int frame) {
    if (frame < 0 || m_director.layers.empty() || !m_director.isValidLayer(m_director.currentLayer))
        return;
    const int L = m_director.currentLayer;
    if (!m_director.layers[std::size_t(L)].frames.empty())
        ensureLayerStartKey(L);
    if (frame >= m_director.frames().getTotalFramesInLayer(L))
        return;
    const KeyPosition position = m_director.frames().findKeyForFrame(frame, L, true);
    if (position.key < 0 || position.offset == 0 ||
        m_director.frames().nextFullKeyAfter(L, position.key) == position.key)
        return;
    m_director.frames().invalidateCaches();
    Frame made = m_director.frames().getFrameAt(frame, L, true);
    made.tweenType = m_director.layers[std::size_t(L)].frames.at(position.key).tweenType;
    made.tweenStepAmount = 1;
    applyClipChangesToFrame(L, frame, made);
    m_director.layers[std::size_t(L)].frames[frame] = made;
    m_director.playback().currentKey = frame;
    m_director.selection().selectedFrames = {frame};
    // One undo step: removing the key gives its frames back to the tween.
    if (!m_director.noUndo)
        Undo::instance()->addFrameInsert(made, frame, L);
    m_director.updateThumbnail(frame);
    tellKeyCountChanged();
    tellOnionSkinsChanged();
    m_director.updateViewer(false);
    m_director.updateProperties();
    tellShowKey(m_director.frames().keyIndexOf(L, frame));
    soundServices().invalidateSoundCache();
    m_director.markModified();
}

bool KeyEditService::isFigureAtPoint(QPointF scenePoint) {
    if (m_director.layers.empty() || !m_director.isValidLayer(m_director.currentLayer))
        return false;
    const Frame shown = m_director.frames().getFrameAt(m_director.playback().playhead,
                                                       m_director.currentLayer, false);
    Utilities& shapes = m_director.utilities ? *m_director.utilities : Utilities::instance();
    return std::any_of(shown.figures.begin(), shown.figures.end(), [&](const Figure& figure) {
        return shapes.pickInFigure(scenePoint, figure).distance < 20000.0 ||
               shapes.pickSegmentAt(scenePoint, figure) >= 0;
    });
}

void KeyEditService::selectFigureSegment(int figureId, int segmentId) {
    m_director.selection().selectedFigureIds = {figureId};
    m_director.selection().primaryFigureId = figureId;
    m_director.selection().selectedSegment = segmentId;
    m_director.selection().selectedSegmentPairs = {{figureId, segmentId}};
    m_director.selection().selectedPolyfill = -1;
    m_director.playback().setSelectionMode(2);
    m_director.updateProperties();
    m_director.updateTopBar();
    m_director.updateViewer(false);
}

QImage KeyEditService::renderTweenPreview(double t) {
    const int k = m_director.playback().currentKey;
    const int n = m_director.frames().nextFullKeyAfter(m_director.currentLayer, k);
    OffscreenRender* render = m_director.exports().offscreen();
    if (n == k || !render || !m_director.isValidLayer(m_director.currentLayer))
        return QImage();
    const Frame blend = m_director.frames().blendKeys(k, n, t, m_director.currentLayer, false);
    const std::vector<Layer> savedLayers = m_director.layers;
    const PropKeyframes savedTracks = m_director.propKeyframes;
    const SoundClips savedSound = m_director.soundClips;
    const std::map<int, QPixmap> savedThumbnails = m_director.thumbnails;
    const std::map<int, QColor> savedMarkers = m_director.markers;
    const int s = k + 1;
    m_director.frames().shiftAllLayersKeys(s, 1);
    m_director.frames().shiftFrameThumbnails(s, 1);
    m_director.propKeyframes.shiftFrames(s, 1);
    m_director.soundClips.shiftFrames(s, 1);
    m_director.frames().shiftMarkers(s, 1);
    m_director.layers[std::size_t(m_director.currentLayer)].frames[s] = blend;
    // In-betweens cached for the real layout would show in the shifted one.
    m_director.frames().invalidateCaches();
    const QImage image = render->renderExportFrame(s, true, false, true);
    m_director.layers = savedLayers;
    m_director.propKeyframes = savedTracks;
    m_director.soundClips = savedSound;
    m_director.thumbnails = savedThumbnails;
    m_director.markers = savedMarkers;
    // The render cached in-betweens of the shifted layout; none may stay.
    m_director.frames().invalidateCaches();
    return image;
}
