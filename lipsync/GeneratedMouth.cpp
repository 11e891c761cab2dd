/*
 * Builds cartoon mouths as drawing strokes from a pose (CartoonMouth) and a look (MouthLook).
 * drawGeneratedMouth prepares the segment's frame and then hands over to the drawing function of
 * the style. Shapes are laid out in mouth space, centred on 0, 0 with y down, and go through
 * mouthToSegment, a curve builder and makeMouthStroke, which appends to the segment. The order of
 * those calls is the painting order, so later parts cover earlier ones. paintGeneratedMouth and
 * generatedMouthImage build the same strokes in a scratch segment and paint them.
 */
#include "lipsync/GeneratedMouth.h"

#include "lipsync/GeneratedMouthStyles.h"

#include "model/DrawingStroke.h"
#include "model/MouthHost.h"
#include "model/Segment.h"
#include "model/StrokeJoinStyle.h"
#include "model/ThickCubic.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Mouth space: 36 units are this share of the drawing frame's height.
constexpr double mouthUnit = 36.0;
// A neutral mouth reaches 36 units to each side, so it takes 0.92 of a square frame's width.
constexpr double unitShare = 0.46;
// Stands in for a line or inside colour that is not set.
const QColor ink(20, 16, 18);

bool isShown(const QColor& color) {
    return color.isValid() && color.alpha() > 0;
}

QPointF midpoint(const QPointF& a, const QPointF& b) {
    return (a + b) / 2.0;
}

// The lips, the opening, the tongue and the teeth of the lip styles, over
// rings in mouth space.
void drawLipsMouth(Segment& segment, const std::vector<QPointF>& outer,
                   const std::vector<QPointF>& inner, const CartoonMouth& values,
                   const MouthLook& look) {
    const MouthColors colors = resolveMouthColors(look);
    // The lips go in first, so the opening, tongue and teeth added after them lie on top.
    makeMouthStroke(segment, closedCatmullRom(mouthToSegment(segment, outer)), colors.line,
                    colors.fill, colors.filled, colors.thickness, look.brush, true);
    if (inner.size() >= 3 && colors.inside.alpha() > 0)
        makeMouthStroke(segment, closedCatmullRom(mouthToSegment(segment, inner)), colors.inside,
                        colors.inside, true, 1.2, StrokeBrushSettings(), true);
    // Point j <= n runs along the top of the opening, 2n - j lies below it.
    const int n = int(inner.size()) / 2;
    // Tongue and teeth pick points by index, and an opening with fewer than 8 points has too few
    // of them.
    if (n < 4)
        return;
    const auto at = [&inner](int index) { return inner[std::size_t(index)]; };
    if (values.tongue > 0.05) {
        // Share of the opening's height the tongue fills at its middle: 0.85 for tongue 1, about
        // 0.58 for 0.5.
        const double rise = std::clamp(values.tongue, 0.0, 1.0) * 0.55 + 0.3;
        std::vector<QPointF> tongue;
        // Follows the lower edge from left to right, leaving out the corners; with 20 points these
        // are 18 down to 12. The next loop comes back over the top of the tongue and closes the
        // shape.
        for (int j = 2 * n - 2; j >= n + 2; --j)
            tongue.push_back(at(j));
        for (int i = n - 3; i >= 3; --i) {
            const double bottom = at(2 * n - i).y();
            // Runs from -1 to 1 over the middle 70% of the width, so the dome is 1 at the centre
            // and falls off to the sides: with n 10, i 5 gives c 0, and i 7 gives c 0.57 and a
            // dome of 0.82.
            const double c = (2.0 * i / n - 1.0) / 0.7;
            const double dome = std::sqrt(std::max(0.0, 1.0 - c * c));
            // Lifts the point from the lower edge by a share of the opening's height at that spot,
            // so the tongue stays below the upper edge.
            tongue.emplace_back(at(2 * n - i).x(), bottom - (bottom - at(i).y()) * rise * dome);
        }
        addFilledMouthPart(segment, tongue, look.tongueColor, false);
    }
    // A bite shows the teeth even when the mouth is hardly open.
    if (values.bite >= 0.3 || values.open >= 0.3) {
        std::vector<QPointF> teeth;
        for (int j = 1; j <= n - 1; ++j)
            teeth.push_back(at(j));
        // The teeth hang 5 units down from the upper edge, but stop at the lower edge where the
        // opening is narrower than that.
        for (int j = n - 1; j >= 1; --j)
            teeth.emplace_back(at(j).x(), std::min(at(j).y() + 5.0, at(2 * n - j).y()));
        addFilledMouthPart(segment, teeth, look.teethColor, false);
    }
}

