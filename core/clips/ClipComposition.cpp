// Which frame of a clip shows at a scene frame, and the range of its looks.
#include "core/clips/ClipComposition.h"

#include "core/Hub.h"
#include "core/MotionServices.h"
#include "core/clips/ClipFrameResolution.h"
#include "core/clips/ClipFrames.h"
#include "core/clips/ClipService.h"
#include "core/frames/ClipChangeService.h"
#include "core/frames/FrameService.h"
#include "geometry/Utilities.h"

#include <algorithm>
#include <cmath>

// What a clip segment shows: the clip's visible layers composed at a clip
// frame with the segment's morph weights. The canvas asks on every repaint
// of every clip segment, so a stored frame is handed out as it is when
// nothing applies to it, and composed frames are kept in a small cache.

namespace {

// Works out what a clip shows by resolving each visible layer at the clip frame, blending in morph
// weights, joining the figures, applying the clip's morph links and rebuilding the figures last.
// getGroupFrameAt does this for whole frames, and resolveGroupFrame builds on it to turn a
// segment's scene frame into a possibly fractional clip frame and add the look offset. A single
// layer can also be resolved alone, without the cache. The look range is measured separately, from
// the clip's first look.
const Frame& emptyFrame() {
    static const Frame empty;
    return empty;
}

// Changes in any key of the clip, or in the weights its channels get, give
// another digest; equal layouts give equal ones.
std::uint64_t layoutDigest(const Group& clip, const QMap<QString, double>& weights) {
    // The layer count starts at bit 48 and the link count at bit 32: 2 layers and 3 links start as
    // 0x0002000300000000. The folding below depends on order and wraps on overflow, which is well
    // defined for unsigned values.
    std::uint64_t digest =
        ((std::uint64_t(clip.clipLayers.size()) << 16) ^ std::uint64_t(clip.morphLinks.size()))
        << 32;
    for (const Layer& layer : clip.clipLayers) {
        for (const auto& [key, frame] : layer.frames)
            digest = (digest ^ frame.morphWeightsKey(weights)) * 1315423911ull +
                     std::uint64_t(std::int64_t(key));
    }
    return digest;
}

// A tween between keys keeps no channels: the key it starts from lends them.
void blendMorphs(const Layer& layer, int at, const MorphWeights& weights, Frame& shown) {
    if (weights.isEmpty())
        return;
    if (shown.morphChannels.empty()) {
        // upper_bound finds the first key after the frame, so the one before it is the key in
        // force. With keys 0 and 10, frame 7 borrows from key 0 and frame 10 from key 10. Before
        // the first key there is nothing to borrow.
        auto key = layer.frames.upper_bound(at);
        if (key == layer.frames.begin())
            return;
        shown.morphChannels = std::prev(key)->second.morphChannels;
    }
    shown.applyMorphBlend(weights);
}

// Must follow the last change to a frame's figures, because it builds them from their current
// segments.
void rebuildFigures(Hub& hub, Frame& frame) {
    for (const int id : frame.figureIds())
        hub.buildFigure(frame, 0, id);
}

} // namespace

ClipComposition::ClipComposition(Hub& hub)
    : m_hub(hub) {}

// The reference can point to a stored key, the shared empty frame or a cache entry. A later
// request may replace a cache entry, so copy the frame before asking for another.
const Frame& ClipComposition::getGroupFrameAt(int clipId, int clipFrame,
                                              const QMap<QString, double>& weights) const {
    const int index = m_hub.clips().getGroupIndex(clipId);
    if (index < 0 || !m_hub.groups[std::size_t(index)].hasFrames())
        return emptyFrame();
    const Group& clip = m_hub.groups[std::size_t(index)];
    // Safe bounds for the clamp rely on the hasFrames test above. Frames past the end hold the
    // last one: frame 12 of a 10-frame clip shows 9.
    const int at = std::clamp(clipFrame, 0, clip.frameCount() - 1);
    const Frame* direct = nullptr;
    if (clip.clipLayers.size() == 1) {
        const auto& frames = clip.clipLayers.front().frames;
        if (const auto key = frames.find(at); key != frames.end())
            direct = &key->second;
    }
    // The stored key is returned uncopied only when it is the clip's one layer, has a key exactly
    // here, and no link or weight would alter it.
    if (direct && clip.morphLinks.empty() && direct->morphsAtRest(weights))
        return *direct;

    // The revision is part of the key, so frames cached before m_hub.groupsRevision changed are no
    // longer found.
    const GroupFrameCache::Key key{clip.id, at, layoutDigest(clip, weights), m_hub.groupsRevision};
    if (const Frame* cached = m_hub.groupFrameCache.find(key))
        return *cached;
    Frame built;
    for (const Layer& layer : clip.clipLayers) {
        if (!layer.visible || layer.frames.empty())
            continue;
        Frame shown = m_hub.frames().resolveLayerFrame(layer, at);
        blendMorphs(layer, at, weights, shown);
        // Figures are appended in layer order, and moving them is fine because shown is a local
        // copy.
        std::move(shown.figures.begin(), shown.figures.end(), std::back_inserter(built.figures));
    }
    // Links are applied once the layers are joined, so they see the figures of all visible layers
    // together.
    clip.applyMorphLinks(weights, built);
    if (built.figures.empty() && direct)
        return *direct;
    rebuildFigures(m_hub, built);
    return m_hub.groupFrameCache.insert(key, std::move(built));
}

