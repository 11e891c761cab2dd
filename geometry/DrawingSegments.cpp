#include "geometry/DrawingSegments.h"

#include "model/Figure.h"

#include <algorithm>

bool figureHasDrawingStrokes(const Figure& figure) {
    return std::any_of(figure.segments.begin(), figure.segments.end(),
                       [](const Segment& s) { return !s.drawingStrokes.empty(); });
}
