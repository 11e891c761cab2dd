/*
 * Builds the timing graphs for the easing presets and fills the combo box that offers them. A
 * preset becomes a list of knots with two control points per gap, either given directly as one
 * Bezier piece or sampled from the easing function. The curve builders all end in the same
 * assembly step, which interleaves knots and controls and adds the flat ends. Inputs to the
 * single-piece builder are fractions from 0 to 1, while knots are already in graph units of 1000.
 */
#include "core/frames/SpeedCurves.h"

#include "core/frames/Interpolation.h"

#include <QComboBox>
#include <QObject>

#include <algorithm>
#include <cmath>

namespace {

// Both the combo box and the preset test read this list, and its order is the order of the rows.
// Presets 9 to 12 are not offered, yet timingCurveForPreset still returns a curve for them.
constexpr int offeredPresets[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 13, 14, 15};

} // namespace

void fillPathTimingPresetCombo(QComboBox* box) {
    if (!box)
        return;
    box->clear();
    // The preset number travels as item data because rows and presets differ: row 9 holds preset
    // 13.
    for (const int preset : offeredPresets)
        box->addItem(QObject::tr(interpolationName(preset)),
                     preset);
    box->addItem(QObject::tr("Custom"), -1);
}

bool isPathTimingPreset(int preset) {
    return std::find(std::begin(offeredPresets), std::end(offeredPresets), preset) !=
           std::end(offeredPresets);
}

// Entry i of outgoing and incoming belongs to the gap between knots i and i + 1, so both need at
// least one entry fewer than there are knots. For n knots the result has 3n + 4 points, such as 10
// for two knots. No knots give an empty curve without the flat ends.
QList<QPointF> assembleSpeedCurve(const std::vector<QPointF>& knots,
                                  const std::vector<QPointF>& outgoing,
                                  const std::vector<QPointF>& incoming) {
    QList<QPointF> curve;
    if (knots.empty())
        return curve;
    const double first = knots.front().y();
    const double last = knots.back().y();
    curve << QPointF(-40, first) << QPointF(-20, first) << QPointF(-20, first);
    for (std::size_t i = 0; i < knots.size(); ++i) {
        if (i > 0)
            curve << incoming[i - 1];
        curve << knots[i];
        if (i + 1 < knots.size())
            curve << outgoing[i];
    }
    curve << QPointF(1020, last) << QPointF(1020, last) << QPointF(1040, last);
    return curve;
}

// The control heights may leave the range 0 to 1, which is how a curve overshoots.
QList<QPointF> bezierSpeedCurve(double x1, double y1, double x2, double y2, double yStart,
                                double yEnd) {
    return assembleSpeedCurve({QPointF(0, yStart * 1000), QPointF(1000, yEnd * 1000)},
                              {QPointF(x1 * 1000, y1 * 1000)}, {QPointF(x2 * 1000, y2 * 1000)});
}

std::vector<QPointF> presetKnots(int preset, int samples, const std::vector<double>& extraX) {
    const int n = std::max(samples, 8);
    std::vector<double> positions{0.0};
    for (const double x : extraX) {
        // The ends are added separately, so only positions strictly inside are taken.
        if (x > 0.0 && x < 1.0)
            positions.push_back(x);
    }
    double previousSlope = 0.0;
    for (int i = 1; i <= n; ++i) {
        const double slope = easeInterpolation(double(i) / n, preset) -
                             easeInterpolation(double(i - 1) / n, preset);
        // A knot goes where the easing changes direction, at the sample between a rising and a
        // falling step. Steps of 1e-6 or less count as flat, so noise does not create knots.
        const bool turns = (previousSlope > 1e-6 && slope < -1e-6) ||
                           (previousSlope < -1e-6 && slope > 1e-6);
        if (i > 1 && turns)
            positions.push_back(double(i - 1) / n);
        previousSlope = slope;
    }
    positions.push_back(1.0);
    // Sorting comes before the duplicate test below, which compares a position only with the last
    // knot kept.
    std::sort(positions.begin(), positions.end());
    std::vector<QPointF> knots;
    for (const double x : positions) {
        if (!knots.empty() && std::abs(x - knots.back().x() / 1000.0) < 1e-4)
            continue;
        knots.emplace_back(x * 1000.0, easeInterpolation(x, preset) * 1000.0);
    }
    if (knots.size() < 2)
        knots = {QPointF(0, easeInterpolation(0, preset) * 1000.0),
                 QPointF(1000, easeInterpolation(1, preset) * 1000.0)};
    return knots;
}

