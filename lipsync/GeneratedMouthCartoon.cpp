/*
 * Builds the strokes of the curved cartoon mouths from the mouth values, a style's parameters and
 * a look. drawCartoonMouth chooses the shut or open path from the values as given, then applies
 * the look and turns the result into a MouthGeometry that the shape functions read. Those
 * functions take x from -1 at the left corner to 1 at the right and return mouth-space points, y
 * down. The drawing functions map the points to the segment's frame and append strokes from back
 * to front, so the order of the calls decides what covers what.
 */
#include "lipsync/GeneratedMouthStyles.h"

#include "model/Segment.h"
#include "model/ThickCubic.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

double unitClamp(double value) {
    return std::clamp(value, 0.0, 1.0);
}

// Half the mouth's width before the style's size: 34 with the other values at 0, 19.72 when pursed
// is 1, 51 when wide is 1.
double widthFactor(const CartoonMouth& v) {
    return 34.0 * (1.0 - 0.42 * v.pursed) * (1.0 - 0.12 * v.press) * (1.0 + 0.5 * v.wide);
}

double rawCurve(const CartoonMouth& v, double x) {
    return std::clamp(v.smile + v.lean * x, -1.0, 1.0) * (-16.0 * x * x) * (1.0 - 0.65 * v.pursed) *
           (1.0 - 0.6 * v.press);
}

// Half-circle profile, 1 at the centre and 0 at the corners. The max keeps the root's argument
// from going negative if x lies beyond -1 or 1.
double edgeShape(double x) {
    return std::sqrt(std::max(0.0, 1.0 - x * x));
}

// How far the upper lip rises and the lower one drops from the mouth's
// curve at x, the jaw squaring the lower lip off.
double upperRise(const MouthGeometry& g, double x) {
    return edgeShape(x) * g.upperOpen;
}

double lowerDrop(const MouthGeometry& g, double x) {
    const double s = edgeShape(x);
    return ((1.0 - std::abs(x) - s) * g.jaw + s) * g.lowerOpen;
}

QPointF upperPoint(const MouthGeometry& g, double x) {
    return {x * g.halfWidth, upperEdge(g, x)};
}

QPointF lowerPoint(const MouthGeometry& g, double x) {
    return {x * g.halfWidth, lowerEdge(g, x)};
}

void addMouthAccents(Segment& segment, const MouthGeometry& g, bool lowerLine, const QColor& line,
                     double thickness) {
    const CartoonMouth& v = g.values;
    const double width = 0.6 * thickness;
    if (v.smile > 0.2) {
        // Cheek marks grow with the smile, from 0.6 of full size at 0.2 to full size at 0.7 and
        // above.
        const double m = (0.4 * unitClamp(2.0 * (v.smile - 0.2)) + 0.6) * g.scale;
        for (const double e : {-1.0, 1.0}) {
            const double o = e * g.halfWidth;
            // The corner's height is the curve alone, since both lips' openings are 0 there.
            const double y = mouthCurve(g, e) * g.scale;
            addMouthLine(segment,
                         {{o + 2.0 * e * m, y - 4.5 * m},
                          {o + 4.5 * e * m, y - 0.5 * m},
                          {o + 2.5 * e * m, y + 3.5 * m}},
                         line, width);
        }
    }
    if (lowerLine && v.open > 0.25) {
        std::vector<QPointF> points;
        for (const double x : {-0.25, 0.0, 0.25})
            points.emplace_back(x * g.halfWidth, lowerEdge(g, x) + 6.0 * g.scale);
        addMouthLine(segment, points, line, width);
    }
}

// Ticks across a row of points, perpendicular to the row.
void addCrossStitches(Segment& segment, const std::vector<QPointF>& points, bool closed, int step,
                      double length, const QColor& line, double thickness) {
    const int n = int(points.size());
    if (n < 2)
        return;
    // An open row skips its two end points, which lack a neighbour on one side; a closed row wraps
    // round by the modulo. Nine points with step 1 thus give seven ticks.
    for (int i = closed ? 0 : 1; i < n - (closed ? 0 : 1); i += std::max(1, step)) {
        const QPointF tangent =
            points[std::size_t((i + 1) % n)] - points[std::size_t((i + n - 1) % n)];
        const double norm = std::hypot(tangent.x(), tangent.y());
        // Coinciding neighbours give no direction, and dividing by their distance would fail.
        if (norm < 1e-6)
            continue;
        // The tangent turned by a right angle and cut to half the length, as the tick reaches out
        // to both sides of the point.
        const QPointF across(-tangent.y() / norm * length / 2.0, tangent.x() / norm * length / 2.0);
        const QPointF at = points[std::size_t(i)];
        addMouthLine(segment, {at - across, at + across}, line, 0.7 * thickness);
    }
}

