#pragma once

#include "model/StrokeBrushSettings.h"
#include "model/DrawingStroke.h"
#include "model/ThickCubic.h"

#include <QColor>
#include <QPointF>
#include <QString>

#include <vector>

class Figure;
class GradientData;

// A stroke of an in-between rebuilt from an interpolated (or fading) centre
// line with one width per point and the attributes already chosen. A set flag
// of false leaves the attribute to the figure.
struct StrokeBlendPlan {
    std::vector<QPointF> points;
    std::vector<double> widths; // world units
    double thickness = 0.0;
    bool thicknessSet = false;
    StrokeBrushSettings brush;
    bool brushSet = false;
    QString strokeId;
    int joinStyle = 0;
    QColor colour;
    bool colourSet = false;
};

// Ends lerped; each handle turns the short way about its end point and
// changes its length; pressures lerped; corner flags of the nearer key.
ThickCubic interpolateThickCubic(const ThickCubic& a, const ThickCubic& b, double t);
// Two strokes with the same number of cubics, cubic by cubic, with their
// attributes and fill. The cubics are written into the storage given, whose
// contents are dropped.
DrawingStroke interpolateDrawingStroke(const DrawingStroke& a, const DrawingStroke& b, double t,
                                       const QColor& fallbackColorA, const QColor& fallbackColorB,
                                       const StrokeBrushSettings& fallbackBrushA,
                                       const StrokeBrushSettings& fallbackBrushB,
                                       double fallbackThicknessA, double fallbackThicknessB,
                                       std::vector<ThickCubic> cubicStorage = {});
// Fits cubics through the plan (finer when baking), dresses the stroke and
// appends it to the figure's segment.
void appendInterpolatedStroke(Figure& figure, const StrokeBlendPlan& plan, bool baking,
                              const QColor& fallbackColor, bool intoDrawingSegment, int segmentId,
                              const DrawingStroke* a, const DrawingStroke* b, double t,
                              const GradientData& fallbackFillA, const GradientData& fallbackFillB);
// The fill of an in-between stroke from its sources; a side may be missing.
void interpolateStrokeFill(DrawingStroke& result, const DrawingStroke* a, const DrawingStroke* b,
                           double t, const GradientData& fallbackFillA,
                           const GradientData& fallbackFillB);
void copyStrokeFill(DrawingStroke& result, const DrawingStroke& source);
// Holes paired by position and size; unpaired ones switch at t = 0.5.
std::vector<std::vector<ThickCubic>>
interpolateHoleContours(const std::vector<std::vector<ThickCubic>>& a,
                        const std::vector<std::vector<ThickCubic>>& b, double t);
// Closed chains: cubic by cubic at equal counts, else resampled, aligned and refitted.
std::vector<ThickCubic> interpolateCubicChain(const std::vector<ThickCubic>& a,
                                              const std::vector<ThickCubic>& b, double t);
// Points along the chain, one per 6 units of length, at least 3 steps a cubic.
std::vector<QPointF> sampleCubicChain(const std::vector<ThickCubic>& chain);
// n points evenly spaced around the closed loop.
std::vector<QPointF> resampleClosedPolyline(std::vector<QPointF> points, int n);
// B rotated (and maybe reversed) to lie nearest A point by point.
std::vector<QPointF> alignClosedPolyline(const std::vector<QPointF>& a,
                                         const std::vector<QPointF>& b);
std::vector<ThickCubic> fitClosedContour(const std::vector<QPointF>& points);
