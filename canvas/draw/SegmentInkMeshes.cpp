// The GPU meshes of a drawing segment's strokes, kept between paints and
// updated stroke by stroke.
#include "canvas/Viewer.h"

#include "canvas/draw/SegmentStrokes.h"
#include "core/Hub.h"
#include "core/ToolService.h"
#include "core/canvasedit/CanvasInputService.h"
#include "geometry/DrawingAnchors.h"
#include "geometry/DrawingRenderOptions.h"
#include "geometry/GeometryRenderKey.h"
#include "geometry/StrokePolylines.h"
#include "geometry/WobbleKey.h"
#include "model/DrawingStroke.h"
#include "model/Figure.h"
#include "model/FillPaintData.h"
#include "model/HashCombine.h"
#include "render/FigureModelMatrix.h"
#include "strokes/FillMesh.h"
#include "strokes/MeshRefinement.h"
#include "strokes/StrokeMesh.h"

#include <QMatrix4x4>

#include <bit>
#include <cmath>
#include <cstring>

namespace {

// Keeps outline and fill meshes for each stroke of a segment in one cache entry, so that a paint
// builds only what changed. segmentInkMeshes turns the placement into build options, hashes all
// the inputs and then tries three ways in order: add one inserted stroke, reuse the entry, or
// rebuild everything. Each build is buildStrokeMeshes followed by placeStrokeMeshes, which brings
// the vertices into the coordinates that the placement calls for. An input that alters a mesh must
// also enter the hashes, or stale meshes would be reused.
void addCubicPoints(HashCombine::Lanes& lanes, const ThickCubic& c) {
    lanes.add(c.p0.x(), c.p0.y(), c.cp1.x(), c.cp1.y());
    lanes.add(c.cp2.x(), c.cp2.y(), c.p3.x(), c.p3.y());
}

void mapMeshThroughAnchors(InkMesh& mesh, const DrawingAnchorMapping& mapping,
                           const Segment& segment) {
    // Vertices are a flat list of x, y pairs. The bound skips an empty mesh and an unpaired last
    // value.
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
    // Without position, the world points are taken relative to worldStart. Ends at (100, 50) and
    // (160, 50) hash as (0, 0) and (60, 0), and still do after a drag by 30.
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
    // The members marked as references, and the mapping pointer inside options, point at the
    // caller's objects, so a build must not outlive the call that made it.
    const Figure& figure;
    const Segment& segment;
    // Null when the strokes are drawn without wobble.
    const WobbleKey* wobble;
    const SegmentStrokePlacement& placement;
    DrawingRenderOptions options;
    bool editTarget;
};

// The fill mesh stays empty for an unfilled stroke, so that outline and fill lists keep one entry
// per stroke.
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
    // A translucent stroke on a tapered, anchor-placed segment is built as a silhouette, and the
    // flag records that for the cache entry. At alpha 255 the same stroke takes the ordinary path.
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
        // A warp takes precedence over the edit mode, so a stroke being edited under a warp still
        // uses mode 2.
        const int mode = warped ? 2 : build.editTarget ? 1 : 0;
        const auto polylines = drawingStrokePolylines(build.figure, stroke, &build.segment,
                                                      build.wobble, build.options, mode);
        out.fill = fillMeshFromContours(polylines, !stroke.holes.empty());
        // Warped fills are subdivided so that their inside can follow the bend and not just their
        // edge. The edge length is held between 10 and 16: 4 becomes 10, 12 stays, 40 becomes 16.
        if (warped)
            out.fill = refineInkMesh(out.fill, std::clamp(build.segment.meshEdge(), 10.0, 16.0));
    }
    return out;
}

