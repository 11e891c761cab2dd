/*
 * Converts a layer in place in two passes: the first gathers pointers to the figures that hold
 * strokes, grouped by figure id, the second converts their segments, and stroke ids are given out
 * last, over the whole layer.
 */
#include "geometry/LayerDrawings.h"

#include "geometry/DrawingRestBounds.h"
#include "geometry/FillRegions.h"
#include "model/Group.h"
#include "model/Layer.h"

#include <map>
#include <vector>

void fixLayerDrawings(Layer& layer) {
    // Each drawn figure's occurrences, in frame order.
    std::map<int, std::vector<Figure*>> occurrences;
    for (auto& [key, frame] : layer.frames)
        for (Figure& figure : frame.figures)
            for (const Segment& segment : figure.segments)
                if (!segment.drawingStrokes.empty()) {
                    // One segment with strokes is enough, and the break keeps a figure from being
                    // listed twice. The pointers stay good as long as no step here adds or removes
                    // figures.
                    occurrences[figure.id].push_back(&figure);
                    break;
                }
    for (auto& [id, figures] : occurrences)
        for (Figure* figure : figures)
            for (Segment& segment : figure->segments)
                initInkLocalSpaceFromBounds(*figure, segment);
    // Files of older programs hold strokes without ids; morph states key by them.
    assignLayerStrokeIds(layer);
}

void fixOpenedDrawings(std::vector<Layer>& layers, std::vector<Group>& clips) {
    for (Layer& layer : layers)
        fixLayerDrawings(layer);
    for (Group& clip : clips)
        for (Layer& layer : clip.clipLayers)
            fixLayerDrawings(layer);
}
