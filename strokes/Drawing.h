#pragma once

#include "strokes/LerpStabilizer.h"
#include "strokes/StringStabilizer.h"

#include <QObject>
#include <QPointF>

#include <cstddef>
#include <vector>

// The freehand stroke being drawn: one point and one pressure per accepted
// pointer sample, filtered by a pre-smoother and a stabilizer (or a distance and
// angle filter) and corrected at its ends against pen-down and lift-off artefacts.
class Drawing : public QObject {
    Q_OBJECT

public:
    Drawing() = default;
    // Copies the captured points and pressures only.
    Drawing(const Drawing& other);

    // kind 1 is the string stabilizer, any other the lerp one; amount 0..100.
    void setStabilizer(int kind, int amount);
    void setMinPointDistance(double distance);

    void beginStroke(const QPointF& point, double pressure, quint64 timestampUs);
    void addPoint(const QPointF& point, double pressure, quint64 timestampUs);
    void finishStroke(const QPointF& point, double pressure, bool usePressure, quint64 timestampUs);
    void setStraightLine(const QPointF& from, const QPointF& to, double pressureFrom,
                         double pressureTo);
    void clear();

    const std::vector<QPointF>& points() const { return m_points; }
    const std::vector<double>& pressures() const { return m_pressures; }
    // Until the leading pressures are settled the live stroke shows the lowest
    // pressure everywhere, so a heavy pen-down blob never flashes on screen.
    std::vector<double> displayPressures() const;

    void simplify(double tolerance);

    bool preSmoothing = false;

private:
    void store(const QPointF& point, double pressure);
    QPointF preSmoothed(const QPointF& point, double dt);
    IncrementalStabilizer* activeStabilizer();
    void decimateCapture();
    void fixLeadingPressures();
    void capEndPressures(bool atStart);
    void trimEndHooks(bool atStart);

    std::vector<QPointF> m_points;
    std::vector<double> m_pressures;
    bool m_leadingPressureSettled = false;
    StringStabilizer m_stringStabilizer;
    LerpStabilizer m_lerpStabilizer;
    int m_mode = -1;
    double m_stringLength = 0.0;
    double m_lerpFactor = 1.0;
    double m_minPointDistance = 2.0;
    bool m_preSmoothHasPoint = false;
    QPointF m_preSmoothPoint;
    quint64 m_lastTimestamp = 0;
};

// Ramer-Douglas-Peucker: the indices of the points kept, ascending.
void simplifyPolylineIndices(const std::vector<QPointF>& points, double tolerance,
                             std::vector<std::size_t>& keptIndices);
void simplifyPointsWithPressures(std::vector<QPointF>& points, std::vector<double>& pressures,
                                 double tolerance);
// The summed length of the polyline's edges.
double polylineLength(const std::vector<QPointF>& points);
// Drops the last points while they repeat the first, keeping two: a closed
// stroke's chain then ends one edge before its start.
void dropRepeatsOfFirst(std::vector<QPointF>& points);
