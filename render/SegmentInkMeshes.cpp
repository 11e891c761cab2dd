// The GPU meshes of a drawing segment's strokes, kept between paints and
// updated stroke by stroke.
#include "render/FrameRenderer.h"

#include "brushes/BrushIdKinds.h"
#include "core/Hub.h"
#include "core/ToolService.h"
#include "core/canvasedit/CanvasInputService.h"
#include "geometry/DrawingAnchors.h"
#include "geometry/DrawingRenderOptions.h"
#include "geometry/GeometryRenderKey.h"
#include "geometry/SegmentGeometry.h"
#include "geometry/StrokePolylines.h"
#include "geometry/Utilities.h"
#include "geometry/WobbleKey.h"
#include "model/DrawingStroke.h"
#include "model/Figure.h"
#include "model/FillPaintData.h"
#include "model/HashCombine.h"
#include "render/CanvasRenderer.h"
#include "render/FrameView.h"
#include "render/SegmentStrokes.h"
#include "strokes/FillMesh.h"
#include "strokes/MeshRefinement.h"
#include "strokes/StrokeMesh.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace {

// A point about the origin to 1/4096 of a unit: points moved together hash as
// they did, whatever the rounding of the move.
QPointF about(const QPointF& p, const QPointF& origin) {
    return {std::round((p.x() - origin.x()) * 4096.0) / 4096.0,
            std::round((p.y() - origin.y()) * 4096.0) / 4096.0};
}

void addCubicPoints(HashCombine::Lanes& lanes, const ThickCubic& c, const QPointF& origin) {
    const QPointF p0 = about(c.p0, origin);
    const QPointF cp1 = about(c.cp1, origin);
    const QPointF cp2 = about(c.cp2, origin);
    const QPointF p3 = about(c.p3, origin);
    lanes.add(p0.x(), p0.y(), cp1.x(), cp1.y());
    lanes.add(cp2.x(), cp2.y(), p3.x(), p3.y());
}

// The point a plain build's meshes are kept about: the first stroke point, so
// that strokes that only moved, with their figure or without it, keep their
// meshes. Tile brushes are laid out in mesh coordinates from the figure's
// position, so a drawing with one keeps its meshes about that position.
struct MeshReference {
    QPointF point;
    bool figurePosition = false;
};

MeshReference meshReference(const Figure& figure, const std::vector<DrawingStroke>& strokes) {
    const QPointF* first = nullptr;
    for (const DrawingStroke& stroke : strokes) {
        if (isTextureBrushId(stroke.effectiveBrushIndex(figure.brush)))
            return {figure.location, true};
        if (!first && !stroke.cubics.empty())
            first = &stroke.cubics.front().p0;
    }
    return {first ? *first : figure.location, false};
}

void mapMeshThroughAnchors(InkMesh& mesh, const DrawingAnchorMapping& mapping,
                           const Segment& segment) {
    for (std::size_t i = 0; i + 1 < mesh.vertices.size(); i += 2) {
        const QPointF p = mapDrawingPointToWorld(
            mapping, QPointF(mesh.vertices[i], mesh.vertices[i + 1]), &segment);
        mesh.vertices[i] = float(p.x());
        mesh.vertices[i + 1] = float(p.y());
    }
}

// Meshes kept in drawing space and placed on the GPU do not depend on where
// the anchors stand, only on their span: a drag of the drawing reuses them.
std::uint64_t mappingHash(const DrawingAnchorMapping& mapping, bool withPosition) {
    std::uint64_t h = HashCombine::kSeed;
    const QPointF origin = withPosition ? QPointF() : mapping.worldStart;
    for (const QPointF& p : {mapping.localStart, mapping.localEnd, mapping.worldStart - origin,
                             mapping.worldEnd - origin}) {
        HashCombine::add(h, p.x());
        HashCombine::add(h, p.y());
    }
    HashCombine::add(h, mapping.scale);
    HashCombine::add(h, mapping.flipH);
    HashCombine::add(h, mapping.flipV);
    return h;
}