// Thick lips with a deep bow and a shine on the lower lip.
void drawCartoonLipsMouth(Segment& segment, const CartoonMouth& raw, const MouthLook& look) {
    // The look is applied here, so the pose has to arrive as it was given; passing an adjusted one
    // would exaggerate it twice.
    const CartoonMouth values = applyMouthLook(raw, 1.0, look);
    std::vector<QPointF> outer;
    std::vector<QPointF> inner;
    lipContours(values, 1.7, 2.0, outer, inner);
    drawLipsMouth(segment, outer, inner, values, look);
    // Points 16 and 17 lie on the lower lip just left of the middle (t -0.2 and -0.4). lipContours
    // puts 20 points into both rings, so the indices exist.
    addMouthLine(segment, {midpoint(inner[17], outer[17]), midpoint(inner[16], outer[16])},
                 QColor(255, 255, 255, 210), std::max(1.0, 0.8 * look.thickness));
}

// Only the first piece sets a starting point; later ones go on from where the last one ended.
QPainterPath strokePath(const DrawingStroke& stroke) {
    QPainterPath path;
    for (std::size_t i = 0; i < stroke.cubics.size(); ++i) {
        const ThickCubic& piece = stroke.cubics[i];
        if (i == 0)
            path.moveTo(piece.p0);
        path.cubicTo(piece.cp1, piece.cp2, piece.p3);
    }
    if (stroke.closed)
        path.closeSubpath();
    return path;
}

} // namespace

// Looked up again on every call, so a changed translation shows the next time the list is fetched.
QStringList mouthStyleLabels() {
    const auto tr = [](const char* text) { return QCoreApplication::translate("QObject", text); };
    return {tr("Lips"),     tr("Line"),     tr("Bean"), tr("Toothy"),
            tr("Monster"),  tr("Triangle"), tr("Big"),  tr("Cartoon Lips"),
            tr("Stitched"), tr("Pixel"),    tr("LED")};
}

// Returns false and leaves out untouched for an unknown key, so a caller can tell that from
// "rest", which succeeds with a pose of zeros. Keys must match exactly, case included.
bool shapePose(const QString& key, CartoonMouth* out) {
    struct Shape {
        const char* key;
        CartoonMouth values;
    };
    // open, smile, pursed, lean, tongue, press, bite, wide
    static const std::array<Shape, 11> shapes{{
        {"ai", {0.9, 0.1, 0, 0, 0, 0, 0, 0}},
        {"e", {0.35, 0.5, 0, 0, 0, 0, 0, 0.6}},
        {"o", {0.5, 0, 0.55, 0, 0, 0, 0, 0}},
        {"u", {0.22, 0, 1.0, 0, 0, 0, 0, 0}},
        {"fv", {0.2, 0.15, 0, 0, 0, 0, 1.0, 0}},
        {"l", {0.5, 0.05, 0, 0, 1.0, 0, 0, 0}},
        {"mbp", {0, 0, 0, 0, 0, 1.0, 0, 0}},
        {"wq", {0.18, 0, 1.0, 0, 0, 0, 0, 0}},
        {"etc", {0.18, 0.25, 0, 0, 0, 0, 0, 0.3}},
        {"other", {0.18, 0.25, 0, 0, 0, 0, 0, 0.3}},
        {"rest", {0, 0, 0, 0, 0, 0, 0, 0}},
    }};
    if (!out)
        return false;
    for (const Shape& shape : shapes) {
        if (key == QLatin1String(shape.key)) {
            *out = shape.values;
            return true;
        }
    }
    return false;
}

