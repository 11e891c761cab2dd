#pragma once

#include "render/CanvasHandleLists.h"

#include <QPainterPath>
#include <QPointF>
#include <QPolygonF>

class QPainter;

// A square turned 45 degrees with the given half-diagonal.
QPainterPath diamondPath(QPointF centre, double half);

// Joint radius in scene units: 7 screen pixels, halved for handle size 1 and
// quartered for handle size 2.
double handleRadius(double viewScale, int handleSize);

// Where the look offset sits on the pad: scaled by the pad's ranges and held
// on its rim when beyond them.
QPointF lookPadDot(const LookPad& pad, QPointF lookOffset);

// The kite from a character part's handle start to its end; empty when the
// two lie less than 2 screen pixels apart.
QPolygonF partArrow(QPointF start, QPointF end, double viewScale);

// The two Bézier handles of a bone or chain, with their lines to the ends.
void drawCurveHandles(QPainter& painter, QPointF start, QPointF startHandle, QPointF end,
                      QPointF endHandle, double viewScale);
