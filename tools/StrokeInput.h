#pragma once

#include <QPointF>
#include <qnamespace.h>

class Hub;
struct ToolPointerEvent;

// What the brush tools share of reading the pointer and the keys.

// Shift, Control, Alt and Meta alone, for exact combinations.
Qt::KeyboardModifiers exactModifiers(const ToolPointerEvent& event);
Qt::KeyboardModifiers exactModifiers(Qt::KeyboardModifiers modifiers);
// Shift without Alt draws or erases a straight line.
bool straightLineMode(Qt::KeyboardModifiers modifiers);
// The point turned about the start to the nearest 15 degrees when `snap`.
QPointF snapLineAngle(QPointF start, QPointF point, bool snap);
// The least distance between captured samples: 2 screen pixels, at least 0.75.
double minimumSampleDistance(double zoom);
// The pressure a press starts with: the pen's, or the mouse's while the
// pressure setting is on, else full.
double pressPressure(Hub& hub, const ToolPointerEvent& event);
// The draw tool snaps a stroke's ends onto strokes: with the snap setting, or
// without it while Alt alone is held.
bool strokeSnapActive(Hub& hub, Qt::KeyboardModifiers modifiers);
// The snap setting's screen radius in scene units.
double strokeSnapRadius(Hub& hub, double zoom);
