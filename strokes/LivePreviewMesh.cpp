/*
 * Turns the points captured during drawing into meshes for the live preview. Stroke and fill
 * previews dress the points as a DrawingStroke on a bare Figure and hand that to the stroke and
 * fill mesh builders. The ribbon, silhouette and loop inset builders instead start from
 * liveStrokeSamples, which gives each point its width. LiveStrokeMeshCache serves a growing
 * stroke: it keeps the mesh of the settled front part between updates and rebuilds the tail.
 */
#include "strokes/LivePreviewMesh.h"

#include "geometry/ChainWidths.h"
#include "geometry/ClipperUtil.h"
#include "geometry/DrawingRenderOptions.h"
#include "geometry/LivelyInk.h"
#include "geometry/PointMath.h"
#include "geometry/RenderThickness.h"
#include "geometry/SampleChainOutline.h"
#include "geometry/StrokeBuilding.h"
#include "geometry/StrokeOutlines.h"
#include "geometry/StrokePolylines.h"
#include "model/BrushId.h"
#include "model/DrawingStroke.h"
#include "model/Figure.h"
#include "strokes/FillMesh.h"
#include "strokes/StrokeMesh.h"

#include <algorithm>
#include <cmath>

namespace {

// Too short a vector has no reliable direction; the zero result lets insetClosedPolygon detect
// that with isNull() and borrow the neighbouring edge's direction.
QPointF unitOrZero(const QPointF& v) {
    const double length = std::hypot(v.x(), v.y());
    return length > 1e-6 ? v / length : QPointF();
}

// The normal on the interior side of a polygon of the given orientation.
QPointF inwardTurn(const QPointF& v, bool counterClockwise) {
    // An edge running along (1, 0) gets (0, 1) when counterclockwise and (0, -1) otherwise.
    return counterClockwise ? QPointF(-v.y(), v.x()) : QPointF(v.y(), -v.x());
}

// LivelyInk is kept out because liveStrokeSamples gives it jitter instead of a taper.
bool isTaperBrush(int brushIndex) {
    return brushIndex >= 50 && brushIndex <= 99 && brushIndex != BrushId::LivelyInk;
}

// A brush value read from a file may be negative, huge or NaN.
std::uint32_t blockLength(double spacing) {
    // Written as a negation so that NaN, which fails every comparison, ends up here too.
    if (!(spacing > 0))
        return 0;
    // The cap comes before the cast, as converting a double beyond the 32-bit range is undefined.
    return std::uint32_t(std::min(spacing, 4294967295.0));
}

} // namespace

void configureAsPreview(DrawingStroke& stroke, const LiveStrokeStyle& style,
                        const LiveDrawSettings& settings, double thicknessValue, bool previewFilled,
                        const QString& previewId) {
    stroke.strokeId = previewId.isEmpty() ? QString::fromLatin1(livePreviewStrokeId) : previewId;
    stroke.setColor(style.color);
    stroke.setBrushSettings(settings.brush);
    stroke.setThickness(thicknessValue);
    // The fill setters below are skipped for an unfilled preview, whatever fill paint the style
    // carries.
    if (!previewFilled)
        return;
    stroke.setFilled(true);
    stroke.setFillGradient(style.fillPaint.paint);
    stroke.setFillTexture(style.fillPaint.texture);
    stroke.setFillPaintMode(style.fillPaint.paintMode);
}

