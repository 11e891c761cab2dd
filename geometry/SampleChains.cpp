// Sample chains of drawing strokes.
#include "geometry/LivelyInk.h"
#include "geometry/SampleChains.h"

#include "geometry/ChainWidths.h"
#include "geometry/DrawingAnchors.h"
#include "geometry/DrawingSegments.h"
#include "geometry/RenderThickness.h"
#include "geometry/ThickCubicGeometry.h"
#include "geometry/Utilities.h"
#include "model/BrushId.h"
#include "model/Figure.h"
#include "model/StrokeBrushSettings.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace {

// What QPainterPath::pointAtPercent gives on the path of one cubic of that
// length, without measuring the path again for every point as it does: the
// percent is the cubic's parameter.
QPointF pointAtPercentOfCubic(const ThickCubic& c, double length, double percent) {
    // The length cancels except for rounding, but it must be above 0: a zero length would give 0 /
    // 0. appendSamples evaluates such pieces directly instead.
    return cubicPathPointAt(c, std::clamp(length * percent / length, 0.0, 1.0));
}

double distanceOf(const StrokeSample& s, const QPointF& p) {
    return std::hypot(s.x - p.x(), s.y - p.y());
}

double squaredDistance(const QPointF& a, const QPointF& b) {
    const QPointF d = a - b;
    return d.x() * d.x() + d.y() * d.y();
}

// Controls at the thirds make the parameter the arc length.
bool uniformStraight(const ThickCubic& c) {
    const QPointF chord = c.p3 - c.p0;
    // The limit is on squared distances, so each control may stray by 1e-4 of the chord, and by at
    // least 1e-4 px. A 300 px chord allows 0.03 px. A piece with all four points in one place
    // passes too.
    const double r = std::max(1e-8 * squaredDistance(c.p3, c.p0), 1e-8);
    return squaredDistance(c.cp1, c.p0 + chord / 3) <= r &&
           squaredDistance(c.cp2, c.p0 + 2 * chord / 3) <= r;
}

// The pressure ramps evenly from one end to the other.
bool evenPressure(const ThickCubic& c) {
    // Pressures from 0.4 to 1.0 need 0.6 and 0.8 at the controls.
    const double step = (c.pressure1 - c.pressure0) / 3;
    return std::abs(c.pressureCp1 - (c.pressure0 + step)) <= 1e-9 &&
           std::abs(c.pressureCp2 - (c.pressure0 + 2 * step)) <= 1e-9;
}

// The width profile a brush gives each chain of a stroke.
struct BrushWidthProfile {
    bool taper = false;
    // Width factor at both ends of a chain; the middle keeps its full width.
    double endFactor = 1.0;
    bool jitter = false;
    double amount = 0.0;
    std::uint32_t spacing = 0;
    // Comes from the stroke id with a fixed hash seed, so redrawing the same stroke gives the same
    // jitter instead of a shimmer.
    std::uint32_t seed = 0;

    // The jitter's spacing counts samples, so coarser samples take fewer.
    BrushWidthProfile(const StrokeBrushSettings& brush, const QString& strokeId,
                      double detail = 1.0)
        : seed(std::uint32_t(qHash(strokeId, 0))) {
        // Taper and jitter exclude each other, and a brush outside both cases leaves the widths as
        // they are.
        const int index = brush.brushIndex;
        if (index == BrushId::LivelyInk) {
            jitter = true;
            amount = builtinWidthJitterAmount(brush);
            spacing = jitterSpacingSamples(builtinWidthJitterSpacing(brush) * detail);
        } else if (index >= 50 && index <= 99) {
            taper = true;
            endFactor = taperEndWidth(index);
        }
    }

    void apply(SampleChain& chain) const {
        if (taper) {
            // Needs at least 2 samples, since a single one would divide by zero; flush sees to
            // that. With an end factor of 0.3, five samples get the factors 0.3, 0.65, 1, 0.65 and
            // 0.3.
            const double last = double(chain.size() - 1);
            for (size_t i = 0; i < chain.size(); ++i) {
                const double q = double(i) / last;
                chain[i].width *= 1 + (endFactor - 1) * std::fabs(1 - 2 * q);
            }
        } else if (jitter) {
            jitterChainWidths(chain, amount, spacing, seed);
        }
    }
};