// Scales the pose by the exaggeration and limits it again; tongue, press and bite pass through
// unchanged.
CartoonMouth applyMouthLook(const CartoonMouth& values, double smileGain, const MouthLook& look) {
    CartoonMouth out = values;
    const double e = std::clamp(look.exaggerate, 0.2, 3.0);
    // The look's maximum wins over the exaggeration: open 0.9 at 1.5 would be 1.35, but with
    // maxOpen 0.8 it ends at 0.8.
    out.open = std::clamp(e * values.open, 0.0, std::clamp(look.maxOpen, 0.05, 1.0));
    double smile = std::clamp(smileGain * values.smile * e, -1.0, 1.0);
    const double mood = std::clamp(look.mood, -1.0, 1.0);
    // The mood first weakens a smile of the opposite sign, then shifts it. Mood 0.5 turns a smile
    // of -0.4 into -0.23 and, with 0.275 added, into about 0.05. The shift comes after the
    // exaggeration and isn't scaled by it.
    if (mood > 0.0) {
        if (smile < 0.0)
            smile *= 1.0 - 0.85 * mood;
        smile += 0.55 * mood;
    } else if (mood < 0.0) {
        if (smile > 0.0)
            smile *= 1.0 - 0.85 * -mood;
        smile -= 0.55 * -mood;
    }
    out.smile = std::clamp(smile, -1.0, 1.0);
    out.pursed = std::clamp(e * values.pursed, 0.0, 1.0);
    // A smirk of 0 removes the lean altogether, and values above 1 strengthen it.
    out.lean = std::clamp(e * values.lean * std::clamp(look.smirk, 0.0, 2.0), -1.0, 1.0);
    out.wide = std::clamp(e * values.wide, 0.0, 1.0);
    return out;
}

// Replaces both rings with 20 points each: 0 to 10 along the top from left to right, 11 to 19 back
// along the bottom. The same index means the same place along the mouth in both rings, which
// drawCartoonLipsMouth relies on when it pairs them.
void lipContours(const CartoonMouth& v, double lipFactor, double bow, std::vector<QPointF>& outer,
                 std::vector<QPointF>& inner) {
    outer.clear();
    inner.clear();
    const double press = std::clamp(v.press, 0.0, 1.0);
    const double bite = std::clamp(v.bite, 0.0, 1.0);
    // Pursing narrows the mouth and wide stretches it: 36 becomes 23.4 with pursed 1, and 50.4
    // with wide 1.
    const double halfWidth =
        (1.0 - 0.35 * v.pursed) * mouthUnit * (1.0 - 0.08 * press) * (1.0 + 0.4 * v.wide);
    // How far the upper edge rises and, below, the lower edge falls at the middle. An unpursed
    // mouth with open 0.9 goes up 5.4 and down 14.4; a bite lifts the upper edge and takes away
    // most of the drop.
    const double lift = (6.0 * v.pursed + 6.0) * v.open + 3.5 * bite;
    const double drop = (1.0 - 0.8 * bite) * 16.0 * v.open;
    const double lip = (1.0 - 0.6 * press) * (1.0 + 0.35 * v.pursed) * lipFactor;
    const double lowerLip = (1.0 - 0.45 * bite) * 9.0 * lip;
    for (int i = 0; i < 20; ++i) {
        const bool top = i <= 10;
        // Position across the mouth: i 0 gives -1, 5 gives 0, 10 gives 1, 15 gives 0 again and 19
        // gives -0.8. Each corner therefore occurs once per ring.
        const double t = top ? i / 5.0 - 1.0 : 1.0 - (i - 10) / 5.0;
        // 0 at the corners and 1 in the middle, so upper and lower edge meet at the corners. The
        // power below 1 makes the arc fuller: at t 0.6 it is 0.77 rather than 0.64.
        const double u = std::pow(std::max(0.0, 1.0 - t * t), 0.6);
        // Moves the ends and leaves the middle alone; negative is up. Smile 1 raises both corners
        // by 16, while lean 0.5 without a smile raises the right one by 8 and lowers the left one
        // by 8.
        const double corner = (1.0 - 0.65 * v.pursed) *
                              (-16.0 * t * t * std::clamp(v.smile + v.lean * t, -1.0, 1.0)) *
                              (1.0 - 0.6 * v.press);
        double innerY = 0.0;
        double outerY = 0.0;
        if (top) {
            innerY = corner - u * lift;
            // The last term presses a small dip into the middle of the upper lip: 2.2 units at t 0
            // for bow 1, but only 0.3 at the neighbouring points.
            outerY = innerY - 7.0 * lip * u + bow * 2.2 * std::exp(-t * t / 0.02);
        } else {
            innerY = corner + u * drop;
            outerY = innerY + lowerLip * u;
        }
        outer.emplace_back(t * halfWidth, outerY);
        // The opening is narrower than the lips, which leaves some lip beside its corners.
        inner.emplace_back(t * 0.88 * halfWidth, innerY);
    }
}

