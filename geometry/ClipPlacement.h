#pragma once

#include <QPointF>
#include <QTransform>

#include <array>

class Figure;
class Group;
struct Segment;

// The rigid placement of a clip on a segment: the clip's anchor axis laid
// onto the segment from its start to its end point, the segment's thickness
// stretching across the axis.
struct ClipPlacement {
    QPointF translation;
    double rotation = 0.0;    // degrees: anchor direction minus segment direction
    double anchorAngle = 0.0; // degrees: from the start anchor to the end anchor
    double xScale = 1.0;      // negated for a segment flipped vertically
    double scale = 1.0;
    double yFactor = 1.0;     // the thickness, negated for a horizontal flip
    bool valid = false;
};

// The clip laid onto the segment with that effective scale (which sizes it
// when the anchors or the joints coincide: the clip then lies at 90 degrees
// to the segment's angle) and that factor across its axis. Invalid for a clip
// whose larger side is at most 1e-9.
ClipPlacement placeClipOnSegment(const Segment& segment, const Group& clip, double effectiveScale,
                                 double acrossFactor);
// The factor a drawn clip is stretched by across its axis: the segment's
// thickness, negated by FlippedH; 0 or not finite
// gives 1 with its sign.
double clipAcrossFactor(const Segment& segment);
// The placement at the figure's scale, the raw thickness across the axis.
ClipPlacement imageSegmentTransform(const Figure& figure, const Segment& segment,
                                    const Group& clip);
// The point in clip units placed on the segment; unchanged when invalid.
QPointF applyRotatedScale(const ClipPlacement& placement, const QPointF& point);
// The whole placement as one transform; identity when invalid.
QTransform placementTransform(const ClipPlacement& placement);
// The placement as the canvas's seven clip-transform numbers: rotation
// offset, anchor angle (degrees), scale x, scale y, factor across, translation
// x and y; and back (a valid placement).
std::array<double, 7> placementNumbers(const ClipPlacement& placement);
ClipPlacement placementFromNumbers(const std::array<double, 7>& numbers);
