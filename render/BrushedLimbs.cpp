// Limbs painted with the figure's brush, and the wobble (line boil) of paths.
#include "render/BrushedLimbs.h"

#include "brushes/StrokeBrushSettingsFallbacks.h"
#include "render/FigurePaths.h"
#include "render/FrameRenderer.h"
#include "core/frames/FrameService.h"
#include "render/CanvasRenderer.h"
#include "render/FrameView.h"
#include "render/WarpedPaths.h"

#include "brushes/BrushIdKinds.h"
#include "brushes/BrushTexturePixmaps.h"
#include "core/Hub.h"
#include "geometry/GeometryRenderKey.h"
#include "geometry/SegmentOutline.h"
#include "geometry/Utilities.h"
#include "geometry/WobbleKey.h"
#include "model/Figure.h"

#include <QPainter>
#include <QPolygonF>

#include <cmath>

namespace {

// One interval per 4 units of length, held between floor and cap: with 8 and 300, a length of 20
// gives 8, 100 gives 25 and 2000 gives 300.
int wobbleSamples(double length, int cap, int floor) {
    const int n = std::min(int(std::floor(length * 0.25)), cap);
    return n <= floor ? floor : n;
}

QPointF wobbleOffset(const QPainterPath& path, double t, const WobbleKey& key, double length) {
    // Qt measures the angle counter-clockwise while y points down, so the path runs along (cos,
    // -sin) and (sin, cos) is its normal. A horizontal path, at angle 0, moves by (0, d).
    const double angle = path.angleAtPercent(t) * M_PI / 180.0;
    const double d = wobbleDisplacement(t, key, length);
    return {std::sin(angle) * d, std::cos(angle) * d};
}

} // namespace

int wobblePhase(const Figure& figure, int shownFrame) {
    // With a hold of 3, frames 0 to 2 give phase 0 and frames 3 to 5 give 1. The lower bound of 1
    // keeps a hold of 0 from dividing by zero.
    return figure.wobbleBoil ? shownFrame / std::max(1, figure.wobbleBoilHoldFrames) : 0;
}

QPainterPath wobblePath(const QPainterPath& path, double amplitude, int seed, int phase) {
    const double length = path.length();
    if (amplitude <= 0 || path.elementCount() <= 1 || length < 1)
        return path;
    const WobbleKey key{amplitude, seed, phase};
    // Below 9 samples the boil reads as a kink: 8 intervals at least.
    const int n = wobbleSamples(length, 300, 8);
    QPainterPath out;
    for (int i = 0; i <= n; ++i) {
        // Runs from 0 to 1 inclusive, so n intervals give n + 1 points and both ends of the path
        // are sampled.
        const double t = double(i) / n;
        const QPointF p = path.pointAtPercent(t) + wobbleOffset(path, t, key, length);
        i == 0 ? out.moveTo(p) : out.lineTo(p);
    }
    return out;
}

QPainterPath wobbleFillPath(const QPainterPath& outline, const QPainterPath& spine,
                            double amplitude, int seed, int phase) {
    const double length = spine.length();
    if (amplitude <= 0 || outline.elementCount() <= 1 || spine.elementCount() <= 1 || length < 1)
        return outline;
    const WobbleKey key{amplitude, seed, phase};
    const int n = wobbleSamples(length, 300, 8);
    // The spine is sampled once up front, because each outline point searches all of it: up to 601
    // x 301 distance tests a limb.
    std::vector<QPointF> points(std::size_t(n) + 1);
    std::vector<QPointF> offsets(std::size_t(n) + 1);
    for (int i = 0; i <= n; ++i) {
        const double t = double(i) / n;
        points[std::size_t(i)] = spine.pointAtPercent(t);
        offsets[std::size_t(i)] = wobbleOffset(spine, t, key, length);
    }
    const int m = wobbleSamples(outline.length(), 600, 32);
    QPolygonF polygon;
    for (int j = 0; j <= m; ++j) {
        const QPointF q = outline.pointAtPercent(double(j) / m);
        std::size_t nearest = 0;
        double best = std::numeric_limits<double>::max();
        for (std::size_t k = 0; k < points.size(); ++k) {
            const QPointF d = q - points[k];
            const double squared = d.x() * d.x() + d.y() * d.y();
            // Squared distances order the same as distances and need no root; on a tie the earlier
            // spine sample wins.
            if (squared < best) {
                best = squared;
                nearest = k;
            }
        }
        polygon.append(q + offsets[nearest]);
    }
    QPainterPath out;
    out.setFillRule(Qt::WindingFill);
    out.addPolygon(polygon);
    out.closeSubpath();
    return out;
}

