/*
 * Draws the two block-shaped mouths: one stepped outline on a grid of square cells, and a row of
 * nine upright bars. Both start from prepareBlockMouth, which decides shut or open from the values
 * as given and builds the geometry from those the look has adjusted. They then sample the lip
 * edges or the curve at each column's centre and append mitred strokes to the segment.
 */
#include "lipsync/GeneratedMouthStyles.h"

#include "model/DrawingStroke.h"
#include "model/Segment.h"
#include "model/StrokeJoinStyle.h"
#include "model/ThickCubic.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double cell = 6.0;

struct BlockMouth {
    bool shut = false;
    MouthColors colors;
    MouthGeometry g;
};

// Uses the default style parameters and a smile gain of 1, so only the look alters the values.
BlockMouth prepareBlockMouth(const CartoonMouth& raw, const MouthLook& look) {
    BlockMouth mouth;
    mouth.shut = raw.open < 0.08 && raw.bite < 0.3;
    mouth.colors = resolveMouthColors(look);
    mouth.g = mouthGeometry(applyMouthLook(raw, 1.0, look), look.upperLift, MouthStyleParams());
    return mouth;
}

bool isLit(const QColor& color) {
    return color.isValid() && color.alpha() > 0;
}

} // namespace

// Goes along the tops from left to right, then back along the bottoms, giving each column two
// points on each side. Tops of 0 and -6 from x0 = -9 begin (-9, 0), (-3, 0), (-3, -6), (3, -6).
// The range first..last must lie within both vectors.
std::vector<QPointF> pixelOutline(double x0, int first, int last, const std::vector<double>& tops,
                                  const std::vector<double>& bottoms) {
    std::vector<QPointF> points;
    const auto add = [&points](double x, double y) {
        const QPointF point(x, y);
        // Neighbouring columns of equal height share a point, which is added once. The 1.0 is
        // there because qFuzzyCompare compares relatively and doesn't work against 0.
        if (points.empty() || !qFuzzyCompare(points.back().x() + 1.0, x + 1.0) ||
            !qFuzzyCompare(points.back().y() + 1.0, y + 1.0))
            points.push_back(point);
    };
    for (int i = first; i <= last; ++i) {
        add(x0 + cell * i, tops[std::size_t(i)]);
        add(x0 + cell * (i + 1), tops[std::size_t(i)]);
    }
    for (int i = last; i >= first; --i) {
        add(x0 + cell * (i + 1), bottoms[std::size_t(i)]);
        add(x0 + cell * i, bottoms[std::size_t(i)]);
    }
    return points;
}

void addPixelShape(Segment& segment, const std::vector<QPointF>& points, const QColor& line,
                   const QColor& fill, double width) {
    makeMouthStroke(segment, polylineCubics(mouthToSegment(segment, points), true), line, fill,
                    isLit(fill), width, StrokeBrushSettings(), true);
    // Relies on the stroke just made being the last in the segment.
    segment.drawingStrokes.back().setJoinStyle(StrokeJoinMiter);
}

void drawPixelMouth(Segment& segment, const CartoonMouth& raw, const MouthLook& look) {
    const BlockMouth mouth = prepareBlockMouth(raw, look);
    const MouthGeometry& g = mouth.g;
    // Whole cells across, centred on 0: a half width of 34 gives 11 columns from -33. The minimum
    // of 3 leaves a middle column for the teeth, which skip both ends.
    const int n = std::max(3, int(std::lround(2.0 * g.halfWidth / cell)));
    const double x0 = -cell / 2.0 * n;
    std::vector<double> tops(static_cast<std::size_t>(n));
    std::vector<double> bottoms(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        // Rounding the count up can put a column's centre past the corner, so it is held within
        // -1..1.
        const double h = std::clamp((x0 + cell * i + cell / 2.0) / g.halfWidth, -1.0, 1.0);
        double& top = tops[std::size_t(i)];
        double& bottom = bottoms[std::size_t(i)];
        if (mouth.shut) {
            // Snaps the curve to the grid and makes the line one cell thick: -16 becomes -18, a
            // block from -21 to -15.
            const double y = std::round(mouthCurve(g, h) * g.scale / cell) * cell;
            top = y - cell / 2.0;
            bottom = y + cell / 2.0;
        } else {
            // Edges round outward, -4 to -6 and 22 to 24, and each column stays at least one cell
            // high.
            top = std::floor(upperEdge(g, h) / cell) * cell;
            bottom = std::max(std::ceil(lowerEdge(g, h) / cell) * cell, top + cell);
        }
    }
    const std::vector<QPointF> ring = pixelOutline(x0, 0, n - 1, tops, bottoms);
    const MouthColors& c = mouth.colors;
    if (mouth.shut) {
        addPixelShape(segment, ring, c.line, c.line, 0.5);
        return;
    }
    // Fill, teeth and outline go in this order, so that the outline stays visible on top.
    if (c.filled)
        addPixelShape(segment, ring, c.fill, c.fill, 0.5);
    if (raw.bite >= 0.3) {
        std::vector<double> teeth(static_cast<std::size_t>(n));
        for (std::size_t i = 0; i < teeth.size(); ++i)
            teeth[i] = std::min(tops[i] + cell, bottoms[i]);
        addPixelShape(segment, pixelOutline(x0, 1, n - 2, tops, teeth), look.teethColor,
                      look.teethColor, 0.5);
    }
    addPixelShape(segment, ring, c.line, Qt::transparent, c.thickness);
}

void drawLedMouth(Segment& segment, const CartoonMouth& raw, const MouthLook& look) {
    const BlockMouth mouth = prepareBlockMouth(raw, look);
    const MouthGeometry& g = mouth.g;
    const MouthColors& c = mouth.colors;
    // Fill lights the bars.
    const QColor bar = c.filled ? c.fill : c.line;
    // With a fully clear line, the bars are edged thinly in their own colour.
    const bool edged = c.line.alpha() >= 1;
    const QColor edge = edged ? c.line : bar;
    const double width = edged ? c.thickness : 0.5;
    const double pitch = 2.0 * g.halfWidth / 9.0;
    const double d = 0.62 * pitch;
    const double u = 0.8 * d;
    for (int k = 0; k < 9; ++k) {
        const double x = (k + 0.5) * pitch - g.halfWidth;
        // Bar centres run from -8/9 to 8/9, so no bar sits on a corner.
        const double m = x / g.halfWidth;
        double cells = 1.0;
        double y = mouthCurve(g, m) * g.scale;
        if (!mouth.shut) {
            // The height is a whole number of steps u, at least one: with a half width of 34, u is
            // about 3.75 and a gap of 26 gives 7 steps. Each bar is still a single rectangle,
            // centred between the lips, or on the curve when shut.
            cells = std::max(1.0, std::round((lowerEdge(g, m) - upperEdge(g, m)) / u));
            y = (upperEdge(g, m) + lowerEdge(g, m)) / 2.0;
        }
        const double half = cells * u / 2.0;
        const std::vector<QPointF> rect{
            {x - d / 2, y - half}, {x + d / 2, y - half}, {x + d / 2, y + half}, {x - d / 2, y + half}};
        makeMouthStroke(segment, polylineCubics(mouthToSegment(segment, rect), true), edge, bar,
                        true, width, StrokeBrushSettings(), true);
        segment.drawingStrokes.back().setJoinStyle(StrokeJoinMiter);
    }
}
