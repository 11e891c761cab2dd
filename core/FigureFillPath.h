#pragma once

#include <QPainterPath>
#include <QPoint>

#include <vector>

class Figure;
class Utilities;

// The fill area of a filled figure: the convex hull of its position, its
// limbs' joints and its shape limbs' outlines, grown by half the limb width.
// Empty for a figure without limbs.
QPainterPath figureHullFillPath(const Figure& figure, const Utilities& utilities);
// Andrew's monotone chain; collinear points are dropped and the first point
// repeats at the end. One point gives itself.
std::vector<QPoint> convexHull(std::vector<QPoint> points);
// The path united with its outline of width 2 x half, half = the largest limb
// thickness (at least 1) x figure thickness x max(scale, 0.05) / 2, clamped
// to 1.5..280.
QPainterPath inflateFigureFillPath(const Figure& figure, const QPainterPath& path);
