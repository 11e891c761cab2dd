// How far a figure and its effects reach: the bounds of the figure passes
// that render a figure alone into a picture.
#include "render/FigureEffectBounds.h"

#include "model/Figure.h"

#include <QGraphicsBlurEffect>
#include <QGraphicsDropShadowEffect>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace {

// The toolkit's own growth of a blur and a drop shadow, without drawing.
class BlurBoundsEffect : public QGraphicsBlurEffect {
public:
    // Both subclasses exist to be measured: a temporary is built with the effect's settings, asked
    // for its bounds and dropped, without being attached to an item.
    explicit BlurBoundsEffect(double radius) {
        setBlurRadius(radius);
        setBlurHints(QGraphicsBlurEffect::QualityHint);
    }
    QRectF boundsFor(const QRectF& rect) const { return boundingRectFor(rect); }
};

class DropShadowBoundsEffect : public QGraphicsDropShadowEffect {
public:
    DropShadowBoundsEffect(double radius, const QPointF& offset) {
        setBlurRadius(radius);
        setOffset(offset);
    }
    QRectF boundsFor(const QRectF& rect) const { return boundingRectFor(rect); }
};

// The result covers the rect itself together with its shifted, blurred shadow, so glow and bloom
// pass a zero offset to get even growth on all sides. A negative radius counts as zero.
QRectF shadowBounds(const QRectF& rect, double radius, const QPointF& offset) {
    return DropShadowBoundsEffect(std::max(radius, 0.0), offset).boundsFor(rect);
}

// Grows each axis by the reach's share along it, on both sides, so opposite angles give the same
// rect. A reach of 10 at 30 degrees adds about 8.66 left and right and 5 above and below.
QRectF directionalGrowth(const QRectF& rect, double reach, double angleDegrees) {
    const double a = angleDegrees * M_PI / 180.0;
    const double dx = std::abs(std::cos(a)) * reach;
    const double dy = std::abs(std::sin(a)) * reach;
    return rect.adjusted(-dx, -dy, dx, dy);
}

} // namespace

// With y pointing down a positive angle turns clockwise on screen: (1, 0) by 90 degrees becomes
// (0, 1).
QPointF turnedByDegrees(const QPointF& p, double degrees) {
    const double a = degrees * M_PI / 180.0;
    return {p.x() * std::cos(a) - p.y() * std::sin(a), p.x() * std::sin(a) + p.y() * std::cos(a)};
}

// Folds the stack in order: an effect grows the rect its predecessors already grew, as its pass in
// the chain reads their result.
QRectF figureEffectPadding(QRectF rect, const Figure& figure, double scale, bool rotated,
                           double angleDegrees) {
    const double turn = rotated ? angleDegrees : 0.0;
    for (const FigureFx& fx : figure.fxStack) {
        if (!fx.enabled || !fx.active)
            continue;
        switch (fx.kind) {
        case FigureFx::Blur: {
            const double c = scale * fx.blurRadius;
            if (!fx.blurDirectional || fx.blurZoom || fx.blurSpin)
                rect = BlurBoundsEffect(std::max(c, 0.0)).boundsFor(rect);
            else
                rect = directionalGrowth(rect, c, fx.blurAngle + turn);
            break;
        }
        case FigureFx::Glow:
            rect = shadowBounds(rect, scale * fx.glowBlurRadius, QPointF());
            break;
        case FigureFx::Outline: {
            // Position 0 grows by the full width and position 2 by half of it; other positions add
            // nothing. A width of 8 at scale 2 gives 16, 8 or 0.
            double e = 0.0;
            if (fx.outlinePosition == 0)
                e = scale * fx.outlineWidth;
            else if (fx.outlinePosition == 2)
                e = scale * fx.outlineWidth * 0.5;
            rect = rect.adjusted(-e, -e, e, e);
            break;
        }
        case FigureFx::DropShadow: {
            if (fx.dropInner)
                break;
            QPointF offset(scale * fx.dropXOffset, scale * fx.dropYOffset);
            // The offset is turned by the negated angle while blur angles add it; runFigureFxChain
            // uses the same signs, and the two must agree or the shadow is cut off.
            if (rotated)
                offset = turnedByDegrees(offset, -angleDegrees);
            // The spread widens the shape before it is blurred, so the two add up: spread 3 and
            // blur 5 at scale 2 reach 16.
            rect = shadowBounds(rect, (fx.dropSpread + fx.dropBlurRadius) * scale, offset);
            break;
        }
        case FigureFx::DirectionalBlur:
            rect = directionalGrowth(rect, scale * fx.motionBlurLength, fx.motionBlurAngle + turn);
            break;
        case FigureFx::TurbulentDisplace: {
            const double e = std::max(fx.turbAmount, 0.0) * scale;
            rect = rect.adjusted(-e, -e, e, e);
            break;
        }
        case FigureFx::Bloom:
            if (!fx.bloomLimitOverflow)
                rect = shadowBounds(rect, scale * fx.bloomRadius, QPointF());
            break;
        case FigureFx::Wave: {
            const double e = std::abs(fx.waveHeight) * scale;
            rect = rect.adjusted(-e, -e, e, e);
            break;
        }
        default:
            break;
        }
    }
    return rect;
}

