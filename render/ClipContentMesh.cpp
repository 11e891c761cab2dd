// Meshes of clip content for bending clips along bones.
#include "render/ClipContentMesh.h"

#include "core/Hub.h"
#include "core/clips/ClipFrames.h"
#include "geometry/DrawingSegments.h"
#include "geometry/GeometryRenderKey.h"
#include "geometry/ImageSegmentPlacement.h"
#include "geometry/StrokeOutlines.h"
#include "geometry/Utilities.h"
#include "model/Figure.h"
#include "model/HashCombine.h"
#include "model/Image.h"
#include "model/ImageGroup.h"
#include "render/AlphaPlane.h"
#include "render/ReservedSlots.h"

#include <QImage>
#include <QPainterPath>

#include <algorithm>

namespace {

// The clock for eviction: a larger value means a more recent use, and clipContentMesh replaces the
// slot with the smallest one.
std::uint64_t nextClipMeshUse() {
    static std::uint64_t counter = 0;
    return ++counter;
}

// Counts from 1, so the 0 in a fresh slot means that no build has succeeded there.
std::uint64_t nextClipMeshBuild() {
    static std::uint64_t counter = 0;
    return ++counter;
}

void addPoint(std::uint64_t& h, const QPointF& p) {
    HashCombine::add(h, p.x());
    HashCombine::add(h, p.y());
}

// Hashes what the contours are built from, without tracing a picture or outlining a stroke, so
// that a lookup stays cheaper than a build. Segments with neither an image nor strokes give no
// contour and are skipped. A new input to the contours must be added here too, or a stale mesh
// would be returned.
std::uint64_t contentHash(const Hub* hub, const std::vector<Figure>& figures, double extent,
                          double edge, std::uint64_t key) {
    std::uint64_t h = HashCombine::kSeed;
    HashCombine::add(h, extent);
    HashCombine::add(h, edge);
    HashCombine::add(h, key);
    for (const Figure& figure : figures) {
        HashCombine::add(h, figure.location.x());
        HashCombine::add(h, figure.location.y());
        HashCombine::add(h, figure.scale);
        for (const Segment& segment : figure.segments) {
            const bool image = segment.imageGroupId != -1;
            if (!image && segment.drawingStrokes.empty())
                continue;
            HashCombine::add(h, segment.id);
            addPoint(h, segment.imageStart());
            addPoint(h, segment.imageEnd());
            if (image) {
                // A pixmap's cache key changes when its contents are modified, so a repainted or
                // exchanged picture misses the cache without its pixels being read.
                HashCombine::add(h, std::uint64_t(segmentImagePixmap(hub, segment).cacheKey()));
                HashCombine::add(h, segment.thickness);
                // Packs both flips into 0 to 3, so the four combinations differ: vertical alone
                // gives 2, both give 3.
                HashCombine::add(h, int(segment.flippedH) + 2 * int(segment.flippedV));
                addPoint(h, segment.shape->start);
                addPoint(h, segment.shape->end);
            } else {
                HashCombine::add(h, drawingRenderHash(figure, segment.drawingStrokes));
                // The reference rectangle decides whether and where the strokes land.
                HashCombine::add(h, segment.hasDrawingReferenceRect());
                addPoint(h, segment.inkRestBounds().topLeft());
                addPoint(h, segment.inkRestBounds().bottomRight());
                HashCombine::add(h, segmentSpineHash(figure, segment));
                HashCombine::add(h, figure.brush->cacheHash());
            }
        }
    }
    return h;
}

// Twice the signed area; the sign tells which way the points run. (0,0), (1,0), (1,1) gives 1, and
// the same points reversed give -1. Fewer than three points give 0.
double shoelace(const std::vector<QPointF>& points) {
    double sum = 0.0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const QPointF& a = points[i];
        const QPointF& b = points[(i + 1) % points.size()];
        sum += a.x() * b.y() - b.x() * a.y();
    }
    return sum;
}

// Fewer than three points enclose no area, so such a polygon is dropped.
void appendContour(std::vector<std::vector<QPointF>>& contours, std::vector<QPointF> polygon) {
    if (polygon.size() >= 3)
        contours.push_back(std::move(polygon));
}

void appendImageContours(const Hub* hub, const Segment& segment,
                         std::vector<std::vector<QPointF>>& contours) {
    const QPixmap pixmap = segmentImagePixmap(hub, segment);
    QTransform placement;
    if (pixmap.isNull() || !imageSegmentPlacement(segment, pixmap.size(), segment.shape->start,
                                                  segment.shape->end, segment.thickness, placement))
        return;
    // imageStart is a fraction of the picture: (0.5, 0.25) in a 200 by 100 pixmap is pixel (100,
    // 25). That pixel is moved to the origin before the placement is applied.
    const QPointF anchor(pixmap.width() * segment.imageStart().x(),
                         pixmap.height() * segment.imageStart().y());
    const QTransform transform = QTransform::fromTranslate(-anchor.x(), -anchor.y()) * placement;
    const QImage image = pixmap.toImage();
    std::vector<std::vector<QPointF>> traced;
    if (!traceAlphaOutlines(alphaPlane(image), image.width(), image.height(), traced))
        return;
    // A mirroring placement would turn the contours the other way round.
    const bool mirrored = transform.determinant() < 0.0;
    for (std::vector<QPointF>& contour : traced) {
        for (QPointF& p : contour)
            p = transform.map(p);
        if (mirrored)
            std::reverse(contour.begin(), contour.end());
        appendContour(contours, std::move(contour));
    }
}

} // namespace