// What one stroke's meshes are built from.
struct StrokeBuild {
    const Figure& figure;
    const Segment& segment;
    const WobbleKey* wobble;
    const SegmentStrokePlacement& placement;
    DrawingRenderOptions options;
    bool editTarget;
    // Where a plain build's meshes are kept about.
    QPointF origin;
};

struct StrokeMeshes {
    InkMesh outline;
    InkMesh fill;
    bool silhouette = false;
};

StrokeMeshes buildStrokeMeshes(const StrokeBuild& build, const DrawingStroke& stroke,
                               const QColor& colour) {
    StrokeMeshes out;
    const int alpha = colour.alpha();
    const double smoothing = build.figure.drawingStrokeSmoothing;
    const bool warped = build.placement.spinePlacement || build.placement.groupWarp;
    if (alpha < 255 && build.placement.anchorPlacement && build.segment.hasTaper()) {
        out.outline = buildWorldStrokeSilhouetteMesh(build.figure, stroke, smoothing, build.wobble,
                                                     &build.segment, build.options);
        out.silhouette = true;
    } else {
        out.outline = buildDrawingStrokeMesh(build.figure, stroke, smoothing, build.wobble,
                                             &build.segment, build.options, alpha < 255);
        if (alpha < 255 && warped)
            out.outline = refineInkMesh(out.outline, 0.0);
    }
    if (stroke.filled) {
        const int mode = warped ? 2 : build.editTarget ? 1 : 0;
        const auto polylines = drawingStrokePolylines(build.figure, stroke, &build.segment,
                                                      build.wobble, build.options, mode);
        out.fill = fillMeshFromContours(polylines, !stroke.holes.empty());
        if (warped)
            out.fill = refineInkMesh(out.fill, std::clamp(build.segment.meshEdge(), 10.0, 16.0));
    }
    return out;
}

// The coordinate convention of a build, applied to one stroke's meshes.
void placeStrokeMeshes(const StrokeBuild& build, StrokeMeshes& meshes) {
    const SegmentStrokePlacement& placement = build.placement;
    if (placement.worldSpace()) {
        if (placement.groupWarp && placement.mapping.valid) {
            mapMeshThroughAnchors(meshes.outline, placement.mapping, build.segment);
            mapMeshThroughAnchors(meshes.fill, placement.mapping, build.segment);
        }
        return;
    }
    // Under a warp a plain build stays in scene coordinates: its reference
    // point is part of the content hash then.
    if (placement.groupWarp)
        return;
    meshes.outline.offsetBy(-build.origin);
    meshes.fill.offsetBy(-build.origin);
}

} // namespace

std::uint64_t strokeShapeHash(const std::vector<DrawingStroke>& strokes, const QPointF& origin) {
    std::uint64_t v = strokes.size();
    for (const DrawingStroke& stroke : strokes) {
        v = stroke.cubics.size() + 17161 * (stroke.filled ? 1 : 0) + 2248091 * v +
            131 * (stroke.closed ? 1 : 0);
        HashCombine::Lanes lanes;
        for (const ThickCubic& c : stroke.cubics)
            addCubicPoints(lanes, c, origin);
        v = stroke.holes.size() + 131 * v;
        for (const auto& hole : stroke.holes) {
            v = v * 131 + hole.size();
            for (const ThickCubic& c : hole)
                addCubicPoints(lanes, c, origin);
        }
        lanes.foldInto(v);
    }
    return v;
}