// An unset fill becomes fully transparent and so counts as not filled. A valid colour is taken
// over as it is, transparent or not.
MouthColors resolveMouthColors(const MouthLook& look) {
    MouthColors colors;
    colors.line = look.lineColor.isValid() ? look.lineColor : ink;
    colors.fill = look.fillColor.isValid() ? look.fillColor : QColor(20, 16, 18, 0);
    colors.inside = look.insideColor.isValid() ? look.insideColor : ink;
    colors.filled = colors.fill.alpha() > 0;
    colors.thickness = std::clamp(look.thickness, 0.5, 40.0);
    return colors;
}

// Makes a smooth loop through the points, with one piece starting at each. Both pieces at a point
// take their handles from the same two neighbours, so they meet without a kink. Fewer than 3
// points give an empty list.
std::vector<ThickCubic> closedCatmullRom(const std::vector<QPointF>& p) {
    std::vector<ThickCubic> cubics;
    const std::size_t n = p.size();
    if (n < 3)
        return cubics;
    for (std::size_t i = 0; i < n; ++i) {
        // Adding n before subtracting 1 keeps the unsigned index from wrapping below zero at the
        // first point.
        const QPointF& before = p[(i + n - 1) % n];
        const QPointF& from = p[i];
        const QPointF& to = p[(i + 1) % n];
        const QPointF& after = p[(i + 2) % n];
        ThickCubic piece;
        piece.p0 = from;
        piece.cp1 = from + (to - before) / 6.0;
        piece.cp2 = to - (after - from) / 6.0;
        piece.p3 = to;
        cubics.push_back(piece);
    }
    return cubics;
}

// As closedCatmullRom, but without the piece back to the start; 2 points are enough.
std::vector<ThickCubic> openCatmullRom(const std::vector<QPointF>& p) {
    std::vector<ThickCubic> cubics;
    const std::size_t n = p.size();
    if (n < 2)
        return cubics;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        // An end has no neighbour beyond it, so the end point itself takes that place, which
        // shortens the outermost handle to a sixth of the piece.
        const QPointF& before = i > 0 ? p[i - 1] : p[i];
        const QPointF& after = i + 2 < n ? p[i + 2] : p[i + 1];
        ThickCubic piece;
        piece.p0 = p[i];
        piece.cp1 = p[i] + (p[i + 1] - before) / 6.0;
        piece.cp2 = p[i + 1] - (after - p[i]) / 6.0;
        piece.p3 = p[i + 1];
        cubics.push_back(piece);
    }
    return cubics;
}

// Joins the points with straight pieces whose handles lie at the thirds, and marks both ends as
// corners. Closed adds a piece from the last point back to the first.
std::vector<ThickCubic> polylineCubics(const std::vector<QPointF>& p, bool closed) {
    std::vector<ThickCubic> cubics;
    const std::size_t n = p.size();
    if (n < 2)
        return cubics;
    const std::size_t pieces = closed ? n : n - 1;
    for (std::size_t i = 0; i < pieces; ++i) {
        const QPointF& from = p[i];
        const QPointF& to = p[(i + 1) % n];
        ThickCubic piece;
        piece.p0 = from;
        piece.cp1 = from + (to - from) / 3.0;
        piece.cp2 = from + (to - from) * 2.0 / 3.0;
        piece.p3 = to;
        piece.cornerP0 = true;
        piece.cornerP3 = true;
        cubics.push_back(piece);
    }
    return cubics;
}

