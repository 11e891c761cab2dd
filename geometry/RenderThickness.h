#pragma once

class Figure;
struct DrawingRenderOptions;
struct DrawingStroke;
struct Segment;

// The stroke's own or figure thickness times the width scale; the figure scale
// and the segment's drawing thickness factor apply unless the options place
// the ink or take widths raw.
double renderThickness(const DrawingStroke& stroke, const Figure& figure, const Segment* segment,
                       double figureScale, const DrawingRenderOptions& options);
