#pragma once

#include "geometry/DrawingRenderOptions.h"
#include "geometry/SampleOrigin.h"
#include "geometry/SegmentGeometry.h"
#include "model/StrokeSample.h"

#include <vector>

struct DrawingStroke;
class Figure;
struct Segment;
struct ThickCubic;
class Utilities;

// Drawing strokes as ink: chains of samples with full widths, split where the
// pieces leave a gap, with the widths smoothed and shaped by the brush. The
// jitter of the jitter brush is seeded from the stroke id, so a scene samples
// the same in every run.

// How one piece is sampled: its segment (may be absent), the segment's axis
// for the per-sample taper and spread (found once per stroke) and the
// placement flags of DrawingRenderOptions.
struct CubicSampling {
    const Segment* segment = nullptr;
    SegmentAxis axis;
    bool localSpace = false;
    bool bendByTaper = false;
    bool inkPlaced = false;
    bool mapped = false;
    bool rawWidths = false;
    bool ignoreTaper = false;
    bool fastStraight = false;
    // DrawingRenderOptions::samplingDetail.
    double detail = 1.0;
};

// The stroke's chains in the space of its pieces. closedFlags receives one flag
// per chain (the stroke's closed flag, or ends that meet); origins one list of
// (piece, fraction) per chain. smoothingPercent is 0..100.
std::vector<SampleChain>
sampleDrawingStroke(const Figure& figure, const DrawingStroke& stroke, double smoothingPercent,
                    const Segment* segment, const DrawingRenderOptions& options,
                    std::vector<bool>* closedFlags = nullptr,
                    std::vector<std::vector<SampleOrigin>>* origins = nullptr);

// Every drawing stroke of the figure in world space, with the figure's brush.
// Without utilities the shared instance is used.
std::vector<SampleChain> sampleFigureDrawing(const Figure& figure, double smoothingPercent,
                                             Utilities* utilities = nullptr);

// Flat samples for dab rendering: every sample of every piece, duplicates
// included, placed as the segment's drawing is placed, raised to the minimum
// width where it is enabled. With fastStraight and no taper, a straight piece
// with an even pressure ramp gives its ends only: dabs placed along them land
// as along all its samples.
std::vector<StrokeSample> drawingStrokeRenderGeometry(const Figure& figure,
                                                      const DrawingStroke& stroke,
                                                      double smoothingPercent,
                                                      const Segment* segment, Utilities* utilities,
                                                      const DrawingRenderOptions& options);

// Flat width samples over every drawing stroke of the figure, in world space.
std::vector<StrokeSample> figureStrokeSamples(const Figure& figure, Utilities* utilities = nullptr);

// Appends the piece's samples to a chain (see CubicSampling); ts receives
// the fraction of each appended sample.
void appendSamples(const ThickCubic& cubic, double baseWidth, double smoothing,
                   std::vector<StrokeSample>& chain, const CubicSampling& sampling,
                   std::vector<double>* ts = nullptr);