// The working chain of a sampler and what flushing it does.
struct ChainCollector {
    ChainCollector(std::vector<SampleChain>& out, double smoothing,
                   const BrushWidthProfile& profile, double detail = 1.0)
        : out(out)
        , smoothing(smoothing)
        , detail(detail)
        , profile(profile) {}

    // Finished chains are added to the caller's vector, which must outlive the collector.
    std::vector<SampleChain>& out;
    double smoothing;
    double detail;
    BrushWidthProfile profile;
    bool minWidthEnabled = false;
    // Applied only when enabled, as a floor on the finished widths.
    double minWidth = 0.5;
    // When set, flush marks the stroke's chains closed without comparing their ends.
    bool strokeClosed = false;
    // This and the origins are optional outputs that gain one entry for each chain added to out,
    // so the indexes match when they all start out empty.
    std::vector<bool>* closedFlags = nullptr;
    std::vector<std::vector<SampleOrigin>>* origins = nullptr;

    SampleChain chain;
    // Filled only when origins are asked for; then each entry tells which cubic, and which
    // parameter on it, the sample at the same index came from.
    std::vector<SampleOrigin> chainOrigins;
    // Scratch space for the parameters of the piece being appended.
    std::vector<double> ts;

    // Whether the start point lies beyond the gap limit from the chain's end.
    bool gapBefore(const QPointF& start, double startWidth) const {
        // At smoothing 0.5 and a start width of 20 the limit is 7.4 px; thin ink still gets 1.5
        // px. An empty chain has no gap, so the first piece never causes a flush.
        return !chain.empty() && distanceOf(chain.back(), start) >
                                     std::max((0.3 * smoothing + 0.22) * startWidth, 1.5);
    }

    void append(const ThickCubic& cubic, int index, double width, const CubicSampling& how) {
        // appendSamples adds to the list, so parameters left from the previous piece would be
        // recorded twice. It reports only samples it really adds, which keeps the origins in step
        // when a shared join point is skipped.
        ts.clear();
        appendSamples(cubic, width, smoothing, chain, how, origins ? &ts : nullptr);
        if (origins)
            for (double t : ts)
                chainOrigins.push_back({index, t});
    }

    // Finishes the working chain and empties it for the next one. Call it at each gap and once
    // after the last piece, or the samples still held are lost. A chain of fewer than 2 samples is
    // dropped.
    void flush() {
        if (chain.size() >= 2) {
            // The order matters: the brush shapes widths that are already smoothed, so its jitter
            // is not smoothed away, and the floor comes last, so neither taper nor jitter can go
            // below it.
            smoothChainWidths(chain, smoothing, detail);
            profile.apply(chain);
            if (minWidthEnabled)
                for (StrokeSample& s : chain)
                    s.width = std::max(s.width, minWidth);
            if (closedFlags) {
                bool closed = strokeClosed;
                // Without the stroke's own flag, a chain counts as closed when its ends meet
                // within half the wider end width, or 1.5 px: 5 px for ends 10 wide. The final
                // widths are used, after the brush and the floor.
                if (!closed && chain.size() >= 3) {
                    const StrokeSample& a = chain.front();
                    const StrokeSample& b = chain.back();
                    closed = std::hypot(a.x - b.x, a.y - b.y) <=
                             std::max(0.5 * std::max(a.width, b.width), 1.5);
                }
                closedFlags->push_back(closed);
            }
            out.push_back(chain);
            if (origins)
                origins->push_back(chainOrigins);
        }
        chain.clear();
        chainOrigins.clear();
    }
};

// A point of a piece placed on its segment: spread across the axis and bent by
// the taper, which also scales the width unless the widths are placed already.
QPointF placeOnSegment(QPointF position, double* width, const CubicSampling& how) {
    const Segment* segment = how.segment;
    // Without a segment there is no axis to place against, and both the position and the width
    // stay as given.
    if (!segment)
        return position;
    // Any of the three means that scaling across the axis and the taper's effect on the width must
    // not be applied here again.
    const bool placed = how.inkPlaced || how.mapped || how.rawWidths;
    if (!placed && (how.localSpace || !segment->hasDrawingReferenceRect()))
        position = scalePointAcrossAxis(position, *segment, how.axis);
    if (!how.ignoreTaper && segment->hasTaper()) {
        // The factor is read after the scaling across the axis but before the bend. Swapping the
        // steps would look it up at another point. Callers that need only the position pass a null
        // width.
        if (!placed && width)
            *width *= taperFactorOnAxis(*segment, how.axis, position);
        if (how.bendByTaper)
            position = taperPointAcrossAxis(position, *segment, how.axis);
    }
    return position;
}

