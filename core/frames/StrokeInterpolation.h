#pragma once

#include "model/DrawingStroke.h"
#include "model/LazyRecord.h"
#include "model/StrokeBrushSettings.h"
#include "model/ThickCubic.h"

#include <QColor>
#include <QPointF>
#include <QString>

#include <cmath>
#include <numbers>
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

// A cubic's handles in polar form about their end points (a zero handle
// takes the chord's angle): what blending reads of one key's cubic, and most
// of its cost, an arc tangent and a hypotenuse per handle.
struct CubicHandlePolars {
    double angle1 = 0.0;
    double length1 = 0.0;
    double angle2 = 0.0;
    double length2 = 0.0;
};
CubicHandlePolars cubicHandlePolars(const ThickCubic& cubic);

// The polars of one cubic of a key with the handle vectors (handle less its
// end point) they were taken from, so that they outlive the in-betweens built
// from them: a handle's polar form depends on its vector alone, unless the
// handle is too short to have a direction (it then takes the chord's, and is
// never kept). A cubic whose vectors changed since, bit for bit, has its
// polars taken again.
struct CubicHandleMemo {
    // The cubic's polars, kept when none are or they are not its vectors'.
    // Inline: the in-between asks it for both sides of every cubic.
    CubicHandlePolars of(const ThickCubic& cubic) {
        // The vectors as the polars are taken from them, compared bit for
        // bit: a signed zero turns a handle half a turn.
        const QPointF v1 = cubic.cp1 - cubic.p0;
        const QPointF v2 = cubic.cp2 - cubic.p3;
        if (polars.length1 >= 0.0 && sameStoredValue(v1, vector1) && sameStoredValue(v2, vector2))
            return polars;
        return take(cubic, v1, v2);
    }

    QPointF vector1;
    QPointF vector2;
    // Nothing kept while length1 is negative.
    CubicHandlePolars polars{0.0, -1.0, 0.0, -1.0};

private:
    // The polars taken anew, kept when both handles have a direction.
    CubicHandlePolars take(const ThickCubic& cubic, const QPointF& v1, const QPointF& v2);
};

// The angle of a handle turning the short way from `from` toward `to`, a
// fraction t of the turn. Inline: blends ask it for every handle.
inline double handleTurnAngle(double from, double to, double t) {
    constexpr double pi = std::numbers::pi;
    double d = to - from + pi;
    // fmod returns an operand already within a turn unchanged: skip the call.
    if (!(std::abs(d) < 2.0 * pi))
        d = std::fmod(d, 2.0 * pi);
    if (d < 0.0)
        d += 2.0 * pi;
    return from + (d - pi) * t;
}

// Ends lerped; each handle turns the short way about its end point and
// changes its length; pressures lerped; corner flags of the nearer key.
ThickCubic interpolateThickCubic(const ThickCubic& a, const ThickCubic& b, double t);
// The same with the handle polars of both cubics given.
ThickCubic interpolateThickCubic(const ThickCubic& a, const CubicHandlePolars& polarsA,
                                 const ThickCubic& b, const CubicHandlePolars& polarsB, double t);
// What the strokes of each side take from their figure where they set
// nothing of their own, with the two sides' colours and brushes compared once
// for all the strokes of a segment. The brushes are held by reference.
struct StrokeFallbacks {
    StrokeFallbacks(const QColor& colorA, const QColor& colorB, const StrokeBrushSettings& brushA,
                    const StrokeBrushSettings& brushB, double thicknessA, double thicknessB);

    QColor colorA;
    QColor colorB;
    const StrokeBrushSettings& brushA;
    const StrokeBrushSettings& brushB;
    double thicknessA;
    double thicknessB;
    bool colorsAlike;
    bool brushesAlike;
};

// Two strokes with the same number of cubics, cubic by cubic, with their
// attributes and fill. The cubics are written into the storage given, whose
// contents are dropped.
DrawingStroke interpolateDrawingStroke(const DrawingStroke& a, const DrawingStroke& b, double t,
                                       const QColor& fallbackColorA, const QColor& fallbackColorB,
                                       const StrokeBrushSettings& fallbackBrushA,
                                       const StrokeBrushSettings& fallbackBrushB,
                                       double fallbackThicknessA, double fallbackThicknessB,
                                       std::vector<ThickCubic> cubicStorage = {});
// The same with the fallbacks given, written into a stroke just made (whose
// cubics' room is reused) where it is kept. A side's memo, when given, holds
// one entry per cubic of its stroke and serves (and is refreshed with) its
// handle polars.
void interpolateDrawingStroke(DrawingStroke& r, const DrawingStroke& a, const DrawingStroke& b,
                              double t, const StrokeFallbacks& fallbacks,
                              CubicHandleMemo* memoA = nullptr, CubicHandleMemo* memoB = nullptr);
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
