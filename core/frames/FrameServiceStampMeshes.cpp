// Dab meshes of stamp-brush strokes and limbs. Placing the dabs of a chain is
// costly, so each mesh is built once per content and kept by frame, layer,
// figure, segment and stroke, stamped with what it was built from.
#include "core/frames/FrameService.h"

#include "core/canvasedit/InkStrokeMeshes.h"

#include "core/Hub.h"
#include "core/ToolService.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/PlaybackService.h"

#include "brushes/BrushIdKinds.h"
#include "geometry/DrawingAnchors.h"
#include "geometry/DrawingRenderOptions.h"
#include "geometry/DrawingSegments.h"
#include "geometry/GeometryRenderKey.h"
#include "geometry/SampleChains.h"
#include "geometry/SegmentOutline.h"
#include "geometry/StrokeBuilding.h"
#include "geometry/StrokeOutlines.h"
#include "geometry/Utilities.h"
#include "geometry/WobbleKey.h"
#include "model/DrawingStroke.h"
#include "model/Figure.h"
#include "model/HashCombine.h"
#include "model/StrokeBrushSettings.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace {

// Meshes kept before all are dropped at once: a long tween of stamp-brushed
// figures would otherwise keep one mesh per figure and frame for good.
constexpr std::size_t stampMeshBudget = 4096;

// Wobble moves the dabs only where effects show (previews, offscreen
// renders), so that editing never rebuilds meshes as the boil steps on.
bool wobbleShown(const Figure& figure) {
    return figure.wobble && Hub::viewerBusy();
}

std::uint64_t wobbleCacheKey(const Figure& figure, int frame) {
    if (!wobbleShown(figure))
        return 0;
    WobbleKey key = wobbleKey(figure, frame, 0);
    key.seed = 0;
    return key.hash();
}

int activeWobbleSeed(const Figure& figure, int frame) {
    return wobbleShown(figure) ? wobbleSeed(figure, frame) : 0;
}

void wobbleChains(std::vector<SampleChain>& chains, const Figure& figure, int frame, int salt) {
    if (!wobbleShown(figure))
        return;
    const WobbleKey key = wobbleKey(figure, frame, salt);
    for (SampleChain& chain : chains)
        wobbleSampleChain(chain, key, 0);
}

std::size_t sampleCount(const std::vector<SampleChain>& chains) {
    std::size_t count = 0;
    for (const SampleChain& chain : chains)
        count += chain.size();
    return count;
}

// The samples a limb's dabs follow: those its figure's rebuild baked, else
// its centre path sampled now.
SampleChain limbDabChain(const Figure& figure, const Segment& segment, int frame) {
    std::vector<SampleChain> chains{segment.shape->bakedSamplesValid
                                        ? segment.shape->bakedSamples
                                        : segmentLimbChain(figure, segment, figure.brush,
                                                           figure.drawingStrokeSmoothing,
                                                           &Utilities::instance())};
    if (!segment.shape->bakedSamplesValid)
        wobbleChains(chains, figure, frame, segment.id);
    return chains.front();
}

// The dabs lie where the canvas shows the stroke: a drawing placed by its
// anchors is mapped into the scene here, since nothing places the dabs later;
// ink laid along a limb's spine stays in its own space for the spine's warp.
bool mappedIntoScene(const DrawingPlacement& placement) {
    return placement.options.mapped && placement.mapping.valid;
}

std::vector<SampleChain> strokeDabChains(const Figure& figure, const Segment& segment,
                                         const DrawingStroke& stroke, int frame) {
    const DrawingPlacement placement = drawingSegmentPlacement(figure, segment);
    const bool mapped = mappedIntoScene(placement);
    std::vector<SampleChain> chains = sampleDrawingStroke(
        figure, mapped ? mapDrawingStrokeToWorld(placement.mapping, stroke, &segment) : stroke,
        figure.drawingStrokeSmoothing, &segment,
        mapped ? placement.options : DrawingRenderOptions());
    // Mapped widths come out in drawing units; the dabs are laid in the scene.
    if (mapped)
        for (SampleChain& chain : chains)
            for (StrokeSample& sample : chain)
                sample.width = scaleForDrawingRender(sample.width, &segment, placement.options);
    if (sampleCount(chains) > 1)
        wobbleChains(chains, figure, frame, segment.id);
    return chains;
}

