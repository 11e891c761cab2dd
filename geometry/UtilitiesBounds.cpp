// How much of the scene a figure or a segment covers: segment shapes widened
// by their strokes, drawings sampled where they are drawn, pictures and clips.
#include "geometry/Utilities.h"

#include "geometry/ClipPlacement.h"
#include "geometry/DrawingAnchors.h"
#include "geometry/DrawingSegments.h"
#include "geometry/ImageSegmentPlacement.h"
#include "geometry/InkPlacement.h"
#include "geometry/SampleChains.h"
#include "geometry/StrokeOutlines.h"
#include "geometry/TextFigureFont.h"
#include "geometry/UtilitiesHost.h"
#include "model/Figure.h"
#include "model/Frame.h"
#include "model/Group.h"
#include "model/Image.h"
#include "model/ImageGroup.h"

#include <QFontMetrics>
#include <QPainterPathStroker>
#include <QPolygonF>

#include <algorithm>
#include <optional>

namespace {

// A rectangle without width or without height does not count, so the box of a level line, 100 by
// 0, is unusable.
bool usable(const QRectF& rect) {
    return rect.isValid() && !rect.isEmpty();
}

// Unites a usable rectangle into a running one.
void unite(QRectF& running, const QRectF& rect) {
    if (!usable(rect))
        return;
    running = running.isValid() ? running.united(rect) : rect;
}

// QRectF's right is left plus width, so the second value is the negated top left corner, the shift
// that brings the rectangle to zero. At (10, 20) and 30 by 40 it is (30 - 40, 40 - 60) = (-10,
// -20).
FigureBounds boundsOf(const QRectF& rect) {
    return {rect, QPointF(rect.width() - rect.right(), rect.height() - rect.bottom())};
}

// Needs at least one cubic, as front is read at once. Later cubics start where the previous one
// ended; their own p0 is not read.
QPainterPath cubicsPath(const std::vector<ThickCubic>& cubics) {
    QPainterPath path(cubics.front().p0);
    for (const ThickCubic& cubic : cubics)
        path.cubicTo(cubic.cp1, cubic.cp2, cubic.p3);
    return path;
}

QRectF samplePointBounds(const std::vector<SampleChain>& chains) {
    QPolygonF points;
    for (const SampleChain& chain : chains)
        for (const StrokeSample& sample : chain)
            points << QPointF(sample.x, sample.y);
    return points.boundingRect();
}

// The path's bounds with its outline at that width, caps as the segment's.
QRectF strokedBounds(const QPainterPath& path, double width, int capStyle) {
    QRectF bounds = path.boundingRect();
    if (width <= 0.0)
        return bounds;
    // The stroker reaches half the width to each side. At width 10 a level line from 0 to 100
    // spans -5 to 5 in height; round or square caps also stretch it to -5 and 105, flat ones leave
    // it at 0 and 100.
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(capStyle == Segment::SquareCap ? Qt::SquareCap
                        : capStyle == Segment::FlatCap ? Qt::FlatCap
                                                       : Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    return bounds.united(stroker.createStroke(path).boundingRect());
}

} // namespace

// The picture lies on the segment's current shape, as the canvas draws it.
QRectF Utilities::imageSegmentBounds(const Figure& /*figure*/, const Segment& segment) const {
    if (!m_host || segment.imageGroupId < 0)
        return {};
    const ImageGroup* group = m_host->imageGroupById(segment.imageGroupId);
    const int imageId = group ? group->imageIdAt(std::max(segment.imageIndex, 0)) : -1;
    const Image* image = imageId >= 0 ? m_host->imageById(imageId) : nullptr;
    if (!image || image->pixmap.isNull())
        return {};
    return imageSegmentPictureBounds(segment, image->pixmap.size(), segment.shape->start,
                                     segment.shape->end);
}

QRectF Utilities::clipSegmentBounds(const Figure& figure, const Segment& segment) {
    // Clips being measured on this thread: a clip inside itself counts as nothing.
    thread_local std::vector<int> measuring;
    const Group* clip =
        m_host && segment.segGroupId != -1 ? m_host->clipById(segment.segGroupId) : nullptr;
    // figureBoundingRect comes back here for clips on inner figures, so a clip that holds itself,
    // even through others, meets its own id in the list. Without this test the recursion would not
    // end.
    if (!clip ||
        std::find(measuring.begin(), measuring.end(), segment.segGroupId) != measuring.end())
        return {};
    const ClipPlacement placement = imageSegmentTransform(figure, segment, *clip);
    if (!placement.valid)
        return {};
    QRectF content;
    measuring.push_back(segment.segGroupId);
    // Every layer and key frame counts, so the content box does not depend on which frame is
    // shown.
    for (const Layer& layer : clip->clipLayers)
        for (const auto& [number, key] : layer.frames)
            for (const Figure& inner : key.figures)
                unite(content, figureBoundingRect(inner, true).rectangle);
    // No return may stand between the push and this pop: an id left behind would make the clip
    // count as nothing in later calls on the thread.
    measuring.pop_back();
    if (!usable(content) || (content.width() <= 1 && content.height() <= 1)) {
        // A clip with next to nothing to measure gets a square of its larger dimension about its
        // origin: 200 and 120 give -100 to 100 both ways.
        const double side = std::max(clip->length, clip->width);
        if (side <= 1e-6)
            return {};
        content = QRectF(-side / 2, -side / 2, side, side);
    }
    QPolygonF corners;
    // All four corners are placed, since a turned rectangle is no longer spanned by two opposite
    // ones.
    for (const QPointF& corner :
         {content.topLeft(), content.topRight(), content.bottomRight(), content.bottomLeft()})
        corners << applyRotatedScale(placement, corner);
    const QRectF placed = corners.boundingRect();
    return placed.width() == 0.0 && placed.height() == 0.0 ? QRectF() : placed;
}

// Unites what the segment shows. Its own shape counts only for an ellipse, so a line with no ink,
// picture or clip gives an empty rectangle.
QRectF Utilities::segmentBoundingRect(const Figure& figure, const Segment& segment) {
    QRectF bounds;
    if (!segment.drawingStrokes.empty())
        unite(bounds, drawingSegmentWorldBounds(figure, segment));
    unite(bounds, imageSegmentBounds(figure, segment));
    unite(bounds, clipSegmentBounds(figure, segment));
    if (segment.type == Segment::Ellipse) {
        const SegmentShape shape = shapeSegmentPath(figure, segment);
        unite(bounds, shape.placement().map(shape.path).boundingRect());
    }
    return bounds;
}

namespace {

// The clips shown on the figure's segments, for content bounds.
QRectF shownClipBounds(Utilities& utilities, const Figure& figure) {
    QRectF bounds;
    for (const Segment& segment : figure.segments)
        if (segment.segGroupId != -1 && !utilities.isRubberFollower(figure, segment))
            unite(bounds, utilities.clipSegmentBounds(figure, segment));
    return bounds;
}

// Drawing samples widened by their ink: placed drawings where they bend
// along their spines, the others mapped into the scene. Sets placed when a
// segment's drawing rides a spine.
QRectF sampledDrawingBounds(Utilities& utilities, const Figure& figure, bool& placed) {
    QRectF bounds;
    placed = false;
    for (const Segment& segment : figure.segments) {
        if (segment.drawingStrokes.empty())
            continue;
        InkPlacement placement;
        const bool onSpine =
            segment.hasDrawingReferenceRect() && utilities.inkPlacement(figure, segment, placement);
        placed = placed || onSpine;
        // mapPointAlongSpine brings raw stroke points to their place below, so strokes on a spine
        // must not be mapped into the scene beforehand.
        const std::vector<DrawingStroke> strokes =
            onSpine ? segment.drawingStrokes : drawingStrokesInWorld(figure, segment, &utilities);
        const double factor = onSpine ? placement.scale * placement.thicknessFactor : 1.0;
        for (const DrawingStroke& stroke : strokes) {
            if (stroke.cubics.empty())
                continue;
            // Even ink of no width covers a unit square around each sample.
            const double w = std::max(0.5, stroke.effectiveThickness(figure.thickness) * 0.5 *
                                               figure.scale * factor);
            // Each cubic is read at 25 points, both ends included, and a square reaching w to each
            // side is laid about them. An effective thickness of 8 at scale 1 and factor 1 gives w
            // = 4, hence squares 8 wide.
            for (const ThickCubic& cubic : stroke.cubics)
                for (int i = 0; i <= 24; ++i) {
                    QPointF p = cubic.pointAt(i / 24.0);
                    if (onSpine)
                        p = Utilities::mapPointAlongSpine(placement, p);
                    unite(bounds, QRectF(p.x() - w, p.y() - w, 2 * w, 2 * w));
                }
        }
    }
    return bounds;
}

// The outline of the ink and the fills of filled strokes, in the scene.
QRectF drawingOutlineBounds(Utilities& utilities, const Figure& figure, bool content) {
    QRectF bounds;
    unite(bounds, figureDrawingStrokesPath(figure, figure.drawingStrokeSmoothing).boundingRect());
    if (figure.filled && !figure.fillUnionPath.isEmpty())
        unite(bounds, figure.fillUnionPath.boundingRect());
    QRectF fills;
    for (const Segment& segment : figure.segments) {
        if (segment.drawingStrokes.empty())
            continue;
        for (const DrawingStroke& stroke : drawingStrokesInWorld(figure, segment, &utilities)) {
            if (!stroke.filled || stroke.cubics.empty())
                continue;
            // A fill without ink is measured by where its samples lie.
            QRectF fill;
            if (content && stroke.effectiveThickness(figure.thickness) <= 1e-6)
                fill = samplePointBounds(sampleDrawingStroke(
                    figure, stroke, figure.drawingStrokeSmoothing, nullptr, {}));
            // Samples that are missing or lie on one level or upright line give no usable box, so
            // the curve itself is measured. cubicsPath can be called here because strokes without
            // cubics were passed over above.
            if (!usable(fill))
                fill = cubicsPath(stroke.cubics).boundingRect();
            unite(fills, fill);
        }
    }
    unite(bounds, fills);
    if (!usable(bounds))
        for (const Segment& segment : figure.segments)
            if (!segment.drawingStrokes.empty())
                unite(bounds, drawingSegmentWorldBounds(figure, segment));
    return bounds;
}

} // namespace

// Tries three ways in turn: a text figure by its font, a drawn figure by its ink, and otherwise
// the segments one by one. content asks for what is shown, so clips and pictures stand in for
// their limb there and the segment box gets a margin of one unit. Text ignores the flag.
FigureBounds Utilities::figureBoundingRect(const Figure& figure, bool content) {
    if (figure.segments.empty() && !figure.text().isEmpty()) {
        // The font gives a box relative to the text's starting point on the baseline, so it is
        // shifted to the figure's location.
        QRectF box = QRectF(QFontMetrics(textFigureFont(figure)).boundingRect(figure.text()))
                         .translated(figure.location);
        if (figure.rotation != 0.0)
            box = turnedTextBox(box, figure.rotation).boundingRect();
        // The rectangle is cut to whole numbers towards zero, -3.6 becoming -3, while the offset
        // comes from the box before the cut.
        return {QRectF(int(box.left()), int(box.top()), int(box.width()), int(box.height())),
                QPointF(box.width() - box.right(), box.height() - box.bottom())};
    }
    if (figureHasDrawingStrokes(figure)) {
        bool placed = false;
        QRectF sampled = sampledDrawingBounds(*this, figure, placed);
        // Ink on a spine is measured by its samples, which follow the bend; in the other cases the
        // outline is measured instead.
        if (content && placed && usable(sampled)) {
            sampled.adjust(-1.0, -1.0, 1.0, 1.0);
            unite(sampled, shownClipBounds(*this, figure));
            return boundsOf(sampled);
        }
        QRectF drawn = drawingOutlineBounds(*this, figure, content);
        if (content)
            unite(drawn, shownClipBounds(*this, figure));
        // Without a usable box control falls through to the segment loop, so the figure still gets
        // bounds.
        if (usable(drawn))
            return boundsOf(drawn.adjusted(-1.0, -1.0, 1.0, 1.0));
    }
    // The figure's origin always lies inside.
    QRectF box(figure.location, QSizeF(0.0, 0.0));
    // Unlike unite, this accepts flat rectangles, since a level line has to widen the box though
    // its height is zero. From an origin at 0, a rectangle from 10 to 50 gives 0 to 50.
    const auto grow = [&box](const QRectF& rect) {
        box.setLeft(std::min(box.left(), rect.left()));
        box.setTop(std::min(box.top(), rect.top()));
        box.setRight(std::max(box.right(), rect.right()));
        box.setBottom(std::max(box.bottom(), rect.bottom()));
    };
    // A figure's only segment counts even when it is long and invisible.
    const bool several = figure.segments.size() > 1;
    // Keeps a freshly built shape alive while shape below refers to it; the next emplace replaces
    // it, when it is no longer in use.
    std::optional<SegmentShape> built;
    for (const Segment& segment : figure.segments) {
        // A clip with a usable box stands in for the limb; one without leaves the segment to the
        // tests below.
        if (content && segment.segGroupId != -1 && !isRubberFollower(figure, segment)) {
            if (const QRectF clip = clipSegmentBounds(figure, segment); usable(clip)) {
                grow(clip);
                continue;
            }
        }
        // Long invisible guides would swamp the bounds of a figure.
        if ((several && segment.length > 3000.0 && segment.thickness == 0.0) ||
            isRubberFollower(figure, segment))
            continue;
        if (content && segment.imageGroupId != -1) {
            if (const QRectF picture = imageSegmentBounds(figure, segment); usable(picture)) {
                grow(picture);
                continue;
            }
        }
        // Tested after clip and picture, so a placeholder that shows one of them still counts in
        // content bounds, while its bare shape does not.
        if (segment.polyfillPlaceholder)
            continue;
        // A figure not built yet (a copy from a file or a clip) has no cached shape.
        const SegmentShape& shape = segment.shape->path.isEmpty()
                                        ? built.emplace(segmentPath(figure, segment))
                                        : *segment.shape;
        if (shape.path.isEmpty())
            continue;
        const QPainterPath path =
            shape.needsPlacement() ? shape.placement().map(shape.path) : shape.path;
        // The three factors multiply: segment 10, figure 1.5 and scale 2 give a width of 30.
        double width = segment.thickness * figure.thickness * figure.scale;
        if (figure.strokeText())
            width += figure.textStrokeWidth() * figure.scale;
        // A tapered limb's path is already its outline.
        if (segment.type == Segment::Line && !segment.bendy && segment.hasTaper())
            width = figure.strokeText() ? figure.textStrokeWidth() * figure.scale : 0.0;
        grow(strokedBounds(path, width, segment.capStyle));
    }
    if (content)
        box.adjust(-1.0, -1.0, 1.0, 1.0);
    return boundsOf(box);
}
