#pragma once

#include "geometry/BlobContourSet.h"

#include <vector>

class Figure;
struct FillPaintData;
class Layer;
struct Segment;
class Utilities;
struct WobbleKey;

// Fill regions of bucket and fill tools (world space) against the fill-only
// strokes of a segment (filled, closed strokes without outline thickness).
// Repairing crossed fills and finding the fill under a point are members of
// Figure.

// One region when every other region lies inside the largest (the others'
// holes join its holes); otherwise the list unchanged.
std::vector<BlobContourSet> absorbNestedRegions(const std::vector<BlobContourSet>& regions);

// Each new region united with the segment's fill-only strokes of the same fill
// paint that it overlaps by 4 square pixels or more; those strokes are removed
// from the segment. The caller builds one stroke per returned region.
std::vector<BlobContourSet> mergeFillRegionsWithStrokes(const std::vector<BlobContourSet>& regions,
                                                        const Figure& figure, Segment& segment,
                                                        const FillPaintData& paint,
                                                        Utilities* utilities);

// Gives the strokes of the layer's figures ids, and carries them from each key
// of a figure to the next, so a stroke keeps its id across keys after loading.
void assignLayerStrokeIds(Layer& layer);

// Rebuilds filled strokes whose outline crosses itself from their largest
// region, keeping their ids; nothing while the stroke edit guard is active.
void repairSelfIntersectingFills(Figure& figure, Utilities* utilities);
// The topmost filled stroke containing the world point: stroke index in
// the high 32 bits, segment id in the low 32 bits; -1 for none.
std::int64_t filledStrokeAt(const Figure& figure, const QPointF& point, double smoothingPercent,
                            const WobbleKey* wobble, Utilities* utilities);
