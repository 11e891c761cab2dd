// Drawn strokes arriving on a figure, their ids across versions of it, and
// the bounds of a segment's drawing.
#include "geometry/FigureDrawingStrokes.h"

#include "canvas/BrushIdKinds.h"
#include "geometry/DrawingAnchors.h"
#include "geometry/DrawingRestBounds.h"
#include "geometry/DrawingSegments.h"
#include "geometry/DrawingStrokeAttributes.h"
#include "geometry/SampleChains.h"
#include "geometry/SegmentGeometry.h"
#include "geometry/StrokeOutlines.h"
#include "model/Figure.h"
#include "strokes/FillMesh.h"
#include "strokes/StrokeMesh.h"
#include "strokes/StrokePolylines.h"
#include "strokes/WobbleKey.h"
#include "tools/Utilities.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>

namespace {

QPointF strokeCentre(const DrawingStroke& stroke) {
    if (stroke.cubics.empty())
        return {};
    QPointF sum;
    for (const ThickCubic& c : stroke.cubics)
        sum += c.p0 + c.p3;
    return sum / double(2 * stroke.cubics.size());
}

double strokeChord(const DrawingStroke& stroke) {
    if (stroke.cubics.empty())
        return 0.0;
    const QPointF d = stroke.cubics.back().p3 - stroke.cubics.front().p0;
    return std::hypot(d.x(), d.y());
}

void ensureIds(std::vector<DrawingStroke>& strokes) {
    for (DrawingStroke& s : strokes)
        s.ensureStrokeId();
}

void unite(QRectF& bounds, const QRectF& r) {
    if (!r.isValid() || r.isEmpty())
        return;
    bounds = bounds.isNull() ? r : bounds.united(r);
}

QRectF meshBounds(const InkMesh& mesh) {
    if (mesh.isEmpty() || mesh.vertices.size() < 2)
        return {};
    double left = mesh.vertices[0], right = left, top = mesh.vertices[1], bottom = top;
    for (size_t i = 0; i + 1 < mesh.vertices.size(); i += 2) {
        left = std::min(left, double(mesh.vertices[i]));
        right = std::max(right, double(mesh.vertices[i]));
        top = std::min(top, double(mesh.vertices[i + 1]));
        bottom = std::max(bottom, double(mesh.vertices[i + 1]));
    }
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

} // namespace

void Figure::addDrawingStroke(DrawingStroke stroke, Utilities* utilities, int segmentId,
                              bool insertAtFront, int insertIndex) {
    // A caller without utilities gets the shared instance: a drawn stroke is
    // never dropped for the lack of one.
    Utilities& u = utilities ? *utilities : Utilities::instance();
    Segment* target = drawingTargetSegment(segmentId);
    if (!target) {
        Segment segment;
        segment.id = Utilities::nextSegmentId(*this);
        segment.parent = -1;
        segments.push_back(std::move(segment));
        target = &segments.back();
    }
    Segment& segment = *target;
    const bool heldNoStrokes = segment.drawingStrokes.empty();
    if (heldNoStrokes)
        segment.thickness = 1.0;
    const bool hadDrawingSpace = segment.hasDrawingReferenceRect();

    const bool firstOnBareLimb = !hadDrawingSpace && heldNoStrokes && segmentId >= 0 &&
                                 !segment.polyfillPlaceholder && segment.imageGroupId == -1 &&
                                 segment.segGroupId == -1 && segment.type < 2 &&
                                 segment.length > 0.001;
    SegmentGeometrySnapshot snapshot;
    QPointF worldStart, worldEnd;
    if (firstOnBareLimb) {
        snapshot = SegmentGeometrySnapshot::of(segment);
        worldStart = segmentBasePoint(*this, segment, &u);
        worldEnd = u.segmentPosition(*this, segment);
    }

    if (hadDrawingSpace) {
        const DrawingAnchorMapping mapping = computeDrawingAnchorMapping(*this, segment, &u);
        if (mapping.valid)
            stroke = mapWorldStrokeToDrawing(mapping, stroke, &segment);
    }
    stroke.ensureStrokeId();

    std::vector<DrawingStroke>& strokes = segment.drawingStrokes;
    if (insertIndex >= 0 && size_t(insertIndex) <= strokes.size())
        strokes.insert(strokes.begin() + insertIndex, std::move(stroke));
    else if (insertAtFront)
        strokes.insert(strokes.begin(), std::move(stroke));
    else
        strokes.push_back(std::move(stroke));

    if (hadDrawingSpace) {
        if (!segment.drawingStrokes.empty() && segment.hasDrawingReferenceRect())
            resyncDrawingRestBounds(segment);
    } else if (firstOnBareLimb) {
        initInkLocalSpaceAlongAxis(segment, &u, worldStart, worldEnd, snapshot);
    } else {
        if (attachedFigure == -1 && segment.parent == -1) {
            const QRectF bounds = drawingSegmentWorldBounds(*this, segment);
            if (!bounds.isNull())
                location = bounds.center();
        }
        initDrawingAnchorFractions(segment, &u);
        alignSegmentToDrawing(segment, &u);
        initInkLocalSpaceFromBounds(*this, segment);
        alignSegmentToDrawing(segment, &u);
    }
}

void Segment::carryStrokeIds(Segment& newSegment) const {
    std::vector<DrawingStroke>& fresh = newSegment.drawingStrokes;
    if (drawingStrokes.empty()) {
        ensureIds(fresh);
        return;
    }
    // Old strokes without an id get one, so that matches have one to pass on.
    std::vector<DrawingStroke> old = drawingStrokes;
    ensureIds(old);
    std::vector<bool> oldMatched(old.size(), false), newMatched(fresh.size(), false);
    for (size_t n = 0; n < fresh.size(); ++n) {
        if (fresh[n].strokeId.isEmpty())
            continue;
        for (size_t o = 0; o < old.size(); ++o)
            if (!oldMatched[o] && old[o].strokeId == fresh[n].strokeId) {
                oldMatched[o] = newMatched[n] = true;
                break;
            }
    }
    struct Pair {
        double distance;
        size_t oldIndex;
        size_t newIndex;
    };
    std::vector<Pair> pairs;
    for (size_t o = 0; o < old.size(); ++o) {
        if (oldMatched[o])
            continue;
        for (size_t n = 0; n < fresh.size(); ++n) {
            if (newMatched[n])
                continue;
            const QPointF d = strokeCentre(old[o]) - strokeCentre(fresh[n]);
            pairs.push_back({std::hypot(d.x(), d.y()), o, n});
        }
    }
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const Pair& a, const Pair& b) { return a.distance < b.distance; });
    for (const Pair& p : pairs) {
        if (oldMatched[p.oldIndex] || newMatched[p.newIndex])
            continue;
        const double chord = std::max(strokeChord(fresh[p.newIndex]), strokeChord(old[p.oldIndex]));
        if (p.distance <= 2 * chord + 80) {
            fresh[p.newIndex].strokeId = old[p.oldIndex].strokeId;
            oldMatched[p.oldIndex] = newMatched[p.newIndex] = true;
        }
    }
    ensureIds(fresh);
}