void addStitchRows(Segment& segment, const MouthGeometry& g, const QColor& line, double thickness) {
    for (const bool upper : {true, false}) {
        std::vector<QPointF> row;
        for (int i = 0; i <= 8; ++i) {
            const double d = -1.0 + 0.25 * i;
            row.push_back(upper ? upperPoint(g, d) : lowerPoint(g, d));
        }
        addCrossStitches(segment, row, false, 1, 9.0 * g.scale, line, thickness);
    }
}

void addTriangles(Segment& segment, const std::vector<QPointF>& triangles, const QColor& color) {
    // Takes three points per tooth; one or two left over at the end are ignored.
    for (std::size_t i = 0; i + 2 < triangles.size(); i += 3)
        addFilledMouthPart(segment, {triangles[i], triangles[i + 1], triangles[i + 2]}, color,
                           true);
}

void drawShutMouth(Segment& segment, const MouthGeometry& g, const MouthStyleParams& params,
                   int variant, const MouthLook& look, const MouthColors& colors, double taper) {
    const CartoonMouth& v = g.values;
    // Pressed lips thicken the line, by up to 35 percent.
    const double thickness = colors.thickness * (1.0 + 0.35 * unitClamp(v.press));
    const std::vector<QPointF> line = closedMouthLine(v, params.size);
    if (variant == MonsterCartoon) {
        // The fangs go in before the lip line, so that the line covers their upper edges. Each
        // spans 0.18 of the half width and hangs 7 scaled units below the curve.
        for (const double n : {-0.4, 0.4}) {
            const std::vector<QPointF> fang{
                {g.halfWidth * (n - 0.09), mouthCurve(g, n - 0.09) * g.scale},
                {g.halfWidth * n, mouthCurve(g, n) * g.scale + 7.0 * g.scale},
                {g.halfWidth * (n + 0.09), mouthCurve(g, n + 0.09) * g.scale}};
            makeMouthStroke(segment, polylineCubics(mouthToSegment(segment, fang), true),
                            colors.line, look.teethColor, true, 0.35 * thickness,
                            StrokeBrushSettings(), true);
        }
    }
    std::vector<ThickCubic> cubics = openCatmullRom(mouthToSegment(segment, line));
    // The taper is worked out from the mouth-space points, while the cubics it changes are already
    // in the segment's frame; both come from the same row in the same order.
    taperPressures(cubics, line, taper, false);
    makeMouthStroke(segment, std::move(cubics), colors.line, colors.fill, false, thickness,
                    look.brush, false);
    if (variant == StitchedCartoon)
        addCrossStitches(segment, line, false, 1, 9.0 * params.size, colors.line, thickness);
    if (look.accents)
        addMouthAccents(segment, g, false, colors.line, thickness);
}

void drawOpenMouth(Segment& segment, const MouthGeometry& g, const MouthStyleParams& params,
                   int variant, const MouthLook& look, const MouthColors& colors, double taper,
                   bool teethOn, bool tongueOn) {
    const std::vector<QPointF> outline = openMouthOutline(g, params.outlinePoints);
    const std::vector<ThickCubic> opening = closedCatmullRom(mouthToSegment(segment, outline));
    // The fill stroke below uses the untapered chain, so the taper goes on a copy.
    std::vector<ThickCubic> tapered = opening;
    taperPressures(tapered, outline, taper, true);
    // With parts inside the mouth, the fill has to be a stroke of its own beneath them. If the
    // outline carried it, as it does when there are none, it would cover the teeth and tongue,
    // because the outline comes last.
    const bool inner =
        teethOn || tongueOn || variant == MonsterCartoon || variant == TriangleCartoon;
    if (inner) {
        if (colors.filled)
            makeMouthStroke(segment, opening, colors.fill, colors.fill, true, 0.5,
                            StrokeBrushSettings(), true);
        if (tongueOn)
            addFilledMouthPart(segment, cartoonTongue(g, params.tongueSpan, params.tongueBase),
                               look.tongueColor, false);
        if (variant == MonsterCartoon) {
            // The two rows take 0.5 and 0.35 of the opening at each tooth's centre, together 0.85,
            // so they don't fill its whole height.
            addTriangles(segment, jaggedTeeth(g, 5, 0.86, true, 10, 0.5), look.teethColor);
            addTriangles(segment, jaggedTeeth(g, 4, 0.7, false, 8, 0.35), look.teethColor);
        } else {
            if (teethOn)
                addFilledMouthPart(segment, upperTeethBand(g), look.teethColor, false);
            if (variant == TriangleCartoon && g.values.open > 0.15) {
                // A single tooth, off centre between x = 0.3 and 0.54. It takes 45 percent of the
                // gap at its tip, at most 4 units: a gap of 6 gives 2.7, and one under about 1.67
                // gives no tooth.
                const double h = std::min(4.0, 0.45 * (lowerEdge(g, 0.42) - upperEdge(g, 0.42)));
                if (h >= 0.75)
                    addFilledMouthPart(segment,
                                       {upperPoint(g, 0.3),
                                        {0.42 * g.halfWidth, upperEdge(g, 0.42) + h},
                                        upperPoint(g, 0.54)},
                                       look.teethColor, true);
            }
        }
    }
    makeMouthStroke(segment, std::move(tapered), colors.line, colors.fill, !inner && colors.filled,
                    colors.thickness, look.brush, true);
    if (variant == StitchedCartoon)
        addStitchRows(segment, g, colors.line, colors.thickness);
    if (look.accents)
        addMouthAccents(segment, g, true, colors.line, colors.thickness);
}

} // namespace