// Makes one sample per captured point: pressure times the base width, then the shaping of the
// brush. Every resulting width is at least 0.5, and fewer than two points give an empty chain.
SampleChain liveStrokeSamples(const std::vector<QPointF>& points,
                              const std::vector<double>& pressures, double width,
                              const StrokeBrushSettings& brush, bool usePressure, double scale) {
    SampleChain samples;
    const std::size_t n = points.size();
    if (n < 2)
        return samples;
    const double base = std::max(0.5, std::max(scale, 0.0) * width);
    // Pressures are matched to points by index, so a list of another length is ignored and every
    // point counts as pressure 1.
    const bool withPressure = usePressure && pressures.size() == n;
    std::vector<double> widths(n);
    for (std::size_t i = 0; i < n; ++i)
        widths[i] = (withPressure ? pressures[i] : 1.0) * base;

    samples.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        samples.push_back({points[i].x(), points[i].y(), std::max(widths[i], 0.5)});

    const int index = brush.brushIndex;
    if (isTaperBrush(index)) {
        // The mean is taken from the widths before the 0.5 floor, so a very light stroke keeps its
        // low average here.
        double mean = 0.0;
        for (double w : widths)
            mean += w;
        mean /= double(n);
        const double endWidth = taperEndWidth(index);
        // Length of each tapered end in samples: 15 percent of the chain, at least 2. A chain of
        // 20 tapers over 3 at each end. As n is at least 2, n - u below cannot wrap around.
        const std::size_t u = std::max<std::size_t>(2, std::size_t(std::lround(0.15 * double(n))));
        for (std::size_t i = 0; i < n; ++i) {
            double& r = samples[i].width;
            // Pulls each width towards the mean, which flattens pressure swings: 10 with a mean of
            // 5 becomes 7.
            r = 0.4 * r + 0.6 * mean;
            std::size_t v;
            if (i < u) {
                v = i;
            } else if (i >= n - u) {
                // Counts back from the end, so the last sample has v = 0 like the first.
                v = n - 1 - i;
            } else {
                r = std::max(r, 0.5);
                continue;
            }
            // Smoothstep from endWidth at the tip to full width, with no visible corner where the
            // taper ends. With endWidth 0.2, s = 0 gives 0.2 and s = 0.5 gives 0.5 * 0.8 + 0.2 =
            // 0.6.
            const double s = double(v) / double(u);
            const double factor = (3 - 2 * s) * s * s * (1 - endWidth) + endWidth;
            r = std::max(factor * r, 0.5);
        }
    } else if (index == BrushId::LivelyInk) {
        // The same block jitter as drawn strokes, with seed 0 and the live floor.
        jitterChainWidths(samples, builtinWidthJitterAmount(brush),
                          blockLength(builtinWidthJitterSpacing(brush)), 0);
        // Jitter runs after the first floor, so the floor has to be applied again.
        for (StrokeSample& sample : samples)
            sample.width = std::max(sample.width, 0.5);
    }
    return samples;
}

InkMesh buildLiveRibbonMesh(const std::vector<QPointF>& points,
                            const std::vector<double>& pressures, double width,
                            const StrokeBrushSettings& brush, bool usePressure, double scale) {
    InkMesh mesh;
    const SampleChain samples =
        liveStrokeSamples(points, pressures, width, brush, usePressure, scale);
    // With fewer than two samples there is no segment to cover and the mesh stays empty.
    if (samples.size() >= 2)
        ribbonMeshFromSamples(samples, mesh, nullptr, false, 0);
    return mesh;
}

namespace {

// std::clamp would pass NaN through, so any value that is not finite counts as no smoothing.
double clampedSmoothing(double percent) {
    return std::isfinite(percent) ? std::clamp(percent, 0.0, 100.0) : 0.0;
}

// A bare figure that lends the preview stroke its thickness, smoothing and brush.
Figure previewFigure(double thickness, double smoothingPercent, const StrokeBrushSettings* brush) {
    Figure figure;
    // previewStroke has already multiplied the live scale into the thickness, so the figure must
    // not scale it again.
    figure.scale = 1.0;
    figure.thickness = thickness;
    figure.drawingStrokeSmoothing = clampedSmoothing(smoothingPercent);
    // Without a brush the figure keeps its default one, as for the cubics in
    // buildCubicStrokeAndFillMeshes.
    if (brush)
        figure.brush = *brush;
    return figure;
}

// The captured polyline dressed as the preview stroke, on its own figure.
struct PreviewStroke {
    Figure figure;
    DrawingStroke stroke;
};

PreviewStroke previewStroke(const std::vector<QPointF>& points,
                            const std::vector<double>& pressures, const LiveStrokeStyle& style,
                            const LiveDrawSettings& settings, double scale, bool filled,
                            const QString& strokeId) {
    // A thickness of zero or less falls back to 2. The scale comes after that, and the floor last:
    // thickness 3 at scale 0.1 gives 0.5, not 0.3.
    const double styleThickness = style.thickness > 0 ? style.thickness : 2.0;
    const double thickness = std::max(0.5, std::max(scale, 0.0) * styleThickness);
    PreviewStroke preview{previewFigure(thickness, settings.smoothing, &settings.brush),
                          drawingStrokeFromPolyline(points, pressures)};
    configureAsPreview(preview.stroke, style, settings, thickness, filled, strokeId);
    return preview;
}

// The fill of a stroke on a bare figure: its contours at its render width.
InkMesh strokeFillMesh(const Figure& figure, const DrawingStroke& stroke, int quality) {
    const double width = renderThickness(stroke, figure, nullptr, 1.0, DrawingRenderOptions());
    // Passing false fills each contour on its own, so an inner contour is not cut out as a hole.
    return fillMeshFromContours(drawingStrokeContours(stroke, width, quality), false);
}

// The captured edges are straight: one sample at each captured point is the
// whole of them.
DrawingRenderOptions capturedEdgeOptions() {
    DrawingRenderOptions options;
    options.fastStraight = true;
    return options;
}

} // namespace