// A stroke's samples lie in the scene: the drawing hash the canvas passes
// leaves out where the figure and the segment place it.
std::uint64_t placedStrokeHash(const Figure& figure, const Segment& segment, std::uint64_t hash) {
    for (double v : {figure.location.x(), figure.location.y(), figure.scale})
        HashCombine::add(hash, v);
    HashCombine::add(hash, figure.brush->cacheHash());
    if (segment.hasDrawingReferenceRect()) {
        const DrawingAnchorMapping m =
            computeDrawingAnchorMapping(figure, segment, &Utilities::instance());
        for (double v : {m.worldStart.x(), m.worldStart.y(), m.worldEnd.x(), m.worldEnd.y(),
                         m.scale, segment.thickness})
            HashCombine::add(hash, v);
        HashCombine::add(hash, segment.flippedH);
        HashCombine::add(hash, segment.flippedV);
    }
    return hash;
}

// Everything the figure's dabs depend on: its geometry and its whole brush.
std::uint64_t figureStampHash(const Figure& figure) {
    std::uint64_t hash = geometryRenderHash(figure, &Utilities::instance());
    HashCombine::add(hash, figure.brush->cacheHash());
    return hash;
}

// (frame, offset) of a mesh: the owning key and the offset into its tween
// for a figure without drawing strokes, else the frame itself.
std::pair<int, int> stampMeshFrame(const FrameService& frames, int frame, int layerIndex,
                                   const Figure& figure) {
    if (!figureHasDrawingStrokes(figure)) {
        const KeyPosition position = frames.findKeyForFrame(frame, layerIndex, true);
        if (position.key >= 0)
            return {position.key, position.offset};
    }
    return {frame, -1};
}

struct StampStamps {
    std::uint64_t renderHash = 0;
    std::uint64_t wobbleHash = 0;
    std::uint32_t colour = 0;
};

bool accepted(const InkStrokeMesh& mesh, std::int64_t generation, const StampStamps& stamps) {
    return mesh.hasDabs && mesh.generation == generation && mesh.renderHash == stamps.renderHash &&
           mesh.wobbleHash == stamps.wobbleHash && mesh.colorRgba == stamps.colour;
}

// The exact key, then the key frame of a tween, then the same content under
// another key; null when a build is due.
template <typename Key, typename ContentKey>
const InkStrokeMesh* findStampMesh(const std::map<Key, InkStrokeMesh>& meshes,
                                   const std::map<ContentKey, Key>& index, const Key& key,
                                   const std::optional<Key>& keyFrame, const ContentKey& content,
                                   std::int64_t generation, const StampStamps& stamps) {
    const auto acceptedAt = [&](const Key& at) -> const InkStrokeMesh* {
        const auto found = meshes.find(at);
        return found != meshes.end() && accepted(found->second, generation, stamps) ? &found->second
                                                                                    : nullptr;
    };
    if (const InkStrokeMesh* mesh = acceptedAt(key))
        return mesh;
    if (keyFrame)
        if (const InkStrokeMesh* mesh = acceptedAt(*keyFrame))
            return mesh;
    if (const auto same = index.find(content); same != index.end())
        return acceptedAt(same->second);
    return nullptr;
}

void dropAllStampMeshes(FrameService& frames) {
    frames.figureStampMeshes.clear();
    frames.strokeStampMeshes.clear();
    frames.figureStampMeshIndex.clear();
    frames.strokeStampMeshIndex.clear();
}

template <typename Key, typename ContentKey>
const InkStrokeMesh* storeStampMesh(FrameService& frames, std::map<Key, InkStrokeMesh>& meshes,
                                    std::map<ContentKey, Key>& index, const Key& key,
                                    const ContentKey& content, InkStrokeMesh mesh,
                                    const StampStamps& stamps) {
    if (!meshes.contains(key) &&
        frames.figureStampMeshes.size() + frames.strokeStampMeshes.size() >= stampMeshBudget)
        dropAllStampMeshes(frames);
    mesh.renderHash = stamps.renderHash;
    mesh.wobbleHash = stamps.wobbleHash;
    mesh.colorRgba = stamps.colour;
    mesh.generation = frames.renderCacheGeneration;
    mesh.serial = ++frames.inkMeshSerial;
    InkStrokeMesh& stored = meshes[key] = std::move(mesh);
    if (stored.hasDabs)
        index[content] = key;
    return &stored;
}