// Flat samples of one piece every quarter pixel of its length (at least 8 steps).
// Pieces under 32 px take the 8 steps without being measured (a drawn
// polyline is thousands of such pieces).
template <typename Visit> void sampleFlat(const ThickCubic& cubic, Visit&& visit) {
    // Takes one step for each 4 px of length, so 100 px gives 25 steps and 26 visits. Any length
    // up to 32 px comes to 8 steps anyway, so the shortcut changes no result. Steps are even in
    // the parameter, and both ends are visited, so a joint between two pieces is visited twice.
    const int n = cubicShorterThan(cubic, 31.5)
                      ? 8
                      : std::max(int(std::ceil(0.25 * cubicPath(cubic).length())), 8);
    for (int i = 0; i <= n; ++i) {
        const double u = double(i) / n;
        visit(cubicPathPointAt(cubic, u), cubic.pressureAt(u));
    }
}

} // namespace

// Adds the piece's samples to the end of the chain without clearing it, so consecutive pieces grow
// into one chain. The parameter list, when given, gets one entry for each sample added.
void appendSamples(const ThickCubic& cubic, double baseWidth, double smoothing,
                   std::vector<StrokeSample>& chain, const CubicSampling& how,
                   std::vector<double>* ts) {
    // A straight piece at an even pace is sampled by evaluation without
    // measuring along a path (drawn polylines are made of thousands of them).
    const bool straight = uniformStraight(cubic);
    const QPointF chord = cubic.p3 - cubic.p0;
    double length = std::hypot(chord.x(), chord.y());
    if (!straight && how.detail < 1) {
        // The length only picks a count at a spacing of several pixels: the
        // mean of the chord and the control polygon, which bound it, will do.
        length = 0.5 * (length + cubicControlPolygonLength(cubic));
    } else if (!straight) {
        // Only curved pieces at full detail or above pay for measuring a real path.
        const QPainterPath path = cubicPath(cubic);
        if (path.isEmpty())
            return;
        length = path.length();
    }
    // Positions by Bezier evaluation for a straight piece and for a point,
    // which has no length to measure along.
    const bool evaluate = straight || length <= 0;
    // With fastStraight a straight piece is given by its two ends alone.
    int count = 1;
    if (!(how.fastStraight && straight)) {
        // Spacing and the fewest samples a piece takes are in device pixels,
        // with four steps at least for a piece's S-bend at any size.
        const double spacing = std::max(3.2 - 2 * smoothing, 0.8) / how.detail;
        // Length 100 at smoothing 0.5 takes 46 steps at full detail and 23 at detail 0.5, where
        // the spacing doubles to 4.4. The minimum falls from 8 steps to 4. A piece without length
        // takes 16 steps, so a dot still varies with its pressure.
        const double fewest = std::max(std::ceil(8 * how.detail), 4.0);
        count = length > 0 ? int(std::clamp(std::ceil(length / spacing), fewest, 196.0)) : 16;
    }
    for (int i = 0; i <= count; ++i) {
        const double u = double(i) / count;
        // This floor comes before the taper, which may still make the sample thinner.
        double width = std::max(cubic.pressureAt(u) * baseWidth, 0.25);
        // The width is passed by address because placing the point also applies the taper to it.
        const QPointF position = placeOnSegment(
            evaluate ? cubic.pointAt(u) : pointAtPercentOfCubic(cubic, length, u), &width, how);
        // The join with the previous piece, compared where the chain holds it.
        if (i == 0 && !chain.empty() && distanceOf(chain.back(), position) < 0.001)
            continue;
        chain.push_back({position.x(), position.y(), width});
        if (ts)
            ts->push_back(u);
    }
}