InkMesh buildLivePreviewStrokeMesh(const std::vector<QPointF>& points,
                                   const std::vector<double>& pressures,
                                   const LiveStrokeStyle& style, const LiveDrawSettings& settings,
                                   double scale, bool useSilhouette, const QString& strokeId) {
    if (points.size() < 2)
        return {};
    // Passed as unfilled because this mesh is the line alone; buildLivePreviewFillMesh makes the
    // area.
    const PreviewStroke preview =
        previewStroke(points, pressures, style, settings, scale, false, strokeId);
    return buildDrawingStrokeMesh(preview.figure, preview.stroke,
                                  preview.figure.drawingStrokeSmoothing, nullptr, nullptr,
                                  capturedEdgeOptions(), useSilhouette);
}

namespace {

// Samples this far from the chain's end are kept: beyond the widest width
// smoothing (six passes of eight samples) and the end's steadied direction, a
// new sample changes nothing. The kept samples are compared anyway.
constexpr std::size_t unsettledSegments = 64;

} // namespace

// Samples the whole stroke again on every call but reuses the triangles of the part that no longer
// changes. The returned reference is to the cache's own mesh, which the next update() or clear()
// alters.
const InkMesh& LiveStrokeMeshCache::update(const std::vector<QPointF>& points,
                                           const std::vector<double>& pressures,
                                           const LiveStrokeStyle& style,
                                           const LiveDrawSettings& settings, double scale,
                                           const QString& strokeId) {
    // Clearing here keeps the mesh of an earlier stroke from showing when a new one has just one
    // point.
    if (points.size() < 2) {
        clear();
        return m_mesh;
    }
    const PreviewStroke preview =
        previewStroke(points, pressures, style, settings, scale, false, strokeId);
    const WobbledStrokeChains sampled = sampleWobbledDrawingStroke(
        preview.figure, preview.stroke, preview.figure.drawingStrokeSmoothing, nullptr, nullptr,
        capturedEdgeOptions());
    // The kept prefix describes one open chain, so anything else cannot be continued from it.
    if (sampled.chains.size() != 1 || sampled.closedFlags.size() != 1 || sampled.closedFlags[0] ||
        sampled.chains.front().size() < 2) {
        // Gaps and loops are rare while drawing: they are meshed whole.
        clear();
        // The cache was emptied just above, so this whole mesh is never taken for a kept prefix on
        // the next call.
        m_mesh =
            buildLivePreviewStrokeMesh(points, pressures, style, settings, scale, false, strokeId);
        return m_mesh;
    }
    const SampleChain& chain = sampled.chains.front();
    // The directions near the ends are adjusted after they are computed, so the first one can
    // change even when the kept samples do not. That is why it is compared separately below.
    std::vector<QPointF> directions = segmentDirections(chain, false);
    stabilizeChainEndDirections(chain, directions);
    const std::size_t segments = directions.size();
    const int join = preview.stroke.joinStyle;

    // The kept mesh stands while the samples and directions it was made of do.
    std::size_t kept = m_keptSamples.empty() ? 0 : m_keptSamples.size() - 1;
    // The prefix is reusable if it is shorter than the new chain and its join, first direction and
    // samples are unchanged. The length test stands before std::equal because it also stops that
    // comparison from reading past the end of the chain.
    const bool reuse = kept > 0 && kept < segments && join == m_join &&
                       directions.front() == m_firstDirection &&
                       std::equal(m_keptSamples.begin(), m_keptSamples.end(), chain.begin());
    if (reuse) {
        // Cuts off the tail that the previous update appended, leaving just the settled triangles.
        m_mesh.vertices.resize(m_keptVertexFloats);
        m_mesh.indices.resize(m_keptIndices);
    } else {
        clear();
        kept = 0;
    }
    // Moves the settled border forward. With 200 segments and nothing kept, segments 0 to 136
    // settle and the last 64 form the tail. At 201 segments, one more segment settles and the tail
    // covers 137 to 201.
    if (segments > kept + unsettledSegments) {
        const std::size_t settled = segments - unsettledSegments;
        appendOpenRibbonSpan(chain, directions, kept, settled, join, m_mesh);
        // The sizes must be recorded before the tail is appended, since the next update cuts the
        // mesh back to exactly this point.
        m_keptVertexFloats = m_mesh.vertices.size();
        m_keptIndices = m_mesh.indices.size();
        // A span of settled segments has one sample more than segments, hence the + 1; update()
        // subtracts it again to get kept.
        m_keptSamples.assign(chain.begin(), chain.begin() + std::ptrdiff_t(settled) + 1);
        m_firstDirection = directions.front();
        m_join = join;
        kept = settled;
    }
    // The tail lies beyond the recorded sizes and is redone on every update.
    appendOpenRibbonSpan(chain, directions, kept, segments, join, m_mesh);
    return m_mesh;
}

