#pragma once

#include "model/StrokeSample.h"

#include <QPainterPath>
#include <QPointF>

#include <vector>

// Sample chains from centre paths, and the silhouette of a chain assembled from
// lines and quadratic joins (no polygon booleans: self-overlaps are left to the
// winding fill rule).

// Samples along a centre path, arc-length uniform, all of the given width; the
// spacing narrows with smoothing (0..1). A closed path does not repeat its start.
SampleChain samplePathToChain(const QPainterPath& path, double width, double smoothing,
                              bool closed);

// The filled outline of the chain (winding fill): round caps for an open
// chain, a ring of two contours for a closed one. Empty for fewer than 2
// samples, or fewer than 3 when closed. The caps' steps are as fine in device
// pixels as at full detail for a detail below 1 (see DrawingRenderOptions).
QPainterPath sampleChainOutline(const SampleChain& chain, bool closed, double detail = 1.0);

// One unit direction per edge of the chain (size - 1 open, size closed); an
// edge too short to have one takes the previous edge's, the first one (1, 0).
std::vector<QPointF> segmentDirections(const SampleChain& chain, bool closed);

// Replaces a short first or last edge direction of an open chain by a
// direction over a longer baseline, so wide ink does not turn its caps on a
// jittery last sample. Needs more than 2 samples and one direction per edge.
void stabilizeChainEndDirections(const SampleChain& chain, std::vector<QPointF>& directions);
