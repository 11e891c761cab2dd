#pragma once

#include "geometry/BlobContourSet.h"
#include "geometry/DrawingRenderOptions.h"
#include "model/StrokeSample.h"

#include <QPainterPath>
#include <QPointF>

#include <optional>
#include <vector>

class Figure;
class Utilities;
struct DrawingStroke;
struct Segment;
struct StrokeBrushSettings;
struct WobbleKey;

// Sample chains turned into filled outlines, with the figure's wobble
// displacing them along their normals; the silhouette of a live brush stroke;
// a stroke's world contours.

// One unit normal per sample (zero where undefined); empty for fewer than 2.
std::vector<QPointF> sampleChainNormals(const SampleChain& chain);

// Displaces the chain along its normals by the wobble of the key, its seed
// offset by the chain index; widths stay. Nothing for an inactive key, fewer
// than 2 samples or a chain shorter than 1. normals receives the normals used.
void wobbleSampleChain(SampleChain& chain, const WobbleKey& key, int chainIndex,
                       std::vector<QPointF>* normals = nullptr);
// Chain i wobbled with index i; normals is resized to the chain count.
void wobbleSampleChains(std::vector<SampleChain>& chains, const WobbleKey& key,
                        std::vector<std::vector<QPointF>>* normals = nullptr);

// A drawing stroke's sample chains with their closed flags, wobbled when the
// key is active; normals holds the normals the wobble used.
struct WobbledStrokeChains {
    std::vector<SampleChain> chains;
    std::vector<bool> closedFlags;
    std::vector<std::vector<QPointF>> normals;
    bool wobbled = false;

    const std::vector<std::vector<QPointF>>* wobbleNormals() const {
        return wobbled ? &normals : nullptr;
    }
};
WobbledStrokeChains sampleWobbledDrawingStroke(const Figure& figure, const DrawingStroke& stroke,
                                               double smoothingPercent, const WobbleKey* wobble,
                                               const Segment* segment,
                                               const DrawingRenderOptions& options);

// The band between the chain's edges offset by half the width along its
// normals, closed, without caps or joins; empty unless there are at least 2
// samples and as many normals.
QPainterPath sampleChainRibbonPath(const SampleChain& chain, const std::vector<QPointF>& normals);

// One winding-fill path of all chains: a ribbon where normals were recorded,
// else the chain's silhouette (closed per its flag) with caps of that detail.
QPainterPath sampleChainsOutlinePath(const std::vector<SampleChain>& chains,
                                     const std::vector<std::vector<QPointF>>* normals = nullptr,
                                     const std::vector<bool>* closedFlags = nullptr,
                                     double detail = 1.0);

// The outline of one stroke in the space of its pieces; wobbled with an active
// key; sampled as finely as the options' device scale shows.
QPainterPath drawingStrokeOutlinePath(const Figure& figure, const DrawingStroke& stroke,
                                      double smoothingPercent, const WobbleKey* wobble,
                                      const Segment* segment, const DrawingRenderOptions& options);

// The outline of every drawing stroke of the figure in the world.
QPainterPath figureDrawingStrokesPath(const Figure& figure, double smoothingPercent,
                                      const WobbleKey* wobble = nullptr);

// The stroke's world contours as one region: the first polyline as the outer
// contour, the later ones of 3 points or more as holes. Nothing without
// utilities or a usable outer contour.
std::optional<BlobContourSet> drawingStrokeWorldContours(const Figure& figure,
                                                         const Segment& segment,
                                                         const DrawingStroke& stroke,
                                                         const WobbleKey* wobble,
                                                         Utilities* utilities);
