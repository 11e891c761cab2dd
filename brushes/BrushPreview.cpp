/*
 * Draws a sample stroke for a brush, and also hands out the same wave as points and widths.
 * strokeBrushPreviewPixmap clears a pixmap, picks a kind from the brush index and passes one
 * painter to that kind's paint function, while previewStrokeSamples picks the kind the same way
 * but returns numbers. Both routes start from previewSampleCurve with the kind's sample count.
 * Plain, textured, taper and lively ink strokes are filled as one outline from segmentsOutline;
 * stamps are placed dab by dab along the curve. The taper, lively ink and stamp width helpers
 * serve both routes, so a change to one shows in both.
 */
#include "brushes/BrushPreview.h"

#include "brushes/BrushCatalogue.h"
#include "brushes/BrushDefaults.h"
#include "brushes/BrushIdKinds.h"
#include "brushes/BrushTexturePixmaps.h"
#include "brushes/StrokeBrushSettingsFallbacks.h"
#include "geometry/ChainWidths.h"
#include "geometry/LivelyInk.h"

#include <QPainter>
#include <QPainterPathStroker>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kReferenceWidth = 18.0;
constexpr double kTexturedWidth = 15.84; // 0.88 x 18
constexpr std::uint32_t kLivelyInkSeed = 4988675;
constexpr double kPi = std::numbers::pi;

enum class PreviewKind { Plain, Textured, LivelyInk, Taper, Stamp };

// The first match wins, so a texture id or the lively ink id is settled before the range 50 to 99
// is tried. An index that no test accepts is drawn as a plain stroke.
PreviewKind previewKind(int index) {
    if (index == 0)
        return PreviewKind::Plain;
    if (isTextureBrushId(index))
        return PreviewKind::Textured;
    if (index == BrushId::LivelyInk)
        return PreviewKind::LivelyInk;
    if (index >= 50 && index <= 99)
        return PreviewKind::Taper;
    if (isStampBrushId(index))
        return PreviewKind::Stamp;
    return PreviewKind::Plain;
}

// Curve samples of each kind's preview.
int sampleCount(PreviewKind kind) {
    switch (kind) {
    case PreviewKind::Taper:
    case PreviewKind::LivelyInk:
        return 40;
    case PreviewKind::Stamp:
        return 32;
    case PreviewKind::Plain:
    case PreviewKind::Textured:
        break;
    }
    return 48;
}

// Widths along the curve, from the sine bump at that point.
double taperWidth(double sine, double endWidth) {
    return (sine * (1.0 - endWidth) + endWidth) * kReferenceWidth;
}

// The jitter is looked up by sample index k, not by distance along the curve, and the seed is
// constant, so it adds no difference between one drawing and the next.
double livelyInkWidth(double sine, std::uint64_t k, double amount, std::uint64_t period) {
    return sine * widthJitterFactor(k, amount, period, kLivelyInkSeed) * kReferenceWidth;
}

// Stamp dabs shrink towards the ends but never below 0.45.
double stampDabScale(double sine) {
    return 0.45 + 0.55 * sine;
}

QColor previewColour(const QColor& colour) {
    return colour.isValid() ? colour : QColor(30, 30, 30);
}

QPainterPath strokedSegment(const QPointF& from, const QPointF& to, double width) {
    QPainterPath segment(from);
    segment.lineTo(to);
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::FlatCap);
    return stroker.createStroke(segment);
}

// One shape for the whole curve, each segment with the width the function
// gives and a disc where it starts: flat-capped segments filled one by one
// leave a seam across the stroke at every sample and a notch on the outer
// side of every bend.
template <typename Width> QPainterPath segmentsOutline(const QList<QPointF>& points, Width width) {
    if (points.size() < 2)
        return {};
    QPainterPath outline;
    // Neighbouring segments and discs overlap. Under the default odd-even rule such overlaps could
    // come out as holes.
    outline.setFillRule(Qt::WindingFill);
    const qsizetype segments = points.size() - 1;
    for (qsizetype k = 0; k < segments; ++k) {
        const double w = width(k, segments);
        // The negated test skips a NaN width along with zero and negative ones.
        if (!(w > 0.0))
            continue;
        outline.addPath(strokedSegment(points[k], points[k + 1], w));
        outline.addEllipse(points[k], w / 2.0, w / 2.0);
    }
    return outline.simplified();
}

template <typename Width>
void paintSegments(QPainter& painter, const QColor& colour, const QList<QPointF>& points,
                   Width width) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawPath(segmentsOutline(points, width));
}

// Takes the sine at the middle of segment k, so the first and last segments keep a little width.
// With 47 segments, k = 23 gives sin(pi x 23.5 / 47) = 1, and k = 0 gives about 0.033, which is
// 0.6 of a full width of 18.
double sineAt(qsizetype k, qsizetype segments) {
    return std::sin(kPi * (double(k) + 0.5) / double(segments));
}

