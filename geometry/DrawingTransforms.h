#pragma once

#include <QPainterPath>
#include <QPointF>

#include <vector>

struct DrawingAnchorMapping;
struct DrawingStroke;
struct Segment;

// Rigid and similar moves of whole stroke lists (every point of every piece
// and hole piece; pressures and flags unchanged), and painter paths and
// polygons carried between drawing space and the world.

// Rotation about the pivot; nothing for an angle within 1e-9 of 0.
void rotateDrawingStrokes(std::vector<DrawingStroke>& strokes, const QPointF& pivot, double angle);
// Rotation and uniform scale about the pivot taking from onto to; nothing when
// either lies within 1e-6 of the pivot.
void rotateScaleDrawingStrokes(std::vector<DrawingStroke>& strokes, const QPointF& pivot,
                               const QPointF& from, const QPointF& to);
// The similarity taking a onto c and b onto d; a translation by c - a when a
// and b coincide.
void remapDrawingStrokes(std::vector<DrawingStroke>& strokes, const QPointF& a, const QPointF& b,
                         const QPointF& c, const QPointF& d);

// Element by element, keeping the fill rule; a copy for an invalid mapping.
QPainterPath mapDrawingPathToWorld(const DrawingAnchorMapping& mapping, const QPainterPath& path,
                                   const Segment* segment);
QPainterPath mapWorldPathToDrawing(const DrawingAnchorMapping& mapping, const QPainterPath& path,
                                   const Segment* segment);

// The closed polygon mapped to the world with edges subdivided where they are
// longer than the tolerance (0.5 when not positive) or bend away from their
// mapped ends; the result repeats its first point at the end. A copy when the
// mapping is invalid, the polygon has fewer than 3 points or the result would.
std::vector<QPointF> mapDrawingPolygonToWorld(const DrawingAnchorMapping& mapping,
                                              const Segment* segment,
                                              const std::vector<QPointF>& polygon,
                                              double tolerance);