// On false, out and clipFrame are left untouched. A negative key stands for no key and shows clip
// frame 0. On success clipFrame is the lower of the two frames blended.
bool ClipComposition::resolveGroupFrame(int layerIndex, int key, int offset, int figureId,
                                        int segmentId, int clipId, Frame& out, int& clipFrame,
                                        int liveFrame) const {
    const int index = m_hub.clips().getGroupIndex(clipId);
    if (index < 0 || !m_hub.groups[std::size_t(index)].hasFrames())
        return false;
    const Group& clip = m_hub.groups[std::size_t(index)];
    const int count = clip.frameCount();
    double shown =
        key < 0 ? 0.0 : getGroupFrameBlend(m_hub, key, offset, layerIndex, figureId, segmentId);
    int live = 0;
    // A live value, when there is one for this segment, replaces the frame computed from the keys.
    if (liveFrame >= 0 &&
        motionServices().liveImageIndexFor(layerIndex, liveFrame, figureId, segmentId, live))
        shown = live;
    shown = std::clamp(shown, 0.0, double(count - 1));
    // The tiny tolerance stops rounding from causing a blend: 2.9999999999 gives 3 for both low
    // and high. A real fraction such as 2.4 gives 2 and 3, blended by 0.4.
    const int low = std::clamp(int(std::floor(shown + 1e-9)), 0, count - 1);
    const int high = std::clamp(int(std::ceil(shown - 1e-9)), 0, count - 1);

    // Weights and look offset are read at the live frame if there is one, otherwise at the scene
    // frame, so key 10 with offset 3 reads frame 13.
    const int weightsFrame = liveFrame >= 0 ? liveFrame : key < 0 ? 0 : key + offset;
    const QMap<QString, double> weights =
        m_hub.clipChanges().getMorphWeightsAt(weightsFrame, layerIndex, figureId, segmentId);
    Frame result;
    if (high == low || shown - low < 0.0001) {
        result = getGroupFrameAt(clipId, low, weights);
    } else {
        // Copied before the second request, which may replace the first.
        const Frame lower = getGroupFrameAt(clipId, low, weights);
        const Frame upper = getGroupFrameAt(clipId, high, weights);
        result = m_hub.frames().blendFrames(lower, upper, shown - low, 0, false);
        rebuildFigures(m_hub, result);
    }

    const QPointF look =
        m_hub.clipChanges().getLookOffsetAt(weightsFrame, layerIndex, figureId, segmentId);
    // result is a copy by now, so moving its segments leaves the stored and cached frames as they
    // were.
    if (!clip.lookTargets.empty() && !look.isNull()) {
        for (Figure& figure : result.figures) {
            bool moved = false;
            for (Segment& segment : figure.segments) {
                if (!clip.isLookTarget(segment.id))
                    continue;
                // The offset is added to the segment's vector: length 10 at angle 0 with a look of
                // (3, 4) becomes (13, 4). Angle and length are then brought in line with it.
                segment.setVector(QPointF(segment.length * std::cos(segment.angle) + look.x(),
                                          segment.length * std::sin(segment.angle) + look.y()));
                segment.updateAngleAndLength();
                moved = true;
            }
            if (moved)
                m_hub.buildFigure(result, 0, figure.id);
        }
    }
    out = std::move(result);
    clipFrame = low;
    return true;
}