// Drops the fraction, so 12.7 becomes 12 and 0.5 becomes 0. Zero, negative, infinite and NaN
// spacings give 0 too, since converting the last three to an unsigned integer has no defined
// result.
std::uint64_t jitterPeriod(double spacing) {
    return spacing > 0.0 && std::isfinite(spacing) ? std::uint64_t(spacing) : 0;
}

} // namespace

// The wave keeps 6% of the width free on each side and 22% of the height above and below. A box of
// 200 x 50 gives x from 12 to 188 and y between 11 and 39; y grows downwards, so the wave rises
// first. A count of 1 gives just the starting point, and zero or less gives an empty list.
QList<QPointF> previewSampleCurve(const QSize& size, int count) {
    const double w = size.width();
    const double h = size.height();
    const double mx = 0.06 * w;
    QList<QPointF> points;
    points.reserve(std::max(count, 0));
    for (int k = 0; k < count; ++k) {
        const double a = count < 2 ? 0.0 : double(k) / double(count - 1);
        points.append(QPointF(mx + (w - 2.0 * mx) * a,
                              h / 2.0 - std::sin(2.0 * kPi * a) * (h - 2.0 * 0.22 * h) / 2.0));
    }
    return points;
}

QPainterPath previewStrokeOutline(const QList<QPointF>& points, double halfWidth) {
    return segmentsOutline(points, [halfWidth](qsizetype k, qsizetype segments) {
        return 2.0 * halfWidth * sineAt(k, segments);
    });
}

void paintPlainBrushPreview(QPainter& painter, const QColor& colour, const QSize& size) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawPath(previewStrokeOutline(previewSampleCurve(size, sampleCount(PreviewKind::Plain)),
                                          kReferenceWidth / 2.0));
}

void paintTexturedBrushPreview(QPainter& painter, const StrokeBrushSettings& settings,
                               const QColor& colour, const QSize& size) {
    // The tinted pixmap is the fill of the outline, so the stroke's shape stays that of the plain
    // preview, only narrower, and the settings decide how the tile is transformed inside it.
    QBrush brush(tintedBrushTexture(settings.brushIndex, colour));
    brush.setTransform(tileBrushTransform(settings));
    painter.setPen(Qt::NoPen);
    painter.setBrush(brush);
    painter.drawPath(previewStrokeOutline(
        previewSampleCurve(size, sampleCount(PreviewKind::Textured)), kTexturedWidth / 2.0));
}

void paintTaperBrushPreview(QPainter& painter, int brushIndex, const QColor& colour,
                            const QSize& size) {
    // The end width is a fraction of the reference width. With 0.3 the stroke runs from near 5.4
    // at its ends to 18 in the middle.
    const double e = taperEndWidth(brushIndex);
    paintSegments(
        painter, colour, previewSampleCurve(size, sampleCount(PreviewKind::Taper)),
        [e](qsizetype k, qsizetype segments) { return taperWidth(sineAt(k, segments), e); });
}

void paintLivelyInkPreview(QPainter& painter, const StrokeBrushSettings& settings,
                           const QColor& colour, const QSize& size) {
    const double amount = effectiveWidthJitterAmount(settings);
    const std::uint64_t period = jitterPeriod(effectiveWidthJitterSpacing(settings));
    paintSegments(painter, colour, previewSampleCurve(size, sampleCount(PreviewKind::LivelyInk)),
                  [amount, period](qsizetype k, qsizetype segments) {
                      return livelyInkWidth(sineAt(k, segments), std::uint64_t(k), amount, period);
                  });
}

