/*
 * Picks the segment of a figure that drawing strokes are read from or added to, passing over
 * polyfill placeholders. drawingTargetSegment falls back to the first segment with strokes when
 * the id finds no real segment, while drawingSegmentById does so for -1 alone. Appending uses the
 * stricter lookup, so a stroke for an unknown id is dropped.
 */
#include "model/DrawingSegmentLookup.h"

#include "model/Figure.h"

#include <algorithm>
#include <utility>

bool figureHasDrawingStrokes(const Figure& figure) {
    return std::any_of(figure.segments.begin(), figure.segments.end(),
                       [](const Segment& s) { return !s.drawingStrokes.empty(); });
}

bool isDrawingSegment(const Segment& segment) {
    return !segment.drawingStrokes.empty() && !segment.polyfillPlaceholder;
}

const Segment* Figure::drawingTargetSegment(int segmentId) const {
    if (segmentId >= 0) {
        const int index = segmentIndex(segmentId);
        if (index >= 0 && !segments[size_t(index)].polyfillPlaceholder)
            return &segments[size_t(index)];
    }
    for (const Segment& s : segments)
        if (isDrawingSegment(s))
            return &s;
    return nullptr;
}

Segment* Figure::drawingTargetSegment(int segmentId) {
    // as_const selects the const overload; without it this method would call itself without end.
    return const_cast<Segment*>(std::as_const(*this).drawingTargetSegment(segmentId));
}

Segment* Figure::drawingSegmentById(int segmentId) {
    if (segmentId == -1)
        return drawingTargetSegment(-1);
    const int index = segmentIndex(segmentId);
    if (index < 0 || segments[size_t(index)].polyfillPlaceholder)
        return nullptr;
    return &segments[size_t(index)];
}

void Figure::appendStrokeToDrawingSegment(DrawingStroke stroke, int segmentId) {
    Segment* segment = drawingSegmentById(segmentId);
    if (stroke.cubics.empty() || !segment)
        return;
    segment->drawingStrokes.push_back(std::move(stroke));
}
