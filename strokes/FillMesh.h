#pragma once

#include "geometry/BlobContourSet.h"
#include "strokes/InkMesh.h"

#include <QPainterPath>
#include <QPointF>
#include <QPolygonF>

#include <cstdint>
#include <vector>

// Filled areas as ink meshes: contours with holes, silhouette regions and
// painter paths. Functions that append to a mesh add vertices and triangles that
// refer only to the vertices added by the same call.

// Contours either with holes (the first is the outer boundary, the rest its
// holes) or independent (each filled on its own; a self-crossing first contour
// is split into simple loops first).
InkMesh fillMeshFromContours(const std::vector<std::vector<QPointF>>& contours, bool hasHoles);
InkMesh fillMeshWithHoles(const std::vector<std::vector<QPointF>>& contours);
// Appends the triangles of [outer, holes...]; an outer that crosses or touches
// itself is cleaned into regions first. True when anything was added.
bool triangulateContoursWithCleanup(const std::vector<std::vector<QPointF>>& contours,
                                    InkMesh& mesh);
// Appends the triangulation of the rings (outer, then holes; each thinned and
// oriented): ring points first, in ring order. False for an unusable outer.
bool earcutContours(const std::vector<std::vector<QPointF>>& contours, InkMesh& mesh);
// Replaces a self-intersecting first contour by the simple loops it is made of.
void untangleFirstContour(std::vector<std::vector<QPointF>>& contours);
// Splits an open polyline at its strict self-crossings into loops (at most 32
// splits, so drawn scribbles cannot take unbounded time).
std::vector<std::vector<QPointF>> splitContourAtCrossings(const std::vector<QPointF>& polyline);
// Replaces the first contour by the usable loops when there is more than one.
bool replaceFirstContourWithLoops(std::vector<std::vector<QPointF>>& contours,
                                  const std::vector<std::vector<QPointF>>& loops);
InkMesh triangulateEachContour(const std::vector<std::vector<QPointF>>& contours);
InkMesh meshFromBlobContourSets(const std::vector<BlobContourSet>& regions);

InkMesh meshFromPainterPath(const QPainterPath& path);
void paintPathFillMesh(const QPainterPath& path, InkMesh& mesh);
void triangulateFillPolygon(const QPolygonF& polygon, InkMesh& mesh);
// Ear clipping, then a fan as the last resort.
void triangulateSimplePolygon(const std::vector<QPointF>& points, InkMesh& mesh);

// Ear clipping of one simple polygon in either orientation (a repeated closing
// point is left out), its vertices and triangles appended to the mesh. False,
// with nothing appended, when no triangulation is found.
bool earClipPolygon(const std::vector<QPointF>& polygon, InkMesh& mesh);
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