std::uint64_t strokeGeometryHash(const Figure& figure, const Segment& segment,
                                 const std::vector<DrawingStroke>& strokes, bool unplaced,
                                 double scale, const QPointF& origin) {
    std::uint64_t h = std::uint64_t(std::int64_t(segment.id)) - 0x436b563d7c8d624bULL;
    for (double value : {figure.thickness, figure.scale, segment.thickness, segment.taperStart(),
                         segment.taperMiddle(), segment.taperEnd()})
        HashCombine::add(h, value);
    HashCombine::add(h, segment.flippedH);
    HashCombine::add(h, segment.flippedV);
    HashCombine::add(h, unplaced);
    HashCombine::add(h, scale);
    const auto addRelative = [&origin](HashCombine::Lanes& lanes, const ThickCubic& c) {
        addCubicPoints(lanes, c, origin);
        lanes.add(c.pressure0, c.pressureCp1, c.pressureCp2, c.pressure1);
    };
    const std::uint64_t figureBrushHash = figure.brush->cacheHash();
    for (const DrawingStroke& stroke : strokes) {
        HashCombine::add(h, std::uint64_t(stroke.cubics.size()));
        HashCombine::add(h, std::uint64_t(stroke.holes.size()));
        addDrawnStrokeAttributes(h, stroke, figureBrushHash);
        HashCombine::add(h, stroke.effectiveThickness(figure.thickness));
        HashCombine::Lanes lanes;
        for (const ThickCubic& c : stroke.cubics)
            addRelative(lanes, c);
        for (const auto& hole : stroke.holes)
            for (const ThickCubic& c : hole)
                addRelative(lanes, c);
        lanes.foldInto(h);
    }
    return h;
}

bool findInsertedStrokeId(const std::vector<QString>& cached, const std::vector<QString>& current,
                          int& position) {
    if (current.size() != cached.size() + 1 || current.empty())
        return false;
    for (const QString& id : current)
        if (id.isEmpty())
            return false;
    std::size_t p = 0;
    while (p < cached.size() && cached[p] == current[p])
        ++p;
    for (std::size_t j = p; j < cached.size(); ++j)
        if (cached[j] != current[j + 1])
            return false;
    position = int(p);
    return true;
}