// Empty m_keptSamples is what marks the cache as having nothing to reuse; the next update() then
// starts at segment 0.
void LiveStrokeMeshCache::clear() {
    m_mesh = InkMesh();
    m_keptSamples.clear();
    m_firstDirection = QPointF();
    m_keptVertexFloats = 0;
    m_keptIndices = 0;
    m_join = 0;
}

InkMesh buildLivePreviewFillMesh(const std::vector<QPointF>& points,
                                 const std::vector<double>& pressures, const LiveStrokeStyle& style,
                                 const LiveDrawSettings& settings, int quality, double scale,
                                 const QString& strokeId) {
    if (points.size() < 2)
        return {};
    // Marked as filled so that the stroke also carries the style's fill paint; the mesh itself
    // comes from the contours at the render width.
    const PreviewStroke preview =
        previewStroke(points, pressures, style, settings, scale, true, strokeId);
    return strokeFillMesh(preview.figure, preview.stroke, quality);
}

// Returns the ribbon first and the fill second. The fill is empty unless asked for, and both are
// empty without cubics.
std::pair<InkMesh, InkMesh> buildCubicStrokeAndFillMeshes(const std::vector<ThickCubic>& cubics,
                                                          double thickness, double smoothingPercent,
                                                          bool filled) {
    if (cubics.empty())
        return {};
    const Figure figure = previewFigure(thickness, smoothingPercent, nullptr);
    DrawingStroke stroke;
    stroke.cubics = cubics;
    // The cubics are treated as a closed outline, so the ribbon runs around the whole shape.
    stroke.setClosed(true);
    stroke.setThickness(thickness);
    if (filled)
        stroke.setFilled(true);
    std::pair<InkMesh, InkMesh> meshes;
    meshes.first = buildStrokeRibbonMesh(figure, stroke, figure.drawingStrokeSmoothing, nullptr,
                                         nullptr, DrawingRenderOptions());
    if (filled)
        meshes.second = strokeFillMesh(figure, stroke, FlattenFine);
    return meshes;
}

