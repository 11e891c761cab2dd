#pragma once

#include <functional>
#include <utility>
#include <vector>

struct DrawingStroke;

// Pressure profiles along drawn lines and the least-squares fit of a cubic's
// two inner control pressures to them.

// Pressure at t (0..1) of a profile of evenly spaced values, linearly
// interpolated and clamped to 0..1; 1 for an empty profile.
double pressureProfileAt(const std::vector<double>& profile, double t);

// Pressure at distance x along a polyline with cumulative distances (ascending,
// starting at 0) and one pressure per point; clamped to 0..1.
double polylinePressureAt(double totalLength, const std::vector<double>& cumulative,
                          const std::vector<double>& pressures, double x);

// Least-squares inner Bernstein pressures (c1, c2) between fixed end pressures
// p0 and p3, sampled at nine points of 0..1 and clamped to 0..maxPressure; a
// singular system falls back to straight thirds.
std::pair<double, double> fitInnerPressures(double p0, double p3,
                                            const std::function<double(double)>& pressure,
                                            double maxPressure = 1.0);

// Inner control pressures (c1, c2) of a cubic with end pressures p0 and p3 whose
// pressure curve follows the profile over [s0, s0 + span]; the cubic's t maps
// to s0 + t * span.
std::pair<double, double> fitPressureControls(double p0, double p3,
                                              const std::vector<double>& profile, double s0,
                                              double span);
std::pair<double, double> fitPressureControlsOnPolyline(double p0, double p3, double totalLength,
                                                        const std::vector<double>& cumulative,
                                                        const std::vector<double>& pressures,
                                                        double s0, double span);

// Re-fits the pressures of the outline's pieces to a polyline with one
// pressure per point; mismatched or too short input changes nothing.
void refitPressuresFromPolyline(DrawingStroke& stroke, const std::vector<QPointF>& points,
                                const std::vector<double>& pressures);
