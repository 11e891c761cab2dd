/*
 * Gathers one rectangle around everything a segment's drawing paints. Anchors, stamp dabs, stroke
 * meshes, outlines and fills are each united into it, while the widest half thickness is tracked
 * as a margin. The margin is added once at the end, and fallback rectangles are returned without
 * it.
 */
#include "brushes/DrawingSegmentBounds.h"

#include "brushes/BrushIdKinds.h"
#include "geometry/DrawingAnchors.h"
#include "geometry/DrawingRestBounds.h"
#include "geometry/DrawingSegments.h"
#include "geometry/RenderThickness.h"
#include "geometry/SampleChains.h"
#include "geometry/StrokeOutlines.h"
#include "geometry/StrokePolylines.h"
#include "geometry/WobbleKey.h"
#include "model/DrawingStrokeAttributes.h"
#include "model/Figure.h"
#include "strokes/FillMesh.h"
#include "strokes/InkMeshBounds.h"
#include "strokes/StrokeMesh.h"

#include <algorithm>
#include <optional>

namespace {

void unite(QRectF& bounds, const QRectF& r) {
    // Empty rectangles are skipped so that they cannot stretch the result; a null bounds means
    // nothing has been gathered yet.
    if (!r.isValid() || r.isEmpty())
        return;
    bounds = bounds.isNull() ? r : bounds.united(r);
}

} // namespace

QRectF drawingSegmentBounds(const Figure& figure, const Segment& segment, const Utilities*) {
    if (segment.drawingStrokes.empty())
        return {};
    const DrawingRenderOptions options = localDrawingRenderOptions(figure, segment);
    const double smoothing = figure.drawingStrokeSmoothing;
    std::optional<WobbleKey> wobble;
    if (figure.wobble)
        wobble = wobbleKey(figure, 0, 911);
    // Points into the local optional, so it is valid only during this call; null means the figure
    // does not wobble.
    const WobbleKey* key = wobble ? &*wobble : nullptr;

    QRectF bounds;
    double margin = 0.0;
    if (segment.hasDrawingReferenceRect()) {
        const QRectF& rest = segment.inkRestBounds();
        for (const QPointF& f : {segment.imageStart(), segment.imageEnd()}) {
            // Anchors are fractions of the rest size: (0.5, 1) in a 200 x 100 rest gives (100,
            // 100), boxed from 92 to 108.
            const QPointF anchor(rest.width() * f.x(), rest.height() * f.y());
            unite(bounds, QRectF(anchor - QPointF(8, 8), QSizeF(16, 16)));
        }
        margin = 8.0;
    }
    for (const DrawingStroke& stroke : segment.drawingStrokes) {
        margin =
            std::max(margin, renderThickness(stroke, figure, &segment, figure.scale, options) / 2);
        if (isStampBrushId(stroke.effectiveBrushIndex(figure.brush))) {
            for (const SampleChain& chain :
                 sampleDrawingStroke(figure, stroke, smoothing, &segment, options))
                for (const StrokeSample& s : chain) {
                    // Each dab counts as a square around its sample, with a half side of at least
                    // 1, so a very thin sample still adds area.
                    const double half = std::max(s.width / 2, 1.0);
                    unite(bounds, QRectF(s.x - half, s.y - half, 2 * half, 2 * half));
                    margin = std::max(margin, half);
                }
            continue;
        }
        unite(bounds, meshBounds(buildDrawingStrokeMesh(figure, stroke, smoothing, key, &segment,
                                                        options, false)));
        unite(bounds, drawingStrokeOutlinePath(figure, stroke, smoothing, key, &segment, options)
                          .boundingRect());
        if (stroke.filled)
            unite(bounds,
                  meshBounds(fillMeshFromContours(
                      drawingStrokePolylines(figure, stroke, &segment, key, options, FlattenFine),
                      !stroke.holes.empty())));
    }
    const QRectF strokes = drawingStrokesBounds(figure, segment.drawingStrokes, &segment);
    unite(bounds, strokes);
    if (bounds.isNull()) {
        const QRectF& rest = segment.inkRestBounds();
        return rest.isValid() && !rest.isEmpty() ? rest : strokes;
    }
    // Growth is 8 at least: a margin of 3 gives 8, a margin of 10 gives 14.
    const double grow = std::max(margin + 4, 8.0);
    return bounds.adjusted(-grow, -grow, grow, grow).normalized();
}
