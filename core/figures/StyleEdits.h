#pragma once

#include <functional>

class Hub;
class Figure;
class Frame;
struct Segment;
struct DrawingStroke;
struct BackgroundKey;
struct FillPaintData;
class QString;
class GradientData;

// The edits the style commands share, beside those of SegmentEdit.h.

// A fill of the gradient alone: mode Gradient for two stops or more, the
// texture settings at their defaults.
FillPaintData fillPaintOfGradient(GradientData gradient);

// The refresh that ends a style command: onion skins when several keys are
// selected, the canvas, the panels and the modified mark.
void closingRefresh(Hub& hub);

// Writes the background key of every frame the background edits reach
// (each frame once, made a key when it is none) as one undo step.
void editBackgroundKeys(Hub& hub, const std::function<void(BackgroundKey&)>& write);

// Writes the first selected figure in each selected key, when it is a text
// figure (no segments) or, with anyFigure, whatever it is, as one undo step.
// True when a key was recorded.
bool editFirstSelectedFigure(Hub& hub, bool anyFigure, const std::function<void(Figure&)>& write);

// The segment's stroke with the id, else the one at the index; null for none.
DrawingStroke* strokeByIdOrIndex(Segment& segment, int index, const QString& id);
