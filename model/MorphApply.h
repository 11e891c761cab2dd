#pragma once

#include "model/MorphChannel.h"
#include "model/ThickCubic.h"

#include <QColor>

#include <optional>
#include <vector>

class Figure;
class GradientData;
struct Segment;
struct DrawingStroke;

// Applies the changes to the chain; a list recorded on a chain of another
// span count is resampled when the counts are within a factor of two.
void applyCubicChanges(std::vector<ThickCubic>& chain, const MorphCubicChanges& changes,
                       int recordedCount);
void applyCubicChange(ThickCubic& cubic, const MorphCubicChange& change);
GradientData applyGradientChange(const GradientData& gradient, const MorphGradientChange& change);
QColor addColorChange(const QColor& color, const MorphColorChange& change);

// Puts the listed ids first, in list order; the rest follow as they were.
void reorderSegmentsByIds(std::vector<Segment>& segments,
                          const std::optional<std::vector<int>>& ids);
void reorderStrokesByIds(std::vector<DrawingStroke>& strokes,
                         const std::optional<QStringList>& ids);
void reorderFiguresByIds(std::vector<Figure>& figures, const std::optional<std::vector<int>>& ids);

// A handle (cubic point to control point) as angle and length; a handle of
// no length points along the fallback chord.
void morphHandle(const QPointF& handle, const QPointF& fallback, double& angle, double& length);
