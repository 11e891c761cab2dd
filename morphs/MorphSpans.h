#pragma once

#include "model/MorphChannel.h"
#include "model/ThickCubic.h"

#include <utility>
#include <vector>

struct DrawingStroke;

// A split of span `first` at parameter `second`, as the span stood before
// any split.
using SpanSplit = std::pair<int, double>;
using SpanSplits = std::vector<SpanSplit>;

// The sum of 16 chords along the cubic.
double cubicArcLength(const ThickCubic& cubic);
// The chain's span boundaries as fractions of its length, 0 to 1.
std::vector<double> chainArcLengthParams(const std::vector<ThickCubic>& chain);
// Where to split the chain so that it has a boundary near each target one;
// listed from the chain's end so that splits can be made in list order.
SpanSplits spanSplitsFor(const std::vector<ThickCubic>& chain, const std::vector<double>& own,
                         const std::vector<double>& targets, double tolerance);
// Splits that bring both chains to one span count at matching lengths, and
// (with orientation matching) how the edited chain must turn to match.
bool planSpanAlignment(const std::vector<ThickCubic>& rest, const std::vector<ThickCubic>& edited,
                       bool closed, bool matchOrientation, SpanSplits& restSplits,
                       SpanSplits& editedSplits, int& rotation, bool& reversed);
void orientCubicChain(std::vector<ThickCubic>& chain, int rotation, bool reversed);
// Splits a span of a rest stroke's chain (hole -1: the main chain) and
// rewrites every stop's changes of that stroke so that each shape stays.
bool insertMorphAnchor(DrawingStroke& stroke, std::vector<MorphChannel>& channels, int figureId,
                       int segmentId, int hole, int span, double& t, bool clamp);
// Removes joint `joint` of a rest stroke's chain (hole -1: the main chain)
// from every stop's changes of that stroke, as the chain itself loses it, so
// that each shape keeps its other joints; the stroke itself is left as it is.
void removeMorphAnchor(const DrawingStroke& stroke, std::vector<MorphChannel>& channels,
                       int figureId, int segmentId, int hole, int joint);
// The cubic with the longest chord; 0 for an empty chain.
int longestChordCubic(const std::vector<ThickCubic>& chain);