// The dabs and quads moved with a figure that only translated.
void translateStampMesh(InkStrokeMesh& mesh, QPointF offset) {
    for (Dab& dab : mesh.dabs) {
        dab.x = float(double(dab.x) + offset.x());
        dab.y = float(double(dab.y) + offset.y());
    }
    for (StampInstance& quad : mesh.vertices) {
        quad.x += offset.x();
        quad.y += offset.y();
    }
}

// Gives a kept mesh the content stamp of what it now shows, and moves its
// content index entry along: the old content is nowhere to be found any more.
template <typename Key, typename ContentKey, typename ContentOf>
void restampMesh(std::map<ContentKey, Key>& index, const Key& key, InkStrokeMesh& mesh,
                 std::uint64_t renderHash, ContentOf contentOf) {
    if (const auto old = index.find(contentOf(mesh.renderHash));
        old != index.end() && old->second == key)
        index.erase(old);
    mesh.renderHash = renderHash;
    index[contentOf(renderHash)] = key;
}

} // namespace

const InkStrokeMesh* FrameService::figureStampMesh(int frame, int layerIndex, int figureId,
                                                   const Figure& figure, const QColor& colour) {
    if (!isStampBrushId(figure.brush->brushIndex))
        return nullptr;
    const StampStamps stamps{figureStampHash(figure), wobbleCacheKey(figure, frame),
                             std::uint32_t(colour.rgba())};
    const auto [at, offset] = stampMeshFrame(*this, frame, layerIndex, figure);
    const FigureStampMeshKey key{at, offset, layerIndex, figureId};
    const FigureStampContentKey content{layerIndex, figureId, stamps.renderHash, stamps.wobbleHash,
                                        stamps.colour};
    const std::optional<FigureStampMeshKey> keyFrame =
        offset > 0 ? std::optional(FigureStampMeshKey{at, 0, layerIndex, figureId}) : std::nullopt;
    if (const InkStrokeMesh* found =
            findStampMesh(figureStampMeshes, figureStampMeshIndex, key, keyFrame, content,
                          renderCacheGeneration, stamps))
        return found;

    std::vector<SampleChain> chains;
    if (figureHasDrawingStrokes(figure)) {
        // One chain a stroke: dabs never bridge the gap from one stroke to the next.
        chains = sampleFigureDrawing(figure, figure.drawingStrokeSmoothing, &Utilities::instance());
        if (sampleCount(chains) > 1)
            wobbleChains(chains, figure, frame, 911);
    } else {
        for (const Segment& segment : figure.segments)
            if (isPlainLimbSegment(figure, segment, &Utilities::instance()))
                if (SampleChain chain = limbDabChain(figure, segment, frame); !chain.empty())
                    chains.push_back(std::move(chain));
    }
    InkStrokeMesh mesh;
    if (!chains.empty()) {
        mesh.buildDabs(chains, figure.brush, figureId, colour, activeWobbleSeed(figure, frame));
        mesh.hasDabs = !mesh.dabs.empty();
    }
    return storeStampMesh(*this, figureStampMeshes, figureStampMeshIndex, key, content,
                          std::move(mesh), stamps);
}

