/*
 * Turns particle curves into text and back. The writer copies points as they stand, while the
 * reader filters, clamps, sorts and cuts whatever it is given.
 */
#include "particles/ParticleText.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

QString curveToText(const ParticleCurve& curve) {
    QStringList points;
    for (const QPointF& point : curve)
        points.append(QString::number(point.x(), 'g', 4) + QLatin1Char(',') +
                      QString::number(point.y(), 'g', 4));
    return points.join(QLatin1Char(';'));
}

ParticleCurve curveFromText(const QString& text) {
    ParticleCurve curve;
    if (text.size() > kMaxCurveTextLength)
        return curve;
    for (const QString& part : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList fields = part.split(QLatin1Char(','));
        if (fields.size() != 2)
            continue;
        bool xOk = false;
        bool yOk = false;
        const double x = fields[0].trimmed().toDouble(&xOk);
        const double y = fields[1].trimmed().toDouble(&yOk);
        // NaN has no place on the curve and no order to sort by.
        if (xOk && yOk && !std::isnan(x) && !std::isnan(y))
            curve.emplace_back(std::clamp(x, 0.0, 1.0), std::clamp(y, 0.0, 1.0));
    }
    // The sort is stable, so points sharing an x keep their order in the text. It must run before
    // the cut to 8 points, which would otherwise drop points by text order.
    std::stable_sort(curve.begin(), curve.end(),
                     [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); });
    if (curve.size() > size_t(kMaxCurvePoints))
        curve.resize(kMaxCurvePoints);
    // One point, as in "0.5,1", spans no stretch of life, so it becomes the empty curve.
    if (curve.size() == 1)
        curve.clear();
    return curve;
}
