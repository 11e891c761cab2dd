#pragma once

#include "model/StrokeSample.h"

#include <QPainterPath>
#include <QPointF>
#include <QTransform>

#include <vector>

// A segment's geometry in scene coordinates for its current pose. Recomputed
// after every change of its figure and never saved.
struct SegmentShape {
    // An ellipse's `path` is centred on (0, 0): place it by translating to
    // `center` and rotating by `rotationDegrees`. A line's path is already in
    // scene coordinates.
    bool needsPlacement() const;
    QTransform placement() const;

    bool operator==(const SegmentShape& other) const = default;

    QPointF start{-1.0, -1.0};
    QPointF end;
    QPointF center;
    QPointF midPoint;
    QPointF sidePoint;
    double rotationDegrees = 0.0;
    // Set for a rubber follower (drawn by the end of its chain) and for a limb
    // laid along its spine; such a shape's start and end are the spine's.
    bool spine = false;
    QPainterPath path;
    // The untapered centre line when `path` holds a tapered outline.
    QPainterPath centerLine;
    // Filled on demand by the renderer for baked figures.
    QPainterPath bakedOutline;
    bool bakedOutlineValid = false;
    std::vector<StrokeSample> bakedSamples;
    bool bakedSamplesValid = false;
};
