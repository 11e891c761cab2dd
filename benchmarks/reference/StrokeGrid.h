#pragma once

#include "model/Figure.h"

#include <QColor>
#include <QPointF>

#include <functional>

// Vector strokes laid out as users hatch: stroke i is one cubic starting at
// column i % columns and row i / columns of the grid, all of the same curve.
// The render and export benchmarks draw these figures, and the offscreen
// render tests check the same kind of frame.
struct StrokeGrid {
    int count = 0;
    int columns = 1;
    QPointF spacing;
    // The curve's handles and end, from each stroke's start.
    QPointF cp1;
    QPointF cp2;
    QPointF end;
    double startPressure = 1.0;
    // Below zero: the stroke takes the figure's thickness.
    double thickness = -1;
    std::function<QColor(int index)> colour;
};

// A figure of colour (30, 30, 30) whose one drawing segment holds the
// grid's strokes, named s0, s1 ...
Figure strokeGridFigure(int id, QPointF location, const StrokeGrid& grid);