// Draws the limbs as brush dabs by one of two routes: a mesh per limb, keyed by segment id, when
// limbs have their own colours, else one mesh for the whole figure under key 0. Either mesh is
// offered to the GPU first and painted with QPainter when that declines.
void FrameRenderer::drawStampedLimbs(QPainter& painter, Figure& figure, const QColor& colour,
                                     int onlySegmentId, int shownFrame) {
    const int b = figure.brush->brushIndex;
    const auto draw = [&](const InkStrokeMesh* mesh, int segmentKey) {
        if (!mesh || !mesh->hasDabs)
            return;
        if (!renderer.drawStamps(painter, *mesh, b, figure.id, segmentKey,
                                 renderer.groupWarp.active)) {
            // The GPU route can leave native painting open for further draws; it has to be closed
            // before QPainter paints.
            renderer.endNativePaintingIfActive(painter);
            paintStampMesh(painter, *mesh, b);
        }
    };
    FrameService& frames = hub->frames();
    if (frames.stampLimbsUseSegmentColour(figure)) {
        // Some limbs take their own colour: each limb has its own dabs.
        const std::uint64_t hash = geometryRenderHash(figure, &Utilities::instance());
        for (const Segment& segment : figure.segments) {
            if (onlySegmentId != -1 && segment.id != onlySegmentId)
                continue;
            if (!isPlainLimbSegment(figure, segment, &Utilities::instance()))
                continue;
            const QColor paint = segment.useSegmentColor ? segment.effectiveColor() : colour;
            draw(frames.limbStampMesh(shownFrame, frameView.drawnLayer, figure.id, segment.id,
                                      figure, segment, paint, hash),
                 segment.id);
        }
        return;
    }
    // This mesh cannot be split by limb, so a request for a single segment draws nothing here.
    if (onlySegmentId == -1)
        draw(frames.figureStampMesh(shownFrame, frameView.drawnLayer, figure.id, figure, colour),
             0);
}

// Needs a figure with a brush, whose index picks the route: 0 draws nothing, stamp brushes go to
// drawStampedLimbs (and have no outline pass), and the rest fill each limb's outline flat or with
// a tinted texture.
void FrameRenderer::drawBrushedLimbs(QPainter& painter, Figure& figure, const QColor& colour,
                                     bool outlinePass, int onlySegmentId) {
    const int b = figure.brush->brushIndex;
    if (b == 0)
        return;
    Utilities& utilities = Utilities::instance();
    const int shownFrame = frameView.drawnFrame + frameView.drawnFrameOffset;
    if (isStampBrushId(b)) {
        if (!outlinePass && hub)
            drawStampedLimbs(painter, figure, colour, onlySegmentId, shownFrame);
        return;
    }
    const double scale = groupWarpScale();
    // In an unwarped clip the outline width is divided by the size of element 4 of the clip
    // transform, so 0.5 there doubles it; the 0.0001 floor avoids a division by zero.
    const double divisor =
        renderer.groupPasses.clipContext.insideClip &&
                !renderer.groupPasses.clipContext.clipWarpActive
            ? std::max(std::abs(renderer.groupPasses.clipContext.clipTransform[4]), 0.0001)
            : 1.0;
    // Limbs wobble in exports and previews only and otherwise stay still.
    const bool wobble = figure.wobble && (renderer.exporting || frameView.previewFrameShown ||
                                          frameView.fxPreviewShown);
    const QPixmap texture = b < 0 ? QPixmap() : tintedBrushTexture(b, colour);
    painter.setPen(Qt::NoPen);
    for (const Segment& segment : figure.segments) {
        if (onlySegmentId != -1 && segment.id != onlySegmentId)
            continue;
        if (!isPlainLimbSegment(figure, segment, &utilities))
            continue;
        const QColor paint =
            !outlinePass && segment.useSegmentColor ? segment.effectiveColor() : colour;
        // The figure's rebuild baked the outline; a figure that moved since
        // (or was never built) is outlined here.
        QPainterPath path =
            segment.shape->bakedOutlineValid
                ? segment.shape->bakedOutline
                : segmentOutlinePath(figure, segment, figure.brush, figure.drawingStrokeSmoothing,
                                     &utilities, 0.0);
        // Warped before the wobble, so the wobble's displacement is not itself bent by the warp.
        if (renderer.groupWarp.active) {
            const bool coarse = coarseWarpSteps();
            path = mapGroupWarpFilledPath(renderer.groupWarp, path, coarse, coarse ? 4.0 : 2.0);
        }
        if (path.isEmpty())
            continue;
        path.setFillRule(Qt::WindingFill);
        if (wobble) {
            // The seed sets a figure's limbs apart: figure 3, segment 7 gives 3007.
            path = wobblePath(path, figure.wobbleAmplitude, figure.id * 1000 + segment.id,
                              wobblePhase(figure, shownFrame));
            // A displaced path is a new one with Qt's default odd-even rule, which would leave
            // holes where it overlaps itself.
            path.setFillRule(Qt::WindingFill);
        }
        if (outlinePass) {
            // With scale 1, figure scale 2, stroke width 3 and divisor 0.5, the width is 12.
            const double w = scale * figure.scale * figure.textStrokeWidth() / divisor;
            painter.fillPath(growPathByStroke(path, w), colour);
            continue;
        }
        // Only a limb with its own colour needs another tint; the others share the texture made
        // before the loop.
        const QPixmap tinted =
            segment.useSegmentColor && b >= 0 ? tintedBrushTexture(b, paint) : texture;
        // Negative indices have no texture, and a texture that is missing also falls back to a
        // flat fill.
        if (b < 0 || tinted.isNull()) {
            painter.fillPath(path, paint);
            continue;
        }
        QBrush textured(tinted);
        // Indices 50 to 99 skip the tile transform, so their texture keeps its own size and
        // origin.
        if (b < 50 || b >= 100)
            textured.setTransform(tileBrushTransform(*figure.brush));
        painter.fillPath(path, textured);
    }
}
