#pragma once

#include <QHash>
#include <QPointF>
#include <QString>

#include <array>
#include <vector>

// What live motion mapping remembers between ticks for one owner (the live
// drive, the lip-sync mouth meter): smoothed angles and values, the follow
// filter, planted feet, gesture holds, mouth baselines and eased key values.
// Times are milliseconds of the mapping's clock; 0 means none.
struct LiveMotionState {
    std::array<double, 15> partAngle{};
    std::array<bool, 15> partAngleValid{};

    QPointF followFiltered;
    QPointF homePosition;
    QPointF followSpeed;
    qint64 followLastTime = 0;
    bool followReady = false;

    // Per leg, left then right.
    std::array<QPointF, 2> footLast{};
    std::array<QPointF, 2> footPlant{};
    std::array<QPointF, 2> footPlantScene{};
    std::array<qint64, 2> footLastTime{};
    std::array<qint64, 2> footStillSince{};
    std::array<qint64, 2> footLiftSince{};
    std::array<qint64, 2> footLostSince{};
    std::array<bool, 2> footHasLast{};
    std::array<bool, 2> footPlanted{};

    bool homeSet = false;
    qint64 homeHoldStartMs = 0;
    bool homeHoldDone = false;
    qint64 recordHoldStartMs = 0;
    bool recordHoldDone = false;
    float homeHoldProgress = 0.0f;
    float recordHoldProgress = 0.0f;
    qint64 homeSetAtMs = 0;
    // Set when the record gesture completes; the owner reads and clears it.
    bool recordToggleRequested = false;

    QHash<QString, float> namedValues;

    int mouthShown = -1;
    int mouthCandidate = -1;
    int mouthCandidateCount = 0;
    QString mouthShownName;
    QString mouthCandidateName;

    float turnValue = 0.0f;
    bool turnValid = false;
    float nodValue = 0.0f;
    bool nodValid = false;

    std::vector<QPointF> lipOuter;
    std::vector<QPointF> lipInner;
    bool lipsSeen = false;
    double lipWidth = 0.0;
    double gapBaseline = 0.0;
    bool gapBaselineSet = false;
    double curveBaseline = 0.0;
    bool curveBaselineSet = false;
    double widthBaseline = 0.0;
    bool widthBaselineSet = false;
    float frownBaseline = 0.0f;
    bool frownBaselineSet = false;

    float keyBlink = 0.0f;
    float keyTurn = 0.0f;
    float keyNod = 0.0f;
    QPointF keyLookLeft;
    QPointF keyLookRight;
    float keyMouth = 0.0f;
    bool keyMouthSet = false;
    std::vector<float> expressionState;
    qint64 lastKeyTick = 0;
    float keyStep = 0.016f;
};