// Sets only what differs from the MouthStyleParams defaults; a style without a case gets the
// defaults unchanged.
MouthStyleParams mouthStyleParams(int style) {
    MouthStyleParams p;
    switch (style) {
    case BeanMouth:
        p.smileGain = 0.85;
        p.outlinePoints = 10;
        break;
    case ToothyMouth:
        p.teeth = true;
        p.tongue = true;
        break;
    case MonsterMouth:
        p.size = 1.05;
        p.upperGain = 1.15;
        p.lowerGain = 1.1;
        p.tongue = true;
        break;
    case TriangleMouth:
        p.outlinePoints = 16;
        p.size = 0.5;
        p.upperGain = 0.3;
        p.lowerGain = 1.5;
        // Jaw 1 makes the lower lip two straight slopes, and the gains of 0.3 and 1.5 put most of
        // the opening below the curve.
        p.jaw = 1.0;
        p.tongueSpan = 0.45;
        p.tongueBase = 0.25;
        p.tongue = true;
        break;
    case BigMouth:
        p.smileGain = 0.8;
        p.outlinePoints = 16;
        p.size = 1.1;
        p.upperGain = 0.15;
        p.lowerGain = 1.5;
        p.tongueSpan = 0.85;
        p.tongueBase = 0.38;
        p.tongue = true;
        break;
    default:
        break;
    }
    return p;
}

// Turns adjusted values into sizes. The half width and both openings already include params.size,
// but the curve does not, which is why g.scale is kept for it.
MouthGeometry mouthGeometry(const CartoonMouth& v, double upperLift,
                            const MouthStyleParams& params) {
    MouthGeometry g;
    g.values = v;
    // The upper lip's rise at full opening, 4 to 18 by upperLift. Pursing moves it toward 18: from
    // 4, pursed 0.5 gives 11.
    const double u = 4.0 + 14.0 * unitClamp(upperLift);
    g.halfWidth = widthFactor(v) * params.size;
    // Bite adds to the rise even when open is 0, which makes room for the teeth, and it takes up
    // to 75 percent off the lower lip's drop.
    g.upperOpen =
        (((18.0 - u) * v.pursed + u) * v.open + 4.0 * v.bite) * params.upperGain * params.size;
    g.lowerOpen =
        (22.0 - 4.0 * v.pursed) * v.open * (1.0 - 0.75 * v.bite) * params.lowerGain * params.size;
    g.scale = params.size;
    g.jaw = params.jaw;
    return g;
}

// Unscaled: callers multiply by g.scale before adding an opening or placing a point.
double mouthCurve(const MouthGeometry& g, double x) {
    return rawCurve(g.values, x);
}

double upperEdge(const MouthGeometry& g, double x) {
    return mouthCurve(g, x) * g.scale - upperRise(g, x);
}

double lowerEdge(const MouthGeometry& g, double x) {
    return mouthCurve(g, x) * g.scale + lowerDrop(g, x);
}

std::vector<QPointF> closedMouthLine(const CartoonMouth& v, double size) {
    std::vector<QPointF> points;
    for (int i = 0; i <= 8; ++i) {
        const double d = -1.0 + 0.25 * i;
        points.emplace_back(widthFactor(v) * d * size, rawCurve(v, d) * size);
    }
    return points;
}