const InkStrokeMesh* FrameService::limbStampMesh(int frame, int layerIndex, int figureId,
                                                 int segmentId, const Figure& figure,
                                                 const Segment& segment, const QColor& colour,
                                                 std::uint64_t hash) {
    if (!isStampBrushId(figure.brush->brushIndex))
        return nullptr;
    // The caller's hash names the figure's geometry; the brush's settings complete it.
    std::uint64_t renderHash = hash;
    HashCombine::add(renderHash, figure.brush->cacheHash());
    const StampStamps stamps{renderHash, wobbleCacheKey(figure, frame),
                             std::uint32_t(colour.rgba())};
    const auto [at, offset] = stampMeshFrame(*this, frame, layerIndex, figure);
    const StrokeStampMeshKey key{at, offset, layerIndex, figureId, segmentId, -1};
    const StrokeStampContentKey content{layerIndex,        figureId,          segmentId,    -1,
                                        stamps.renderHash, stamps.wobbleHash, stamps.colour};
    const std::optional<StrokeStampMeshKey> keyFrame =
        offset > 0 ? std::optional(StrokeStampMeshKey{at, 0, layerIndex, figureId, segmentId, -1})
                   : std::nullopt;
    if (const InkStrokeMesh* found =
            findStampMesh(strokeStampMeshes, strokeStampMeshIndex, key, keyFrame, content,
                          renderCacheGeneration, stamps))
        return found;
    InkStrokeMesh mesh;
    if (const SampleChain chain = limbDabChain(figure, segment, frame); chain.size() > 1) {
        mesh.buildDabs({chain}, figure.brush, figureId, colour, activeWobbleSeed(figure, frame));
        mesh.hasDabs = !mesh.dabs.empty();
    }
    return storeStampMesh(*this, strokeStampMeshes, strokeStampMeshIndex, key, content,
                          std::move(mesh), stamps);
}

const InkStrokeMesh* FrameService::strokeStampMesh(int frame, int layerIndex, int figureId,
                                                   int segmentId, int strokeIndex,
                                                   const Figure& figure, const QColor& colour,
                                                   std::uint64_t hash) {
    const int index = figure.segmentIndex(segmentId);
    if (index < 0)
        return nullptr;
    const Segment& segment = figure.segments[std::size_t(index)];
    if (strokeIndex < 0 || strokeIndex >= int(segment.drawingStrokes.size()))
        return nullptr;
    const DrawingStroke& stroke = segment.drawingStrokes[std::size_t(strokeIndex)];
    const StrokeBrushSettings brush = stroke.effectiveBrushSettings(figure.brush);
    if (!isStampBrushId(brush.brushIndex))
        return nullptr;
    const StampStamps stamps{placedStrokeHash(figure, segment, hash), wobbleCacheKey(figure, frame),
                             std::uint32_t(colour.rgba())};
    // A drawing is keyed by its frame: its strokes never reuse a key frame's.
    const StrokeStampMeshKey key{frame, -1, layerIndex, figureId, segmentId, strokeIndex};
    const StrokeStampContentKey content{layerIndex,   figureId,          segmentId,
                                        strokeIndex,  stamps.renderHash, stamps.wobbleHash,
                                        stamps.colour};
    if (const InkStrokeMesh* found = findStampMesh(strokeStampMeshes, strokeStampMeshIndex, key, {},
                                                   content, renderCacheGeneration, stamps))
        return found;
    InkStrokeMesh mesh;
    std::vector<SampleChain> chains = strokeDabChains(figure, segment, stroke, frame);
    if (sampleCount(chains) > 1) {
        mesh.buildDabs(chains, brush, figureId, colour, activeWobbleSeed(figure, frame));
        mesh.hasDabs = !mesh.dabs.empty();
    }
    return storeStampMesh(*this, strokeStampMeshes, strokeStampMeshIndex, key, content,
                          std::move(mesh), stamps);
}

