#include "geometry/SegmentOutline.h"

#include "geometry/ChainWidths.h"
#include "geometry/LimbPath.h"
#include "geometry/SampleChainOutline.h"
#include "geometry/Utilities.h"
#include "model/Figure.h"
#include "model/StrokeBrushSettings.h"

#include <QPainterPathStroker>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kLivelyInk = 52;

Qt::PenCapStyle capOf(const Segment& segment) {
    switch (segment.capStyle) {
    case Segment::SquareCap:
        return Qt::SquareCap;
    case Segment::FlatCap:
        return Qt::FlatCap;
    default:
        return Qt::RoundCap;
    }
}

} // namespace

void applyBrushWidthProfile(SampleChain& chain, const StrokeBrushSettings& brush,
                            const Segment& segment, bool closed) {
    const int index = brush.brushIndex;
    if (index == kLivelyInk) {
        jitterChainWidths(chain, brush.effectiveWidthJitterAmount(),
                          jitterSpacingSamples(brush.effectiveWidthJitterSpacing()),
                          std::uint32_t(segment.id));
        return;
    }
    if (index >= 50 && index <= 99) {
        applyTaperBrushProfile(chain, taperEndWidth(index), 0.15);
        return;
    }
    if (!segment.hasTaper() || chain.size() < 2)
        return;
    const double n = double(chain.size());
    for (size_t i = 0; i < chain.size(); ++i) {
        const double q = closed ? double(i) / n : double(i) / (n - 1);
        chain[i].width *= segment.taperProfileAt(q);
    }
}

QPainterPath segmentOutlinePath(const Figure& figure, const Segment& segment,
                                const StrokeBrushSettings& brush, double smoothingPercent,
                                Utilities* utilities, double fallbackWidth) {
    double w = figure.thickness * figure.scale * segment.thickness;
    if (!(w > 0)) {
        if (!(fallbackWidth > 0))
            return {};
        w = fallbackWidth;
    }
    const double s = std::clamp(smoothingPercent / 100, 0.0, 1.0);
    const bool closed = segment.type == Segment::Ellipse;
    Utilities& u = utilities ? *utilities : Utilities::instance();

    QPainterPath centre;
    if (closed) {
        const SegmentShape shape = u.shapeSegmentPath(figure, segment);
        centre = shape.placement().map(shape.path);
    } else {
        centre = segmentLimbPath(figure, segment, &u);
    }
    if (centre.isEmpty())
        return {};

    SampleChain chain = samplePathToChain(centre, w, s, closed);
    if (chain.size() < (closed ? 3u : 2u)) {
        QPainterPathStroker stroker;
        stroker.setWidth(std::max(w, 0.5));
        stroker.setJoinStyle(Qt::RoundJoin);
        stroker.setCapStyle(capOf(segment));
        QPainterPath outline = stroker.createStroke(centre);
        outline.setFillRule(Qt::WindingFill);
        return outline;
    }
    smoothChainWidthsAndEnds(chain, s);
    applyBrushWidthProfile(chain, brush, segment, closed);
    return sampleChainOutline(chain, closed);
}