InkMesh buildLiveBrushSilhouetteMesh(const std::vector<QPointF>& points,
                                     const std::vector<double>& pressures, double width,
                                     const StrokeBrushSettings& brush, bool usePressure,
                                     double scale) {
    // The scale is applied here, as brushStrokeSilhouette samples the chain at scale 1.
    const double scaledWidth = std::max(0.5, std::max(scale, 0.0) * width);
    return meshFromBlobContourSets(brushStrokeSilhouette(points, usePressure ? &pressures : nullptr,
                                                         scaledWidth, usePressure, brush));
}

InkMesh buildLiveLoopInsetMesh(const std::vector<QPointF>& points,
                               const std::vector<double>& pressures, double width,
                               const StrokeBrushSettings& brush, bool usePressure, double scale) {
    InkMesh mesh;
    const SampleChain samples =
        liveStrokeSamples(points, pressures, width, brush, usePressure, scale);
    if (samples.size() >= 2)
        loopInsetMesh(samples, mesh);
    return mesh;
}

// Fills the loops of a scribble after pulling their borders inwards by half the line width. The
// chain is split where it crosses itself, each loop gets half widths from the original points, and
// the inset polygon is added to the mesh. Existing mesh content stays.
void loopInsetMesh(const SampleChain& samples, InkMesh& mesh) {
    std::vector<QPointF> points;
    std::vector<double> widths;
    for (const StrokeSample& sample : samples) {
        points.emplace_back(sample.x, sample.y);
        widths.push_back(sample.width);
    }
    // A polygon needs three corners, so a two-point chain gets its midpoint with the mean width: 4
    // and 8 give 6.
    if (points.size() == 2) {
        points.insert(points.begin() + 1, (points[0] + points[1]) / 2);
        widths.insert(widths.begin() + 1, (widths[0] + widths[1]) / 2);
    }
    for (const std::vector<QPointF>& loop : splitContourAtCrossings(points)) {
        if (loop.size() < 2)
            continue;
        const std::vector<double> halfWidths = loopHalfWidths(loop, points, widths);
        // insetClosedPolygon pairs corners with half widths by index, so a loop without a full set
        // is left out.
        if (halfWidths.size() != loop.size())
            continue;
        const std::vector<QPointF> polygon = insetClosedPolygon(loop, halfWidths);
        if (polygon.size() >= 3)
            triangulateSimplePolygon(polygon, mesh);
    }
}

// Finds a half width for each loop point. Points taken over from the chain use the width stored
// there; crossing points created by the split lie between samples and get a value interpolated
// along the nearest segment. Without widths the result is empty.
std::vector<double> loopHalfWidths(const std::vector<QPointF>& loop,
                                   const std::vector<QPointF>& points,
                                   const std::vector<double>& widths) {
    std::vector<double> result;
    if (widths.empty())
        return result;
    const auto half = [&widths](std::size_t k) {
        // The index is held to the last width in case there are fewer widths than points. Half
        // widths stay between 0.75 and 140, so a width of 1 gives 0.75 rather than 0.5.
        return std::clamp(widths[std::min(k, widths.size() - 1)] * 0.5, 0.75, 140.0);
    };
    result.reserve(loop.size());
    for (const QPointF& q : loop) {
        // Squared distance, so 0.25 means within half a unit. The first such point in chain order
        // is taken, not the closest.
        const auto near = std::find_if(points.begin(), points.end(), [&q](const QPointF& p) {
            return PointMath::lengthSq(p - q) <= 0.25;
        });
        if (near != points.end()) {
            result.push_back(half(std::size_t(near - points.begin())));
            continue;
        }
        std::size_t bestSegment = 0;
        double bestT = 0.0;
        // Negative means no segment measured yet. If all segments are too short to measure, the
        // first point's half width is used.
        double bestDistance = -1.0;
        for (std::size_t j = 0; j + 1 < points.size(); ++j) {
            const QPointF segment = points[j + 1] - points[j];
            const double segmentSq = PointMath::lengthSq(segment);
            // Also keeps the division by segmentSq below away from zero.
            if (segmentSq <= 1e-12)
                continue;
            const QPointF offset = q - points[j];
            const double t = std::clamp(
                (offset.x() * segment.x() + offset.y() * segment.y()) / segmentSq, 0.0, 1.0);
            // Distance to the nearest spot on the segment itself; the clamp on t keeps that spot
            // from sliding past either end.
            const double distance = PointMath::lengthSq(q - (points[j] + segment * t));
            if (bestDistance < 0 || distance < bestDistance) {
                bestDistance = distance;
                bestSegment = j;
                bestT = t;
            }
        }
        const double h0 = half(bestSegment);
        const double h1 = half(std::min(bestSegment + 1, widths.size() - 1));
        // With h0 = 2, h1 = 4 and bestT = 0.25 the half width is 2.5.
        result.push_back(h0 + bestT * (h1 - h0));
    }
    return result;
}

