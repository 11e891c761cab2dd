#pragma once

#include "strokes/AnchorEditing.h"

#include <QPointF>

class Figure;
struct DrawingStrokeEditTarget;

enum SculptMode {
    SculptGrab = 0,
    SculptPush = 1,
    SculptSmooth = 2,
    SculptNoise = 3,
};

// Smooth falloff from 1 at the centre to 0 at the radius.
double sculptFalloff(double distance, double radius);
// Holes of filled strokes and chains of strokes without width are shaped by
// their control points alone.
bool isFillOnlyChain(const Figure& figure, const DrawingStrokeEditTarget& target);
// The brush's world displacement of a world point.
QPointF sculptDisplacement(const QPointF& point, const QPointF& centre, double radius,
                           double strength, int mode, int seed, const QPointF& drag);
// t kept at least minPiece from both ends of a piece of length c; -1 when it cannot be.
double clampSplitFraction(double t, double length, double minPiece);

// One brush step over every stroke of the figure.
bool sculptDrawingStrokes(Figure& figure, const QPointF& centre, double radius, double strength,
                          int mode, int seed, const QPointF& drag);
bool sculptChain(Figure& figure, const DrawingStrokeEditTarget& target, ThickCubicChain& chain,
                 bool closed, const QPointF& centre, double radius, double strength, int mode,
                 int seed, const QPointF& drag);
bool sculptFillChain(Figure& figure, const DrawingStrokeEditTarget& target, ThickCubicChain& chain,
                     bool closed, const QPointF& centre, double radius, double strength, int mode,
                     int seed, const QPointF& drag);
bool sculptGrabChain(Figure& figure, const DrawingStrokeEditTarget& target, ThickCubicChain& chain,
                     bool closed, const QPointF& centre, double radius, const QPointF& drag);
bool sculptRefine(Figure& figure, const DrawingStrokeEditTarget& target, ThickCubicChain& chain,
                  bool closed, const QPointF& centre, double radius, double strength,
                  bool splitFlatPieces);
bool sculptRefineNoise(Figure& figure, const DrawingStrokeEditTarget& target,
                       ThickCubicChain& chain, bool closed, const QPointF& centre, double radius,
                       double strength, int seed);
// Splits piece i, asking the clip-edit split hook first while guarded.
bool splitChainPiece(Figure& figure, const DrawingStrokeEditTarget& target, ThickCubicChain& chain,
                     int piece, double t);
