#pragma once

class Figure;
struct Segment;
struct DrawingAnchorMapping;

// Where a stroke lives, for width computations that include the segment's
// taper. Any member may be absent. On a segment in ink local space: {segment,
// its mapping, no figure, drawing space}; elsewhere {segment, no mapping,
// figure, world space}.
struct StrokeWidthContext {
    const Segment* segment = nullptr;
    const DrawingAnchorMapping* mapping = nullptr;
    const Figure* figure = nullptr;
    bool drawingSpace = false;
};
