/*
 * Fills one segment with copies of a single curve, then wraps it in a figure.
 */
#include "reference/StrokeGrid.h"

Figure strokeGridFigure(int id, QPointF location, const StrokeGrid& grid) {
    Figure figure;
    figure.id = id;
    figure.location = location;
    figure.setColor(QColor(30, 30, 30));
    Segment segment;
    segment.id = 1;
    segment.dx = 10.0;
    segment.updateAngleAndLength();
    // A count of zero or less becomes one, so the modulo and division below stay defined.
    const int columns = std::max(grid.columns, 1);
    for (int i = 0; i < grid.count; ++i) {
        DrawingStroke stroke;
        stroke.strokeId = QStringLiteral("s%1").arg(i);
        // With 3 columns and spacing (20, 10), stroke 7 starts at (20, 20).
        const QPointF at(grid.spacing.x() * (i % columns), grid.spacing.y() * (i / columns));
        ThickCubic cubic;
        cubic.p0 = at;
        cubic.cp1 = at + grid.cp1;
        cubic.cp2 = at + grid.cp2;
        cubic.p3 = at + grid.end;
        cubic.pressure0 = grid.startPressure;
        stroke.cubics = {cubic};
        if (grid.thickness >= 0)
            stroke.setThickness(grid.thickness);
        if (grid.colour)
            stroke.setColor(grid.colour(i));
        // Strokes go in before the segment is copied into the figure.
        segment.drawingStrokes.push_back(stroke);
    }
    figure.segments = {segment};
    return figure;
}
