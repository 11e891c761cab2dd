/*
 * Measures the ink of a segment's strokes and keeps the segment's rest bounds fitted to it. Each
 * decision starts from drawingStrokesBounds, which reports in whatever space the strokes are
 * stored in. The resync functions compare that with the current rest bounds and hand over to
 * rebaseDrawingRestBounds, which shifts strokes, rectangle and anchor fractions together, since
 * changing one alone would move the drawing on its limb. World-space drawings enter local space
 * through initInkLocalSpaceFromBounds; initDrawingAnchorFractions has to run before that, because
 * it returns at once when a reference rectangle exists.
 */
#include "geometry/DrawingRestBounds.h"

#include "geometry/SegmentGeometry.h"
#include "geometry/StrokeEditGuard.h"
#include "geometry/StrokePoints.h"
#include "geometry/ThickCubicGeometry.h"
#include "model/Figure.h"

#include <algorithm>

namespace {

// Callers pass a width of at least 0.5, so even a dot leaves a rectangle with area and a null
// bounds can only mean that nothing was added yet.
void growUnion(QRectF& bounds, const ThickCubic& cubic, double width) {
    const QRectF r = cubicBounds(cubic).adjusted(-width / 2, -width / 2, width / 2, width / 2);
    bounds = bounds.isNull() ? r : bounds.united(r);
}

// Tests against a rectangle of w by h at the origin. The tolerance keeps rounding from causing a
// rebase: with w = 100 a right edge at 100.0005 is still inside, one at 100.002 is not.
bool outside(const QRectF& r, double w, double h) {
    constexpr double tolerance = 0.001;
    return r.left() < -tolerance || r.top() < -tolerance || r.right() > w + tolerance ||
           r.bottom() > h + tolerance;
}

bool usable(const QRectF& r) {
    return r.isValid() && !r.isEmpty();
}

} // namespace

QRectF drawingStrokesBounds(const Figure& figure, const std::vector<DrawingStroke>& strokes,
                            const Segment* segment) {
    const double factor = segment ? segment->drawingThicknessFactor() : 1.0;
    QRectF bounds;
    for (const DrawingStroke& stroke : strokes) {
        const double base = stroke.effectiveThickness(figure.thickness) * factor * figure.scale;
        for (const ThickCubic& c : stroke.cubics)
            growUnion(bounds, c, std::max(base * c.maxPressure(), 0.5));
        // Holes ignore the stroke's thickness; their width stays at 0.5 until maxPressure exceeds
        // 1.
        for (const auto& hole : stroke.holes)
            for (const ThickCubic& c : hole)
                growUnion(bounds, c, std::max(0.5 * c.maxPressure(), 0.5));
    }
    if (bounds.isNull())
        return {};
    return bounds.adjusted(-2, -2, 2, 2);
}

QPointF anchorPointInRect(const QPointF& fractions, const QRectF& rect) {
    if (rect.width() <= 1e-6 || rect.height() <= 1e-6)
        return rect.center();
    // Fractions are not clamped, so an anchor outside 0..1 lands outside the rectangle.
    return {rect.left() + rect.width() * fractions.x(), rect.top() + rect.height() * fractions.y()};
}

bool isInsideUnitSquare(const QPointF& fractions) {
    auto in = [](double v) { return v >= -0.001 && v <= 1.001; };
    return in(fractions.x()) && in(fractions.y());
}

void initDrawingAnchorFractions(Figure& figure, Segment& segment, const Utilities* utilities) {
    if (segment.drawingStrokes.empty() || segment.hasDrawingReferenceRect() || !utilities)
        return;
    const QRectF b = drawingStrokesBounds(figure, segment.drawingStrokes, &segment);
    if (b.isNull())
        return;
    if (b.width() > 1e-6 && b.height() > 1e-6) {
        // The start anchor is the limb's base point as a fraction of the ink, and it may fall
        // outside 0..1. For bounds at (10, 20) sized 100 by 50, a base at (60, 20) gives (0.5, 0).
        // The end anchor is the bottom centre, which alignSegmentToDrawing later aims the limb at.
        const QPointF s = segmentBasePoint(figure, segment, utilities);
        segment.setImageStart(
            QPointF((s.x() - b.left()) / b.width(), (s.y() - b.top()) / b.height()));
        segment.setImageEnd(QPointF(0.5, 1.0));
    } else {
        segment.setImageStart(QPointF(0.5, 0.5));
        segment.setImageEnd(QPointF(0.5, 0.5));
    }
}

