// A figure's own text and its filled outline.
#include "render/FrameRenderer.h"

#include "brushes/FillPaintPainting.h"
#include "geometry/DrawingSegments.h"
#include "geometry/TextFigureFont.h"
#include "model/Figure.h"
#include "model/FillPaintData.h"
#include "render/CanvasRenderer.h"
#include "render/FigurePaths.h"
#include "render/SegmentStrokes.h"
#include "render/WarpedPaths.h"

#include <QPainter>

// Text is placed by moving and turning the painter to the figure, then drawn from the origin, with
// the scale already in the font. A tint pass needs one flat colour and draws glyphs directly;
// otherwise the glyphs become a path, so that a gradient can span their bounds and a stroke can
// run around them. The fill below goes through the GL route first where it may, and through the
// painter otherwise.
void FrameRenderer::drawFigureText(QPainter& painter, const Figure& figure, double effectiveScale,
                                   bool tintPass) {
    const QFont font = textFigureFont(figure, effectiveScale);
    painter.save();
    painter.translate(figure.location);
    painter.rotate(figure.rotation);
    if (tintPass) {
        painter.setFont(font);
        painter.setPen(onionKeepsColours ? figure.effectiveColor() : onionTint);
        painter.drawText(QPointF(0, 0), figure.text());
    } else {
        QPainterPath path;
        path.addText(QPointF(0, 0), font, figure.text());
        // With the default odd-even rule, glyph contours that overlap would cut holes in each
        // other.
        path.setFillRule(Qt::WindingFill);
        const QRectF bounds = path.boundingRect();
        if (figure.strokeText()) {
            const QBrush strokeBrush = figure.textStrokePaint->stops.empty()
                                           ? QBrush(figure.textStrokePaint->firstColor())
                                           : figure.textStrokePaint->toBrush(bounds);
            // The width is truncated to whole units, 2.5 × 1.5 = 3.75 becoming 3. Stroking comes
            // before filling, so the fill covers the inner half of the stroke.
            painter.strokePath(path, QPen(strokeBrush, int(figure.textStrokeWidth() * figure.scale),
                                          Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        }
        painter.fillPath(path, figure.gradient.stops.empty() ? QBrush(figure.effectiveColor())
                                                             : figure.gradient.toBrush(bounds));
    }
    painter.restore();
}

void FrameRenderer::drawFigureFill(QPainter& painter, const Figure& figure) {
    const bool drawing = figureHasDrawingStrokes(figure);
    QPainterPath path = figure.cachedOutlineValid ? figure.cachedOutline : figure.fillUnionPath;
    if (path.isEmpty())
        return;
    if (renderer.groupWarp.active) {
        // Figures with drawing strokes are mapped with coarse steps, and only the finely mapped
        // path is padded.
        const bool coarse = drawing || coarseWarpSteps();
        path = mapGroupWarpFilledPath(renderer.groupWarp, path, coarse, 0);
        if (!coarse)
            path = padFillPath(path);
    }
    FillPaintData fill = figure.fillPaint();
    // A paint without stops becomes a single-colour one before the alpha cap, so plain colours are
    // capped too.
    if (fill.paint.stops.empty())
        fill.paint = GradientData::fromColor(figure.effectiveFillColor());
    if (translucentFigures)
        capPaintAlpha(fill.paint);
    QRectF bounds = path.boundingRect();
    // A path that is flat in one direction has no area to span, so its control points supply the
    // bounds.
    if (!bounds.isValid() || bounds.isEmpty())
        bounds = path.controlPointRect();
    painter.setPen(QPen(Qt::black, 0));
    if (!drawing && renderer.painterTargets().canUseGL(painter) &&
        renderer.fillFigurePathGL(painter, figure, path, fill, bounds)) {
        renderer.endNativePaintingIfActive(painter);
        return;
    }
    path.setFillRule(Qt::WindingFill);
    paintFillPath(fill, painter, path, bounds);
}
