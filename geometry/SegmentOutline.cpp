/*
 * Turns a limb or ellipse segment into ink. Both entry points take the centre path and base width
 * from limbCentre, sample them into a chain, smooth the widths and then apply the brush profile or
 * taper. One returns the filled outline of that chain, the other the chain itself. An empty centre
 * path means there is nothing to draw.
 */
#include "geometry/SegmentOutline.h"
#include "geometry/LivelyInk.h"
#include "geometry/SegmentGeometry.h"

#include "geometry/ChainWidths.h"
#include "geometry/LimbPath.h"
#include "geometry/SampleChainOutline.h"
#include "geometry/Utilities.h"
#include "model/BrushId.h"
#include "model/Figure.h"
#include "model/StrokeBrushSettings.h"

#include <QPainterPathStroker>

#include <algorithm>
#include <cmath>

namespace {

} // namespace

Qt::PenCapStyle segmentPenCap(const Segment& segment) {
    switch (segment.capStyle) {
    case Segment::SquareCap:
        return Qt::SquareCap;
    case Segment::FlatCap:
        return Qt::FlatCap;
    default:
        return Qt::RoundCap;
    }
}

void applyBrushWidthProfile(SampleChain& chain, const StrokeBrushSettings& brush,
                            const Segment& segment, bool closed) {
    const int index = brush.brushIndex;
    if (index == BrushId::LivelyInk) {
        jitterChainWidths(chain, builtinWidthJitterAmount(brush),
                          jitterSpacingSamples(builtinWidthJitterSpacing(brush)),
                          std::uint32_t(segment.id));
        // A brush with its own profile returns early, so the segment's taper is never multiplied
        // on top of it.
        return;
    }
    if (index >= 50 && index <= 99) {
        applyTaperBrushProfile(chain, taperEndWidth(index), 0.15);
        return;
    }
    // Two samples are the least an open chain can have here: with one, n - 1 would be zero in the
    // division below.
    if (!segment.hasTaper() || chain.size() < 2)
        return;
    const double n = double(chain.size());
    for (size_t i = 0; i < chain.size(); ++i) {
        // A closed chain's last sample is followed by its first, so it stops short of 1: four
        // samples get 0, 0.25, 0.5 and 0.75. Open, they get 0, 1/3, 2/3 and 1.
        const double q = closed ? double(i) / n : double(i) / (n - 1);
        chain[i].width *= taperProfileAt(segment, q);
    }
}

namespace {

// A limb's centre path with the ink width it is sampled at.
struct LimbCentre {
    QPainterPath path;
    double width = 0.0;
    double smoothing = 0.0;
    bool closed = false;
};

LimbCentre limbCentre(const Figure& figure, const Segment& segment, double smoothingPercent,
                      Utilities* utilities, double fallbackWidth) {
    LimbCentre centre;
    centre.width = figure.thickness * figure.scale * segment.thickness;
    // Written as a negated test so that a NaN width also takes the fallback or the empty result.
    if (!(centre.width > 0)) {
        if (!(fallbackWidth > 0))
            return centre;
        centre.width = fallbackWidth;
    }
    centre.smoothing = std::clamp(smoothingPercent / 100, 0.0, 1.0);
    centre.closed = segment.type == Segment::Ellipse;
    Utilities& u = utilities ? *utilities : Utilities::instance();
    if (centre.closed) {
        const SegmentShape shape = u.shapeSegmentPath(figure, segment);
        centre.path = shape.placement().map(shape.path);
    } else {
        centre.path = segmentLimbPath(figure, segment, &u);
    }
    return centre;
}

} // namespace

QPainterPath segmentOutlinePath(const Figure& figure, const Segment& segment,
                                const StrokeBrushSettings& brush, double smoothingPercent,
                                Utilities* utilities, double fallbackWidth) {
    const LimbCentre centre =
        limbCentre(figure, segment, smoothingPercent, utilities, fallbackWidth);
    if (centre.path.isEmpty())
        return {};
    SampleChain chain =
        samplePathToChain(centre.path, centre.width, centre.smoothing, centre.closed);
    // Too few samples to outline: the path is stroked at an even width of at least 0.5, without
    // brush profile or taper.
    if (chain.size() < (centre.closed ? 3u : 2u)) {
        QPainterPathStroker stroker;
        stroker.setWidth(std::max(centre.width, 0.5));
        stroker.setJoinStyle(Qt::RoundJoin);
        stroker.setCapStyle(segmentPenCap(segment));
        QPainterPath outline = stroker.createStroke(centre.path);
        outline.setFillRule(Qt::WindingFill);
        return outline;
    }
    // Smoothing comes before the profile; the other way round it would also work on the width
    // changes the profile has just made.
    smoothChainWidthsAndEnds(chain, centre.smoothing);
    applyBrushWidthProfile(chain, brush, segment, centre.closed);
    return sampleChainOutline(chain, centre.closed);
}

SampleChain segmentLimbChain(const Figure& figure, const Segment& segment,
                             const StrokeBrushSettings& brush, double smoothingPercent,
                             Utilities* utilities) {
    // With a fallback of 0, a limb without a positive width comes back with an empty path.
    const LimbCentre centre = limbCentre(figure, segment, smoothingPercent, utilities, 0.0);
    if (centre.path.isEmpty())
        return {};
    SampleChain chain =
        samplePathToChain(centre.path, centre.width, centre.smoothing, centre.closed);
    // Two samples are enough here even for an ellipse, whose outline asks for three.
    if (chain.size() < 2)
        return {};
    smoothChainWidthsAndEnds(chain, centre.smoothing);
    applyBrushWidthProfile(chain, brush, segment, centre.closed);
    return chain;
}