// Splits one stroke into chains: pieces are appended in order, and a gap wider than the limit
// starts a new chain. Widths are the base width times the pressure, then smoothed and shaped by
// the brush in flush.
std::vector<SampleChain> sampleDrawingStroke(const Figure& figure, const DrawingStroke& stroke,
                                             double smoothingPercent, const Segment* segment,
                                             const DrawingRenderOptions& options,
                                             std::vector<bool>* closedFlags,
                                             std::vector<std::vector<SampleOrigin>>* origins) {
    std::vector<SampleChain> out;
    if (stroke.cubics.empty())
        return out;
    // A percentage of 35 becomes 0.35; values outside 0 to 100 are clamped.
    const double s = std::clamp(smoothingPercent / 100, 0.0, 1.0);
    const double width = renderThickness(stroke, figure, segment, figure.scale, options);

    CubicSampling how;
    how.segment = segment;
    how.localSpace = options.localSpace;
    how.bendByTaper = options.bendByTaper;
    how.inkPlaced = options.inkPlaced;
    how.mapped = options.mapped;
    how.rawWidths = options.rawWidths;
    how.ignoreTaper = options.ignoreTaper;
    how.fastStraight = options.fastStraight;
    // The same detail goes to the sampling and to the brush, so the jitter spacing shrinks along
    // with the number of samples.
    how.detail = options.samplingDetail();
    // Without a mapping, bending finds the axis from the segment's joints.
    const bool bending = options.bendByTaper && segment && segment->hasTaper();
    // The figure is handed over only when bending outside local space needs it.
    if (segment)
        how.axis = segmentSampleAxis(*segment, options.mapping,
                                     bending && !options.localSpace ? &figure : nullptr,
                                     &Utilities::instance(), options.localSpace);

    ChainCollector collector(
        out, s,
        BrushWidthProfile(stroke.effectiveBrushSettings(figure.brush), stroke.strokeId, how.detail),
        how.detail);
    collector.minWidthEnabled = options.minWidthEnabled;
    collector.minWidth = options.minWidth;
    collector.strokeClosed = stroke.closed;
    collector.closedFlags = closedFlags;
    collector.origins = origins;
    for (size_t k = 0; k < stroke.cubics.size(); ++k) {
        const ThickCubic& cubic = stroke.cubics[k];
        const double startWidth = std::max(cubic.pressure0, 0.0) * width;
        // A piece that starts without pressure is skipped unless the minimum width would make it
        // visible. Skipping does not end the chain; the gap test at the next piece decides whether
        // the two sides are joined.
        if (startWidth <= 0 && !options.minWidthEnabled)
            continue;
        // The start is placed in the same way as the samples in the chain. Comparing the unplaced
        // point with a placed chain end would find gaps that are not there.
        if (collector.gapBefore(placeOnSegment(cubic.p0, nullptr, how), startWidth))
            collector.flush();
        collector.append(cubic, int(k), width, how);
    }
    // The last chain has no gap after it to trigger a flush.
    collector.flush();
    return out;
}

