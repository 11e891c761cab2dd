#pragma once

#include <QObject>
#include <QPointF>

#include <cstdint>
#include <vector>

// Process-wide quitting flag: set when the application receives Close or Quit,
// cleared when the user cancels closing the main window. GUI thread only.
void setApplicationQuitting(bool quitting);
bool isApplicationQuitting();

// The process-wide service object behind the canvas tools and the editing
// commands. GUI thread only.
class Utilities : public QObject {
public:
    static Utilities& instance();
    ~Utilities() override;

    // A dense closed polygon thinned to the vertices that matter at the
    // tolerance; never fewer than 3 points when 3 distinct ones came in.
    std::vector<QPointF> simplifyClosedPolygon(const std::vector<QPointF>& points,
                                               double tolerance) const;

private:
    Utilities() = default;
};

// Ramer-Douglas-Peucker over an open polyline: the ascending indices of the kept points.
std::vector<std::int64_t> simplifyPolylineIndices(const std::vector<QPointF>& points,
                                                  double tolerance);

// The polyline resampled at evenly spaced arc lengths: its first point, then a
// point every spacing along it, and its last point when that lies beyond the
// last sample. A spacing that is not positive returns the points unchanged.
std::vector<QPointF> resamplePolylineByArcLength(const std::vector<QPointF>& points,
                                                 double spacing);