std::vector<ClipContentMeshSlot>& clipContentMeshCache() {
    // Reserved up front: pending jobs point into the slots.
    static std::vector<ClipContentMeshSlot> cache =
        reservedSlots<ClipContentMeshSlot>(ClipContentMeshSlots);
    return cache;
}

QPixmap segmentImagePixmap(const Hub* hub, const Segment& segment) {
    if (!hub)
        return {};
    const ImageGroup* group = findImageGroup(hub->imageGroups, segment.imageGroupId);
    if (!group || group->imageIds.empty())
        return {};
    // With three pictures, index 7 shows the last and -1 the first. The empty group has to be
    // ruled out above, since clamp needs an upper bound no lower than 0.
    const int index = std::clamp(segment.imageIndex, 0, int(group->imageIds.size()) - 1);
    const int imageId = group->imageIds[std::size_t(index)];
    for (const Image& image : hub->images) {
        if (image.id == imageId)
            return image.pixmap;
    }
    return {};
}

// Compares addresses, so a copy of a cached mesh gives -1.
int clipContentMeshSlotOf(const CachedMesh* mesh) {
    const std::vector<ClipContentMeshSlot>& cache = clipContentMeshCache();
    for (std::size_t i = 0; i < cache.size(); ++i) {
        if (&cache[i].mesh == mesh)
            return int(i);
    }
    return -1;
}

const CachedMesh* clipContentMesh(const Hub* hub, const std::vector<Figure>& figures, double extent,
                                  std::uint64_t key, double edgeLength) {
    // Clamped before hashing, so requests for 2 and 4 share one slot.
    const double edge = std::clamp(edgeLength, 4.0, 32.0);
    const std::uint64_t hash = contentHash(hub, figures, extent, edge, key);
    std::vector<ClipContentMeshSlot>& cache = clipContentMeshCache();
    for (ClipContentMeshSlot& slot : cache) {
        // A slot whose build gave no triangles matches as well: it returns null at once and counts
        // as used, which spares tracing the same empty content at every call.
        if (slot.valid && slot.key == key && slot.hash == hash) {
            slot.lastUse = nextClipMeshUse();
            return slot.mesh.usable() ? &slot.mesh : nullptr;
        }
    }
    ClipContentMeshSlot* slot = nullptr;
    if (cache.size() < std::size_t(ClipContentMeshSlots)) {
        slot = &cache.emplace_back();
    } else {
        for (ClipContentMeshSlot& candidate : cache) {
            // Picks the least recently used slot among those not pinned: with uses 2 (pinned), 5
            // and 9, the slot with 5 is replaced.
            if (!candidate.pinned && (!slot || candidate.lastUse < slot->lastUse))
                slot = &candidate;
        }
        if (!slot)
            return nullptr;
    }
    *slot = ClipContentMeshSlot();
    // The slot is filled in before anything is traced, so a build that fails below still leaves an
    // entry that the next call can match.
    slot->valid = true;
    slot->key = key;
    slot->hash = hash;
    slot->lastUse = nextClipMeshUse();

    Utilities& utilities = Utilities::instance();
    std::vector<std::vector<QPointF>> contours;
    for (const Figure& figure : figures) {
        for (const Segment& segment : figure.segments) {
            if (segment.imageGroupId != -1 && !utilities.isRubberFollower(figure, segment))
                appendImageContours(hub, segment, contours);
        }
        if (!figureHasDrawingStrokes(figure))
            continue;
        // Only drawings laid on their limb by a reference rectangle count.
        const auto unplaced = [](const Segment& segment) {
            return !segment.drawingStrokes.empty() && !segment.hasDrawingReferenceRect();
        };
        // Declared outside the branch because drawn may point to it until the outlines are made.
        // The figure is copied only if some strokes must be left out, and they are cleared in the
        // copy, so the caller's figures stay as they are.
        Figure placed;
        const Figure* drawn = &figure;
        if (std::any_of(figure.segments.begin(), figure.segments.end(), unplaced)) {
            placed = figure;
            for (Segment& segment : placed.segments) {
                if (unplaced(segment))
                    segment.drawingStrokes.clear();
            }
            drawn = &placed;
        }
        const QPainterPath strokes =
            figureDrawingStrokesPath(*drawn, drawn->drawingStrokeSmoothing);
        // Outline pieces run either way round: all are turned like outer
        // contours, so none cancels a picture beneath it.
        for (const QPolygonF& polygon : strokes.toSubpathPolygons()) {
            std::vector<QPointF> points(polygon.begin(), polygon.end());
            // A positive sum is reversed, so every stroke polygon goes in with a sum of zero or
            // less.
            if (shoelace(points) > 0.0)
                std::reverse(points.begin(), points.end());
            appendContour(contours, std::move(points));
        }
    }
    slot->built = true;
    // An extent below 1 is raised to 1, so the square never collapses. An extent of 200 covers
    // -100 to 100 on both axes.
    const double size = std::max(extent, 1.0);
    if (!contours.empty() &&
        buildWarpMeshFromOutlines(contours, edge, -size / 2.0, -size / 2.0, size, size,
                                  slot->mesh) &&
        slot->mesh.usable()) {
        // Taken after the mesh proves usable, so failed builds use up no serial. The slot and its
        // mesh carry the same number.
        slot->buildSerial = nextClipMeshBuild();
        slot->mesh.serial = slot->buildSerial;
        return &slot->mesh;
    }
    // Drops whatever a failed build left in the mesh; the slot stays valid and stands for an empty
    // result.
    slot->mesh = CachedMesh();
    return nullptr;
}
