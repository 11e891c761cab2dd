#pragma once

#include <QList>
#include <QPointF>

#include <vector>

class QComboBox;

// Speed curves of motion paths: cubic Bezier chains in a 1000 x 1000 graph
// (time across, progress up), laid out as a start point and then groups of
// two controls and an end point, with a flat lead-in from x = -40 and a flat
// lead-out to x = 1040.

// Clears the box and lists the presets a speed curve offers, then "Custom"
// (item data -1); nothing for a null box.
void fillPathTimingPresetCombo(QComboBox* box);
bool isPathTimingPreset(int preset);
// Above 15 the Linear curve; below 0 the Hold curve.
QList<QPointF> timingCurveForPreset(int preset);

QList<QPointF> bezierSpeedCurve(double x1, double y1, double x2, double y2, double yStart,
                                double yEnd);
// On-curve points of a preset sampled at its extremes and at extraX.
std::vector<QPointF> presetKnots(int preset, int samples, const std::vector<double>& extraX);
QList<QPointF> smoothSpeedCurve(const std::vector<QPointF>& knots, double tension);
QList<QPointF> holdSpeedCurve(const std::vector<QPointF>& knots);
QList<QPointF> assembleSpeedCurve(const std::vector<QPointF>& knots,
                                  const std::vector<QPointF>& outgoing,
                                  const std::vector<QPointF>& incoming);
