#pragma once

#include "model/ThickCubic.h"

#include <QPainterPath>

class Figure;
class Utilities;
struct EraserCircle;
struct StrokeWidthContext;

// The painter path of a piece: move to p0, cubic through cp1 and cp2 to p3.
QPainterPath cubicPath(const ThickCubic& cubic);

// The box of the piece's curve, as cubicPath(cubic).boundingRect() gives it.
QRectF cubicBounds(const ThickCubic& cubic);

// The point at parameter t and the length of the path, as a one-piece
// QPainterPath's pointAtPercent and length give them, without the path where
// the answer is known: pointAtPercent is the piece evaluated at t, and a piece
// whose control polygon is shorter than minLength is shorter than that too.
QPointF cubicPathPointAt(const ThickCubic& cubic, double t);
bool cubicShorterThan(const ThickCubic& cubic, double minLength);

// p0 to cp1 to cp2 to p3: at least the curve's length.
double cubicControlPolygonLength(const ThickCubic& cubic);

double widthAt(const ThickCubic& cubic, double baseWidth, double t,
               const StrokeWidthContext* context, const Utilities* utilities);
double maxWidth(const ThickCubic& cubic, double baseWidth, const StrokeWidthContext* context,
                const Figure* figure, const Utilities* utilities);
// Steps for sampling the piece: its length over the step, within 8..96.
int sampleCount(const ThickCubic& cubic, double step);
bool hitsCircle(const ThickCubic& cubic, const EraserCircle& circle, double baseWidth,
                const StrokeWidthContext* context, const Figure* figure,
                const Utilities* utilities);
bool hitsPath(const ThickCubic& cubic, const QPainterPath& region, double baseWidth,
              const StrokeWidthContext* context, const Figure* figure, const Utilities* utilities);
