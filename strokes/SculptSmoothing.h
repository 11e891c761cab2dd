#pragma once

#include "strokes/AnchorEditing.h"

#include <QPointF>

#include <set>

class Figure;
struct StrokeEditSpace;

// Chain upkeep after a sculpt step, in drawing space.
void rejoinChain(ThickCubicChain& chain, bool closed);
// Re-aligns (or auto-smooths) the handles of the touched joints and of c
// neighbours on each side; corners and open ends stay as they are.
void realignTouchedJoints(ThickCubicChain& chain, bool closed, const std::set<int>& touched,
                          int neighbourCount, bool autoSmooth);
// Shortens handles past two thirds of their piece's chord; never lengthens.
void clampHandleLengths(ThickCubicChain& chain, const std::set<int>& touched);
double jointTurnCosine(const ThickCubicChain& chain, int joint, bool closed);
// World distance of the joint from the line through its neighbouring anchors.
double jointDeviation(const StrokeEditSpace& space, const ThickCubicChain& chain, int joint,
                      bool closed);
double jointDeviation(const Figure& figure, int segmentId, const ThickCubicChain& chain, int joint,
                      bool closed);

void sculptSmoothAnchorsInRadius(const Figure& figure, const DrawingStrokeEditTarget& target,
                                 ThickCubicChain& chain, bool closed, const QPointF& centre,
                                 double radius);
bool sculptRemoveRedundantAnchors(const Figure& figure, const DrawingStrokeEditTarget& target,
                                  ThickCubicChain& chain, bool closed, const QPointF& centre,
                                  double radius, double strength);
bool sculptRemoveCollinearAnchors(const Figure& figure, const DrawingStrokeEditTarget& target,
                                  ThickCubicChain& chain, bool closed, const QPointF& centre,
                                  double radius, double strength);
// The smooth mode: relaxes anchors and handles under the brush and drops
// anchors that no longer carry shape.
bool sculptSmoothChain(const Figure& figure, const DrawingStrokeEditTarget& target,
                       ThickCubicChain& chain, bool closed, const QPointF& centre, double radius,
                       double strength);
