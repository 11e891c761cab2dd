#pragma once

#include "geometry/BlobContourSet.h"

#include <QPainterPath>
#include <QPointF>
#include <QRectF>

#include <array>
#include <cstdint>
#include <vector>

// The polygon layer: stroke silhouettes, booleans and offsets of filled
// regions, and convex pieces for colliders. Contours are in scene pixels and
// implicitly closed; the work is done on integer paths at a fixed scale. Every
// operation answers degenerate input, non-finite coordinates and a failed
// polygon operation with an empty result; nothing is logged.
namespace ClipperUtil {

using Contour = std::vector<QPointF>;

// Outline of a stroke along a chain of samples; widths[i] is the full width at
// chain[i]. join is the stroke's join style (0 round, 1 miter, 2 bevel, which
// is cut square at the full half width; anything else round).
std::vector<BlobContourSet> strokeSilhouetteFromSampleChain(const Contour& chain,
                                                            const std::vector<double>& widths,
                                                            bool closed, int join);

// Clean fill regions from one fill outline and its holes; an outline that
// crosses itself comes back as separate regions.
std::vector<BlobContourSet> fillContoursWithHoles(const Contour& outer,
                                                  const std::vector<Contour>& holes, double epsilon,
                                                  double minArea);

// One fill made of several: the union of the regions, keeping the holes that
// the union does not cover and the islands inside them.
std::vector<BlobContourSet> unionContourSets(const std::vector<BlobContourSet>& regions,
                                             double epsilon, double minArea);

// The region a path fills under the non-zero rule as separate outlines, holes
// wound against their outlines (winding fill): the region
// QPainterPath::simplified gives, on the integer grid and far faster. Empty
// for an empty path or when the operation fails.
QPainterPath nonZeroRegion(const QPainterPath& path);

// Whether two fill outlines share at least minArea square pixels.
bool contoursOverlap(const Contour& a, const Contour& b, double minArea);

// A fill (outer contour first, then its holes) after the eraser's area is cut
// away; pieces left inside holes are kept as regions of their own.
std::vector<BlobContourSet> eraseContours(const std::vector<Contour>& contours,
                                          const QPainterPath& eraser, double minArea);

// Whether two non-adjacent edges of the closed contour meet.
bool contourSelfIntersects(const Contour& contour);

// Whether the outline encloses two or more separate areas under the non-zero rule.
bool contourSplitsIntoRegions(const Contour& contour);

// Each region grown (positive distance) or shrunk (negative) with round joins;
// a region that falls apart is replaced by its largest piece.
std::vector<BlobContourSet> offsetContourSets(const std::vector<BlobContourSet>& regions,
                                              double distance);

// The parts of rect that path does not cover, regions nested in holes
// included (they come before the region around them).
std::vector<BlobContourSet> regionsOfRectOutsidePath(const QRectF& rect, const QPainterPath& path,
                                                     double minArea);

// Convex polygons of 3 to maxVertices points (positive area, each at least
// minArea) that together cover the path's filled shape united with the add
// contours minus the subtract contours (which act on the adds only).
std::vector<Contour> convexPiecesFromShapes(const QPainterPath& path,
                                            const std::vector<Contour>& adds,
                                            const std::vector<Contour>& subtracts, double tolerance,
                                            double minArea, int maxVertices);
std::vector<Contour> convexPiecesFromPath(const QPainterPath& path, double tolerance,
                                          double minArea, int maxVertices);

// The contour grown or shrunk with miter joins; its largest resulting polygon,
// empty when nothing of at least 0.001 square pixels is left.
Contour offsetPolygon(const Contour& contour, double distance);

// Outline loops at an integer grid of `scale` units per unit (loops with a
// non-finite or huge coordinate are left out). Each returns no loops when the
// operation fails or leaves nothing.
// The union under the non-zero rule.
std::vector<Contour> unionOutlines(const std::vector<Contour>& loops, double scale);
// The loops grown by delta with round joins; arcTolerance is in units.
std::vector<Contour> inflateOutlines(const std::vector<Contour>& loops, double delta, double scale,
                                     double arcTolerance);
// Each loop without the vertices that lie within tolerance of the line
// through their neighbours.
std::vector<Contour> simplifyOutlines(const std::vector<Contour>& loops, double tolerance,
                                      double scale);

// Helpers shared by the operations above, exposed for their users and tests.

// Even-odd crossing test of p against a closed contour.
bool pointInContour(const QPointF& p, const Contour& contour);
// Reverses the contour when it turns the same way as a reference of non-zero area.
void orientAgainst(Contour& contour, const Contour& reference);
// Drops points within 0.25 px of the last kept one, and a closing repeat of the first.
Contour dropNearDuplicates(const Contour& contour);
// Holes sorted by descending area; holes nested in a larger hole are dropped.
void orderAndPruneHoles(std::vector<Contour>& holes);
// Regions lying inside the largest region become its holes.
void mergeContainedSets(std::vector<BlobContourSet>& regions);

using IndexTriangle = std::array<std::int32_t, 3>;
using IndexPolygon = std::vector<std::int32_t>;

// Triangles covering a region (outer minus holes); points receives the ring
// points in ring order, followed by any points where rings cross.
bool triangulateContourSet(const BlobContourSet& region, std::vector<QPointF>& points,
                           std::vector<IndexTriangle>& triangles);
// Greedy merge of triangles into convex polygons of at most maxVertices corners.
std::vector<IndexPolygon> mergeTrianglesToConvex(const std::vector<IndexTriangle>& triangles,
                                                 const std::vector<QPointF>& points,
                                                 int maxVertices, double epsilon);

} // namespace ClipperUtil
