#pragma once

#include "model/MorphChannel.h"

#include <optional>
#include <vector>

class Figure;
class Frame;
class GradientData;
struct DrawingStroke;
struct Segment;
struct ThickCubic;

// What turns the base drawing into the edited one, matched by id; unchanged
// things and linked colours are left out.
MorphChangeSet captureMorphChanges(const Frame& base, const Frame& edited);
MorphFigureState diffMorphFigure(const Figure& base, const Figure& edited);
MorphSegmentState diffMorphSegment(const Segment& base, const Segment& edited);
MorphStrokeState diffMorphStroke(const DrawingStroke& base, const DrawingStroke& edited);
MorphCubicChange diffCubic(const ThickCubic& base, const ThickCubic& edited);
// A piece's handle angles and lengths, worked out once for a base that is
// diffed against several edits.
struct CubicHandles {
    double angle1 = 0.0;
    double length1 = 0.0;
    double angle2 = 0.0;
    double length2 = 0.0;
};
CubicHandles cubicHandles(const ThickCubic& cubic);
MorphCubicChange diffCubic(const ThickCubic& base, const CubicHandles& baseHandles,
                           const ThickCubic& edited);
MorphGradientChange diffGradient(const GradientData& base, const GradientData& edited);

// The edited order when it differs from the base's; ids below 0 (or empty)
// take no part.
std::optional<std::vector<int>> figureOrderChange(const std::vector<Figure>& base,
                                                  const std::vector<Figure>& edited);
std::optional<std::vector<int>> segmentOrderChange(const std::vector<Segment>& base,
                                                   const std::vector<Segment>& edited);
std::optional<QStringList> strokeOrderChange(const std::vector<DrawingStroke>& base,
                                             const std::vector<DrawingStroke>& edited);
