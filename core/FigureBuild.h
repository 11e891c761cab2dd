#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <unordered_set>
#include <utility>

class Figure;
class Frame;
class Utilities;
struct Segment;

// What a figure rebuild needs of the Director that owns the render caches.
struct FigureBuildServices {
    // The Director's Utilities; the shared instance when null.
    Utilities* utilities = nullptr;
    // The Director's stroke-render hash record: geometry render keys of baked
    // stamp-brush figures by (layer index, figure id), as of their last mesh build.
    std::map<std::pair<int, int>, std::uint64_t>* strokeRenderHashes = nullptr;
    // The Director's selected segment id, -1 for none.
    int selectedSegmentId = -1;
    // Director::invalidateMeshCache (layer index, figure id).
    std::function<void(int, int)> invalidateMeshCache;
    // Director::bakeSegmentOutline: the segment's shape with its outline baked in.
    std::function<void(Figure&, Segment&)> bakeSegmentOutline;
    // Director::buildFigureUnionPath (frame, layer index, figure id).
    std::function<void(Frame&, int, int)> buildFigureUnionPath;
};

// Brings the computed state of a figure of the frame back in line with its
// model values after an edit: each segment's shape (baked outlines for brushed
// figures without drawing strokes), the figure's caches, the same for every
// figure attached to it (directly or through a chain; each once, so
// attachment cycles end), then its union outline and polyfills. With
// belowSelection (a segment handle drag) only figures hanging below the
// selected segment are followed. Unknown ids and -1 do nothing.
void buildFigure(Frame& frame, int layer, int figureId, bool belowSelection,
                 const FigureBuildServices& services);

// buildFigure for every figure of the frame, each built once: a figure's
// build reads the figure alone, so the attached ones need no second pass.
void buildEveryFigure(Frame& frame, int layer, const FigureBuildServices& services);

// The recursion of buildFigure, sharing one visited set of figure ids.
void buildFigureRecursive(Frame& frame, int layer, int figureId, bool belowSelection,
                          const FigureBuildServices& services, std::unordered_set<int>& visited);
