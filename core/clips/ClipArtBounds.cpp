// Where a clip's art lies: the bounds of a figure's drawings and of every
// frame of a clip, and whether a part's handles still need placing.
#include "core/clips/ClipArtBounds.h"

#include "core/clips/Character.h"
#include "geometry/DrawingAnchors.h"
#include "geometry/DrawingSegments.h"
#include "geometry/SegmentGeometry.h"
#include "geometry/Utilities.h"
#include "model/DrawingStroke.h"
#include "model/Figure.h"
#include "model/Group.h"

#include <algorithm>
#include <cmath>

namespace {

// Measures art by uniting boxes and dropping those too small to matter, so a null rectangle means
// that nothing worth fitting was found. Figures are measured first from their drawn strokes and
// fills, and only if that yields nothing from their general bounding box. Clip bounds build on
// this figure by figure, in the clip's own coordinates. The handle check works in board
// coordinates instead and compares the handles with art bounds that the caller has measured.
double length(QPointF p) {
    return std::hypot(p.x(), p.y());
}

// A running min/max box over points.
struct PointBox {
    // Until this is true, low and high hold no real point, so test it before using them.
    bool any = false;
    QPointF low;
    QPointF high;

    void add(QPointF p) {
        low = any ? QPointF(std::min(low.x(), p.x()), std::min(low.y(), p.y())) : p;
        high = any ? QPointF(std::max(high.x(), p.x()), std::max(high.y(), p.y())) : p;
        any = true;
    }
    // A Bézier curve stays within the hull of its control points, so this box encloses the centre
    // line without solving for extremes. It can be larger than the curve, and stroke thickness is
    // not added.
    void add(const std::vector<ThickCubic>& cubics) {
        for (const ThickCubic& cubic : cubics) {
            add(cubic.p0);
            add(cubic.cp1);
            add(cubic.cp2);
            add(cubic.p3);
        }
    }
};

} // namespace

// One long side is enough: 5 by 1 passes, 4 by 4 does not, and a rectangle with zero height fails
// whatever its width.
bool isUsableArtRect(const QRectF& rect) {
    return rect.isValid() && !rect.isEmpty() && (rect.width() > 4 || rect.height() > 4);
}

QRectF drawingReferenceWorldBounds(const Figure& figure, const Segment& segment,
                                   const Utilities* utilities) {
    const QRectF& rect = segment.inkRestBounds();
    if (!utilities || !segment.hasDrawingReferenceRect() || !rect.isValid() ||
        rect.width() < 0.001 || rect.height() < 0.001)
        return {};
    const DrawingAnchorMapping mapping = computeDrawingAnchorMapping(figure, segment, utilities);
    // Without a valid mapping the rest rectangle is only moved to the segment's base point, with
    // no turning or scaling.
    if (!mapping.valid)
        return rect.translated(segmentBasePoint(figure, segment, utilities));
    PointBox box;
    // All four corners are mapped because a rotation can make any of them the outermost one.
    for (const QPointF corner :
         {rect.topLeft(), rect.topRight(), rect.bottomLeft(), rect.bottomRight()})
        box.add(mapDrawingPointToWorld(mapping, corner));
    return QRectF(box.low, box.high).normalized();
}

