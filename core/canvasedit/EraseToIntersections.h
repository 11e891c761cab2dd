#pragma once

#include "geometry/DrawingErase.h"
#include "geometry/EraserCircle.h"

#include <set>
#include <vector>

class Frame;
class Utilities;

// Every unfilled stroke chain and straight limb of the frame as a polyline
// in the scene, the ink the "to intersection" eraser cuts and stops at.
std::vector<EraseIntersectionCurve> collectEraseIntersectionCurves(Utilities& utilities,
                                                                   const Frame& frame);
// The stretch around the arc position up to the nearest crossings with any
// ink (another curve, the curve itself, or an end resting on it).
EraseCurveEdgeBounds findEdgeBoundsOnCurve(const EraseIntersectionCurve& curve,
                                           const std::vector<EraseIntersectionCurve>& curves,
                                           double position);
// Erases, on every curve of the candidates under the dab, the stretch back to
// its nearest crossings; the ids of the figures changed.
std::set<int> eraseToIntersections(Utilities& utilities, Frame& frame, const EraserCircle& dab,
                                   const std::set<int>& candidates);
