#pragma once

#include <QPointF>

class Figure;
class QPainter;
class Viewer;

// A gesture point of the Director counts as set unless it is (-1, -1).
bool gesturePointSet(QPointF p);

// Records where the line, circle or shape being dragged out starts and ends,
// for the handles drawn over it; a line or circle on a figure records its
// end alone.
void recordGestureHandles(Viewer& viewer, bool onFigure);

// The line or circle being dragged out: on the selected figure (in its
// scale, drawn right after it) or, with nothing selected, on its own.
void drawLineCirclePreview(Viewer& viewer, QPainter& painter, const Figure* selected);
