#pragma once

#include "model/ThickCubic.h"

#include <QPointF>

#include <cstdint>
#include <limits>
#include <vector>

class Figure;
struct DrawingStroke;
struct StrokeEditSpace;

enum DrawingStrokeEditPart {
    Anchor = 0,    // start point of the piece
    OutHandle = 1, // first control point
    InHandle = 2,  // second control point
    EndAnchor = 3, // end point of the piece
    Piece = 4,     // the whole piece
};

// One editable part of one chain of a drawing stroke.
struct DrawingStrokeEditTarget {
    int segmentId = -1;
    int strokeIndex = -1;
    int contourIndex = -1; // -1 the outer chain, k a hole
    int anchorIndex = -1;  // the piece
    int part = -1;
    double arcFraction = 0.5;
    double t = 0.5;

    bool isComplete() const;
    // The joint the target stands for.
    int joint() const;
    // Handles and pieces mapped to the anchor they belong to.
    DrawingStrokeEditTarget anchorTarget() const;
    friend bool operator==(const DrawingStrokeEditTarget&,
                           const DrawingStrokeEditTarget&) = default;
};

struct DrawingStrokeEditHit : DrawingStrokeEditTarget {
    double distanceSq = std::numeric_limits<double>::max();
};

struct DrawingStrokeChainHit {
    int figureId = -1;
    int segmentId = -1;
    int strokeIndex = -1;
    int contourIndex = -1;
    int pieceIndex = -1;
    double t = 0.0;
    double distanceSq = std::numeric_limits<double>::max();
};

struct StrokeNearestPoint {
    QPointF point;
    double distanceSq = std::numeric_limits<double>::max();
    bool found = false;
};

// Holes always wrap; the outer chain when the stroke is closed.
bool isClosedChain(const DrawingStroke& stroke, int contourIndex);
// k reduced into 0..n-1; n must be positive.
int wrapIndex(int k, int n);
// The pieces before and after piece d of a chain of n pieces: a closed chain
// of two or more pieces wraps, else -1 past an end.
int previousPiece(int piece, int n, bool closed);
int nextPiece(int piece, int n, bool closed);
// The pick tolerance for anchors and for handles, in world units.
double strokeEditPickTolerance();

std::vector<ThickCubic>* editTargetChain(Figure& figure, const DrawingStrokeEditTarget& target);
const std::vector<ThickCubic>* editTargetChain(const Figure& figure,
                                               const DrawingStrokeEditTarget& target);
std::vector<ThickCubic>* chainHitChain(Figure& figure, const DrawingStrokeChainHit& hit);
const std::vector<ThickCubic>* chainHitChain(const Figure& figure,
                                             const DrawingStrokeChainHit& hit);

DrawingStrokeEditHit pickPieceHandles(const Figure& figure, const DrawingStrokeEditTarget& target,
                                      const QPointF& world, double toleranceSq);
DrawingStrokeEditHit pickDrawingStrokeAnchor(const Figure& figure, const QPointF& world,
                                             const DrawingStrokeEditTarget* current,
                                             bool considerCurrent);
DrawingStrokeEditHit pickDrawingStrokePiece(const Figure& figure, const QPointF& world);
// The press test of the edit tool: anchors and handles before pieces.
DrawingStrokeEditHit hitTestDrawingStrokeEditTarget(const Figure& figure, const QPointF& world,
                                                    const DrawingStrokeEditTarget* current,
                                                    bool preferCurrent);
// strokeIndex << 32 | segment id as unsigned 32 bits, or -1.
std::int64_t hitTestDrawingStroke(const Figure& figure, const QPointF& world);
int drawingStrokeIndexAt(const Figure& figure, const QPointF& world);
StrokeNearestPoint nearestDrawingStrokePoint(const Figure& figure, const QPointF& world,
                                             double maxDistanceSq);
DrawingStrokeChainHit nearestDrawingStrokeChainPoint(const Figure& figure, const QPointF& world,
                                                     double radius);
DrawingStrokeChainHit nearestChainPoint(const StrokeEditSpace& space, int figureId, int segmentId,
                                        int strokeIndex, int contourIndex,
                                        const std::vector<ThickCubic>& chain, const QPointF& world);
