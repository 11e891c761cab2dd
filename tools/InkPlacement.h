#pragma once

#include <QPointF>

struct SpineSamples;

// How a drawing is laid along its limb's spine: the drawing's own axis (root
// to tip), mapped onto the spine by how far along and across it a point lies.
// The spine belongs to the Utilities spine cache and is used only while that
// entry lives (one drawing or measuring pass).
struct InkPlacement {
    bool valid = false;
    QPointF root;
    QPointF tangent{0, 1};
    QPointF normal{-1, 0};
    double sourceLength = 1.0;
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
    double startParameter = 0.0;
    const SpineSamples* spine = nullptr;

    struct Frame {
        QPointF point;
        QPointF tangent;
        QPointF normal;
    };
    // The spine's point and unit frame at a normalised position; straight on
    // along the end tangents outside 0..1.
    Frame spineFrameAt(double x) const;
};