QList<QPointF> smoothSpeedCurve(const std::vector<QPointF>& knots, double tension) {
    std::vector<QPointF> outgoing;
    std::vector<QPointF> incoming;
    for (std::size_t i = 0; i + 1 < knots.size(); ++i) {
        const QPointF chord = knots[i + 1] - knots[i];
        outgoing.push_back(knots[i] + tension * chord);
        incoming.push_back(knots[i + 1] - tension * chord);
    }
    return assembleSpeedCurve(knots, outgoing, incoming);
}

QList<QPointF> holdSpeedCurve(const std::vector<QPointF>& knots) {
    std::vector<QPointF> outgoing;
    std::vector<QPointF> incoming;
    for (std::size_t i = 0; i + 1 < knots.size(); ++i) {
        // Each control is level with its own knot, so a piece leaves and arrives flat and stays
        // between the two heights. The gap from 249 to 250 puts the controls at 249.35 and 249.65.
        const double w = 0.35 * (knots[i + 1].x() - knots[i].x());
        outgoing.emplace_back(knots[i].x() + w, knots[i].y());
        incoming.emplace_back(knots[i + 1].x() - w, knots[i + 1].y());
    }
    return assembleSpeedCurve(knots, outgoing, incoming);
}

QList<QPointF> timingCurveForPreset(int preset) {
    // This has to come before the clamp, which would otherwise turn larger numbers into preset 15.
    if (preset > 15)
        preset = Linear;
    constexpr double third = 0.3333333333333333;
    constexpr double twoThirds = 0.6666666666666666;
    switch (std::clamp(preset, 0, 15)) {
    case Hold:
        return bezierSpeedCurve(0.33, 0, 0.67, 0, 0, 0);
    case Linear:
        return bezierSpeedCurve(0.33, 0.33, 0.67, 0.67, 0, 1);
    case EaseIn:
        // With control times at one and two thirds, time runs evenly along the curve, so this is
        // exactly the square of time: 0.25 at the halfway point.
        return bezierSpeedCurve(third, 0, twoThirds, third, 0, 1);
    case EaseOut:
        return bezierSpeedCurve(third, twoThirds, twoThirds, 1, 0, 1);
    case EaseInOut:
        return bezierSpeedCurve(0.42, 0, 0.58, 1, 0, 1);
    case FastEaseIn:
        return bezierSpeedCurve(third, 0, twoThirds, 0, 0, 1);
    case FastEaseOut:
        return bezierSpeedCurve(third, 1, twoThirds, 1, 0, 1);
    case FastEaseInOut:
        return bezierSpeedCurve(0.65, 0, 0.35, 1, 0, 1);
    case BounceOut:
        // The extra positions are fractions of 11, such as 4/11 and 6/11, which steps of 1/96 do
        // not land on.
        return smoothSpeedCurve(presetKnots(BounceOut, 96,
                                            {0.36363636363636365, 0.5454545454545454,
                                             0.7272727272727273, 0.8181818181818182,
                                             0.9090909090909091, 0.9545454545454546}),
                                0.18);
    case BackOut:
        return bezierSpeedCurve(0.175, 0.885, 0.32, 1.275, 0, 1);
    case BackIn:
        return bezierSpeedCurve(0.6, -0.28, 0.735, 0.045, 0, 1);
    case BackInOut:
        return bezierSpeedCurve(0.68, -0.55, 0.265, 1.55, 0, 1);
    case ElasticOut:
        return smoothSpeedCurve(presetKnots(ElasticOut, 96, {}), 0.2);
    case Stepped:
        // Levels of 250 are held and then left within one unit of time, since two knots at the
        // same time would make a vertical jump.
        return holdSpeedCurve({QPointF(0, 0), QPointF(249, 0), QPointF(250, 250),
                               QPointF(499, 250), QPointF(500, 500), QPointF(749, 500),
                               QPointF(750, 750), QPointF(999, 750), QPointF(1000, 1000)});
    case Telegraph:
        // The knot heights come from the easing function but the controls are fixed numbers, so a
        // change to that easing has to be matched here by hand.
        return assembleSpeedCurve({QPointF(0, easeInterpolation(0.0, Telegraph) * 1000),
                                   QPointF(600, easeInterpolation(0.6, Telegraph) * 1000),
                                   QPointF(1000, easeInterpolation(1.0, Telegraph) * 1000)},
                                  {QPointF(200, 0), QPointF(720, 200)},
                                  {QPointF(480, 40), QPointF(880, 1000)});
    default:
        return smoothSpeedCurve(presetKnots(Shake, 120, {}), 0.18);
    }
}
