#pragma once

#include <QPointF>
#include <QString>

#include <vector>

// How particle settings are spelled in project bodies and preset files.

// "true" or "false".
inline QString boolToText(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}
// True for exactly "true".
inline bool boolFromText(const QString& text) {
    return text == QLatin1String("true");
}

// A curve over a particle's life: no point, or 2 to 8 points in [0, 1]²
// sorted by x.
using ParticleCurve = std::vector<QPointF>;
constexpr int kMaxCurvePoints = 8;
// A curve text longer than this is no curve: it reads as none.
constexpr int kMaxCurveTextLength = 4096;

// "x,y" pairs joined by ";", each number with 4 significant digits.
QString curveToText(const ParticleCurve& curve);
// Pairs that are not two numbers are dropped, the rest clamped to [0, 1]
// and sorted by x; past 8 points the 8 smallest x stay, and a single point
// gives no curve.
ParticleCurve curveFromText(const QString& text);
