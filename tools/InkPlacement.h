#pragma once

#include <QPointF>

#include <vector>

// A limb's sampled centre line: unit tangents and normals and the arc
// fraction (rising 0..1) of each point, all four lists of one size.
struct SegmentSpine {
    std::vector<QPointF> points;
    std::vector<QPointF> tangents;
    std::vector<QPointF> normals;
    std::vector<double> fractions;
    double length = 0.0;
};

// How a segment's drawing is bent along its limb spine: the drawing's source
// axis, the scales and flips, the tapers and where on the spine it begins.
struct InkPlacement {
    bool valid = false;
    QPointF sourceRoot;
    QPointF sourceTangent{1.0, 0.0};
    QPointF sourceNormal{0.0, 1.0};
    double sourceLength = 0.0;
    double scale = 1.0;
    double thicknessFactor = 1.0;
    double spineLength = 0.0;
    bool flipAcross = false;
    bool flipAlong = false;
    double taperStart = 1.0;
    double taperMiddle = 1.0;
    double taperEnd = 1.0;
    double spineStart = 0.0;
    const SegmentSpine* spine = nullptr;
};
