#pragma once

#include <QPointF>

class Figure;
class Utilities;

// The segment of the figure a click at the scene point means: the nearest
// joint (segment end) within the joint radius, else the nearest limb
// (parent's end to own end) within the limb radius, a shorter limb winning
// when two are within 0.5 of each other. -1 when none is near.
int motionSegmentAt(const Figure& figure, QPointF point, double jointRadius, double limbRadius,
                    const Utilities& utilities);