InkMeshCacheEntry* FrameRenderer::segmentInkMeshes(const Figure& figure, const Segment& segment,
                                                   const std::vector<DrawingStroke>& strokes,
                                                   const WobbleKey* wobble,
                                                   const SegmentStrokePlacement& placement,
                                                   const SegmentStrokeContext& context) {
    const std::uint64_t wobbleHash = wobble ? wobble->hash() : 0;
    // A plain build hashes its strokes about their reference point: a moved
    // drawing finds the meshes it had.
    const MeshReference referenced =
        placement.worldSpace() ? MeshReference() : meshReference(figure, strokes);
    const QPointF reference = referenced.point;
    const std::uint64_t shapeHash = strokeShapeHash(strokes, reference);
    const DrawingStrokeEditTarget& target = hub->canvasInput().drawingStrokeEditTarget;
    const bool editTarget = !frameView.playingSnapshot && hub->canvasInput().canvasDragActive &&
                            hub->tools().activeTool == ToolId::Edit && target.segmentId >= 0 &&
                            target.strokeIndex >= 0 && target.anchorIndex >= 0 &&
                            target.part >= 0 && target.part <= 4 && target.segmentId == segment.id;

    StrokeBuild build{figure, segment, wobble, placement, DrawingRenderOptions(), editTarget, {}};
    DrawingRenderOptions& options = build.options;
    options.bendByTaper = true;
    if (placement.anchorPlacement) {
        options.mapping = &placement.mapping;
        options.localSpace = true;
        options.mapped = true;
        options.bendByTaper = false;
    } else if (placement.spinePlacement || placement.groupWarp) {
        options.bendByTaper = false;
        options.localSpace = placement.referenceRect || placement.spinePlacement;
        options.inkPlaced = placement.spinePlacement;
    }
    const bool unplaced =
        !placement.anchorPlacement && !placement.spinePlacement && !placement.groupWarp;

    // Content hash, in a fixed order.
    std::uint64_t content = placement.worldSpace() ? drawingRenderHash(figure, strokes)
                                                   : strokeGeometryHash(figure, segment, strokes,
                                                                        unplaced, 1.0, reference);
    // A tapered segment bends its plain strokes and fills along its joints:
    // where they stand about the strokes is part of the meshes, and an insert
    // needs them where they were.
    std::uint64_t axisWord = 0;
    if (!placement.worldSpace() && segment.hasTaper()) {
        const SegmentAxis axis =
            segmentSampleAxis(segment, nullptr, &figure, &Utilities::instance(), false);
        std::uint64_t relativeAxis = HashCombine::kSeed;
        for (const QPointF& p : {axis.start, axis.end}) {
            HashCombine::add(relativeAxis, about(p, reference).x());
            HashCombine::add(relativeAxis, about(p, reference).y());
            HashCombine::add(axisWord, p.x());
            HashCombine::add(axisWord, p.y());
        }
        HashCombine::add(content, relativeAxis);
    }
    // Warped meshes are mapped into the scene when built. So are the
    // silhouettes and fills of a tapered segment, but rigidly: the entry
    // keeps where the anchors stood for them (bakedAt), and a drag that
    // moves them (offsetInkMeshes) moves that too.
    if ((placement.anchorPlacement || placement.groupWarp) && placement.mapping.valid)
        HashCombine::add(content, mappingHash(placement.mapping, placement.groupWarp));
    const bool bakedInScene = placement.anchorPlacement && placement.mapping.valid &&
                              !placement.groupWarp && !placement.spinePlacement &&
                              segment.hasTaper();
    HashCombine::add(content, editTarget);
    HashCombine::add(content, placement.modeBits());
    if (!placement.worldSpace() && placement.groupWarp) {
        // A plain build under a warp stays in the scene, and is made again
        // when its figure moves.
        for (const QPointF& p : {reference, figure.location}) {
            HashCombine::add(content, p.x());
            HashCombine::add(content, p.y());
        }
    }
    for (std::uint64_t tag : {0xF11F0004ULL, 0xF11F000AULL, 0xF11F000CULL})
        HashCombine::add(content, tag);
    std::vector<QColor> colours;
    colours.reserve(strokes.size());
    std::uint64_t colourWord = strokes.size();
    for (const DrawingStroke& stroke : strokes) {
        colours.push_back(resolveStrokeColor(stroke, context));
        colourWord = colourWord * 131 + std::uint64_t(colours.back().alpha());
    }
    HashCombine::add(content, colourWord);
    std::uint64_t idWord = 0x510e0001ULL;
    std::vector<QString> ids;
    ids.reserve(strokes.size());
    for (const DrawingStroke& stroke : strokes) {
        ids.push_back(stroke.strokeId);
        HashCombine::add(idWord, std::uint64_t(qHash(stroke.strokeId, 0)));
        if (!stroke.cubics.empty()) {
            const QPointF start = about(stroke.cubics.front().p0, reference);
            HashCombine::add(idWord, start.x());
            HashCombine::add(idWord, start.y());
        }
    }
    HashCombine::add(content, idWord);

    std::uint64_t lightKey = std::uint64_t(placement.modeBits());
    std::uint64_t wobbleAndEdit = wobbleHash;
    HashCombine::add(wobbleAndEdit, editTarget);
    HashCombine::add(lightKey, wobbleAndEdit);
    HashCombine::add(lightKey, axisWord);

    // What an insert must find unchanged in the other strokes: their drawn
    // attributes and the alpha they are built for. Per-stroke hashes, taken
    // once, so leaving one stroke out copies nothing.
    std::vector<std::uint64_t> strokeHashes;
    const auto drawnHash = [&](std::size_t skip) {
        if (strokeHashes.empty()) {
            strokeHashes.reserve(strokes.size());
            const std::uint64_t brushHash = figure.brush->cacheHash();
            for (const DrawingStroke& stroke : strokes)
                strokeHashes.push_back(drawnStrokeHash(figure, brushHash, stroke));
        }
        std::uint64_t h = HashCombine::kSeed;
        HashCombine::add(h, figure.thickness);
        HashCombine::add(h, figure.drawingStrokeSmoothing);
        for (std::size_t i = 0; i < strokes.size(); ++i)
            if (i != skip)
                HashCombine::add(h, strokeHashes[i]);
        for (std::size_t i = 0; i < strokes.size(); ++i)
            if (i != skip)
                HashCombine::add(h, colours[i].alpha());
        return h;
    };
    constexpr std::size_t kNoSkip = std::size_t(-1);

    InkMeshCacheEntry& entry =
        renderer.inkMeshCache[RenderCacheKey::segment(figure.id, segment.id)];
    entry.key = RenderCacheKey::segment(figure.id, segment.id);
    const auto store = [&] {
        entry.renderHash = content;
        entry.lightKey = lightKey;
        entry.smoothing = figure.drawingStrokeSmoothing;
        entry.auxHash = wobbleHash;
        entry.shapeHash = shapeHash;
        entry.strokesHash = drawnHash(kNoSkip);
        entry.strokeIds = std::move(ids);
        // Figure-relative meshes follow a drag through the model matrix,
        // anchor-placed ones through the mapping; warped ones are rebuilt.
        entry.pinned = !bakedInScene;
        entry.bakedAt = placement.mapping.worldStart;
        entry.storedReference = reference;
        entry.meshOrigin = entry.storedOrigin;
        renderer.inkBuffers.forgetOwner(entry.key);
    };

    // One new stroke among unchanged ones costs one build: the geometry of
    // the others must be what the entry was built from.
    const QPointF shift = placement.mapping.worldStart - entry.bakedAt;
    const bool bakedHere =
        !bakedInScene || (std::abs(shift.x()) < 1e-6 && std::abs(shift.y()) < 1e-6);
    // The others keep the origin they were built about, which tile brushes
    // need to be the figure's position.
    const bool originKept = !referenced.figurePosition || reference == entry.storedReference;
    int position = -1;
    const std::size_t cachedCount = entry.strokeIds.size();
    if (bakedHere && originKept && entry.lightKey == lightKey &&
        entry.smoothing == figure.drawingStrokeSmoothing && !editTarget &&
        entry.strokeMeshes.size() == cachedCount && entry.fillMeshes.size() == cachedCount &&
        entry.silhouetteFlags.size() == cachedCount &&
        findInsertedStrokeId(entry.strokeIds, ids, position) && position < int(strokes.size())) {
        if (drawnHash(std::size_t(position)) == entry.strokesHash) {
            build.origin = entry.storedOrigin;
            StrokeMeshes meshes = buildStrokeMeshes(build, strokes[std::size_t(position)],
                                                    colours[std::size_t(position)]);
            placeStrokeMeshes(build, meshes);
            entry.strokeMeshes.insert(entry.strokeMeshes.begin() + position,
                                      std::move(meshes.outline));
            entry.fillMeshes.insert(entry.fillMeshes.begin() + position, std::move(meshes.fill));
            entry.silhouetteFlags.insert(entry.silhouetteFlags.begin() + position,
                                         meshes.silhouette ? 1 : 0);
            ++entry.strokeBuilds;
            store();
            return &entry;
        }
    }

    if (bakedHere && entry.renderHash == content &&
        entry.smoothing == figure.drawingStrokeSmoothing && entry.auxHash == wobbleHash &&
        entry.shapeHash == shapeHash && entry.strokeMeshes.size() == strokes.size() &&
        entry.strokeIds.size() == strokes.size()) {
        // The same strokes about their reference point: moved with it.
        entry.meshOrigin = entry.storedOrigin + (reference - entry.storedReference);
        return &entry;
    }

    entry.strokeMeshes.clear();
    entry.fillMeshes.clear();
    entry.silhouetteFlags.assign(strokes.size(), 0);
    entry.storedOrigin = reference;
    build.origin = reference;
    entry.strokeMeshes.reserve(strokes.size());
    entry.fillMeshes.reserve(strokes.size());
    for (std::size_t i = 0; i < strokes.size(); ++i) {
        StrokeMeshes meshes = buildStrokeMeshes(build, strokes[i], colours[i]);
        placeStrokeMeshes(build, meshes);
        entry.strokeMeshes.push_back(std::move(meshes.outline));
        entry.fillMeshes.push_back(std::move(meshes.fill));
        entry.silhouetteFlags[i] = meshes.silhouette ? 1 : 0;
        ++entry.strokeBuilds;
    }
    entry.originRelative = !placement.worldSpace() && !placement.groupWarp;
    entry.anchorPlaced = placement.anchorPlacement && placement.mapping.valid;
    store();
    return &entry;
}
