// The base width a stroke is drawn with under its render options.
#include "geometry/RenderThickness.h"

#include "geometry/DrawingRenderOptions.h"
#include "model/Figure.h"

#include <algorithm>

double renderThickness(const DrawingStroke& stroke, const Figure& figure, const Segment* segment,
                       double figureScale, const DrawingRenderOptions& options) {
    double base = stroke.effectiveThickness(figure.thickness);
    if (!options.inkPlaced && !options.mapped && !options.rawWidths) {
        base *= figureScale;
        if (segment)
            base *= segment->drawingThicknessFactor();
    }
    return std::max(options.widthScale, 0.0) * base;
}