bool figureHasActiveEffect(const Figure& figure) {
    return std::any_of(figure.fxStack.begin(), figure.fxStack.end(),
                       [](const FigureFx& fx) { return fx.enabled && fx.active; });
}

namespace {

// A Gaussian blur's reach: its taps, at the half or quarter resolution large
// radii run at, and the filtered reads between resolutions.
double blurReach(double radius) {
    // The cap of 256 is the one blurTexture puts on its radius. A radius of 10 gives 26, one of
    // 300 gives 272 and a negative one 16.
    return std::min(std::max(radius, 0.0), 256.0) + 16.0;
}

} // namespace

std::optional<double> effectStackReach(const std::vector<FigureFx>& stack, double scale) {
    const double s = std::abs(scale);
    // Every pass also reads its neighbours through filtering.
    constexpr double filtered = 2.0;
    // Reaches add up pass by pass: at scale 2 a blur of radius 10 gives 20 + 16 and an outline of
    // width 3 gives 6 + 2, together 44.
    double reach = 0.0;
    for (const FigureFx& fx : stack) {
        if (!fx.enabled || !fx.active)
            continue;
        switch (fx.kind) {
        case FigureFx::Blur:
            if (fx.blurSpin || fx.blurZoom)
                return std::nullopt;
            reach += blurReach(s * fx.blurRadius);
            break;
        case FigureFx::Glow:
            reach += blurReach(s * fx.glowBlurRadius);
            break;
        case FigureFx::Bloom:
            reach += blurReach(s * fx.bloomRadius);
            break;
        case FigureFx::Outline:
            // The full width is taken for every outline position, an upper bound where
            // figureEffectPadding tells them apart.
            reach += std::abs(s * fx.outlineWidth) + filtered;
            break;
        case FigureFx::DropShadow:
            // The factor for an inner shadow repeats the one the chain applies to its blur radius;
            // change both together.
            reach += std::hypot(s * fx.dropXOffset, s * fx.dropYOffset) +
                     std::abs(s * fx.dropSpread) +
                     blurReach(s * fx.dropBlurRadius * (fx.dropInner ? 1.25 : 1.0));
            break;
        case FigureFx::DirectionalBlur:
            reach += std::abs(s * fx.motionBlurLength) + filtered;
            break;
        case FigureFx::LightHighlight:
            // The rim reads one and a half rim steps of 2.2 bevel radii away.
            reach += 3.3 * std::max(s * fx.lightBevelRadius, 0.5) + filtered;
            break;
        case FigureFx::TurbulentDisplace:
            // Allows for a shift by the full amount on both axes at once, the diagonal: 10 pixels
            // become about 14.1.
            reach += std::sqrt(2.0) * std::abs(s * fx.turbAmount) + filtered;
            break;
        case FigureFx::Pixelate:
            reach += std::max(s * fx.pixelateSize, 1.0) + filtered;
            break;
        case FigureFx::Wave:
            reach += std::abs(s * fx.waveHeight) + filtered;
            break;
        case FigureFx::Energy:
            return std::nullopt;
        default:
            reach += filtered;
            break;
        }
    }
    // NaN passes through the clamps above, since comparisons with it fail, so one bad field is
    // still caught here after the sum.
    if (!std::isfinite(reach))
        return std::nullopt;
    return reach;
}