// Segments with a reference rect are tested one by one, while loose strokes and the fill path
// share a single box. Small strokes can therefore count together: two dots 3 wide but 50 apart
// make a usable box.
QRectF figureArtBounds(const Figure& figure, const Utilities* utilities) {
    QRectF united;
    PointBox box;
    for (const Segment& segment : figure.segments) {
        if (segment.drawingStrokes.empty())
            continue;
        if (segment.hasDrawingReferenceRect()) {
            QRectF bounds = drawingReferenceWorldBounds(figure, segment, utilities);
            // If the reference rect gives nothing usable, the segment is measured from its drawing
            // instead.
            if (!isUsableArtRect(bounds))
                bounds = drawingSegmentWorldBounds(figure, segment);
            if (isUsableArtRect(bounds))
                united |= bounds;
            continue;
        }
        for (const DrawingStroke& stroke : segment.drawingStrokes) {
            box.add(stroke.cubics);
            for (const std::vector<ThickCubic>& hole : stroke.holes)
                box.add(hole);
        }
    }
    if (!figure.fillUnionPath.isEmpty()) {
        const QRectF path = figure.fillUnionPath.boundingRect();
        if (path.isValid()) {
            box.add(path.topLeft());
            box.add(path.bottomRight());
        }
    }
    if (box.any && isUsableArtRect(QRectF(box.low, box.high)))
        united |= QRectF(box.low, box.high);
    if (isUsableArtRect(united))
        return united;
    // The general bounding box is used only for figures with a strokeless segment, or for text
    // without segments. A figure made purely of drawings too small to use stays null.
    const bool plainSegment =
        std::any_of(figure.segments.begin(), figure.segments.end(),
                    [](const Segment& segment) { return segment.drawingStrokes.empty(); });
    if (utilities && (plainSegment || (figure.segments.empty() && !figure.text().isEmpty()))) {
        // The measuring is read-only; the bounds call only lacks a const form.
        const QRectF bounds =
            const_cast<Utilities*>(utilities)->figureBoundingRect(figure, true).rectangle;
        if (isUsableArtRect(bounds))
            return bounds;
    }
    return {};
}

QRectF clipContentBounds(const Group& clip, const Utilities* utilities) {
    QRectF united;
    for (const Layer& layer : clip.clipLayers) {
        for (const auto& [key, frame] : layer.frames) {
            for (const Figure& figure : frame.figures) {
                // Restoring the lengths changes the figure, and the clip is const. The render
                // cache is dropped after that change, so measuring cannot pick up older shapes.
                Figure copy = figure;
                restoreDrawingSegmentLengths(copy, utilities);
                copy.invalidateRenderCache();
                const QRectF bounds = figureArtBounds(copy, utilities);
                if (isUsableArtRect(bounds))
                    united |= bounds;
            }
        }
    }
    return isUsableArtRect(united) ? united : QRectF();
}

// Handles are in normalized units, with the defaults at the middle of the top and bottom edges.
// The tolerance absorbs rounding.
bool isDefaultClipHandles(QPointF start, QPointF end) {
    const auto near = [](QPointF a, QPointF b) {
        return std::abs(a.x() - b.x()) <= 0.001 && std::abs(a.y() - b.y()) <= 0.001;
    };
    return near(start, {0.5, 0}) && near(end, {0.5, 1});
}

bool handlesLookUnplaced(const Group& clip, const CharacterPart& part, const QRectF& art) {
    const QPointF s = part.offset + clip.fromNormalized(clip.handleStart);
    const QPointF e = part.offset + clip.fromNormalized(clip.handleEnd);
    // Handles that someone has moved count as unplaced only if they lie almost on each other and
    // both are near the board's origin.
    if (!isDefaultClipHandles(clip.handleStart, clip.handleEnd)) {
        // Collapsed at the board's origin.
        return isUsableArtRect(art) && length(e - s) <= 10.51 && length(s) < 24 && length(e) < 24;
    }
    // This holds even without usable art, which is why it comes before the art test.
    if (std::abs(clip.length - 10) <= 0.51 && std::abs(clip.width - 10) <= 0.51)
        return true;
    if (!isUsableArtRect(art))
        return false;
    // Default handles share the same x, and QRectF never reports an intersection for a box of zero
    // width, so the margin is needed as well as forgiving.
    if (!QRectF(s, e).normalized().adjusted(-12, -12, 12, 12).intersects(art))
        return true;
    // Handles spanning less than a fifth of the art's longer side are too short: for art 200 high,
    // anything under 40.
    if (std::max(clip.width, clip.length) <= 10.51 ||
        length(e - s) < 0.2 * std::max(art.height(), art.width()))
        return true;
    // The handles' midpoint may be off by 15% of the art or by 16, whichever is more. Art 300 wide
    // allows 45, and art 60 wide allows 16 rather than 9.
    const QPointF off = (s + e) / 2 - art.center();
    return std::abs(off.x()) > std::max(0.15 * art.width(), 16.0) ||
           std::abs(off.y()) > std::max(0.15 * art.height(), 16.0);
}
