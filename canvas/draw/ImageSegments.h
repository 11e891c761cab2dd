#pragma once

#include "geometry/ImageSegmentPlacement.h"

#include <QPointF>
#include <QSizeF>
#include <QTransform>

class Hub;
class Figure;
struct FrameCounterLabel;
struct Segment;

// The counter at the end joint of an image or clip segment showing one of
// count frames on the layer: "3/12", or "Next" while it advances by itself.
FrameCounterLabel frameCounterLabel(const Hub& hub, int layer, const Figure& figure,
                                    const Segment& segment, int count, bool imageMode);