// Only the size of oldRect is read, its corner being taken as the origin. It must be a copy rather
// than a reference to the segment's own rest bounds, which are overwritten before the fractions
// are converted.
bool rebaseDrawingRestBounds(Segment& segment, const QRectF& newRect, const QRectF& oldRect) {
    if (strokeEditGuardActive())
        return false;
    if (!usable(newRect) || !usable(oldRect) || newRect.width() <= 0.001 ||
        newRect.height() <= 0.001)
        return false;
    translateDrawingStrokes(segment.drawingStrokes, -newRect.topLeft());
    segment.setInkRestBounds(QRectF(0, 0, newRect.width(), newRect.height()));
    auto rebase = [&](const QPointF& f) {
        // Fraction to old position, shifted like the strokes, then back to a fraction. Going from
        // 100 by 200 to a rectangle at (-10, -10) sized 120 by 220, (0.5, 0) is the point (50, 0),
        // which becomes (60, 10) and so (0.5, 0.045).
        return QPointF((f.x() * oldRect.width() - newRect.left()) / newRect.width(),
                       (f.y() * oldRect.height() - newRect.top()) / newRect.height());
    };
    segment.setImageStart(rebase(segment.imageStart()));
    segment.setImageEnd(rebase(segment.imageEnd()));
    return true;
}

bool resyncDrawingRestBounds(Figure& figure, Segment& segment) {
    if (!segment.hasDrawingReferenceRect() || segment.drawingStrokes.empty())
        return false;
    const QRectF b = drawingStrokesBounds(figure, segment.drawingStrokes, &segment);
    const QRectF rest = segment.inkRestBounds();
    const double w = rest.width(), h = rest.height();
    const QPointF start(w * segment.imageStart().x(), h * segment.imageStart().y());
    const QPointF end(w * segment.imageEnd().x(), h * segment.imageEnd().y());
    // The extra unit gives coinciding anchors an area and keeps anchors off the edge. With height
    // 100 and anchors at 0 and 1 the box runs from -1 to 101, so the height becomes 102 and the
    // next call finds nothing to do.
    const QRectF anchors = QRectF(start, end).normalized().adjusted(-1, -1, 1, 1);
    // The old rest bounds are not part of the union: once one side is left, the new bounds are
    // exactly u, and other sides may move inwards.
    const QRectF u = b.isNull() ? anchors : b.united(anchors);
    if (!usable(u) || !usable(rest))
        return false;
    if (!outside(u, w, h))
        return false;
    return rebaseDrawingRestBounds(segment, u, rest);
}

bool resyncInkRestBoundsIfNeeded(Figure& figure, Segment& segment, const Utilities*, bool shrink) {
    if (!segment.hasDrawingReferenceRect() || segment.drawingStrokes.empty())
        return false;
    // Unlike resyncDrawingRestBounds, this looks at the ink alone, so a rebase may leave anchor
    // fractions outside 0..1.
    const QRectF b = drawingStrokesBounds(figure, segment.drawingStrokes, &segment);
    const QRectF rest = segment.inkRestBounds();
    if (!usable(b) || !usable(rest))
        return false;
    const double w = rest.width(), h = rest.height();
    bool rebase = outside(b, w, h);
    if (!rebase && shrink)
        rebase =
            b.left() > 0.001 || b.top() > 0.001 || b.width() < w - 0.001 || b.height() < h - 0.001;
    return rebase && rebaseDrawingRestBounds(segment, b, rest);
}

void fitDrawingReferenceRects(Figure& figure, const Utilities* utilities) {
    if (!utilities)
        return;
    for (Segment& segment : figure.segments)
        resyncDrawingRestBounds(figure, segment);
}

void initInkLocalSpaceFromBounds(const Figure& figure, Segment& segment) {
    if (segment.drawingStrokes.empty() || segment.hasDrawingReferenceRect())
        return;
    const QRectF b = drawingStrokesBounds(figure, segment.drawingStrokes, &segment);
    if (!usable(b))
        return;
    // Moving the corner to the origin without resizing keeps fractions taken from these same
    // bounds valid.
    translateDrawingStrokes(segment.drawingStrokes, -b.topLeft());
    segment.setInkRestBounds(QRectF(0, 0, b.width(), b.height()));
    segment.inkLocalSpace = true;
}

void translateDrawingStrokes(std::vector<DrawingStroke>& strokes, const QPointF& offset) {
    if (offset.x() == 0 && offset.y() == 0)
        return;
    forEachStrokePoint(strokes, [&](QPointF& p) { p += offset; });
}
