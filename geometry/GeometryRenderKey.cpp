// Content keys of the figure's geometry and of its drawing strokes, for render caches.
#include "geometry/GeometryRenderKey.h"

#include "geometry/DrawingAnchors.h"
#include "geometry/DrawingSegments.h"
#include "geometry/Utilities.h"
#include "model/Figure.h"
#include "model/HashCombine.h"

namespace {

// A cubic contributes eight coordinates and four pressures, so a change of pressure alone also
// changes the key.
void addCubic(HashCombine::Lanes& lanes, const ThickCubic& c) {
    lanes.add(c.p0.x(), c.p0.y(), c.cp1.x(), c.cp1.y());
    lanes.add(c.cp2.x(), c.cp2.y(), c.p3.x(), c.p3.y());
    lanes.add(c.pressure0, c.pressureCp1, c.pressureCp2, c.pressure1);
}

} // namespace

// Brush overrides too: a setter's change misses every cache keyed on the stroke.
void addDrawnStrokeAttributes(std::uint64_t& h, const DrawingStroke& stroke,
                              std::uint64_t figureBrushHash) {
    // A stroke without a brush of its own is drawn with the figure's, so the figure's hash stands
    // in and a change of that brush reaches the stroke's key.
    HashCombine::add(h, stroke.hasBrush ? stroke.brush->cacheHash() : figureBrushHash);
    HashCombine::add(h, stroke.joinStyle);
    HashCombine::add(h, stroke.filled);
}

// geometryRenderHash filters with this same test, so a segment refused here adds nothing to the
// limb key. Null utilities mean the shared instance.
bool isPlainLimbSegment(const Figure& figure, const Segment& segment, const Utilities* utilities) {
    if (segment.polyfillPlaceholder || segment.imageGroupId != -1 || segment.segGroupId != -1 ||
        segment.type >= 2)
        return false;
    const Utilities& u = utilities ? *utilities : Utilities::instance();
    return !u.isRubberFollower(figure, segment);
}

// Takes one of two routes. A figure with drawing strokes is keyed on its strokes and their anchor
// mappings and returns early; any other figure is keyed on the fields of its plain limbs. A new
// property that affects the result has to be added to the route that uses it, or caches will go on
// serving the old geometry.
std::uint64_t geometryRenderHash(const Figure& figure, const Utilities* utilities) {
    const Utilities& u = utilities ? *utilities : Utilities::instance();
    std::uint64_t h = HashCombine::kSeed;
    HashCombine::add(h, figure.brush->brushIndex);
    // The location is included, so moving the whole figure gives a new key.
    for (double v : {figure.thickness, figure.scale, figure.drawingStrokeSmoothing,
                     figure.location.x(), figure.location.y()})
        HashCombine::add(h, v);

    if (figureHasDrawingStrokes(figure)) {
        const std::uint64_t brushHash = figure.brush->cacheHash();
        for (const Segment& segment : figure.segments) {
            if (segment.hasDrawingReferenceRect()) {
                // The mapped world ends and scale stand for the pose: when a joint moves, the
                // mapping moves with it and the key changes though the stored strokes do not.
                const DrawingAnchorMapping m = computeDrawingAnchorMapping(figure, segment, &u);
                HashCombine::add(h, segment.id);
                for (double v : {segment.thickness, m.worldStart.x(), m.worldStart.y(),
                                 m.worldEnd.x(), m.worldEnd.y(), m.scale})
                    HashCombine::add(h, v);
                HashCombine::add(h, segment.flippedH);
                HashCombine::add(h, segment.flippedV);
            }
            for (const DrawingStroke& stroke : segment.drawingStrokes) {
                // Added once per stroke, so the taper of a segment without strokes leaves the key
                // alone.
                for (double v : {segment.thickness, segment.taperStart(), segment.taperMiddle(),
                                 segment.taperEnd()})
                    HashCombine::add(h, v);
                HashCombine::add(h, stroke.effectiveBrushIndex(figure.brush));
                HashCombine::add(h, stroke.effectiveThickness(figure.thickness));
                addDrawnStrokeAttributes(h, stroke, brushHash);
                // Points gather in the lanes and reach the hash only through foldInto; without
                // that call their changes would go unnoticed.
                HashCombine::Lanes lanes;
                for (const ThickCubic& c : stroke.cubics)
                    addCubic(lanes, c);
                lanes.foldInto(h);
            }
        }
        return h;
    }

    for (const Segment& segment : figure.segments) {
        if (!isPlainLimbSegment(figure, segment, &u))
            continue;
        HashCombine::add(h, segment.id);
        HashCombine::add(h, segment.type);
        for (double v : {segment.dx, segment.dy, segment.angle, segment.length, segment.thickness,
                         segment.curve, segment.ratio, segment.taperStart(), segment.taperMiddle(),
                         segment.taperEnd()})
            HashCombine::add(h, v);
        HashCombine::add(h, segment.rubber);
        HashCombine::add(h, segment.rubberBend());
        HashCombine::add(h, segment.parent);
        HashCombine::add(h, segment.curveGeometry);
        for (double v : {segment.bezierHandles().cp1.x(), segment.bezierHandles().cp1.y(),
                         segment.bezierHandles().cp2.x(), segment.bezierHandles().cp2.y()})
            HashCombine::add(h, v);
    }
    return h;
}

std::uint64_t drawnStrokeHash(const Figure& figure, std::uint64_t figureBrushHash,
                              const DrawingStroke& stroke) {
    std::uint64_t h = HashCombine::kSeed;
    // The counts separate chains that stream the same points. Four cubics with a hole of three and
    // three cubics with a hole of four both feed seven cubics into the lanes, but their counts
    // differ.
    HashCombine::add(h, std::uint64_t(stroke.cubics.size()));
    HashCombine::add(h, std::uint64_t(stroke.holes.size()));
    HashCombine::add(h, stroke.closed);
    addDrawnStrokeAttributes(h, stroke, figureBrushHash);
    HashCombine::add(h, stroke.effectiveThickness(figure.thickness));
    HashCombine::Lanes lanes;
    for (const ThickCubic& c : stroke.cubics)
        addCubic(lanes, c);
    for (const auto& hole : stroke.holes) {
        HashCombine::add(h, std::uint64_t(hole.size()));
        for (const ThickCubic& c : hole)
            addCubic(lanes, c);
    }
    lanes.foldInto(h);
    return h;
}

// Each stroke is hashed from a fresh seed and then combined, so its part does not depend on its
// neighbours. Smoothing enters here and not in drawnStrokeHash, so a key made from single strokes
// has to add it. An empty list still gives a key, from thickness and smoothing.
std::uint64_t drawingRenderHash(const Figure& figure, const std::vector<DrawingStroke>& strokes) {
    std::uint64_t h = HashCombine::kSeed;
    HashCombine::add(h, figure.thickness);
    HashCombine::add(h, figure.drawingStrokeSmoothing);
    const std::uint64_t brushHash = figure.brush->cacheHash();
    for (const DrawingStroke& stroke : strokes)
        HashCombine::add(h, drawnStrokeHash(figure, brushHash, stroke));
    return h;
}
