#pragma once

class Figure;

// Some segment of the figure holds drawing strokes.
bool figureHasDrawingStrokes(const Figure& figure);
