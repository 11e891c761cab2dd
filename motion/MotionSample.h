#pragma once

#include <QMap>
#include <QPointF>
#include <QString>

#include <array>
#include <vector>

// One landmark of a tracked body: image landmarks in normalised coordinates
// of the analysed image, world landmarks in metres. Confidence is 1 when the
// tracker gave neither visibility nor presence.
struct TrackedLandmark {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float confidence = 0.0f;
};

inline constexpr int trackedLandmarkCount = 33;
// Fewer delivered points than this is no body.
inline constexpr int trackedLandmarkMinimum = 29;

// One result of the landmark tracker: body, face scores, head turn and nod,
// and the lip contours. A default sample is empty.
struct MotionSample {
    bool hasPose = false;
    bool hasFace = false;
    int width = 0;
    int height = 0;
    std::array<TrackedLandmark, trackedLandmarkCount> pose{};
    std::array<TrackedLandmark, trackedLandmarkCount> world{};
    bool worldValid = false;
    // Face scores by the tracker's category names.
    QMap<QString, float> blendshapes;
    bool hasNod = false;
    float nodAngle = 0.0f;
    bool hasTurn = false;
    float turnAngle = 0.0f;
    bool lipsValid = false;
    std::vector<QPointF> outerLip;
    std::vector<QPointF> innerLip;
};