// Walks round from the right corner, along the lower lip to the left one and back along the upper.
// Taking x as a cosine sets the points closer together near the corners, where the lips bend most.
// The first point isn't repeated at the end.
std::vector<QPointF> openMouthOutline(const MouthGeometry& g, int count) {
    std::vector<QPointF> points;
    for (int i = 0; i < count; ++i) {
        const double a = 2.0 * std::numbers::pi * i / count;
        const double x = std::cos(a);
        points.push_back(std::sin(a) >= 0.0 ? lowerPoint(g, x) : upperPoint(g, x));
    }
    return points;
}

std::vector<QPointF> upperTeethBand(const MouthGeometry& g) {
    std::vector<QPointF> points;
    for (int i = 0; i <= 8; ++i)
        points.push_back(upperPoint(g, 1.8 * i / 8.0 - 0.9));
    for (int i = 8; i >= 0; --i) {
        const double t = 1.8 * i / 8.0 - 0.9;
        // The band is 7 scaled units deep but stops at the lower lip, so in a narrow opening the
        // teeth don't stick out of the mouth.
        points.emplace_back(t * g.halfWidth,
                            std::min(upperEdge(g, t) + 7.0 * g.scale, lowerEdge(g, t)));
    }
    return points;
}

std::vector<QPointF> jaggedTeeth(const MouthGeometry& g, int count, double span, bool fromTop,
                                 double maxLength, double fraction) {
    std::vector<QPointF> triangles;
    // The width of one tooth in x: 5 teeth over a span of 0.86 are 0.344 wide, the first centred
    // at -0.688.
    const double c = 2.0 * span / count;
    for (int i = 0; i < count; ++i) {
        const double d = i * c - span;
        const double e = d + c / 2.0;
        const double m = std::max(0.0, lowerDrop(g, e) + upperRise(g, e)) * fraction;
        // Length follows the gap at the tooth's centre up to a cap: a gap of 26 at fraction 0.5
        // gives 13, cut to 10.5 for maxLength 10 and scale 1.05. Teeth under 0.75 are left out, so
        // the result may hold fewer than count.
        const double h = std::min(m, g.scale * maxLength);
        if (h < 0.75)
            continue;
        // A tooth hangs from the upper lip or stands on the lower one.
        const auto point = fromTop ? upperPoint : lowerPoint;
        const double tip = fromTop ? upperEdge(g, e) + h : lowerEdge(g, e) - h;
        triangles.insert(triangles.end(), {point(g, d), {e * g.halfWidth, tip}, point(g, d + c)});
    }
    return triangles;
}

std::vector<QPointF> cartoonTongue(const MouthGeometry& g, double span, double base) {
    // The share of the gap the tongue fills at its middle: base 0.38 with tongue 1 gives 0.93.
    const double f = unitClamp(g.values.tongue) * 0.55 + base;
    std::vector<QPointF> points;
    for (int i = 0; i <= 8; ++i)
        points.push_back(lowerPoint(g, 2.0 * span * i / 8.0 - span));
    // The top runs back without its two ends, where the height is 0 and the points would repeat
    // those on the lower lip.
    for (int i = 7; i >= 1; --i) {
        const double t = 2.0 * span * i / 8.0 - span;
        const double low = lowerEdge(g, t);
        const double e = edgeShape(t / span);
        points.emplace_back(t * g.halfWidth, low - (low - upperEdge(g, t)) * f * e);
    }
    return points;
}

void drawCartoonMouth(Segment& segment, const CartoonMouth& raw, const MouthStyleParams& params,
                      int variant, const MouthLook& look) {
    // These three tests read the values before the look changes them, so exaggeration or opening
    // can't switch a sound between shut and open. A bite of 0.3 or more counts as open even when
    // open is 0, and brings the teeth with it.
    const bool shut = raw.open < 0.08 && raw.bite < 0.3;
    const bool teethOn = params.teeth || raw.bite >= 0.3;
    const bool tongueOn = params.tongue || raw.tongue > 0.05;
    const CartoonMouth values = applyMouthLook(raw, params.smileGain, look);
    const MouthColors colors = resolveMouthColors(look);
    const double taper = unitClamp(look.taper);
    const MouthGeometry g = mouthGeometry(values, look.upperLift, params);
    if (shut)
        drawShutMouth(segment, g, params, variant, look, colors, taper);
    else
        drawOpenMouth(segment, g, params, variant, look, colors, taper, teethOn, tongueOn);
}