// The coordinate convention of a build, applied to one stroke's meshes.
void placeStrokeMeshes(const StrokeBuild& build, StrokeMeshes& meshes) {
    const SegmentStrokePlacement& placement = build.placement;
    // World-space meshes are finished as built, unless a group warp with a valid mapping still has
    // to carry them through the anchors.
    if (placement.worldSpace()) {
        if (placement.groupWarp && placement.mapping.valid) {
            mapMeshThroughAnchors(meshes.outline, placement.mapping, build.segment);
            mapMeshThroughAnchors(meshes.fill, placement.mapping, build.segment);
        }
        return;
    }
    // Plain meshes are stored relative to the figure, so that moving it changes the model matrix
    // and not the vertices.
    meshes.outline.removeFigurePosition(build.figure);
    meshes.fill.removeFigurePosition(build.figure);
    if (placement.groupWarp) {
        // Baked into scene coordinates for the warp: the position is part of
        // the content hash then.
        const QMatrix4x4 m = figureModelMatrix(build.figure);
        // The matrix puts the position back, so the figure's location must have been removed first
        // or it would count twice.
        meshes.outline.transformBy(m);
        meshes.fill.transformBy(m);
    }
}

} // namespace

// Packs the placement into one number for the content hash and the light key. Anchor placement
// alone gives 1 + 8 = 9; a group warp with a reference rectangle and valid mapping gives 2 + 8 +
// 16 + 32 = 58. Each case needs its own bit, or two placements could share meshes.
int SegmentStrokePlacement::modeBits() const {
    int bits = 0;
    if (anchorPlacement)
        bits |= 1;
    if (groupWarp)
        bits |= 2;
    if (spinePlacement)
        bits |= 4;
    if (worldSpace())
        bits |= 8;
    if (groupWarp && mapping.valid)
        bits |= 16;
    if (referenceRect)
        bits |= 32;
    return bits;
}

// placeStrokeMeshes, the choice of content hash and the figureRelative flag all rest on this
// answer, so they must keep using the same test.
bool SegmentStrokePlacement::worldSpace() const {
    return anchorPlacement || spinePlacement || (groupWarp && referenceRect);
}

// Covers the points, holes and the filled and closed flags, in stroke order, but not pressure or
// thickness. It is a second check beside the content hash, not a replacement for it.
std::uint64_t strokeShapeHash(const std::vector<DrawingStroke>& strokes) {
    std::uint64_t v = strokes.size();
    for (const DrawingStroke& stroke : strokes) {
        // Unsigned arithmetic wraps on overflow, which is harmless in a hash.
        v = stroke.cubics.size() + 17161 * (stroke.filled ? 1 : 0) + 2248091 * v +
            131 * (stroke.closed ? 1 : 0);
        HashCombine::Lanes lanes;
        for (const ThickCubic& c : stroke.cubics)
            addCubicPoints(lanes, c);
        v = stroke.holes.size() + 131 * v;
        for (const auto& hole : stroke.holes) {
            v = v * 131 + hole.size();
            for (const ThickCubic& c : hole)
                addCubicPoints(lanes, c);
        }
        lanes.foldInto(v);
    }
    return v;
}

