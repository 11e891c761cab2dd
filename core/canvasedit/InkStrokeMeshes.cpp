// Dab meshes of stamp-brush strokes and limbs. Placing the dabs of a chain is
// costly, so each mesh is built once per content and kept by frame, layer,
// figure, segment and stroke, stamped with what it was built from.
#include "core/canvasedit/InkStrokeMeshes.h"

#include "core/Hub.h"
#include "core/ToolService.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameService.h"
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
    WobbleKey key = figure.wobbleKey(frame, 0);
    key.seed = 0;
    return key.hash();
}

int activeWobbleSeed(const Figure& figure, int frame) {
    return wobbleShown(figure) ? figure.wobbleSeed(frame) : 0;
}

void wobbleChains(std::vector<SampleChain>& chains, const Figure& figure, int frame, int salt) {
    if (!wobbleShown(figure))
        return;
    const WobbleKey key = figure.wobbleKey(frame, salt);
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
    std::vector<SampleChain> chains{segment.shape.bakedSamplesValid
                                        ? segment.shape.bakedSamples
                                        : segmentLimbChain(figure, segment, figure.brush,
                                                           figure.drawingStrokeSmoothing,
                                                           &Utilities::instance())};
    if (!segment.shape.bakedSamplesValid)
        wobbleChains(chains, figure, frame, segment.id);
    return chains.front();
}

std::vector<SampleChain> strokeDabChains(const Figure& figure, const Segment& segment,
                                         const DrawingStroke& stroke, int frame) {
    std::vector<SampleChain> chains = sampleDrawingStroke(
        figure, stroke, figure.drawingStrokeSmoothing, &segment, DrawingRenderOptions());
    if (sampleCount(chains) > 1)
        wobbleChains(chains, figure, frame, segment.id);
    return chains;
}

// A stroke's samples lie in the scene: the drawing hash the canvas passes
// leaves out where the figure and the segment place it.
std::uint64_t placedStrokeHash(const Figure& figure, const Segment& segment, std::uint64_t hash) {
    for (double v : {figure.location.x(), figure.location.y(), figure.scale})
        HashCombine::add(hash, v);
    HashCombine::add(hash, figure.brush.cacheHash());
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
    std::uint64_t hash = figure.geometryRenderHash(&Utilities::instance());
    HashCombine::add(hash, figure.brush.cacheHash());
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

} // namespace

bool buildLiveStrokeDabMesh(InkStrokeMesh& mesh, const std::vector<QPointF>& points,
                            const std::vector<double>& pressures, double thickness,
                            double widthScale, const StrokeBrushSettings& brush,
                            const QColor& colour, int seedId, int wobbleSeed,
                            const std::optional<WobbleKey>& chainWobble) {
    mesh = InkStrokeMesh();
    if (points.size() < 2 || !isStampBrushId(brush.brushIndex))
        return false;
    DrawingStroke stroke = drawingStrokeFromPolyline(points, pressures);
    stroke.setThickness(thickness);
    stroke.setBrushSettings(brush);
    Figure figure;
    figure.id = seedId;
    figure.scale = 1;
    figure.thickness = thickness;
    figure.brush = brush;
    figure.drawingStrokeSmoothing = 0;
    DrawingRenderOptions options;
    options.widthScale = widthScale;
    SampleChain chain = drawingStrokeRenderGeometry(figure, stroke, 0, nullptr, nullptr, options);
    if (chain.size() <= 1)
        return false;
    for (StrokeSample& sample : chain)
        sample.width = std::max(sample.width, 0.5);
    if (chainWobble)
        wobbleSampleChain(chain, *chainWobble, 0);
    mesh.buildDabs({chain}, brush, seedId, colour, wobbleSeed);
    mesh.hasDabs = !mesh.dabs.empty();
    return mesh.hasDabs;
}

const InkStrokeMesh* FrameService::figureStampMesh(int frame, int layerIndex, int figureId,
                                                   const Figure& figure, const QColor& colour) {
    if (!isStampBrushId(figure.brush.brushIndex))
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
    if (!isStampBrushId(figure.brush.brushIndex))
        return nullptr;
    // The caller's hash names the figure's geometry; the brush's settings complete it.
    std::uint64_t renderHash = hash;
    HashCombine::add(renderHash, figure.brush.cacheHash());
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
    const int layerIndex = m_director.currentLayer;
    const int current = m_director.playback().currentKey;
    const Frame* key = keyAt(m_director.layers, layerIndex, current);
    if (points.size() < 2 || !key)
        return;
    const MultiStrokeBuildSession& session = m_director.canvasInput().multiStrokeSession;
    const std::vector<int>& selected = m_director.selection().selectedFigureIds;
    const int figureId = session.isActive() && session.figureId >= 0 ? session.figureId
                         : selected.size() == 1                      ? selected.front()
                                                                     : -1;
    const Figure* figure = figureId >= 0 ? key->findFigure(figureId) : nullptr;
    const Segment* segment =
        figure ? figure->drawingTargetSegment(m_director.tools().multiStrokeTargetSegment())
               : nullptr;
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
        frame = m_director.playback().playhead;
    const QColor colour = stroke.effectiveColor(figure->effectiveColor());
    const std::optional<WobbleKey> wobble =
        wobbleShown(*figure) ? std::optional(figure->wobbleKey(frame, segment->id)) : std::nullopt;
    InkStrokeMesh mesh;
    if (!buildLiveStrokeDabMesh(mesh, points, pressures, thickness > 0 ? thickness : 2.0,
                                widthScale, brush, colour, seedId < 0 ? figure->id : seedId,
                                activeWobbleSeed(*figure, frame), wobble))
        return;
    // Stamped as the canvas will ask for it: the plain drawing hash of the segment.
    const StampStamps stamps{
        placedStrokeHash(*figure, *segment, figure->drawingRenderHash(segment->drawingStrokes)),
        wobbleCacheKey(*figure, frame), std::uint32_t(colour.rgba())};
    const StrokeStampMeshKey meshKey{frame, -1, layerIndex, figure->id, segment->id, strokeIndex};
    const StrokeStampContentKey content{layerIndex,   figure->id,        segment->id,
                                        strokeIndex,  stamps.renderHash, stamps.wobbleHash,
                                        stamps.colour};
    storeStampMesh(*this, strokeStampMeshes, strokeStampMeshIndex, meshKey, content,
                   std::move(mesh), stamps);
}

bool FrameService::stampLimbsUseSegmentColour(const Figure& figure) const {
    if (figureHasDrawingStrokes(figure) || !isStampBrushId(figure.brush.brushIndex))
        return false;
    return std::any_of(figure.segments.begin(), figure.segments.end(), [&](const Segment& s) {
        return s.useSegmentColor && isPlainLimbSegment(figure, s, &Utilities::instance());
    });
}
