#pragma once

#include <QRectF>

#include <optional>
#include <vector>

class Figure;
struct FigureFx;

// An effect of the figure's stack is enabled and active at its frame.
bool figureHasActiveEffect(const Figure& figure);

// The rectangle grown by the reach of the figure's enabled effects at a
// scale of device pixels per scene unit; angleDegrees turns effect
// directions when rotated is set.
QRectF figureEffectPadding(QRectF rect, const Figure& figure, double scale, bool rotated,
                           double angleDegrees);
// An effect's offset or light turned with its figure by an angle in degrees.
QPointF turnedByDegrees(const QPointF& p, double degrees);

// How far back the passes of an effect stack read, in pixels at the scale:
// the sum over its enabled effects, so that a pass reading a previous pass's
// result is covered too; none when a pass reads without bound (spin and zoom
// blurs, energy) or a value is not finite.
std::optional<double> effectStackReach(const std::vector<FigureFx>& stack, double scale);