// Samples all strokes of a figure into one list of chains. Each segment falls into one of three
// cases: its ink is already placed, its strokes are mapped to world space through the anchors, or
// its own strokes are used with the figure scale.
std::vector<SampleChain> sampleFigureDrawing(const Figure& figure, double smoothingPercent,
                                             Utilities* utilities) {
    std::vector<SampleChain> out;
    if (!figureHasDrawingStrokes(figure))
        return out;
    // A null pointer selects the shared instance.
    Utilities& u = utilities ? *utilities : Utilities::instance();
    const double s = std::clamp(smoothingPercent / 100, 0.0, 1.0);
    for (const Segment& segment : figure.segments) {
        if (segment.drawingStrokes.empty())
            continue;
        bool inkPlaced = false;
        bool mapped = false;
        double widthFactor = 1.0;
        std::vector<DrawingStroke> worldStrokes;
        if (segment.hasDrawingReferenceRect()) {
            // Placed ink wins over a mapping. When the mapping is not valid, the segment falls
            // back to its own strokes with the figure scale.
            if (u.hasInkPlacement(figure, segment)) {
                inkPlaced = true;
            } else if (const DrawingAnchorMapping m =
                           computeDrawingAnchorMapping(figure, segment, &u);
                       m.valid) {
                worldStrokes = drawingStrokesInWorld(figure, segment, &u);
                // Stands in for the figure scale, which mapped strokes do not get below.
                widthFactor = segment.drawingThicknessFactor() * m.scale;
                mapped = true;
            }
        }
        // A reference, so unmapped strokes are not copied; worldStrokes lives until the end of the
        // segment's turn.
        const std::vector<DrawingStroke>& strokes = mapped ? worldStrokes : segment.drawingStrokes;
        CubicSampling how;
        how.segment = &segment;
        how.localSpace = inkPlaced;
        how.inkPlaced = inkPlaced;
        for (const DrawingStroke& stroke : strokes) {
            double width = stroke.effectiveThickness(figure.thickness);
            // With thickness 4, figure scale 2 and thickness factor 1.5, unplaced ink is 12 wide.
            // Mapped with scale 0.5 it is 4 * 0.75 = 3, and placed ink stays at 4.
            if (!inkPlaced && !mapped)
                width *= figure.scale * segment.drawingThicknessFactor();
            width *= widthFactor;
            if (width <= 0)
                continue;
            // A fresh collector for each stroke keeps a chain from running on into the next
            // stroke, however close the two lie.
            ChainCollector collector(out, s, BrushWidthProfile(figure.brush, stroke.strokeId));
            for (size_t k = 0; k < stroke.cubics.size(); ++k) {
                const ThickCubic& cubic = stroke.cubics[k];
                const double startWidth = width * std::max(cubic.pressure0, 0.0);
                if (startWidth <= 0)
                    continue;
                if (collector.gapBefore(cubic.p0, startWidth))
                    collector.flush();
                collector.append(cubic, int(k), width, how);
            }
            collector.flush();
        }
    }
    return out;
}

// Gives the stroke as one flat list of samples instead of chains: gaps between pieces are not
// marked, and neither smoothing nor the brush profile is applied. The unnamed smoothing argument
// has no effect.
std::vector<StrokeSample> drawingStrokeRenderGeometry(const Figure& figure,
                                                      const DrawingStroke& stroke, double,
                                                      const Segment* segment, Utilities* utilities,
                                                      const DrawingRenderOptions& options) {
    std::vector<StrokeSample> out;
    if (stroke.cubics.empty())
        return out;
    Utilities& u = utilities ? *utilities : Utilities::instance();
    DrawingRenderOptions o = options;
    bool bending = options.bendByTaper;
    // Declared out here because the options and the source pointer refer to this and to
    // worldStroke until the sampling is done.
    DrawingPlacement placement;
    DrawingStroke worldStroke;
    const DrawingStroke* source = &stroke;
    if (segment && segment->hasDrawingReferenceRect()) {
        placement = drawingSegmentPlacement(figure, *segment, &u);
        // Both kinds of placement turn bending off, as the position already includes the segment's
        // shape.
        if (placement.options.inkPlaced) {
            o.localSpace = true;
            o.inkPlaced = true;
            bending = false;
        } else if (placement.options.mapped && placement.mapping.valid) {
            worldStroke = mapDrawingStrokeToWorld(placement.mapping, stroke, segment);
            source = &worldStroke;
            o.mapping = &placement.mapping;
            o.mapped = true;
            o.localSpace = false;
            // Replaces any width scale the caller passed in for a mapped stroke.
            o.widthScale = 1.0;
            bending = false;
        }
    }
    // The thickness is read from the stroke as passed in, even when the points come from the
    // mapped copy.
    const double width = renderThickness(stroke, figure, segment, figure.scale, o);
    if (width <= 0)
        return out;
    const bool tapered = segment && segment->hasTaper();
    bending = bending && tapered;
    const bool taperSamples = !o.ignoreTaper && tapered;
    // Without taper sampling the axis stays at its default, and sampleAt does not read it.
    const SegmentAxis axis =
        taperSamples
            ? segmentSampleAxis(*segment, o.mapping, bending && !o.localSpace ? &figure : nullptr,
                                &u, o.localSpace)
            : SegmentAxis{};
    const bool placed = o.mapped || o.rawWidths || o.inkPlaced;
    // Turns a position and a pressure into a finished sample. The taper factor is read before the
    // point is bent, and the floor comes last, so a taper cannot thin the ink below it.
    const auto sampleAt = [&](QPointF position, double pressure) -> StrokeSample {
        double w = pressure * width;
        if (taperSamples) {
            if (!placed)
                w *= taperFactorOnAxis(*segment, axis, position);
            if (bending)
                position = taperPointAcrossAxis(position, *segment, axis);
        }
        if (o.minWidthEnabled)
            w = std::max(w, o.minWidth);
        return {position.x(), position.y(), w};
    };
    // The taper moves and widens each sample by where it lies: every sample counts.
    const bool endsOnly = o.fastStraight && !taperSamples;
    // Joined straight pieces share their end points, hence one more than the pieces; otherwise 9
    // is the count for 8 steps. Long curves take more, so this is only a starting size.
    out.reserve(endsOnly ? source->cubics.size() + 1 : 9 * source->cubics.size());
    for (const ThickCubic& cubic : source->cubics) {
        // With width 10 and a floor of 2, pressures from 0.1 to 0.5 give widths from 1 to 5. The
        // drawn width stays at 2 up to pressure 0.2 and only then grows, which two ends cannot
        // show, so such a piece is sampled in full. When both ends are on the same side of the
        // floor, the ends are enough.
        const double start = cubic.pressureAt(0);
        const double end = cubic.pressureAt(1);
        // A floor crossed between the ends bends the ramp of the widths.
        if (endsOnly && uniformStraight(cubic) && evenPressure(cubic) &&
            !(o.minWidthEnabled && (start * width < o.minWidth) != (end * width < o.minWidth))) {
            // The samples between lie on the line between the ends, their widths
            // on the ramp between theirs: the ends lead dabs along the same path.
            const StrokeSample first = sampleAt(cubic.p0, start);
            // The start is left out only when position and width both equal the last sample, so
            // three joined pieces of matching pressure give 4 samples. A jump in width keeps both.
            if (out.empty() || !(out.back() == first))
                out.push_back(first);
            out.push_back(sampleAt(cubic.p3, end));
            continue;
        }
        sampleFlat(cubic, [&](QPointF position, double pressure) {
            out.push_back(sampleAt(position, pressure));
        });
    }
    return out;
}

