#include "strokes/SculptBrush.h"

#include "model/DrawingStroke.h"
#include "model/Figure.h"
#include "strokes/StrokeEditSpace.h"
#include "strokes/StrokeEditTarget.h"

#include <algorithm>

double sculptFalloff(double distance, double radius) {
    if (radius <= 1e-6)
        return 0.0;
    const double s = std::clamp(1.0 - distance / radius, 0.0, 1.0);
    return s * s * s * (10.0 + s * (-15.0 + 6.0 * s));
}

bool isFillOnlyChain(const Figure& figure, const DrawingStrokeEditTarget& target) {
    const std::vector<DrawingStroke>* strokes = segmentDrawingStrokes(figure, target.segmentId);
    if (!strokes || target.strokeIndex < 0 || std::size_t(target.strokeIndex) >= strokes->size())
        return false;
    const DrawingStroke& stroke = (*strokes)[std::size_t(target.strokeIndex)];
    return (stroke.filled && target.contourIndex >= 0) ||
           stroke.effectiveThickness(figure.thickness) <= 1e-6;
}
