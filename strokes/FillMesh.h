#pragma once

#include "strokes/InkMesh.h"

#include <QPainterPath>
#include <QPointF>

#include <cstdint>
#include <vector>

// Filled areas as ink meshes: contours with holes, silhouette regions and
// painter paths. Functions that append to a mesh add vertices and triangles that
// refer only to the vertices added by the same call.

// Ear clipping of one simple polygon; a repeated closing point is left out.
void earClipPolygon(const std::vector<QPointF>& polygon, InkMesh& mesh);
// earClipPolygon, successful when every ear was found (n - 2 triangles).
bool earClipPolygonChecked(const std::vector<QPointF>& polygon, InkMesh& mesh);
// Triangles (p0, pk, pk+1) on fresh vertices: the last resort for polygons
// that defeat ear clipping.
void fanTriangulate(const std::vector<QPointF>& points, InkMesh& mesh);

// Whether the open segments a0-a1 and b0-b1 cross at interior points of both;
// the crossing point and both segment parameters are written when asked for.
bool segmentsCrossStrictly(const QPointF& a0, const QPointF& a1, const QPointF& b0,
                           const QPointF& b1, QPointF* crossing = nullptr, double* t = nullptr,
                           double* u = nullptr);

// FNV-1a over the path's element count and coordinates (not its element types):
// the canvas's cache key for figure-path fill meshes.
std::uint64_t hashPainterPath(const QPainterPath& path);