// Hashes points relative to the figure, together with pressure, brush and thickness. A figure at x
// = 100 with a point at 130 gives 30; moved by 20 together with its strokes it gives 30 again, so
// a drag keeps the meshes.
std::uint64_t strokeGeometryHash(const Figure& figure, const Segment& segment,
                                 const std::vector<DrawingStroke>& strokes, bool unplaced,
                                 double scale) {
    std::uint64_t h = std::uint64_t(std::int64_t(segment.id)) - 0x436b563d7c8d624bULL;
    for (double value : {figure.thickness, figure.scale, segment.thickness, segment.taperStart(),
                         segment.taperMiddle(), segment.taperEnd()})
        HashCombine::add(h, value);
    HashCombine::add(h, segment.flippedH);
    HashCombine::add(h, segment.flippedV);
    HashCombine::add(h, unplaced);
    HashCombine::add(h, scale);
    const double x = figure.location.x();
    const double y = figure.location.y();
    const auto addRelative = [x, y](HashCombine::Lanes& lanes, const ThickCubic& c) {
        lanes.add(c.p0.x() - x, c.p0.y() - y, c.cp1.x() - x, c.cp1.y() - y);
        lanes.add(c.cp2.x() - x, c.cp2.y() - y, c.p3.x() - x, c.p3.y() - y);
        lanes.add(c.pressure0, c.pressureCp1, c.pressureCp2, c.pressure1);
    };
    for (const DrawingStroke& stroke : strokes) {
        HashCombine::add(h, std::uint64_t(stroke.cubics.size()));
        HashCombine::add(h, std::uint64_t(stroke.holes.size()));
        HashCombine::add(h, stroke.effectiveBrushIndex(figure.brush));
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

// Recognises a list that equals the cached one plus a single new id and reports where that id
// stands. From A, B, C to A, X, B, C the common start ends at 1, and B and C then match one place
// further on. On false, position is left untouched.
bool findInsertedStrokeId(const std::vector<QString>& cached, const std::vector<QString>& current,
                          int& position) {
    if (current.size() != cached.size() + 1 || current.empty())
        return false;
    // A stroke without an id cannot be told from another, so the shortcut is refused for the whole
    // list.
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

// The returned entry is owned by inkMeshCache. Its meshes, fills and silhouette flags run parallel
// to the strokes passed in, index by index.
InkMeshCacheEntry* Viewer::segmentInkMeshes(const Figure& figure, const Segment& segment,
                                            const std::vector<DrawingStroke>& strokes,
                                            const WobbleKey* wobble,
                                            const SegmentStrokePlacement& placement,
                                            const SegmentStrokeContext& context) {
    const std::uint64_t wobbleHash = wobble ? wobble->hash() : 0;
    const std::uint64_t shapeHash = strokeShapeHash(strokes);
    const DrawingStrokeEditTarget& target = director->canvasInput().drawingStrokeEditTarget;
    // True only during a live drag of a point on this segment with tool 1. It selects another fill
    // mode and rules out the insert shortcut, so it is part of the hashes too.
    const bool editTarget = !playingSnapshot && director->canvasInput().canvasDragActive &&
                            director->tools().activeTool == 1 && target.segmentId >= 0 &&
                            target.strokeIndex >= 0 && target.anchorIndex >= 0 &&
                            target.part >= 0 && target.part <= 4 && target.segmentId == segment.id;

    StrokeBuild build{figure, segment, wobble, placement, DrawingRenderOptions(), editTarget};
    DrawingRenderOptions& options = build.options;
    options.bendByTaper = true;
    // Anchor placement is tested first and so decides the options even when a group warp is also
    // present.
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
    std::uint64_t content = placement.worldSpace()
                                ? figure.drawingRenderHash(strokes)
                                : strokeGeometryHash(figure, segment, strokes, unplaced, 1.0);
    // Warped meshes are mapped into the scene when built. So are the
    // silhouettes and fills of a tapered segment, but rigidly: the entry
    // keeps where the anchors stood for them (bakedAt), and a drag that
    // moves them (offsetInkMeshes) moves that too.
    if ((placement.anchorPlacement || placement.groupWarp) && placement.mapping.valid)
        HashCombine::add(content, mappingHash(placement.mapping, placement.groupWarp));
    // Marks meshes that hold scene positions although the content hash leaves the anchors'
    // position out. They need the separate bakedAt comparison below.
    const bool bakedInScene = placement.anchorPlacement && placement.mapping.valid &&
                              !placement.groupWarp && !placement.spinePlacement &&
                              segment.hasTaper();
    HashCombine::add(content, editTarget);
    HashCombine::add(content, placement.modeBits());
    if (!placement.worldSpace() && placement.groupWarp) {
        // A plain build under a warp bakes the figure's position.
        HashCombine::add(content, figure.location.x());
        HashCombine::add(content, figure.location.y());
    }
    for (std::uint64_t tag : {0xF11F0004ULL, 0xF11F000AULL, 0xF11F000CULL})
        HashCombine::add(content, tag);
    std::vector<QColor> colours;
    colours.reserve(strokes.size());
    // Only alpha enters the hash, because it decides how a mesh is built. Changing just the hue of
    // a stroke therefore reuses its meshes.
    std::uint64_t colourWord = strokes.size();
    for (const DrawingStroke& stroke : strokes) {
        colours.push_back(resolveStrokeColor(stroke, context));
        colourWord = colourWord * 131 + std::uint64_t(colours.back().alpha());
    }
    HashCombine::add(content, colourWord);
    // Ids and first points are hashed in order, so reordered or replaced strokes do not match the
    // old entry.
    std::uint64_t idWord = 0x510e0001ULL;
    std::vector<QString> ids;
    ids.reserve(strokes.size());
    for (const DrawingStroke& stroke : strokes) {
        ids.push_back(stroke.strokeId);
        HashCombine::add(idWord, std::uint64_t(qHash(stroke.strokeId, 0)));
        if (!stroke.cubics.empty()) {
            HashCombine::add(idWord, stroke.cubics.front().p0.x());
            HashCombine::add(idWord, stroke.cubics.front().p0.y());
        }
    }
    HashCombine::add(content, idWord);

    // Holds the mode, wobble and edit state but nothing of the strokes, so it stays equal when a
    // stroke is added and can vouch for the old meshes.
    std::uint64_t lightKey = std::uint64_t(placement.modeBits());
    std::uint64_t wobbleAndEdit = wobbleHash;
    HashCombine::add(wobbleAndEdit, editTarget);
    HashCombine::add(lightKey, wobbleAndEdit);

    // What an insert must find unchanged in the other strokes: their drawn
    // attributes and the alpha they are built for. Per-stroke hashes, taken
    // once, so leaving one stroke out copies nothing.
    std::vector<std::uint64_t> strokeHashes;
    // Hashes all strokes but one. Leaving out the new stroke must give the value stored for the
    // complete old list; kNoSkip equals no index, so it leaves out none.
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

    // The first request for a segment creates an empty entry, which the tests below then fill.
    InkMeshCacheEntry& entry = inkMeshCache[RenderCacheKey::segment(figure.id, segment.id)];
    entry.key = RenderCacheKey::segment(figure.id, segment.id);
    // Runs after either kind of build and not on a plain reuse. It moves ids away, so nothing may
    // read them afterwards, and it drops the buffers made from the earlier meshes.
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
        inkBuffers.forgetOwner(entry.key);
    };

    // One new stroke among unchanged ones costs one build: the geometry of
    // the others must be what the entry was built from.
    const QPointF shift = placement.mapping.worldStart - entry.bakedAt;
    // Meshes fixed in the scene fit only while the anchor stands where it did, to within a
    // millionth of a unit. A shift of 0.5 not recorded in bakedAt forces a rebuild.
    const bool bakedHere =
        !bakedInScene || (std::abs(shift.x()) < 1e-6 && std::abs(shift.y()) < 1e-6);
    int position = -1;
    const std::size_t cachedCount = entry.strokeIds.size();
    // The three lists must each match the cached ids in length, since the new stroke is inserted
    // at one index in all of them.
    if (bakedHere && entry.lightKey == lightKey && entry.smoothing == figure.drawingStrokeSmoothing &&
        !editTarget && entry.strokeMeshes.size() == cachedCount &&
        entry.fillMeshes.size() == cachedCount && entry.silhouetteFlags.size() == cachedCount &&
        findInsertedStrokeId(entry.strokeIds, ids, position) && position < int(strokes.size())) {
        // Equal ids are not enough: an old stroke may have been edited or recoloured in alpha at
        // the same time, and then everything is rebuilt.
        if (drawnHash(std::size_t(position)) == entry.strokesHash) {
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

    // Nothing changed, so the entry and its buffers are reused as they are. The content hash,
    // shape hash and list sizes must all agree.
    if (bakedHere && entry.renderHash == content && entry.smoothing == figure.drawingStrokeSmoothing &&
        entry.auxHash == wobbleHash && entry.shapeHash == shapeHash &&
        entry.strokeMeshes.size() == strokes.size() && entry.strokeIds.size() == strokes.size())
        return &entry;

    // Full rebuild: old meshes go first, so that the lists again hold one entry per stroke in the
    // present order.
    entry.strokeMeshes.clear();
    entry.fillMeshes.clear();
    entry.silhouetteFlags.assign(strokes.size(), 0);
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
    // Records the coordinates the vertices are in, which decides how a drag can carry them along
    // without a rebuild.
    entry.figureRelative = !placement.worldSpace() && !placement.groupWarp;
    entry.anchorPlaced = placement.anchorPlacement && placement.mapping.valid;
    store();
    return &entry;
}
