#pragma once

#include "model/ThickCubic.h"
#include "strokes/StrokeEditTarget.h"

#include <QPointF>

#include <vector>

class Figure;
struct DrawingStroke;

using ThickCubicChain = std::vector<ThickCubic>;

struct AnchorDeleteResult {
    bool changed = false;
    bool strokeRemoved = false;
    bool contourRemoved = false;
    DrawingStrokeEditTarget next;
};

enum AnchorCommand {
    MakeSharp = 0,
    MakeSmooth = 1,
    BreakHandles = 2,
};

// Joint operations on one chain; joints wrap on a closed chain.
// The piece ending at a joint: wraps on a closed chain (a one-piece loop ends
// at its own start), -1 before an open chain's first piece.
int pieceBeforeJoint(int joint, int n, bool closed);
bool isCornerJoint(const ThickCubicChain& chain, int joint, bool closed);
bool jointInHandleFixed(const ThickCubicChain& chain, int joint, bool closed);
bool jointOutHandleFixed(const ThickCubicChain& chain, int joint, bool closed);
// Turns other to point away from handle through anchor, keeping its length.
double mirrorHandleDirection(const QPointF& anchor, const QPointF& handle, QPointF& other);
void markCornerJoint(ThickCubicChain& chain, int joint, bool closed);
bool smoothJoint(ThickCubicChain& chain, int joint, bool closed, bool adaptiveLengths);
double smoothHandleLength(double a, double b);
void restoreCollapsedHandles(ThickCubicChain& chain, int joint, bool closed);
void alignJointHandles(ThickCubicChain& chain, int joint, bool closed);
void autoSmoothJoint(ThickCubicChain& chain, int joint, bool closed);
bool removeChainAnchor(ThickCubicChain& chain, int joint, bool closed);

// Edits of a figure's stroke chains, in drawing space.
void moveEditTargetTo(Figure& figure, const DrawingStrokeEditTarget& target, const QPointF& drawing,
                      bool breakHandles);
void dragEditTarget(Figure& figure, const DrawingStrokeEditTarget& target, const QPointF& world,
                    bool breakHandles);
void breakEditTargetHandles(Figure& figure, const DrawingStrokeEditTarget& target);
bool applyAnchorCommand(Figure& figure, const DrawingStrokeEditTarget& target, int command);
void toggleEditTargetCorner(Figure& figure, const DrawingStrokeEditTarget& hit);
AnchorDeleteResult deleteEditTargetAnchor(Figure& figure, const DrawingStrokeEditTarget& target);
bool insertAnchorAtPoint(Figure& figure, const DrawingStrokeEditTarget& target,
                         const QPointF& world, DrawingStrokeEditTarget* out = nullptr);
// Reshapes the piece by a world drag from the press; the chain was restored
// from the snapshot before the call.
void dragEditTargetPiece(Figure& figure, const DrawingStrokeEditTarget& target,
                         const QPointF& worldDelta, const DrawingStroke* snapshot);