// Thins a line towards its sides. The points must be the ones the cubics were built from, in the
// same order and still centred on x 0, because cubic i takes its pressures from points i and i +
// 1.
void taperPressures(std::vector<ThickCubic>& cubics, const std::vector<QPointF>& points,
                    double taper, bool closed) {
    if (taper <= 0.0 || points.empty())
        return;
    // Starting just above zero avoids a division by zero when the points all lie at x 0.
    double reach = 1e-6;
    for (const QPointF& point : points)
        reach = std::max(reach, std::abs(point.x()));
    std::vector<double> width;
    for (const QPointF& point : points) {
        const double x = point.x() / reach;
        // The square keeps the middle thick: with taper 1 the width is 1 at the centre, 0.79
        // halfway out and 0.15 at the farthest point.
        width.push_back(1.0 - 0.85 * taper * x * x);
    }
    const std::size_t n = points.size();
    for (std::size_t i = 0; i < cubics.size() && i < n; ++i) {
        const std::size_t next = closed ? (i + 1) % n : std::min(i + 1, n - 1);
        const double from = width[i];
        const double to = width[next];
        cubics[i].pressure0 = from;
        // The handles get the values at the thirds, so the width changes evenly along the piece.
        cubics[i].pressureCp1 = from + (to - from) / 3.0;
        cubics[i].pressureCp2 = from + (to - from) * 2.0 / 3.0;
        cubics[i].pressure1 = to;
    }
}

// Puts the mouth's origin in the middle of the frame. Both axes scale with the height, so a wide
// frame doesn't stretch the mouth: in a 100 × 100 frame the point 36, 0 lands on 96, 50.
std::vector<QPointF> mouthToSegment(const Segment& segment, const std::vector<QPointF>& points) {
    const QRectF& frame = segment.inkRestBounds();
    const double w = std::max(1.0, frame.width());
    const double h = std::max(1.0, frame.height());
    std::vector<QPointF> mapped;
    mapped.reserve(points.size());
    for (const QPointF& point : points)
        mapped.emplace_back(frame.left() + 0.5 * w + point.x() / mouthUnit * unitShare * h,
                            frame.top() + (point.y() / mouthUnit * unitShare + 0.5) * h);
    return mapped;
}

// Sets up a finished stroke and appends it. Its id comes from the number of strokes already there,
// so the first part gets 0, and changing the order of the parts changes their ids.
void makeMouthStroke(Segment& segment, std::vector<ThickCubic> cubics, const QColor& line,
                     const QColor& fill, bool filled, double thickness,
                     const StrokeBrushSettings& brush, bool closed) {
    DrawingStroke stroke;
    stroke.cubics = std::move(cubics);
    stroke.setColor(line);
    stroke.setThickness(thickness);
    stroke.filled = filled;
    stroke.closed = closed;
    // paintGeneratedMouth reads the gradient of a filled stroke without checking for one, so
    // filled and the gradient have to be set together.
    if (filled)
        stroke.setFillGradient(GradientData::fromColor(fill));
    if (brush.brushIndex > 0 || brush.hasOverrides())
        stroke.setBrushSettings(brush);
    // Named by its place in the mouth: the same part keeps its id from key to
    // key, so the carry of stroke ids across keys an open does leaves a
    // mouth drawn on many keys (a take, lip sync) as it was saved.
    stroke.strokeId = mouthStrokePrefix + QString::number(segment.drawingStrokes.size());
    segment.drawingStrokes.push_back(std::move(stroke));
}

// Too few points or an invisible colour add no stroke at all. The outline has the fill's colour,
// and sharp chooses straight edges over a smooth loop.
void addFilledMouthPart(Segment& segment, const std::vector<QPointF>& points, const QColor& color,
                        bool sharp) {
    if (points.size() < 3 || !isShown(color))
        return;
    const std::vector<QPointF> mapped = mouthToSegment(segment, points);
    makeMouthStroke(segment, sharp ? polylineCubics(mapped, true) : closedCatmullRom(mapped), color,
                    color, true, 0.5, StrokeBrushSettings(), true);
}

// Open and unfilled. Two points make a straight piece with corner ends, more of them a smooth
// curve.
void addMouthLine(Segment& segment, const std::vector<QPointF>& points, const QColor& color,
                  double width) {
    if (points.size() < 2 || !isShown(color))
        return;
    const std::vector<QPointF> mapped = mouthToSegment(segment, points);
    makeMouthStroke(segment,
                    mapped.size() == 2 ? polylineCubics(mapped, false) : openCatmullRom(mapped),
                    color, color, false, width, StrokeBrushSettings(), false);
}