// Collects flat samples of all strokes in the figure, with no break between strokes or segments.
// Taper, brush profile and minimum width are not applied, so a width is just pressure times base
// width and mapping factor.
std::vector<StrokeSample> figureStrokeSamples(const Figure& figure, Utilities* utilities) {
    std::vector<StrokeSample> out;
    // Written as a negation so that a NaN scale is turned away as well as zero and negative ones.
    if (!(figure.scale > 0))
        return out;
    Utilities& u = utilities ? *utilities : Utilities::instance();
    for (const Segment& segment : figure.segments) {
        if (segment.drawingStrokes.empty())
            continue;
        const DrawingPlacement placement = drawingSegmentPlacement(figure, segment, &u);
        const bool inkPlaced = placement.options.inkPlaced;
        const bool mapped = placement.options.mapped;
        // Segments with a reference rect are sampled in world space unless their ink is already
        // placed; the others use their strokes as stored.
        const std::vector<DrawingStroke> strokes = segment.hasDrawingReferenceRect() && !inkPlaced
                                                       ? drawingStrokesInWorld(figure, segment, &u)
                                                       : segment.drawingStrokes;
        // renderThickness leaves out the segment's thickness factor for mapped ink, so it is
        // brought in here together with the mapping's scale: a scale of 0.5 and a factor of 1.5
        // multiply the widths by 0.75.
        const double mappedFactor = mapped && placement.mapping.valid && !inkPlaced
                                        ? placement.mapping.scale * segment.drawingThicknessFactor()
                                        : 1.0;
        for (const DrawingStroke& stroke : strokes) {
            const double width =
                renderThickness(stroke, figure, &segment, figure.scale, placement.options);
            if (width <= 0)
                continue;
            for (const ThickCubic& cubic : stroke.cubics)
                sampleFlat(cubic, [&](const QPointF& p, double pressure) {
                    // Samples with zero pressure are kept, with width 0.
                    out.push_back({p.x(), p.y(), pressure * width * mappedFactor});
                });
        }
    }
    return out;
}
