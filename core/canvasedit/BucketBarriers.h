#pragma once

#include "geometry/BlobContourSet.h"

#include <QPainterPath>
#include <QRectF>

#include <vector>

class Figure;
class Utilities;

// Whether a figure's outlines could be gathered as vectors.
enum class BucketBarrierGatherStatus {
    Ok = 0,
    Unsupported = 1,
};

// One open end of a stroke's centre line, where a small gap may be bridged.
struct BucketGapEnd {
    double x = 0.0;
    double y = 0.0;
    double radius = 0.1;
};

// Adds to the barrier path (winding fill, scene coordinates) the outlines of
// everything in the figure that bounds a bucket fill: limbs, line strokes and
// filled strokes. Open stroke ends go to gapEnds and the areas closed stroke
// centre lines enclose to loops, when given. With a cull rectangle, strokes
// far from it are skipped and *culled is set. Limbs drawn with a brush, and
// segments showing a picture or a clip, are Unsupported.
BucketBarrierGatherStatus
gatherFigureBarrierOutlines(Utilities& utilities, const Figure& figure, QPainterPath& barrier,
                            std::vector<BucketGapEnd>* gapEnds, std::vector<BlobContourSet>* loops,
                            bool hairlines, const QRectF* cull, bool* culled);