void FrameService::seedCommittedStrokeMesh(const std::vector<QPointF>& points,
                                           const std::vector<double>& pressures, double thickness,
                                           double widthScale, int seedId, int frame, bool atFront,
                                           const QString& strokeId) {
    const int layerIndex = m_hub.currentLayer;
    const int current = m_hub.playback().currentKey;
    const Frame* key = keyAt(m_hub.layers, layerIndex, current);
    if (points.size() < 2 || !key)
        return;
    const MultiStrokeBuildSession& session = m_hub.canvasInput().multiStrokeSession;
    const std::vector<int>& selected = m_hub.selection().selectedFigureIds;
    const int figureId = session.isActive() && session.figureId >= 0 ? session.figureId
                         : selected.size() == 1                      ? selected.front()
                                                                     : -1;
    const Figure* figure = figureId >= 0 ? key->findFigure(figureId) : nullptr;
    const Segment* segment =
        figure ? figure->drawingTargetSegment(m_hub.tools().multiStrokeTargetSegment()) : nullptr;
    if (!segment || segment->drawingStrokes.empty())
        return;
    const int strokeIndex = atFront ? 0 : int(segment->drawingStrokes.size()) - 1;
    const DrawingStroke& stroke = segment->drawingStrokes[std::size_t(strokeIndex)];
    const StrokeBrushSettings brush = stroke.effectiveBrushSettings(figure->brush);
    // A stroke that replaced another, or one refused, leaves another stroke
    // there: it must not take the new stroke's dabs.
    if (stroke.strokeId != strokeId || !isStampBrushId(brush.brushIndex))
        return;
    if (frame < 0)
        frame = m_hub.playback().playhead;
    const QColor colour = stroke.effectiveColor(figure->effectiveColor());
    const std::optional<WobbleKey> wobble =
        wobbleShown(*figure) ? std::optional(wobbleKey(*figure, frame, segment->id)) : std::nullopt;
    InkStrokeMesh mesh;
    if (!buildLiveStrokeDabMesh(mesh, points, pressures, thickness > 0 ? thickness : 2.0,
                                widthScale, brush, colour, seedId < 0 ? figure->id : seedId,
                                activeWobbleSeed(*figure, frame), wobble))
        return;
    // Stamped as the canvas will ask for it: the plain drawing hash of the segment.
    const StampStamps stamps{
        placedStrokeHash(*figure, *segment, drawingRenderHash(*figure, segment->drawingStrokes)),
        wobbleCacheKey(*figure, frame), std::uint32_t(colour.rgba())};
    const StrokeStampMeshKey meshKey{frame, -1, layerIndex, figure->id, segment->id, strokeIndex};
    const StrokeStampContentKey content{layerIndex,   figure->id,        segment->id,
                                        strokeIndex,  stamps.renderHash, stamps.wobbleHash,
                                        stamps.colour};
    storeStampMesh(*this, strokeStampMeshes, strokeStampMeshIndex, meshKey, content,
                   std::move(mesh), stamps);
}

bool FrameService::stampLimbsUseSegmentColour(const Figure& figure) const {
    if (figureHasDrawingStrokes(figure) || !isStampBrushId(figure.brush->brushIndex))
        return false;
    return std::any_of(figure.segments.begin(), figure.segments.end(), [&](const Segment& s) {
        return s.useSegmentColor && isPlainLimbSegment(figure, s, &Utilities::instance());
    });
}

void FrameService::noteStampLayoutSources(int layerIndex, const std::vector<int>& figureIds) {
    m_stampLayoutSources.clear();
    const Frame* key = keyAt(m_hub.layers, layerIndex, m_hub.playback().currentKey);
    if (!key)
        return;
    // Only figures with meshes to follow them are worth their hashes.
    std::set<int> cached;
    std::set<int> stroked;
    for (const auto& entry : figureStampMeshes)
        if (std::get<2>(entry.first) == layerIndex)
            cached.insert(std::get<3>(entry.first));
    for (const auto& entry : strokeStampMeshes)
        if (std::get<2>(entry.first) == layerIndex) {
            cached.insert(std::get<3>(entry.first));
            if (std::get<5>(entry.first) >= 0)
                stroked.insert(std::get<3>(entry.first));
        }
    for (const int id : figureIds) {
        const Figure* figure = cached.contains(id) ? key->findFigure(id) : nullptr;
        if (!figure)
            continue;
        StampLayoutSource& source = m_stampLayoutSources[{layerIndex, id}];
        source.location = figure->location;
        source.figureHash = figureStampHash(*figure);
        if (stroked.contains(id))
            for (const Segment& segment : figure->segments)
                if (!segment.drawingStrokes.empty())
                    source.strokeHashes[segment.id] = placedStrokeHash(
                        *figure, segment, drawingRenderHash(*figure, segment.drawingStrokes));
    }
}