// Gives one layer's share of the clip, returned by value and rebuilt on each call. A hidden, empty
// or unknown layer yields an empty frame. The frame is clamped to the whole clip's count, so a
// layer shorter than the clip can be asked beyond its last key.
Frame ClipComposition::resolveGroupLayerFrame(int clipId, int clipLayerIndex, int clipFrame,
                                              const QMap<QString, double>& weights) const {
    const int index = m_hub.clips().getGroupIndex(clipId);
    if (index < 0)
        return Frame();
    const Group& clip = m_hub.groups[std::size_t(index)];
    if (clipLayerIndex < 0 || clipLayerIndex >= int(clip.clipLayers.size()))
        return Frame();
    const Layer& layer = clip.clipLayers[std::size_t(clipLayerIndex)];
    if (!layer.visible || layer.frames.empty())
        return Frame();
    const int at = std::clamp(clipFrame, 0, clip.frameCount() - 1);
    Frame shown = m_hub.frames().resolveLayerFrame(layer, at);
    blendMorphs(layer, at, weights, shown);
    clip.applyMorphLinks(weights, shown);
    rebuildFigures(m_hub, shown);
    return shown;
}

// Estimates how far the look targets can move, as half the size of whatever surrounds the segments
// they carry. Clips without targets, figures or measurable segments get the fixed default size.
QSizeF ClipComposition::getGroupLookRange(int clipId) const {
    const QSizeF unmeasured(120, 120);
    const int index = m_hub.clips().getGroupIndex(clipId);
    if (index < 0 || m_hub.groups[std::size_t(index)].lookTargets.empty())
        return unmeasured;
    const Group& clip = m_hub.groups[std::size_t(index)];
    Frame shown = clip.composedFrameAt(0);
    if (shown.figures.empty())
        shown = clip.firstFrame();
    if (shown.figures.empty())
        return unmeasured;
    shapeClipFrame(shown);
    Utilities& utilities = *m_hub.utilities;
    // Whether the segment hangs below the target, at most 64 parents up.
    const auto below = [](const Figure& figure, const Segment& segment, int target) {
        int parent = segment.parent;
        for (int step = 0; step < 64 && parent >= 0; ++step) {
            if (parent == target)
                return true;
            const int at = figure.segmentIndex(parent);
            parent = at < 0 ? -1 : figure.segments[std::size_t(at)].parent;
        }
        return false;
    };
    bool measured = false;
    double rangeX = 0;
    double rangeY = 0;
    for (const Figure& figure : shown.figures) {
        for (const int target : clip.lookTargets) {
            // Targets are segment ids, and a figure without that segment has nothing to measure
            // for it.
            if (figure.segmentIndex(target) < 0)
                continue;
            QRectF moved;
            for (const Segment& segment : figure.segments)
                if (below(figure, segment, target))
                    moved |= utilities.segmentBoundingRect(figure, segment);
            if (moved.isNull() || moved.isEmpty())
                continue;
            // The smallest other part around the moved one holds it.
            QRectF container;
            for (const Figure& other : shown.figures) {
                for (const Segment& segment : other.segments) {
                    // The target and what hangs below it cannot be their own container, but other
                    // segments of the same figure can.
                    if (&other == &figure &&
                        (segment.id == target || below(figure, segment, target)))
                        continue;
                    const QRectF box = utilities.segmentBoundingRect(other, segment);
                    // A box is too big to be the container only if both sides exceed 12 times the
                    // moved part. For a 10 by 10 part, 130 by 130 is skipped while 130 by 100 is
                    // kept.
                    if (!box.isValid() || box.isEmpty() || !box.contains(moved.center()) ||
                        (box.width() > 12 * moved.width() && box.height() > 12 * moved.height()))
                        continue;
                    if (container.isNull() ||
                        box.width() * box.height() < container.width() * container.height())
                        container = box;
                }
            }
            QSizeF range;
            if (!container.isNull()) {
                // A container of 80 by 40 allows 40 sideways and 20 up or down.
                range = QSizeF(std::max(container.width() / 2, 1.0),
                               std::max(container.height() / 2, 1.0));
            } else {
                // With nothing around it, the part may move half its own longer side, but at least
                // 4: a 12 by 20 part gets 10 both ways.
                const double half = std::max(std::max(moved.width(), moved.height()) / 2, 4.0);
                range = QSizeF(half, half);
            }
            // Each axis keeps its tightest limit across the targets, so 40 by 10 and 20 by 30 give
            // 20 by 10. The first measurement is taken as it is, since the initial zeros would win
            // every minimum.
            rangeX = measured ? std::min(rangeX, range.width()) : range.width();
            rangeY = measured ? std::min(rangeY, range.height()) : range.height();
            measured = true;
        }
    }
    return measured ? QSizeF(std::max(rangeX, 1.0), std::max(rangeY, 1.0)) : unmeasured;
}
