#pragma once

#include "geometry/EraserCircle.h"

#include <QPainterPath>
#include <QPointF>

#include <vector>

class Figure;
class Frame;
class Utilities;
struct Segment;

// The erased stretch of one straight limb, as fractions along it.
struct LimbEraseSpan {
    int segmentId = -1;
    double t0 = 0.0;
    double t1 = 1.0;
    QPointF start;
    QPointF end;
    QPointF cutStart;
    QPointF cutEnd;
};

// The drawn outline of a segment in the scene, what the eraser must meet to
// hit it; empty for a polyfill placeholder.
QPainterPath segmentInkPath(Utilities& utilities, const Figure& figure, const Segment& segment);
// Takes the figure out of the frame; figures hanging on it are detached.
void removeFigureFromFrame(Frame& frame, int figureIndex);
// A plain straight limb: the only kind the eraser shortens instead of removing.
bool isTrimmableLimb(const Segment& segment);
// How far a cut piece is pulled back so that its cap stays out of the cut.
double limbCapInset(const Figure& figure, const Segment& segment, double t);
double limbMinPieceLength(const Figure& figure, const Segment& segment, double t);
// The stretch of the limb under the dab, from its first to its last covered
// sample; false when the dab covers none of it.
bool findLimbEraseSpan(const Utilities& utilities, const Figure& figure, const Segment& segment,
                       const EraserCircle& dab, LimbEraseSpan& span);

// Erases the limbs the region meets (or the given span of one limb):
// trimmable limbs are shortened when trim is on, other hit segments go. A
// figure that falls apart is split: the part on its roots keeps the id, every
// other part becomes a new figure in its place. `builtIds` receives the ids of
// the figures that now stand where it stood. True when anything was hit.
bool eraseLimbFigure(Utilities& utilities, Frame& frame, int figureId, const QPainterPath& region,
                     bool trim, const EraserCircle* dab, const LimbEraseSpan* span,
                     std::vector<int>* builtIds = nullptr);