// Moves each corner along the bisector of its two edges towards the interior. Fewer than three
// corners, or a half width count that does not match, returns the polygon unchanged.
std::vector<QPointF> insetClosedPolygon(const std::vector<QPointF>& polygon,
                                        const std::vector<double>& halfWidths) {
    const std::size_t m = polygon.size();
    if (m < 3 || halfWidths.size() != m)
        return polygon;
    // The sign of the area decides which side is inside, so loops drawn in either direction shrink
    // rather than grow.
    const bool counterClockwise = signedArea(polygon) > 0;
    std::vector<QPointF> inset;
    inset.reserve(m);
    for (std::size_t b = 0; b < m; ++b) {
        const QPointF& p = polygon[b];
        QPointF dIn = unitOrZero(p - polygon[(b + m - 1) % m]);
        QPointF dOut = unitOrZero(polygon[(b + 1) % m] - p);
        // A repeated point makes one edge direction zero, and the other edge stands in for it. If
        // both are zero, the normal is zero too and the point stays where it is.
        if (dIn.isNull())
            dIn = dOut;
        if (dOut.isNull())
            dOut = dIn;
        const QPointF s = dIn + dOut;
        const double sLength = std::hypot(s.x(), s.y());
        // When the path doubles straight back, the two directions cancel and leave no bisector, so
        // the outgoing edge's normal is used.
        const QPointF normal = sLength > 1e-6 ? inwardTurn(s, counterClockwise) / sLength
                                              : inwardTurn(dOut, counterClockwise);
        const QPointF inTurn = inwardTurn(dIn, counterClockwise);
        // Cosine of the angle between the bisector and the edge normal. Dividing by it shifts the
        // edges themselves by w: at a right angle it is about 0.707, so w = 10 moves the corner by
        // about 14.1. The cap takes over below a cosine of 1/3.
        const double cosine = normal.x() * inTurn.x() + normal.y() * inTurn.y();
        double w = std::max(halfWidths[b], 0.0);
        // Sharp corners would shoot far out along the bisector; cap them at 3 w.
        if (cosine > 0.01)
            w = std::min(3 * w, w / cosine);
        inset.push_back(p + normal * w);
    }
    return inset;
}

// Outlines the stroke as contour sets using the same widths as the live ribbon. Null pressures
// become an empty list, which liveStrokeSamples treats as full pressure throughout, and a width of
// zero or less becomes 2.
std::vector<BlobContourSet> brushStrokeSilhouette(const std::vector<QPointF>& points,
                                                  const std::vector<double>* pressures,
                                                  double width, bool usePressure,
                                                  const StrokeBrushSettings& brush) {
    if (points.size() < 2)
        return {};
    // The live stroke's own width profile; it floors every width at 0.5.
    const SampleChain chain =
        liveStrokeSamples(points, pressures ? *pressures : std::vector<double>{},
                          width > 0 ? width : 2.0, brush, usePressure, 1.0);
    // Centre points and widths go into two lists that must stay index for index in step.
    std::vector<QPointF> centre;
    std::vector<double> widths;
    centre.reserve(chain.size());
    widths.reserve(chain.size());
    for (const StrokeSample& s : chain) {
        centre.emplace_back(s.x, s.y);
        widths.push_back(s.width);
    }
    return ClipperUtil::strokeSilhouetteFromSampleChain(centre, widths, false, 0);
}
