#pragma once

#include <QPointF>
#include <QSize>

#include <vector>

class Figure;
class Utilities;
struct Segment;

// The pose of one skin bone: where its segment lies now, with the curve
// control points of the bone.
struct SkinBonePose {
    int segmentId = -1;
    QPointF start;
    QPointF end;
    QPointF control1;
    QPointF control2;
    bool skip = false;
};

// Valid bones besides the segment's own, or its own bone moved off the image anchors.
bool needsSkinDeform(const Segment& segment);
// Some image or clip segment of a with a twin in b has skin bones on either
// side, and the two bone id lists differ.
bool skinBonesDiffer(const Figure& a, const Figure& b);
// The current poses of the skin bones of a skinned segment; false without
// utilities.
bool computeSkinBonePoses(const Figure& figure, const Segment& segment, QSize referenceSize,
                          const Utilities* utilities, std::vector<SkinBonePose>& poses);
