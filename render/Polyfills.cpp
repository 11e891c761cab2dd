// Polyfills: filled polygons through a figure's joints, drawn at their place
// in the figure's stacking order, and the polygon the fill tool is building.
#include "render/CanvasRenderer.h"
#include "render/FrameRenderer.h"
#include "render/FrameView.h"

#include "core/Hub.h"
#include "core/ToolService.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/figures/SelectionService.h"
#include "geometry/FigureOutline.h"
#include "geometry/Utilities.h"
#include "model/Figure.h"
#include "render/FigurePaths.h"
#include "render/RenderCacheKeys.h"
#include "render/WarpedPaths.h"

#include <QPainter>

// Works in two ways. With preview set it ignores index, collects the corners of the polygon being
// built and fills it in cyan; otherwise it paints the figure's polyfill at index, and an index out
// of range draws nothing.
void FrameRenderer::drawPolyfills(QPainter& painter, Figure& figure, bool tintPass, int index,
                                  bool preview) {
    const bool fillTool = hub->tools().activeTool == ToolId::Fill;
    const Utilities& utilities = Utilities::instance();
    if (preview) {
        if (hub->selection().selectedFigureIds.empty())
            return;
        if (!tintPass && fillTool) {
            bool first = true;
            for (int id : hub->canvasInput().polyfills().fillPoints) {
                // An id of -1 stands for the figure's own location. An id that no segment has is
                // skipped before first is cleared, so the first corner that resolves is the one
                // kept apart as the starting point.
                QPointF corner = figure.location;
                if (id != -1) {
                    const int at = figure.segmentIndex(id);
                    if (at < 0)
                        continue;
                    corner = utilities.segmentPosition(figure, figure.segments[std::size_t(at)]);
                }
                (first ? handleLists.pendingPolyfillFirstPoint : handleLists.fillPoints)
                    .push_back(corner);
                first = false;
            }
        }
        if (hub->canvasInput().polyfills().fillPoints.size() >= 2)
            painter.fillPath(
                figureOutlinePath(figure, hub->canvasInput().polyfills().fillPoints, utilities),
                QBrush(Qt::cyan));
        return;
    }
    if (index < 0 || index >= int(figure.polyfills.size()))
        return;
    const Polyfill& polyfill = figure.polyfills[std::size_t(index)];
    QColor colour = tintPass && !onionKeepsColours ? onionTint : polyfill.effectiveColor();
    const int figureAlpha = figure.effectiveColor().alpha();
    // The figure's alpha scales the fill's: 200 under a figure alpha of 128 gives 200 * 128 / 255
    // = 100, and translucent figures halve that to 50.
    if (!frameView.figureImageRendering && figureAlpha < 255)
        colour.setAlpha(colour.alpha() * figureAlpha / 255);
    if (translucentFigures)
        colour.setAlpha(colour.alpha() / 2);
    // Markers are gathered before the return below, so a handles-only figure, or a polyfill with
    // fewer than two segments, still gets its handles.
    if (!tintPass && fillTool) {
        handleLists.polyfillMarkers.push_back(polyfill.handlePoint);
        if (polyfill.id == hub->selection().selectedPolyfill)
            handleLists.selectedPolyfillPoints.insert(handleLists.selectedPolyfillPoints.end(),
                                                      polyfill.points.begin(),
                                                      polyfill.points.end());
    }
    if (handlesOnlyFigure || polyfill.segmentIds.size() < 2)
        return;
    QPainterPath path = figureOutlinePath(figure, polyfill.segmentIds, utilities);
    if (renderer.groupWarp.active) {
        // The key names just the figure and the polyfill, so an entry must not outlive the warp or
        // the joint positions it was mapped from.
        const std::int64_t key = clipOutlineKey(figure.id, polyfill.id);
        const auto cached = warpedPolyfillPathCache.constFind(key);
        if (cached != warpedPolyfillPathCache.constEnd()) {
            path = *cached;
        } else {
            const bool coarse = coarseWarpSteps();
            path = mapGroupWarpFilledPath(renderer.groupWarp, path, coarse, 0);
            if (!coarse)
                path = padFillPath(path);
            warpedPolyfillPathCache.insert(key, path);
        }
    }
    // Measured after the warp, so the fill and stroke gradients both span the shape as it is
    // drawn.
    const QRectF bounds = path.boundingRect();
    // A tint pass paints flat in the onion tint unless onion skins keep their colours.
    const bool gradient = polyfill.isGradient() && !(tintPass && !onionKeepsColours);
    const QBrush brush = gradient ? polyfill.effectiveGradient().toBrush(bounds) : QBrush(colour);
    painter.fillPath(path, brush);
    // A hairline of the same paint closes antialiasing seams between neighbours.
    QPen seam(brush, 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    // A cosmetic pen keeps its width in device pixels, so the seam does not grow with the
    // painter's scale.
    seam.setCosmetic(true);
    painter.strokePath(path, seam);
    if (polyfill.strokePath)
        painter.strokePath(path, QPen(polyfill.effectiveStrokeGradient().toBrush(bounds),
                                      polyfill.strokeWidth * figure.scale, Qt::SolidLine,
                                      Qt::RoundCap, Qt::RoundJoin));
}
