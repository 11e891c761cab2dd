#pragma once

#include <QPointF>
#include <QRectF>

#include <vector>

class Figure;
class Utilities;
struct DrawingStroke;
struct Segment;

// The rest bounds of a drawing space: a rectangle whose top-left corner is the
// origin of drawing space, with the anchors as fractions of it.

// Bounds of the strokes' ink (each piece grown by half its widest ink, holes
// at half a pixel), grown by 2; null when nothing has ink.
QRectF drawingStrokesBounds(const Figure& figure, const std::vector<DrawingStroke>& strokes,
                            const Segment* segment = nullptr);

// The point at the fractions of the rectangle; its centre when it is at most
// 1e-6 wide or high.
QPointF anchorPointInRect(const QPointF& fractions, const QRectF& rect);

// Both fractions within [-0.001, 1.001].
bool isInsideUnitSquare(const QPointF& fractions);

// Rebases the rest bounds onto the bounds of the drawing when it leaves them
// by more than 0.001, or (with shrink) when it sits inside them with room.
bool resyncInkRestBoundsIfNeeded(Figure& figure, Segment& segment, const Utilities* utilities,
                                 bool shrink);

// Re-fits the reference rectangle of every drawn segment whose strokes or
// anchors leave it by more than 0.001; nothing without the utilities.
void fitDrawingReferenceRects(Figure& figure, const Utilities* utilities);

// Moves a world-space drawing into ink local space with its bounds as rest
// bounds; the anchor fractions stay.
void initInkLocalSpaceFromBounds(const Figure& figure, Segment& segment);

// Every point of every piece and hole piece moved by offset.
void translateDrawingStrokes(std::vector<DrawingStroke>& strokes, const QPointF& offset);

// Drawing space of a segment of the figure. Nothing happens without
// utilities where one is taken.
// Anchor fractions of a world-space drawing from the bounds of its strokes.
void initDrawingAnchorFractions(Figure& figure, Segment& segment, const Utilities* utilities);
// Moves the drawing space onto new rest bounds (both in drawing space),
// keeping the anchors where they are; false while the stroke edit guard
// is active or for unusable rectangles.
bool rebaseDrawingRestBounds(Segment& segment, const QRectF& newRect, const QRectF& oldRect);
// Grows the rest bounds when the drawing or its anchors leave them.
bool resyncDrawingRestBounds(Figure& figure, Segment& segment);
