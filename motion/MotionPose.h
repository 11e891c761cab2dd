#pragma once

#include "model/MouthLook.h"

#include <QMap>
#include <QPointF>
#include <QString>

#include <array>
#include <map>
#include <set>
#include <vector>

// What one tick of live motion, or one library sample, does to a figure.
// A default pose is inactive and changes nothing.
struct MotionPose {
    bool active = false;
    // The tracker saw a body.
    bool hasPose = false;
    // Per body part: 1 when something drove it this tick.
    std::array<float, 15> partWeights{};
    // Absolute segment angles (radians) by segment id.
    std::map<int, double> angles;
    std::map<int, double> lengths;
    std::map<int, double> depths;
    std::map<int, int> depthLinks;
    std::set<int> keep;
    bool hasPosition = false;
    QPointF position;
    // Pupil offsets of eye segments, look offsets of clip segments.
    std::map<int, QPointF> offsets;
    // Morph channel values by segment id, in the channel's own units.
    std::map<int, QMap<QString, double>> morphWeights;
    // The mouth segment whose drawing is switched or generated, -1 none.
    int imageSegment = -1;
    int imageIndex = -1;
    bool imageIsGroup = false;
    // The mouth shape shown, for display.
    QString text;
    // A generated mouth replaces the drawing of `imageSegment`.
    bool hasLips = false;
    int lipStyle = 0;
    MouthLook mouthLook;
    CartoonMouth mouthValues;
    // Lip rings in mouth space (72 units wide); an empty inner ring is shut.
    std::vector<QPointF> outerLip;
    std::vector<QPointF> innerLip;
};
