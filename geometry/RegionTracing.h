#pragma once

#include <QImage>
#include <QPoint>

#include <vector>

// The raster steps of the bucket fill. Masks are premultiplied ARGB32 images;
// a pixel is set when its alpha is not 0, and the barrier image blocks where
// it is not transparent. Contours are boundary pixels in tracing order, the
// first point not repeated.

using PixelContour = std::vector<QPoint>;

// The four-connected free area of the barrier image around the seed; a null
// image when the seed is outside the image or on a barrier.
QImage floodRegion(const QImage& barrier, QPoint seed);

// The mask grown by one pixel in all eight directions per step.
QImage dilateMask(const QImage& mask, int steps);

// The outer contour of the first region met scanning from the top left,
// traced clockwise on screen. Empty for an empty mask, and when the trace
// would run in a cycle.
PixelContour traceRegionContour(const QImage& mask);

// The free pockets enclosed by the region (at least 3 pixels, inside the
// outer contour, not open to the image border), traced.
std::vector<PixelContour> findHoleContours(const QImage& region, const QImage& barrier,
                                           const PixelContour& outer);

// Whether the mask reaches the image border; true for an empty mask.
bool maskTouchesBorder(const QImage& mask);
