// Outline paths of drawing strokes, wobble of sample chains, live brush
// silhouettes and the world contours of a stroke.
#include "geometry/StrokeOutlines.h"

#include "geometry/ClipperUtil.h"
#include "geometry/DrawingSegments.h"
#include "geometry/SampleChainOutline.h"
#include "geometry/SampleChains.h"
#include "geometry/StrokePolylines.h"
#include "geometry/Utilities.h"
#include "geometry/WobbleKey.h"
#include "model/Figure.h"
#include "model/StrokeBrushSettings.h"

#include <algorithm>
#include <cmath>

namespace {

// The wobble is worked out at 129 evenly spaced places per chain and interpolated between them, so
// the number of evaluations does not grow with the number of samples.
constexpr int kWobbleSteps = 128;

bool nearlyZero(const QPointF& v) {
    return std::fabs(v.x()) <= 1e-12 && std::fabs(v.y()) <= 1e-12;
}

QPainterPath emptyWindingPath() {
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    return path;
}

} // namespace

std::vector<QPointF> sampleChainNormals(const SampleChain& chain) {
    const size_t n = chain.size();
    if (n < 2)
        return {};
    const std::vector<QPointF> directions = segmentDirections(chain, false);
    std::vector<QPointF> normals(n);
    // A normal is the direction turned by a quarter, (x, y) to (-y, x). The end samples touch one
    // segment each and take its normal directly.
    normals.front() = QPointF(-directions.front().y(), directions.front().x());
    normals.back() = QPointF(-directions.back().y(), directions.back().x());
    for (size_t i = 1; i + 1 < n; ++i) {
        const QPointF& a = directions[i - 1];
        const QPointF& b = directions[i];
        // An inner sample takes the normal of the summed directions, which halves the angle at a
        // bend: (1, 0) followed by (0, 1) gives about (-0.707, 0.707).
        QPointF normal = normalizedOrZero(QPointF(-(a.y() + b.y()), a.x() + b.x()));
        // Where the chain turns straight back the two directions cancel out, so the normal of the
        // outgoing segment is used.
        if (nearlyZero(normal))
            normal = QPointF(-b.y(), b.x());
        normals[i] = normal;
    }
    return normals;
}

// Every early return leaves both the chain and normalsOut as they were.
void wobbleSampleChain(SampleChain& chain, const WobbleKey& key, int chainIndex,
                       std::vector<QPointF>* normalsOut) {
    if (!key.isActive() || chain.size() < 2)
        return;
    WobbleKey salted = key;
    // The sum is formed unsigned because it may wrap around there, while overflow in a signed
    // addition is undefined.
    salted.seed = std::int32_t(std::uint32_t(key.seed) + std::uint32_t(chainIndex));
    // Normals and lengths are both taken before any sample moves; the loop at the end changes the
    // points they are derived from.
    const std::vector<QPointF> normals = sampleChainNormals(chain);
    if (normals.size() != chain.size())
        return;
    std::vector<double> running(chain.size(), 0.0);
    for (size_t k = 1; k < chain.size(); ++k)
        running[k] =
            running[k - 1] + std::hypot(chain[k].x - chain[k - 1].x, chain[k].y - chain[k - 1].y);
    const double total = running.back();
    // This also keeps the division by total below away from zero.
    if (total < 1)
        return;
    double table[kWobbleSteps + 1];
    for (int j = 0; j <= kWobbleSteps; ++j)
        table[j] = wobbleDisplacement(double(j) / kWobbleSteps, salted, total);
    for (size_t k = 0; k < chain.size(); ++k) {
        const double f = std::clamp(running[k] / total, 0.0, 1.0);
        // The cap matters for the last sample: f = 1 gives j = 127 and r = 1, which reads
        // table[128], the last entry, and nothing beyond it.
        const int j = std::min(int(kWobbleSteps * f), kWobbleSteps - 1);
        const double r = kWobbleSteps * f - j;
        // Blends the two nearest table entries. A sample 75 along a chain of length 256 lands at
        // 37.5, so it gets the mean of entries 37 and 38.
        const double displacement = (1 - r) * table[j] + r * table[j + 1];
        chain[k].x += normals[k].x() * displacement;
        chain[k].y += normals[k].y() * displacement;
    }
    if (normalsOut)
        *normalsOut = normals;
}

void wobbleSampleChains(std::vector<SampleChain>& chains, const WobbleKey& key,
                        std::vector<std::vector<QPointF>>* normals) {
    if (normals)
        normals->assign(chains.size(), {});
    for (size_t i = 0; i < chains.size(); ++i)
        wobbleSampleChain(chains[i], key, int(i), normals ? &(*normals)[i] : nullptr);
}

