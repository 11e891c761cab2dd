#include "core/Director.h"
#include "core/clips/ClipFrameResolution.h"
#include "core/clips/ClipService.h"
#include "core/frames/ClipChangeService.h"
#include "core/frames/FrameService.h"
#include "core/motion/MotionService.h"
#include "morphs/MorphWeights.h"

#include <algorithm>
#include <cmath>

// What a clip segment shows: the clip's visible layers composed at a clip
// frame with the segment's morph weights. The canvas asks on every repaint
// of every clip segment, so a stored frame is handed out as it is when
// nothing applies to it, and composed frames are kept in a small cache.

namespace {

const Frame& emptyFrame() {
    static const Frame empty;
    return empty;
}

// Changes in any key of the clip, or in the weights its channels get, give
// another digest; equal layouts give equal ones.
std::uint64_t layoutDigest(const Group& clip, const QMap<QString, double>& weights) {
    std::uint64_t digest =
        ((std::uint64_t(clip.clipLayers.size()) << 16) ^ std::uint64_t(clip.morphLinks.size()))
        << 32;
    for (const Layer& layer : clip.clipLayers) {
        for (const auto& [key, frame] : layer.frames)
            digest = (digest ^ morphWeightDigest(frame, weights)) * 1315423911ull +
                     std::uint64_t(std::int64_t(key));
    }
    return digest;
}

void rebuildFigures(Director& director, Frame& frame) {
    for (const int id : frame.figureIds())
        director.buildFigure(frame, 0, id);
}

} // namespace

const Frame& ClipService::getGroupFrameAt(int clipId, int clipFrame,
                                          const QMap<QString, double>& weights) const {
    const int index = getGroupIndex(clipId);
    if (index < 0 || !m_director.groups[std::size_t(index)].hasFrames())
        return emptyFrame();
    const Group& clip = m_director.groups[std::size_t(index)];
    const int at = std::clamp(clipFrame, 0, clip.frameCount() - 1);
    const Frame* direct = nullptr;
    if (clip.clipLayers.size() == 1) {
        const auto& frames = clip.clipLayers.front().frames;
        if (const auto key = frames.find(at); key != frames.end())
            direct = &key->second;
    }
    if (direct && clip.morphLinks.empty() && isAtMorphRest(*direct, weights))
        return *direct;

    const GroupFrameCache::Key key{clip.id, at, layoutDigest(clip, weights),
                                   m_director.groupsRevision};
    if (const Frame* cached = m_director.groupFrameCache.find(key))
        return *cached;
    Frame built;
    for (const Layer& layer : clip.clipLayers) {
        if (!layer.visible || layer.frames.empty())
            continue;
        Frame shown = m_director.frames().resolveLayerFrame(layer, at);
        std::move(shown.figures.begin(), shown.figures.end(), std::back_inserter(built.figures));
    }
    clip.applyMorphLinks(weights, built);
    if (built.figures.empty() && direct)
        return *direct;
    rebuildFigures(m_director, built);
    return m_director.groupFrameCache.insert(key, std::move(built));
}

bool ClipService::resolveGroupFrame(int layerIndex, int key, int offset, int figureId,
                                    int segmentId, int clipId, Frame& out, int& clipFrame,
                                    int liveFrame) const {
    const int index = getGroupIndex(clipId);
    if (index < 0 || !m_director.groups[std::size_t(index)].hasFrames())
        return false;
    const Group& clip = m_director.groups[std::size_t(index)];
    const int count = clip.frameCount();
    double shown =
        key < 0 ? 0.0
                : getGroupFrameBlend(m_director, key, offset, layerIndex, figureId, segmentId);
    int live = 0;
    if (liveFrame >= 0 &&
        m_director.motion().liveImageIndexFor(layerIndex, liveFrame, figureId, segmentId, live))
        shown = live;
    shown = std::clamp(shown, 0.0, double(count - 1));
    const int low = std::clamp(int(std::floor(shown + 1e-9)), 0, count - 1);
    const int high = std::clamp(int(std::ceil(shown - 1e-9)), 0, count - 1);

    const int weightsFrame = liveFrame >= 0 ? liveFrame : key < 0 ? 0 : key + offset;
    const QMap<QString, double> weights =
        m_director.clipChanges().getMorphWeightsAt(weightsFrame, layerIndex, figureId, segmentId);
    Frame result;
    if (high == low || shown - low < 0.0001) {
        result = getGroupFrameAt(clipId, low, weights);
    } else {
        // Copied before the second request, which may replace the first.
        const Frame lower = getGroupFrameAt(clipId, low, weights);
        const Frame upper = getGroupFrameAt(clipId, high, weights);
        result = m_director.frames().blendFrames(lower, upper, shown - low, 0, false);
        rebuildFigures(m_director, result);
    }

    const QPointF look =
        m_director.clipChanges().getLookOffsetAt(weightsFrame, layerIndex, figureId, segmentId);
    if (!clip.lookTargets.empty() && !look.isNull()) {
        for (Figure& figure : result.figures) {
            bool moved = false;
            for (Segment& segment : figure.segments) {
                if (!clip.isLookTarget(segment.id))
                    continue;
                segment.setVector(QPointF(segment.length * std::cos(segment.angle) + look.x(),
                                          segment.length * std::sin(segment.angle) + look.y()));
                segment.updateAngleAndLength();
                moved = true;
            }
            if (moved)
                m_director.buildFigure(result, 0, figure.id);
        }
    }
    out = std::move(result);
    clipFrame = low;
    return true;
}

Frame ClipService::resolveGroupLayerFrame(int clipId, int clipLayerIndex, int clipFrame,
                                          const QMap<QString, double>& weights) const {
    const int index = getGroupIndex(clipId);
    if (index < 0)
        return Frame();
    const Group& clip = m_director.groups[std::size_t(index)];
    if (clipLayerIndex < 0 || clipLayerIndex >= int(clip.clipLayers.size()))
        return Frame();
    const Layer& layer = clip.clipLayers[std::size_t(clipLayerIndex)];
    if (!layer.visible || layer.frames.empty())
        return Frame();
    Frame shown = m_director.frames().resolveLayerFrame(
        layer, std::clamp(clipFrame, 0, clip.frameCount() - 1));
    clip.applyMorphLinks(weights, shown);
    rebuildFigures(m_director, shown);
    return shown;
}