bool FrameService::shiftStampLayouts(int layerIndex, int figureId, const QPointF& offset) {
    const auto noted = m_stampLayoutSources.extract({layerIndex, figureId});
    if (std::abs(offset.x()) < 1e-4 && std::abs(offset.y()) < 1e-4)
        return false;
    const Frame* key = keyAt(m_hub.layers, layerIndex, m_hub.playback().currentKey);
    const Figure* figure = key ? key->findFigure(figureId) : nullptr;
    if (noted.empty() || !figure)
        return false;
    const StampLayoutSource& before = noted.mapped();
    // The stamps below say "the figure as it stands": only a pure move of
    // the noted figure keeps its dabs true.
    const QPointF drift = before.location + offset - figure->location;
    if (std::abs(drift.x()) > 1e-6 || std::abs(drift.y()) > 1e-6)
        return false;
    // A mesh follows only when it was built from the figure as noted; stale
    // ones and those of in-betweens are left to their stamps.
    const auto current = [this](const InkStrokeMesh& mesh, std::uint64_t hash) {
        return mesh.hasDabs && mesh.generation == renderCacheGeneration && mesh.renderHash == hash;
    };
    const std::uint64_t figureHash = figureStampHash(*figure);
    // A whole drawing's dabs lie in the scene unless a segment places its
    // ink along a limb's spine.
    const bool figureDabsInScene =
        std::none_of(figure->segments.begin(), figure->segments.end(), [&](const Segment& s) {
            return !s.drawingStrokes.empty() && Utilities::instance().hasInkPlacement(*figure, s);
        });
    bool shifted = false;
    for (auto& [meshKey, mesh] : figureStampMeshes) {
        if (std::get<2>(meshKey) != layerIndex || std::get<3>(meshKey) != figureId ||
            !figureDabsInScene || !current(mesh, before.figureHash))
            continue;
        translateStampMesh(mesh, offset);
        // Named copies: clang 14 cannot capture a structured binding.
        const auto wobbleHash = mesh.wobbleHash;
        const auto colorRgba = mesh.colorRgba;
        restampMesh(figureStampMeshIndex, meshKey, mesh, figureHash, [&](std::uint64_t hash) {
            return FigureStampContentKey{layerIndex, figureId, hash, wobbleHash, colorRgba};
        });
        shifted = true;
    }
    std::map<int, std::uint64_t> strokeHashes;
    for (auto& [meshKey, mesh] : strokeStampMeshes) {
        if (std::get<2>(meshKey) != layerIndex || std::get<3>(meshKey) != figureId)
            continue;
        const int segmentId = std::get<4>(meshKey);
        const int strokeIndex = std::get<5>(meshKey);
        std::uint64_t renderHash = figureHash;
        bool inScene = true;
        if (strokeIndex < 0) {
            // A limb's dabs are stamped as the whole figure's.
            if (!current(mesh, before.figureHash))
                continue;
        } else {
            const auto was = before.strokeHashes.find(segmentId);
            const int index = figure->segmentIndex(segmentId);
            if (was == before.strokeHashes.end() || index < 0 || !current(mesh, was->second))
                continue;
            const Segment& segment = figure->segments[std::size_t(index)];
            // Ink along a limb's spine keeps its dabs in the drawing's own
            // space, which the move leaves alone; a taper there is measured
            // along the limb in the scene, so those are laid again.
            inScene = !segment.hasDrawingReferenceRect() ||
                      mappedIntoScene(drawingSegmentPlacement(*figure, segment));
            if (!inScene && segment.hasTaper())
                continue;
            const auto [now, fresh] = strokeHashes.try_emplace(segmentId);
            if (fresh)
                now->second = placedStrokeHash(*figure, segment,
                                               drawingRenderHash(*figure, segment.drawingStrokes));
            renderHash = now->second;
        }
        if (inScene)
            translateStampMesh(mesh, offset);
        const auto wobbleHash = mesh.wobbleHash;
        const auto colorRgba = mesh.colorRgba;
        restampMesh(strokeStampMeshIndex, meshKey, mesh, renderHash, [&](std::uint64_t hash) {
            return StrokeStampContentKey{layerIndex, figureId,   segmentId, strokeIndex,
                                         hash,       wobbleHash, colorRgba};
        });
        shifted = true;
    }
    return shifted;
}