void Figure::carryDrawingStrokeIds(const Figure& oldFigure) {
    std::set<int> ids;
    for (const Figure* f : {static_cast<const Figure*>(this), &oldFigure})
        for (const Segment& s : f->segments)
            if (isDrawingSegment(s))
                ids.insert(s.id);
    for (int id : ids) {
        const int newIndex = segmentIndex(id);
        if (newIndex < 0)
            continue;
        Segment& fresh = segments[size_t(newIndex)];
        const int oldIndex = oldFigure.segmentIndex(id);
        const Segment* old = oldIndex >= 0 ? &oldFigure.segments[size_t(oldIndex)] : nullptr;
        if (!old || old->drawingStrokes.empty() || fresh.drawingStrokes.empty() ||
            old->polyfillPlaceholder || fresh.polyfillPlaceholder) {
            if (!fresh.polyfillPlaceholder)
                ensureIds(fresh.drawingStrokes);
            continue;
        }
        old->carryStrokeIds(fresh);
    }
}

QRectF drawingSegmentBounds(const Figure& figure, const Segment& segment, const Utilities*) {
    if (segment.drawingStrokes.empty())
        return {};
    const DrawingRenderOptions options = localDrawingRenderOptions(figure, segment);
    const double smoothing = figure.drawingStrokeSmoothing;
    std::optional<WobbleKey> wobble;
    if (figure.wobble)
        wobble = figure.wobbleKey(0, 911);
    const WobbleKey* key = wobble ? &*wobble : nullptr;

    QRectF bounds;
    double margin = 0.0;
    if (segment.hasDrawingReferenceRect()) {
        const QRectF& rest = segment.inkRestBounds;
        for (const QPointF& f : {segment.imageStart, segment.imageEnd}) {
            const QPointF anchor(rest.width() * f.x(), rest.height() * f.y());
            unite(bounds, QRectF(anchor - QPointF(8, 8), QSizeF(16, 16)));
        }
        margin = 8.0;
    }
    for (const DrawingStroke& stroke : segment.drawingStrokes) {
        margin =
            std::max(margin, stroke.renderThickness(figure, &segment, figure.scale, options) / 2);
        if (isStampBrushId(stroke.effectiveBrushIndex(figure.brush))) {
            for (const SampleChain& chain :
                 sampleDrawingStroke(figure, stroke, smoothing, &segment, options))
                for (const StrokeSample& s : chain) {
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
        const QRectF& rest = segment.inkRestBounds;
        return rest.isValid() && !rest.isEmpty() ? rest : strokes;
    }
    const double grow = std::max(margin + 4, 8.0);
    return bounds.adjusted(-grow, -grow, grow, grow).normalized();
}
