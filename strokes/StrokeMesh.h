#pragma once

#include "geometry/BlobContourSet.h"
#include "model/StrokeSample.h"
#include "strokes/InkMesh.h"

#include <QPointF>

#include <utility>
#include <vector>

class Figure;
struct DrawingAnchorMapping;
struct DrawingRenderOptions;
struct DrawingStroke;
struct Segment;
struct WobbleKey;

// Triangle meshes of drawn strokes: ribbons of quads with joins and caps.

// The ribbon of one sample chain: a quad per segment with join geometry at every
// corner and round caps at the ends of an open chain. With normals (recorded by
// wobble, one per sample) the edges follow them continuously and no joins are
// made. Nothing for fewer than 2 samples.
void ribbonMeshFromSamples(const SampleChain& chain, InkMesh& mesh,
                           const std::vector<QPointF>* normals, bool closed, int join);
void sampleChainRibbon(const SampleChain& chain, InkMesh& mesh, const std::vector<QPointF>* normals,
                       bool closed, int join);
// Part of an open chain's ribbon: the quads of segments [first, last), the
// joins where they meet the segment before, and a cap at each end of the chain
// the span reaches. Directions are the chain's segment directions (one fewer
// than samples); the whole chain as one span is its ribbon above.
void appendOpenRibbonSpan(const SampleChain& chain, const std::vector<QPointF>& directions,
                          std::size_t first, std::size_t last, int join, InkMesh& mesh);
// Left and right ribbon edges: each sample offset by its half width along the
// given normal, or the averaged normal of its two segments.
std::pair<std::vector<QPointF>, std::vector<QPointF>>
ribbonEdgesFromNormals(const SampleChain& chain, const std::vector<QPointF>* normals, bool closed);
// The filled silhouette of one chain, triangulated: no point is covered twice,
// so translucent ink does not darken where the ribbon would overlap.
InkMesh sampleChainSilhouetteMesh(const SampleChain& chain, bool closed, int join);
// The silhouette regions of one chain, before triangulation.
std::vector<BlobContourSet> sampleChainSilhouette(const SampleChain& chain, bool closed, int join);

// The ribbons of a stroke's sample chains; closedFlags and wobbleNormals run
// parallel to chains (an empty normal list means none was recorded).
InkMesh strokeRibbonMesh(const std::vector<SampleChain>& chains,
                         const std::vector<bool>& closedFlags,
                         const std::vector<std::vector<QPointF>>* wobbleNormals, int join);
// The silhouettes of a stroke's sample chains, meshed one chain at a time.
InkMesh strokeSilhouetteMesh(const std::vector<SampleChain>& chains,
                             const std::vector<bool>& closedFlags, int join);

// Join geometry at a ribbon corner of half width h: the inner wedge plus an arc
// (join 0), a miter limited to 6 h (join 1) or a bevel (2 and anything else).
void appendRibbonJoin(const QPointF& centre, double halfWidth, const QPointF& incoming,
                      const QPointF& outgoing, int join, InkMesh& mesh);
// Half disc of 18 steps from edgePoint around centre, counter-clockwise on
// screen: beyond the chain's end when edgePoint is the right offset point at
// the start or the left one at the end.
void appendRoundCap(const QPointF& centre, const QPointF& edgePoint, InkMesh& mesh);

// The mesh of one drawing stroke from its sample chains (wobbled with an
// active key): silhouettes without overlap for translucent ink, else ribbons.
InkMesh buildDrawingStrokeMesh(const Figure& figure, const DrawingStroke& stroke,
                               double smoothingPercent, const WobbleKey* wobble,
                               const Segment* segment, const DrawingRenderOptions& options,
                               bool useSilhouette);
// Ribbons of the chains; a stroke whose chains give no triangles (a dot) is
// filled from its outline path, unless it is a fill without outline.
InkMesh buildStrokeRibbonMesh(const Figure& figure, const DrawingStroke& stroke,
                              double smoothingPercent, const WobbleKey* wobble,
                              const Segment* segment, const DrawingRenderOptions& options);
// Silhouettes of the chains; nothing for a fill without outline.
InkMesh buildStrokeSilhouetteMesh(const Figure& figure, const DrawingStroke& stroke,
                                  double smoothingPercent, const WobbleKey* wobble,
                                  const Segment* segment, const DrawingRenderOptions& options);
// Silhouettes carried into the world before triangulation, for translucent
// strokes of tapered segments placed through the anchor mapping: empty without
// a segment or a valid mapping in the options.
InkMesh buildWorldStrokeSilhouetteMesh(const Figure& figure, const DrawingStroke& stroke,
                                       double smoothingPercent, const WobbleKey* wobble,
                                       const Segment* segment,
                                       const DrawingRenderOptions& options);
// Every vertex mapped from drawing space to the world; nothing for an invalid
// mapping. Indices stay.
void mapInkMeshToWorld(InkMesh& mesh, const DrawingAnchorMapping& mapping);
