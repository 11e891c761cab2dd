#pragma once

#include <QPointF>

struct SpineSamples;

// How a segment's drawing is bent along its limb spine: the drawing's source
// axis (root to tip), the scales and flips, the tapers and where on the spine
// it begins. The spine belongs to the Utilities spine cache and is used only
// while that entry lives (one drawing or measuring pass).
struct InkPlacement {
    bool valid = false;
    QPointF sourceRoot;
    QPointF sourceTangent{1.0, 0.0};
    QPointF sourceNormal{0.0, 1.0};
    double sourceLength = 0.0;
    // Spine length over source length.
    double scale = 1.0;
    double thicknessFactor = 1.0;
    double spineLength = 0.0;
    bool flipAcross = false;
    bool flipAlong = false;
    double taperStart = 1.0;
    double taperMiddle = 1.0;
    double taperEnd = 1.0;
    // Where on the spine (normalised, 0..0.99) the drawing's root sits.
    double spineStart = 0.0;
    const SpineSamples* spine = nullptr;

    struct Frame {
        QPointF point;
        QPointF tangent;
        QPointF normal;
    };
    // Valid, with a spine of at least 2 samples (one tangent, normal and
    // parameter each) and a source axis longer than 1e-6.
    bool usable() const;
    // The spine's point and unit frame at a normalised position; straight on
    // along the end tangents outside 0..1. Only for a usable placement.
    Frame spineFrameAt(double x) const;
    // The taper quartic through start, middle and end at 0, 0.5 and 1, flat at
    // both ends, evaluated as is (beyond 0..1 too), as the placement shaders do.
    double taperAt(double x) const;
};