void drawGeneratedMouth(Segment& segment, const std::vector<QPointF>& outerRing,
                        const std::vector<QPointF>& innerRing, int style,
                        const CartoonMouth& values, const MouthLook& look) {
    std::vector<QPointF> outer = outerRing;
    std::vector<QPointF> inner = innerRing;
    // Without a ring of its own, the lips style builds one from the pose and look; rings that are
    // passed in are drawn as they come.
    if (style == LipsMouth && outer.size() < 3)
        lipContours(applyMouthLook(values, 1.0, look), 1.0, 1.0, outer, inner);
    const double side = std::max(24.0, segment.length);
    // The frame must be set before anything is drawn, since mouthToSegment reads it to place the
    // points.
    segment.setInkRestBounds(QRectF(0.0, 0.0, side, side));
    segment.setImageStart(QPointF(0.5, 0.0));
    segment.setImageEnd(QPointF(0.5, 1.0));
    segment.inkLocalSpace = true;
    segment.thickness = 0.0;
    segment.segGroupId = -1;
    segment.imageGroupId = -1;
    // Drops the previous mouth, which also makes the stroke ids start from 0 again.
    segment.drawingStrokes.clear();
    switch (style) {
    case LipsMouth:
    case TracedLipsMouth:
        drawLipsMouth(segment, outer, inner, values, look);
        break;
    case CartoonLipsMouth:
        drawCartoonLipsMouth(segment, values, look);
        break;
    case LineMouth:
    case BeanMouth:
    case ToothyMouth:
    case BigMouth:
        drawCartoonMouth(segment, values, mouthStyleParams(style), PlainCartoon, look);
        break;
    case MonsterMouth:
        drawCartoonMouth(segment, values, mouthStyleParams(style), MonsterCartoon, look);
        break;
    case TriangleMouth:
        drawCartoonMouth(segment, values, mouthStyleParams(style), TriangleCartoon, look);
        break;
    case StitchedMouth:
        drawCartoonMouth(segment, values, mouthStyleParams(style), StitchedCartoon, look);
        break;
    case PixelMouth:
        drawPixelMouth(segment, values, look);
        break;
    case LedMouth:
        drawLedMouth(segment, values, look);
        break;
    // An unknown style leaves the segment prepared but without strokes.
    default:
        break;
    }
}

// Clamps a copy of the look first, then draws into a segment that lives only for this call. A
// width below 24 still gives a frame of 24.
std::vector<DrawingStroke> buildGeneratedMouthStrokes(int style, const CartoonMouth& values,
                                                      const MouthLook& look, double width) {
    MouthLook clamped = look;
    clamped.clamp();
    Segment segment;
    segment.length = width;
    drawGeneratedMouth(segment, {}, {}, style, values, clamped);
    return segment.drawingStrokes;
}

void paintGeneratedMouth(QPainter& painter, const QRectF& rect, int style,
                         const CartoonMouth& values, const MouthLook& look) {
    const double side = std::min(rect.width(), rect.height());
    if (side <= 0.0)
        return;
    // The strokes are built in a frame of at least 24 units; the painter
    // scales that frame onto the square.
    const double frame = std::max(24.0, side);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(rect.center().x() - side / 2.0, rect.center().y() - side / 2.0);
    // A square of 12 is drawn in a frame of 24 at scale 0.5, so line widths shrink along with the
    // shape.
    painter.scale(side / frame, side / frame);
    for (const DrawingStroke& stroke : buildGeneratedMouthStrokes(style, values, look, frame)) {
        const QPainterPath path = strokePath(stroke);
        if (stroke.filled)
            painter.fillPath(path, stroke.fillGradient->firstColor());
        // Width 0 has to be skipped, because QPen would draw it as a one-pixel line.
        if (stroke.thickness > 0.0 && stroke.color.alpha() > 0)
            painter.strokePath(
                path, QPen(stroke.color, stroke.thickness, Qt::SolidLine, Qt::RoundCap,
                           stroke.joinStyle == StrokeJoinMiter ? Qt::MiterJoin : Qt::RoundJoin));
    }
    painter.restore();
}

// A size below 1 gives a 1 × 1 image. The fill is needed because a new QImage starts with
// undefined pixels.
QImage generatedMouthImage(int style, const CartoonMouth& values, const MouthLook& look, int size) {
    QImage image(std::max(1, size), std::max(1, size), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintGeneratedMouth(painter, QRectF(image.rect()), style, values, look);
    return image;
}
