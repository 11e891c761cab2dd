#pragma once

class Figure;
struct DrawingStrokeEditTarget;

// Smooth falloff from 1 at the centre to 0 at the radius.
double sculptFalloff(double distance, double radius);
// Holes of filled strokes and chains of strokes without width are shaped by
// their control points alone.
bool isFillOnlyChain(const Figure& figure, const DrawingStrokeEditTarget& target);
