/*
 * Rebuilds what follows from a figure's model values: segment shapes, render caches, and the union
 * path of figures that are filled or have polyfills. The single-figure build walks down the
 * attachments with one shared set of visited ids, while the whole-frame build simply loops. Work
 * on the owner's caches goes through optional callbacks, and an empty one skips that work or falls
 * back to the plain segment path. The stroke hash record outlives a build and decides when stamp
 * meshes are dropped.
 */
#include "core/FigureBuild.h"

#include "brushes/BrushIdKinds.h"
#include "geometry/DrawingSegments.h"
#include "geometry/GeometryRenderKey.h"
#include "geometry/Utilities.h"
#include "model/Frame.h"

#include <algorithm>

namespace {

// Every real segment holds strokes: the figure's shapes need no cache bookkeeping.
bool onlyDrawingSegments(const Figure& figure) {
    // all_of is true for an empty list, so an unfilled figure without segments skips the hash
    // bookkeeping.
    return std::all_of(figure.segments.begin(), figure.segments.end(), [](const Segment& s) {
        return s.polyfillPlaceholder || !s.drawingStrokes.empty();
    });
}

// Keeps the stamp meshes of a baked figure until its geometry really changes.
void updateStrokeRenderHash(const Figure& figure, int layer, Utilities& utilities,
                            const FigureBuildServices& services) {
    if (!services.strokeRenderHashes)
        return;
    auto& record = *services.strokeRenderHashes;
    const std::pair<int, int> key{layer, figure.id};
    if (!isStampBrushId(figure.brush->brushIndex)) {
        // Forgetting the entry means that a later return to a stamp brush finds no hash and
        // invalidates the mesh, even if the geometry is the same as before.
        record.erase(key);
        return;
    }
    const std::uint64_t hash = geometryRenderHash(figure, &utilities);
    const auto it = record.find(key);
    if (it != record.end() && it->second == hash)
        return;
    if (services.invalidateMeshCache)
        services.invalidateMeshCache(layer, figure.id);
    record[key] = hash;
}

// Whether an attached figure is rebuilt while a handle of the selected segment is dragged.
bool hangsBelowSelection(const Figure& parent, const Figure& attached, int selectedSegmentId,
                         const Utilities& utilities) {
    if (attached.attachedSegment == selectedSegmentId)
        return true;
    const int attachedIndex = parent.segmentIndex(attached.attachedSegment);
    const int selectedIndex = parent.segmentIndex(selectedSegmentId);
    if (attachedIndex < 0 || selectedIndex < 0)
        return false;
    return utilities.isAncestorSegment(parent, parent.segments[size_t(selectedIndex)],
                                       parent.segments[size_t(attachedIndex)]);
}

// The figure's own shapes and caches, from its model values alone.
void buildFigureShapes(Figure& figure, int layer, Utilities& utilities,
                       const FigureBuildServices& services) {
    bool baked = false;
    if (figure.filled || !onlyDrawingSegments(figure)) {
        // Brush index 0 or drawing strokes in the figure rule out baking; its segments then get
        // plain paths.
        baked = !figureHasDrawingStrokes(figure) && figure.brush->brushIndex != 0;
        if (baked)
            updateStrokeRenderHash(figure, layer, utilities, services);
    }
    for (Segment& segment : figure.segments) {
        if (segment.polyfillPlaceholder)
            continue;
        if (baked && services.bakeSegmentOutline)
            services.bakeSegmentOutline(figure, segment);
        else
            segment.shape = utilities.segmentPath(figure, segment); // baked caches empty
    }
    figure.invalidateRenderCache();
}

} // namespace

void buildEveryFigure(Frame& frame, int layer, const FigureBuildServices& services) {
    Utilities& utilities = services.utilities ? *services.utilities : Utilities::instance();
    for (Figure& figure : frame.figures) {
        buildFigureShapes(figure, layer, utilities, services);
        if ((figure.filled || !figure.polyfills.empty()) && services.buildFigureUnionPath)
            services.buildFigureUnionPath(frame, layer, figure.id);
    }
}

void buildFigure(Frame& frame, int layer, int figureId, bool belowSelection,
                 const FigureBuildServices& services) {
    std::unordered_set<int> visited;
    buildFigureRecursive(frame, layer, figureId, belowSelection, services, visited);
}

void buildFigureRecursive(Frame& frame, int layer, int figureId, bool belowSelection,
                          const FigureBuildServices& services, std::unordered_set<int>& visited) {
    if (figureId == -1)
        return;
    const int index = frame.figureIndex(figureId);
    // insert reports false for an id already built. If 1 and 2 are attached to each other,
    // building 1 leads to 2, and the call back to 1 ends here.
    if (index < 0 || !visited.insert(figureId).second)
        return;
    Utilities& utilities = services.utilities ? *services.utilities : Utilities::instance();
    buildFigureShapes(frame.figures[size_t(index)], layer, utilities, services);

    // Attached figures, depth first in frame order; the frame's figure list
    // does not change during the recursion, so ids are read up front.
    std::vector<int> attached;
    for (const Figure& other : frame.figures) {
        if (other.id == figureId || other.attachedFigure != figureId)
            continue;
        // With no segment selected (-1) this filter is off, and figures attached anywhere on the
        // parent are followed.
        if (belowSelection && services.selectedSegmentId >= 0 &&
            !hangsBelowSelection(frame.figures[size_t(index)], other, services.selectedSegmentId,
                                 utilities))
            continue;
        attached.push_back(other.id);
    }
    for (int id : attached)
        buildFigureRecursive(frame, layer, id, belowSelection, services, visited);

    // The union waits for the recursion: with 3 attached to 2 and 2 to 1, and no filter, shapes
    // are built in the order 1, 2, 3 and unions in the order 3, 2, 1.
    const Figure& figure = frame.figures[size_t(index)];
    if ((figure.filled || !figure.polyfills.empty()) && services.buildFigureUnionPath)
        services.buildFigureUnionPath(frame, layer, figureId);
}
