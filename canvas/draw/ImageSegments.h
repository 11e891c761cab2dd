#pragma once

#include <QPointF>
#include <QSizeF>
#include <QTransform>

class Director;
class Figure;
struct FrameCounterLabel;
struct Segment;

// Lays a picture of the given size on a segment so that its start and end
// anchors (fractions of the picture) land on the two joints, the segment's
// thickness stretching it across the anchor line; FlippedV mirrors it across
// the middle of that line, FlippedH across the line itself. Maps picture
// pixels with the start anchor at the origin: draw the picture into
// (-start anchor, size). False when the anchors or the joints coincide.
bool imageSegmentPlacement(const Segment& segment, const QSizeF& size, const QPointF& startJoint,
                           const QPointF& endJoint, double thickness, QTransform& placement);

// The counter at the end joint of an image or clip segment showing one of
// count frames on the layer: "3/12", or "Next" while it advances by itself.
FrameCounterLabel frameCounterLabel(const Director& director, int layer, const Figure& figure,
                                    const Segment& segment, int count, bool imageMode);
