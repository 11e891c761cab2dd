#pragma once

#include <QRectF>

class Figure;

// An effect of the figure's stack is enabled and active at its frame.
bool figureHasActiveEffect(const Figure& figure);

// The rectangle grown by the reach of the figure's enabled effects at a
// scale of device pixels per scene unit; angleDegrees turns effect
// directions when rotated is set.
QRectF figureEffectPadding(QRectF rect, const Figure& figure, double scale, bool rotated,
                           double angleDegrees);