void paintStampBrushPreview(QPainter& painter, const StrokeBrushSettings& settings,
                            const QColor& colour, const QSize& size) {
    const int index = settings.brushIndex;
    const QPixmap tip = fillMaskWithColour(stampTipPixmap(index), colour);
    const QList<QPointF> points = previewSampleCurve(size, sampleCount(PreviewKind::Stamp));
    if (points.size() < 2)
        return;
    const double spacing = effectiveSpacing(settings);
    const double sizeMultiplier = effectiveSizeMultiplier(settings);
    const double angleOffset = effectiveAngleOffset(settings);
    // The tip's height is the side of one cell. The floor of 1 keeps the divisions by h defined
    // for a null tip.
    const int h = std::max(1, tip.height());
    const double dabSize = sizeMultiplier * kReferenceWidth;
    // A floor on the step keeps a zero or negative size from looping forever.
    const double step = std::max(std::max(spacing, 0.05) * dabSize, 0.5);
    const bool followsPath = stampPreviewFollowsPath(index);
    // A multi-image stamp's tip is a strip of square cells; each dab shows one.
    const int variants = stampVariantCount(index);
    // A pixmap too narrow for its variant count is drawn whole, because cells cut from it would
    // reach past its right edge.
    const bool strip = variants > 1 && tip.width() >= variants * h;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);

    const double last = double(points.size() - 1);
    int dabCount = 0;
    const auto placeDab = [&](int k, const QPointF& start, double dx, double dy, double length,
                              double d) {
        // u is the dab's place within segment k, and f its place along the whole curve, counted in
        // segments. With 32 points, k = 16 and u = 0.5 give f = 15.5 / 31 = 0.5, where the dab has
        // its full size.
        const double u = length > 0.0 ? d / length : 0.0;
        const double f = (double(k - 1) + u) / last;
        const double v = stampDabScale(std::sin(kPi * f));
        double angle = angleOffset;
        if (followsPath)
            angle += std::atan2(dy, dx) * 180.0 / kPi;
        painter.save();
        // The dab is drawn around the origin, so it is scaled and turned about its own centre
        // before being moved to the curve. A cell 64 high with a dab size of 18 is scaled by 0.28
        // at the middle. The save and restore keep one dab's transform from adding to the next.
        painter.translate(start + QPointF(dx, dy) * u);
        painter.rotate(angle);
        painter.scale(v * dabSize / h, v * dabSize / h);
        const QPointF corner(-h / 2.0, -h / 2.0);
        if (strip)
            painter.drawPixmap(corner, tip, QRectF((dabCount % variants) * h, 0, h, h));
        else
            painter.drawPixmap(corner, tip);
        painter.restore();
        ++dabCount;
    };

    // Distance walked since the last dab, carried over the sample points so that they don't
    // disturb the spacing. With a step of 4.5 and segments 3 long, the first segment places
    // nothing, the second places a dab 1.5 in, and 1.5 is carried on. The first dab thus lies one
    // step from the start of the curve.
    double carried = 0.0;
    for (qsizetype k = 1; k < points.size(); ++k) {
        const QPointF start = points[k - 1];
        const double dx = points[k].x() - start.x();
        const double dy = points[k].y() - start.y();
        const double length = std::hypot(dx, dy);
        if (!(carried + length >= step)) {
            carried += length;
            continue;
        }
        double d = step - carried;
        placeDab(int(k), start, dx, dy, length, d);
        while (length - d >= step) {
            d += step;
            placeDab(int(k), start, dx, dy, length, d);
        }
        carried = length - d;
    }
}

QPixmap strokeBrushPreviewPixmap(const StrokeBrushSettings& settings, const QColor& colour,
                                 const QSize& size) {
    QPixmap pixmap(size);
    // An empty size gives a null pixmap, which a painter can't draw on.
    if (pixmap.isNull())
        return pixmap;
    // A new pixmap's contents are undefined until it is filled.
    pixmap.fill(Qt::transparent);
    const QColor c = previewColour(colour);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    switch (previewKind(settings.brushIndex)) {
    case PreviewKind::Plain:
        paintPlainBrushPreview(painter, c, size);
        break;
    case PreviewKind::Textured:
        paintTexturedBrushPreview(painter, settings, c, size);
        break;
    case PreviewKind::Taper:
        paintTaperBrushPreview(painter, settings.brushIndex, c, size);
        break;
    case PreviewKind::LivelyInk:
        paintLivelyInkPreview(painter, settings, c, size);
        break;
    case PreviewKind::Stamp:
        paintStampBrushPreview(painter, settings, c, size);
        break;
    }
    // The painter has to let go of the pixmap before it is handed out.
    painter.end();
    return pixmap;
}

// Widths belong to the points here, not to the middles of segments as in the painted outlines, so
// a plain stroke starts at exactly 0. Both lists have n entries, and widths[k] goes with
// points[k].
PreviewStrokeSamples previewStrokeSamples(const StrokeBrushSettings& settings, const QSize& size) {
    const int index = settings.brushIndex;
    const PreviewKind kind = previewKind(index);
    const int n = sampleCount(kind);
    PreviewStrokeSamples samples;
    samples.points = previewSampleCurve(size, n);
    samples.widths.reserve(n);
    const double e = taperEndWidth(index);
    const double amount = effectiveWidthJitterAmount(settings);
    const std::uint64_t period = jitterPeriod(effectiveWidthJitterSpacing(settings));
    for (int k = 0; k < n; ++k) {
        const double t = n > 1 ? double(k) / double(n - 1) : 0.0;
        const double sine = std::sin(kPi * t);
        double width = sine * kReferenceWidth;
        switch (kind) {
        case PreviewKind::Plain:
            break;
        case PreviewKind::Textured:
            width = sine * kTexturedWidth;
            break;
        case PreviewKind::LivelyInk:
            width = livelyInkWidth(sine, std::uint64_t(k), amount, period);
            break;
        case PreviewKind::Taper:
            width = taperWidth(sine, e);
            break;
        case PreviewKind::Stamp:
            // The ends keep 0.45 x 18 = 8.1. The brush's size multiplier, which the painted dabs
            // use, plays no part here.
            width = stampDabScale(sine) * kReferenceWidth;
            break;
        }
        samples.widths.append(width);
    }
    return samples;
}
