#pragma once

#include <QList>
#include <QObject>
#include <QPointF>

#include <vector>

// Smooths mouse points as they come: Catmull-Rom points fill long gaps and a
// moving average runs over the unfinished tail only, so that points handed
// out once are never revised.
struct StrokeSmoother {
    void reset(int smoothingRadius);
    void update();
    // Appends the points that became final since the last call.
    void takeNewPoints(std::vector<QPointF>& out);

    int radius = 4;
    int stableCount = 0;
    int lastEmitted = -1;
    std::vector<QPointF> input;
    std::vector<QPointF> output;
    int processedSegments = 0;
    std::vector<QPointF> dense;
};

// One free-hand stroke of the free path tool: smoothed samples at least 2
// canvas units apart, fitted at the end with cubics that keep its corners.
class PathFreeDraw : public QObject {
public:
    PathFreeDraw() = default;
    PathFreeDraw(const PathFreeDraw& other);
    PathFreeDraw& operator=(const PathFreeDraw& other);

    void beginStroke(const QPointF& point);
    void addPoint(const QPointF& point, double spacingFactor = 1.0);
    void finishStroke();
    void clear();

    const std::vector<QPointF>& samples() const { return m_samples; }
    // Left handle, knot, right handle per knot, in stroke order.
    const QList<QPointF>& curvePoints() const { return m_curvePoints; }

    double smoothingRadius = 4.0;

private:
    void thinInto(const std::vector<QPointF>& points, double spacingFactor);

    std::vector<QPointF> m_samples;
    QList<QPointF> m_curvePoints;
    StrokeSmoother m_smoother;
};
