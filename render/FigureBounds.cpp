// How far a figure paints, for culling and for sizing its offscreen buffer:
// text, fills, polyfills, limbs widened by their strokes, placed images and
// drawing strokes.
#include "render/FigurePaths.h"
#include "render/FrameRenderer.h"

#include "brushes/BrushIdKinds.h"
#include "core/Hub.h"
#include "geometry/DrawingAnchors.h"
#include "geometry/DrawingSegments.h"
#include "geometry/GeometryRenderKey.h"
#include "geometry/ImageSegmentPlacement.h"
#include "geometry/SegmentOutline.h"
#include "geometry/TextFigureFont.h"
#include "geometry/Utilities.h"
#include "model/Figure.h"
#include "model/Image.h"
#include "render/CanvasRenderer.h"
#include "render/ShownImages.h"

#include <cmath>

namespace {

// A flat rectangle, such as that of a horizontal line, is not null and still counts.
void extend(QRectF& bounds, const QRectF& rect) {
    if (!rect.isNull())
        bounds |= rect;
}

Qt::PenCapStyle penCap(int capStyle) {
    if (capStyle == Segment::RoundCap)
        return Qt::RoundCap;
    return capStyle == Segment::SquareCap ? Qt::SquareCap : Qt::FlatCap;
}

// Qt applies the last step of a transform first, so the text turns about its own origin and then
// moves to the figure's location. The figure's scale enters here only through the stroke width;
// the glyphs' size is whatever textFigureFont() gives.
QRectF textBounds(const Figure& figure) {
    const double s = figure.scale;
    QPainterPath path;
    path.addText(QPointF(0, 0), textFigureFont(figure), figure.text());
    QTransform placement;
    placement.translate(figure.location.x(), figure.location.y());
    placement.rotate(figure.rotation);
    path = placement.map(path);
    QRectF bounds = path.boundingRect();
    if (figure.strokeText())
        extend(bounds, strokedPathBounds(path, figure.textStrokeWidth() * s, Qt::RoundCap));
    return bounds;
}

} // namespace

QRectF FrameRenderer::figureBounds(const Figure& figure, bool useOffscreenLists) const {
    const double s = figure.scale;
    // Starts as a unit square at the figure's location, so even a figure that paints nothing has
    // bounds that are not empty.
    QRectF bounds(figure.location, QSizeF(1, 1));
    if (figure.segments.empty() && !figure.text().isEmpty())
        extend(bounds, textBounds(figure));
    if (figure.filled) {
        // An empty fill path has a null rectangle and adds nothing.
        const QPainterPath& fill =
            figure.cachedOutlineValid ? figure.cachedOutline : figure.fillUnionPath;
        if (!fill.isEmpty())
            extend(bounds, fill.boundingRect());
    }
    for (const Polyfill& polyfill : figure.polyfills) {
        extend(bounds, polyfill.outline.boundingRect());
        if (polyfill.strokePath)
            extend(bounds,
                   strokedPathBounds(polyfill.outline, polyfill.strokeWidth * s, Qt::RoundCap));
    }
    if (figureHasDrawingStrokes(figure)) {
        for (const Segment& segment : figure.segments) {
            if (!segment.drawingStrokes.empty())
                extend(bounds, drawingSegmentWorldBounds(figure, segment));
        }
        // With drawing strokes, only the segments that hold some count, on top of the text, fill
        // and polyfills added above. The brush, image and limb cases below do not apply.
        return bounds;
    }
    Utilities& utilities = Utilities::instance();
    // A brush index other than 0 takes the limbs' extent from their brushed outlines. The text
    // stroke widens those outlines except with stamp brushes, where the width stays 0.
    if (figure.brush->brushIndex != 0) {
        // Limbs painted with the figure brush.
        const double w = !isStampBrushId(figure.brush->brushIndex) && figure.strokeText()
                             ? figure.textStrokeWidth() * s
                             : 0.0;
        for (const Segment& segment : figure.segments) {
            if (!isPlainLimbSegment(figure, segment, &utilities))
                continue;
            const QPainterPath path = segmentOutlinePath(
                figure, segment, figure.brush, figure.drawingStrokeSmoothing, &utilities, 0.0);
            extend(bounds, growPathByStroke(path, w).boundingRect());
        }
        // Returns before the loop below, so image segments get no picture bounds here when a
        // figure brush is set.
        return bounds;
    }
    // Zero without a text stroke, so it can be added to the limb width in either case.
    const double t = figure.strokeText() ? figure.textStrokeWidth() * s : 0.0;
    for (const Segment& segment : figure.segments) {
        // An id of -1 marks a segment without an image group; any other id is measured by its
        // picture and not as a limb.
        if (segment.imageGroupId != -1) {
            extend(bounds, imageSegmentBounds(figure, segment, useOffscreenLists));
            continue;
        }
        if (segment.polyfillPlaceholder)
            continue;
        // The full stroke width, not half of it. Figure thickness 4, segment thickness 1.5, scale
        // 2 and a text stroke of 3 give 4 * 1.5 * 2 + 3 * 2 = 18.
        const double l = figure.thickness * segment.thickness * s + t;
        if (segment.type == Segment::Ellipse) {
            // The ellipse is placed before it is stroked, so the placement's transform does not
            // stretch the stroke width.
            const QPainterPath path = segment.shape->placement().map(segment.shape->path);
            extend(bounds, path.boundingRect());
            extend(bounds, strokedPathBounds(path, l, Qt::RoundCap));
            continue;
        }
        const QPainterPath& path = segment.shape->path;
        if (path.isEmpty())
            continue;
        extend(bounds, path.boundingRect());
        // Square caps reach past a limb's ends and flat ones do not, so the bounds use the
        // segment's own cap.
        const Qt::PenCapStyle cap = penCap(segment.capStyle);
        // A limb shaped with a centre line is drawn by filling its outline,
        // straight or bent, so only the text stroke grows it.
        if (!segment.shape->centerLine.isEmpty()) {
            if (figure.strokeText())
                extend(bounds, strokedPathBounds(path, t, cap));
        } else {
            // Without a centre line the path itself is stroked, so the limb's whole width counts,
            // text stroke included.
            extend(bounds, strokedPathBounds(path, l, cap));
        }
    }
    return bounds;
}

// Finds the picture a segment shows in the current view and clip. The renderer's offscreen lists
// are passed on only when asked for; otherwise the lookup gets a null pointer.
Image* FrameRenderer::imageSegmentImage(const Figure& figure, const Segment& segment,
                                        bool useOffscreenLists) const {
    const ImageLists lists{offscreenImages, offscreenImageGroups};
    return shownSegmentImage(hub, frameView, renderer.groupPasses.clipContext, figure, segment,
                             useOffscreenLists ? &lists : nullptr);
}

QRectF FrameRenderer::imageSegmentBounds(const Figure& figure, const Segment& segment,
                                         bool useOffscreenLists) const {
    // A cleared picture keeps its size: the bounds need not wait for the clear.
    Image* image = imageSegmentImage(figure, segment, useOffscreenLists);
    // The null rectangle is dropped by extend(), so a segment with no picture to show leaves the
    // figure's bounds as they were.
    if (!image || image->pixmap.isNull())
        return {};
    // Only the picture's size is needed, set between the segment's start and end.
    return imageSegmentPictureBounds(segment, image->pixmap.size(), segment.shape->start,
                                     segment.shape->end);
}
