// What the canvas asks of the Director beyond the frames: its floating
// buttons' sessions, layer effects, the live state of a recording and the dab
// layouts of stamp strokes.
#include "core/Director.h"

#include "core/ToolService.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameService.h"
#include "core/frames/FxStackBlend.h"
#include "core/frames/LayerService.h"
#include "core/frames/PlaybackService.h"
#include "core/frames/TrackKeys.h"
#include "core/motion/MotionService.h"
#include "fx/FxClipResolve.h"
#include "physics/PhysicsService.h"

#include "brushes/BrushIdKinds.h"
#include "brushes/StampDabs.h"
#include "canvas/Viewer.h"
#include "core/LayerFxState.h"
#include "geometry/DrawingRenderOptions.h"
#include "geometry/DrawingSegments.h"
#include "geometry/GeometryRenderKey.h"
#include "geometry/SampleChains.h"
#include "geometry/SegmentOutline.h"
#include "geometry/Utilities.h"
#include "model/DrawingStroke.h"
#include "model/StrokeBrushSettings.h"

#include <QTimer>

namespace {

constexpr std::int64_t homeSetShownMs = 1500;
// Layouts kept before the oldest are dropped all at once.
constexpr std::size_t stampMeshBudget = 4096;

} // namespace

bool PhysicsService::setLiveDynamics(bool on) {
    if (!on) {
        stopLiveDynamics();
    } else if (!liveDynamicsOn) {
        liveDynamicsOn = true;
        liveDynamicsAccumulator = 0.0;
        liveDynamicsTickCount = 0;
        resetLiveDynamics();
        liveDynamicsClock.start();
        m_director.playback().syncLiveDynamicsTimer();
    }
    m_director.updateViewer(false);
    if (m_director.viewer)
        m_director.viewer->updateFloatingButtons();
    return true;
}

LayerFxResolved LayerService::getResolvedLayerFxState(const Layer& layer, int layerIndex,
                                                      int frame) const {
    LayerFxResolved resolved;
    const bool fromClips = hasLayerFxClips(layer.fxClips, layerIndex);
    if (fromClips)
        resolved.stack = buildLayerFxStackFromClips(layer.fxClips, layerIndex, frame);
    const int first = keyAtOrBefore(layer.fxKeys, frame);
    if (first < 0)
        return resolved;
    const LayerFxKey& key = layer.fxKeys.at(first);
    if (!fromClips)
        resolved.stack = key.stack;
    resolved.stackOpacity = key.stackOpacity;
    const int next = keyAfter(layer.fxKeys, frame);
    if (next >= 0 && key.stackTweenType != 0) {
        const auto keyframe = layer.frames.find(first);
        const int step = keyframe == layer.frames.end() ? 1 : keyframe->second.tweenStepAmount;
        // The distance between the keys is the span, as on the scene tracks.
        const double p = m_director.frames().getTweenProgress(next - first, frame - first,
                                                              key.stackTweenType, step);
        const LayerFxKey& nextKey = layer.fxKeys.at(next);
        resolved.stackOpacity = key.stackOpacity + (nextKey.stackOpacity - key.stackOpacity) * p;
        if (!fromClips)
            resolved.stack = blendFxStacks(key.stack, nextKey.stack, p);
    }
    if (!fromClips)
        applyFxClipsInPlace(resolved.stack, layer.fxClips, frame, -1);
    return resolved;
}

LayerFxResolved LayerService::getResolvedLayerFxState(int frame, int layerIndex) const {
    if (!m_director.isValidLayer(layerIndex))
        return {};
    return getResolvedLayerFxState(m_director.layers[std::size_t(layerIndex)], layerIndex, frame);
}

std::vector<FigureFx> LayerService::getResolvedLayerFxStack(int frame, int layerIndex) const {
    return getResolvedLayerFxState(frame, layerIndex).stack;
}

bool FrameService::findKeyForFrameLive(int layerIndex, int frame, int& key, int& offset,
                                       bool& extra) const {
    extra = false;
    if (!m_director.isValidLayer(layerIndex))
        return false;
    const Layer& layer = m_director.layers[std::size_t(layerIndex)];
    if (m_director.motion().isRecordingPastLayerEnd(layerIndex, frame) && !layer.frames.empty()) {
        key = layer.frames.rbegin()->first;
        offset = frame - key;
        extra = true;
        return true;
    }
    const KeyPosition position = findKeyInLayer(layer, frame, false);
    if (position.key < 0)
        return false;
    key = position.key;
    offset = position.offset;
    return true;
}

void Director::showTransientStatus(QString text, int timeoutMs) {
    emit transientStatusMessage(text, timeoutMs);
}

bool MotionService::homeSetRecently() const {
    return homeSetClock.isValid() && homeSetClock.elapsed() < homeSetShownMs;
}

void FrameService::buildStampAnchors(StampBatch& context, const std::vector<SampleChain>& chains,
                                     const StrokeBrushSettings& brush, const QColor& colour,
                                     int figureId) const {
    placeDabsAlongChains(context.anchors, chains, brush);
    brush.toDabStyle(figureId, colour, context.params);
    context.anchorsMode = true;
    context.dabs.clear();
}

