#pragma once

#include "geometry/DrawingAnchorMapping.h"
#include "geometry/InkPlacement.h"
#include "model/DrawingStroke.h"
#include "model/ThickCubic.h"

#include <QPointF>

#include <functional>
#include <vector>

class Figure;
struct Segment;

// Maps a segment's drawing space to world space and back: along the limb
// spine when the drawing is bent, else through the anchor similarity, else
// by identity. Built per query; holds no allocation of its own.
struct StrokeEditSpace {
    InkPlacement placement;
    DrawingAnchorMapping mapping;
    const Segment* segment = nullptr;
    bool spineActive = false;
    bool mappingActive = false;

    // The spine maps alone (identity without a usable placement).
    QPointF mapToWorld(const QPointF& drawing) const;
    QPointF mapToDrawing(const QPointF& world) const;
    // The maps in force: spine, anchor mapping or identity.
    QPointF drawingToWorld(const QPointF& drawing) const;
    QPointF worldToDrawing(const QPointF& world) const;

    // Position, tangent and normal at spine fraction u; outside 0..1 the
    // end tangents are followed linearly. False without a usable spine.
    bool spineFrameAt(double u, QPointF& position, QPointF& tangent, QPointF& normal) const;
    // The quartic through the three tapers, flat at both ends.
    double taperAt(double u) const;
    double nearestSpineFraction(const QPointF& world) const;
    QPointF pointOnPiece(const ThickCubic& piece, double t) const;
};

// The drawing strokes of the segment drawings of an id go to
// (Figure::drawingTargetSegment); null when there is none.
std::vector<DrawingStroke>* segmentDrawingStrokes(Figure& figure, int segmentId);
const std::vector<DrawingStroke>* segmentDrawingStrokes(const Figure& figure, int segmentId);
// Stroke strokeIndex of those strokes; null when there is none.
DrawingStroke* segmentDrawingStroke(Figure& figure, int segmentId, int strokeIndex);
const DrawingStroke* segmentDrawingStroke(const Figure& figure, int segmentId, int strokeIndex);

StrokeEditSpace strokeEditSpace(const Figure& figure, int segmentId);
QPointF drawingPointToWorld(const Figure& figure, int segmentId, const QPointF& drawing);
QPointF worldPointToDrawing(const Figure& figure, int segmentId, const QPointF& world);
// The drawing displacement of p that moves its world image by worldDelta.
QPointF drawingDeltaForWorldDelta(const StrokeEditSpace& space, const QPointF& p,
                                  const QPointF& worldDelta);
QPointF drawingDeltaForWorldDelta(const Figure& figure, int segmentId, const QPointF& p,
                                  const QPointF& worldDelta);

// One chain of a drawing stroke as the edit tools see it.
struct StrokeEditChain {
    const StrokeEditSpace& space;
    int segmentId;
    int strokeIndex;
    const DrawingStroke& stroke;
    const std::vector<ThickCubic>& chain;
    int contourIndex; // -1 the outline, k a hole
};
// Which chains of each stroke a walk visits: its outline only, also the holes
// of a filled stroke, or also every hole.
enum class StrokeChains { Outlines, FilledHoles, AllHoles };
// Every chain of every drawing stroke of the figure, segment by segment: each
// stroke's outline, then its holes as asked.
void forEachStrokeEditChain(const Figure& figure, StrokeChains chains,
                            const std::function<void(const StrokeEditChain&)>& visit);

struct PieceNearest {
    double t = 0.0;
    double distanceSq = 0.0;
};
// Parameter of the piece's world point nearest to a world point, with its
// squared world distance.
PieceNearest nearestPointOnPiece(const StrokeEditSpace& space, const ThickCubic& piece,
                                 const QPointF& world);
PieceNearest nearestPointOnPiece(const Figure& figure, int segmentId, const ThickCubic& piece,
                                 const QPointF& world);
// World distance between the piece's end anchors.
double pieceChordLength(const StrokeEditSpace& space, const ThickCubic& piece);
double pieceChordLength(const Figure& figure, int segmentId, const ThickCubic& piece);

// World arc lengths of a chain's pieces: starts has one entry more than
// lengths, total is its last entry.
struct ChainArcTable {
    std::vector<double> lengths;
    std::vector<double> starts;
    double total = 0.0;
};
ChainArcTable buildChainArcTable(const StrokeEditSpace& space,
                                 const std::vector<ThickCubic>& chain);
double chainArcPosition(const ChainArcTable& table, int piece, double t);
// World point at arc position s: clamped on an open chain, wrapped on a closed one.
QPointF pointAtChainArcLength(const StrokeEditSpace& space, const std::vector<ThickCubic>& chain,
                              const ChainArcTable& table, double s, bool closed);
