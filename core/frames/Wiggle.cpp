/*
 * Turns a position in a tween into a progress value and shifts and bends the figures by sums of
 * sines of it, changing the given frame in place.
 */
#include "core/frames/Wiggle.h"

#include "model/Frame.h"
#include "geometry/Utilities.h"

#include <cmath>
#include <numbers>

double wiggleProgress(int span, int offset, int stepAmount) {
    // Offset 7 with step 3 is held at 6.
    if (stepAmount > 1 && offset > 0)
        offset -= offset % stepAmount;
    // A span of 4 at offset 2 gives 2 / 5 = 0.4.
    const int m = span + 1;
    return m > 1 ? double(offset) / m : 0.5;
}

void applyWiggleMotion(Frame& frame, double w, Utilities& utilities) {
    const double phi = w * 2.0 * std::numbers::pi * 4.0;
    const double dx = 4.0 * std::sin(2.1 * phi + 0.8) + 10.0 * std::sin(phi);
    const double dy = 2.5 * std::sin(2.7 * phi + 1.2) + 6.0 * std::sin(1.3 * phi + 0.5);
    for (Figure& figure : frame.figures) {
        figure.setLocation(figure.location + QPointF(dx, dy));
        for (Segment& segment : figure.segments) {
            if (segment.polyfillPlaceholder)
                continue;
            const double h = 1.618 * double(segment.id);
            segment.angle += 0.1 * std::sin(1.7 * phi + h) + 0.04 * std::sin(3.1 * phi + h + 1.0);
            segment.updateVector();
        }
        // Shapes are rebuilt only after all angles are set, since segmentPath receives the whole
        // figure.
        for (Segment& segment : figure.segments) {
            if (!segment.polyfillPlaceholder)
                segment.shape = utilities.segmentPath(figure, segment);
        }
    }
}
