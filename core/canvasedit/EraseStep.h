#pragma once

#include "geometry/EraserCircle.h"

#include <QPainterPath>
#include <QPointF>
#include <QRectF>

#include <optional>
#include <set>
#include <vector>

class Figure;
class Frame;
class Utilities;
struct Segment;

// What one eraser step does to the figures it touches; the stored setting.
enum class EraserMode {
    Lines = 0,
    Segment = 1,
    Figure = 2,
    Fills = 3,
    ToIntersection = 4,
    Standard = 5,
};

EraserMode eraserModeFromSetting(int value);

// One eraser stroke, from press to release.
struct EraserStrokeState {
    bool erased = false;
    // Squared travel since the last processed step.
    double movement = 0.0;
    // Empty before the first processed step; the scene centre is a point like any other.
    std::optional<QPointF> previousPoint;
    double previousPressure = 1.0;
    std::set<int> touchedFigureIds;
    // The user was told that the stroke cut a morphed stroke's morph away.
    bool morphLossTold = false;
};

QPainterPath eraserDabPath(QPointF point, double pressure, double size);
// The dab at the point united with the band swept from the previous step.
QPainterPath eraserSweepPath(QPointF point, double pressure, std::optional<QPointF> previous,
                             double previousPressure, double size);
// Where a limb's ink can lie; empty when its parent is missing.
QRectF segmentEraseBounds(const Utilities& utilities, const Figure& figure, const Segment& segment);
bool drawingFigureTouchedByEraser(const Figure& figure, const QPainterPath& region,
                                  const EraserCircle& dab, EraserMode mode,
                                  const Utilities* utilities);
// Ids of the figures of the frame the step can change, ascending; rectangles
// rule out the far ones before any path test.
std::set<int> collectEraserCandidates(Utilities& utilities, const Frame& frame,
                                      const EraserCircle& dab, const QPainterPath& region,
                                      EraserMode mode, double size);
// Applies the mode to the candidates; the ids of the figures changed, split
// off or removed.
std::set<int> eraseInFrame(Utilities& utilities, Frame& frame, const QPainterPath& region,
                           const std::set<int>& candidates, EraserMode mode,
                           const EraserCircle& dab);
