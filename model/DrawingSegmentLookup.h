#pragma once

class Figure;
struct Segment;

// Some segment of the figure holds drawing strokes.
bool figureHasDrawingStrokes(const Figure& figure);
// Holds strokes and is no polyfill placeholder.
bool isDrawingSegment(const Segment& segment);