QPainterPath sampleChainRibbonPath(const SampleChain& chain, const std::vector<QPointF>& normals) {
    QPainterPath path = emptyWindingPath();
    const size_t n = chain.size();
    if (n < 2 || normals.size() != n)
        return path;
    // One edge point of the band. A sample at (10, 0) with width 6 and normal (0, 1) gives (10, 3)
    // for sign 1 and (10, -3) for sign -1; a negative width counts as 0.
    auto side = [&](size_t i, double sign) {
        const double h = std::max(chain[i].width / 2, 0.0);
        return QPointF(chain[i].x, chain[i].y) + normals[i] * (sign * h);
    };
    path.moveTo(side(0, 1));
    for (size_t i = 1; i < n; ++i)
        path.lineTo(side(i, 1));
    // The way back runs from the last sample to the first, so both edges form one loop that does
    // not cross between them. The decrement sits in the test because an unsigned i could never
    // fall below 0.
    for (size_t i = n; i-- > 0;)
        path.lineTo(side(i, -1));
    path.closeSubpath();
    return path;
}

QPainterPath sampleChainsOutlinePath(const std::vector<SampleChain>& chains,
                                     const std::vector<std::vector<QPointF>>* normals,
                                     const std::vector<bool>* closedFlags, double detail) {
    QPainterPath result = emptyWindingPath();
    for (size_t i = 0; i < chains.size(); ++i) {
        // A missing or too short flag list counts as open. The flag matters only for silhouettes,
        // as a ribbon takes no notice of it.
        const bool closed = closedFlags && i < closedFlags->size() && (*closedFlags)[i];
        QPainterPath piece = normals && i < normals->size() && !(*normals)[i].empty()
                                 ? sampleChainRibbonPath(chains[i], (*normals)[i])
                                 : sampleChainOutline(chains[i], closed, detail);
        piece.setFillRule(Qt::WindingFill);
        if (!piece.isEmpty())
            result.addPath(piece);
    }
    return result;
}

namespace {

void wobbleWhenActive(WobbledStrokeChains& sampled, const WobbleKey* wobble) {
    // A null key counts as inactive. The flag decides whether wobbleNormals() hands out the
    // normals, so it has to be set along with them.
    sampled.wobbled = wobble && wobble->isActive();
    if (sampled.wobbled)
        wobbleSampleChains(sampled.chains, *wobble, &sampled.normals);
}

} // namespace

WobbledStrokeChains sampleWobbledDrawingStroke(const Figure& figure, const DrawingStroke& stroke,
                                               double smoothingPercent, const WobbleKey* wobble,
                                               const Segment* segment,
                                               const DrawingRenderOptions& options) {
    WobbledStrokeChains result;
    result.chains = sampleDrawingStroke(figure, stroke, smoothingPercent, segment, options,
                                        &result.closedFlags);
    // The wobble comes after sampling and moves samples without adding or removing chains, so
    // closedFlags still matches by index.
    wobbleWhenActive(result, wobble);
    return result;
}

QPainterPath drawingStrokeOutlinePath(const Figure& figure, const DrawingStroke& stroke,
                                      double smoothingPercent, const WobbleKey* wobble,
                                      const Segment* segment, const DrawingRenderOptions& options) {
    if (stroke.cubics.empty())
        return {};
    const WobbledStrokeChains sampled =
        sampleWobbledDrawingStroke(figure, stroke, smoothingPercent, wobble, segment, options);
    return sampleChainsOutlinePath(sampled.chains, sampled.wobbleNormals(), &sampled.closedFlags,
                                   options.samplingDetail());
}

QPainterPath figureDrawingStrokesPath(const Figure& figure, double smoothingPercent,
                                      const WobbleKey* wobble) {
    // Returns a winding-fill path here too, so the fill rule is the same with and without strokes.
    if (!figureHasDrawingStrokes(figure))
        return emptyWindingPath();
    WobbledStrokeChains sampled;
    sampled.chains = sampleFigureDrawing(figure, smoothingPercent, &Utilities::instance());
    wobbleWhenActive(sampled, wobble);
    return sampleChainsOutlinePath(sampled.chains, sampled.wobbleNormals());
}

std::optional<BlobContourSet> drawingStrokeWorldContours(const Figure& figure,
                                                         const Segment& segment,
                                                         const DrawingStroke& stroke,
                                                         const WobbleKey* wobble,
                                                         Utilities* utilities) {
    if (!utilities)
        return std::nullopt;
    auto polylines = drawingStrokeWorldPolylines(figure, segment, stroke, wobble, utilities);
    // The outer contour is checked before anything is moved out. Without it there is no region,
    // even if later polylines would be large enough.
    if (polylines.empty() || polylines.front().size() < 3)
        return std::nullopt;
    BlobContourSet region;
    region.outer = std::move(polylines.front());
    // Polylines that are too short are dropped, so a hole's index can be lower than its polyline's
    // index less one.
    for (size_t i = 1; i < polylines.size(); ++i)
        if (polylines[i].size() >= 3)
            region.holes.push_back(std::move(polylines[i]));
    return region;
}