namespace {

void mixKey(std::uint64_t& key, std::uint64_t v) {
    key ^= v + 0x9e3779b97f4a7c15ULL + (key << 6) + (key >> 2);
}

void mixPoint(std::uint64_t& key, double x, double y) {
    mixKey(key, qHash(x) ^ (std::uint64_t(qHash(y)) << 32));
}

// Limb dabs follow the limb's samples, so they are part of the key.
void mixChain(std::uint64_t& key, const SampleChain& chain) {
    mixKey(key, chain.size());
    for (const StrokeSample& sample : chain) {
        mixPoint(key, sample.x, sample.y);
        mixKey(key, qHash(sample.width));
    }
}

} // namespace

std::shared_ptr<const StampBatch>
FrameService::cachedStampMesh(std::uint64_t layoutKey, const std::vector<SampleChain>& chains,
                              const StrokeBrushSettings& brush, const QColor& colour,
                              int figureId) {
    if (const auto found = stampMeshes.find(layoutKey); found != stampMeshes.end())
        return found->second;
    auto batch = std::make_shared<StampBatch>();
    buildStampAnchors(*batch, chains, brush, colour, figureId);
    batch->contentHash = layoutKey;
    if (batch->anchors.empty())
        return nullptr;
    if (stampMeshes.size() >= stampMeshBudget)
        stampMeshes.clear();
    stampMeshes[layoutKey] = batch;
    return batch;
}

std::shared_ptr<const StampBatch>
FrameService::strokeStampMesh(int frame, int layerIndex, int figureId, int segmentId,
                              int strokeIndex, const Figure& figure, const QColor& colour,
                              std::uint64_t key) {
    Q_UNUSED(frame);
    Q_UNUSED(layerIndex);
    const Segment* segment = nullptr;
    for (const Segment& candidate : figure.segments)
        if (candidate.id == segmentId)
            segment = &candidate;
    if (!segment || strokeIndex < 0 || strokeIndex >= int(segment->drawingStrokes.size()))
        return nullptr;
    // The key names the drawing; the stroke, its colour and the figure's
    // placement complete it.
    std::uint64_t layoutKey = key;
    mixKey(layoutKey, std::uint64_t(std::uint32_t(figureId)));
    mixKey(layoutKey, std::uint64_t(std::uint32_t(segmentId)));
    mixKey(layoutKey, std::uint64_t(std::uint32_t(strokeIndex)));
    mixKey(layoutKey, colour.rgba64());
    mixPoint(layoutKey, figure.location.x(), figure.location.y());
    if (const auto found = stampMeshes.find(layoutKey); found != stampMeshes.end())
        return found->second;
    const DrawingStroke& stroke = segment->drawingStrokes[std::size_t(strokeIndex)];
    const std::vector<SampleChain> chains = sampleDrawingStroke(
        figure, stroke, figure.drawingStrokeSmoothing, segment, DrawingRenderOptions());
    return cachedStampMesh(layoutKey, chains, stroke.effectiveBrushSettings(figure.brush), colour,
                           figureId);
}

std::shared_ptr<const StampBatch>
FrameService::limbStampMesh(int frame, int layerIndex, int figureId, int segmentId,
                            const Figure& figure, const Segment& segment, const QColor& colour,
                            std::uint64_t key) {
    Q_UNUSED(frame);
    Q_UNUSED(layerIndex);
    if (!isPlainLimbSegment(figure, segment, &Utilities::instance()))
        return nullptr;
    const std::vector<SampleChain> chains{segmentLimbChain(
        figure, segment, figure.brush, figure.drawingStrokeSmoothing, &Utilities::instance())};
    std::uint64_t layoutKey = key;
    mixKey(layoutKey, std::uint64_t(std::uint32_t(figureId)));
    mixKey(layoutKey, std::uint64_t(std::uint32_t(segmentId)));
    mixKey(layoutKey, colour.rgba64());
    mixChain(layoutKey, chains.front());
    return cachedStampMesh(layoutKey, chains, figure.brush, colour, figureId);
}

std::shared_ptr<const StampBatch> FrameService::figureStampMesh(int frame, int layerIndex,
                                                                int figureId, const Figure& figure,
                                                                const QColor& colour) {
    Q_UNUSED(frame);
    Q_UNUSED(layerIndex);
    std::vector<SampleChain> chains;
    std::uint64_t layoutKey = figure.drawingRenderHash({});
    mixKey(layoutKey, std::uint64_t(std::uint32_t(figureId)));
    mixKey(layoutKey, colour.rgba64());
    for (const Segment& segment : figure.segments) {
        if (!isPlainLimbSegment(figure, segment, &Utilities::instance()))
            continue;
        chains.push_back(segmentLimbChain(figure, segment, figure.brush,
                                          figure.drawingStrokeSmoothing, &Utilities::instance()));
        mixChain(layoutKey, chains.back());
    }
    if (chains.empty())
        return nullptr;
    return cachedStampMesh(layoutKey, chains, figure.brush, colour, figureId);
}

bool FrameService::stampLimbsUseSegmentColour(const Figure& figure) const {
    if (figureHasDrawingStrokes(figure) || !isStampBrushId(figure.brush.brushIndex))
        return false;
    return std::any_of(figure.segments.begin(), figure.segments.end(), [&](const Segment& s) {
        return s.useSegmentColor && isPlainLimbSegment(figure, s, &Utilities::instance());
    });
}
