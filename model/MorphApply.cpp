#include "model/MorphApply.h"

#include "model/DrawingStroke.h"
#include "model/Figure.h"
#include "model/Frame.h"
#include "model/Segment.h"

#include <algorithm>
#include <cmath>

namespace {

bool moves(double value) {
    return std::abs(value) >= MorphEpsilon;
}

bool moves(const QPointF& point) {
    return moves(point.x()) || moves(point.y());
}

// The new order of a container by ids: listed ids first (each taking the
// next element of that id), then every element not taken, as it was.
template <typename Element, typename Id, typename IdOf>
void reorderByIds(std::vector<Element>& elements, const std::vector<Id>& ids, IdOf idOf) {
    if (ids.empty() || elements.size() < 2)
        return;
    std::vector<bool> taken(elements.size(), false);
    std::vector<std::size_t> order;
    order.reserve(elements.size());
    for (const Id& id : ids) {
        for (std::size_t i = 0; i < elements.size(); ++i) {
            if (!taken[i] && idOf(elements[i]) == id) {
                taken[i] = true;
                order.push_back(i);
                break;
            }
        }
    }
    for (std::size_t i = 0; i < elements.size(); ++i)
        if (!taken[i])
            order.push_back(i);
    std::vector<Element> reordered;
    reordered.reserve(elements.size());
    for (const std::size_t i : order)
        reordered.push_back(std::move(elements[i]));
    elements = std::move(reordered);
}

} // namespace

void morphHandle(const QPointF& handle, const QPointF& fallback, double& angle, double& length) {
    // Drawing coordinates are far from overflow: the plain root is exact
    // enough and several times cheaper than hypot.
    length = std::sqrt(QPointF::dotProduct(handle, handle));
    if (length > MorphEpsilon)
        angle = std::atan2(handle.y(), handle.x());
    else if (QPointF::dotProduct(fallback, fallback) > MorphEpsilon * MorphEpsilon)
        angle = std::atan2(fallback.y(), fallback.x());
    else
        angle = 0.0;
}

void applyCubicChange(ThickCubic& c, const MorphCubicChange& change) {
    using I = MorphCubicChange;
    const auto& v = change.v;
    double a1 = 0, l1 = 0, a2 = 0, l2 = 0;
    morphHandle(c.cp1 - c.p0, c.p3 - c.p0, a1, l1);
    morphHandle(c.cp2 - c.p3, c.p0 - c.p3, a2, l2);
    c.p0 += QPointF(v[I::P0X], v[I::P0Y]);
    c.p3 += QPointF(v[I::P3X], v[I::P3Y]);
    const double angle1 = a1 + v[I::Angle1];
    const double length1 = std::max(0.0, l1 + v[I::Length1]);
    c.cp1 = c.p0 + QPointF(std::cos(angle1), std::sin(angle1)) * length1 +
            QPointF(v[I::Offset1X], v[I::Offset1Y]);
    const double angle2 = a2 + v[I::Angle2];
    const double length2 = std::max(0.0, l2 + v[I::Length2]);
    c.cp2 = c.p3 + QPointF(std::cos(angle2), std::sin(angle2)) * length2 +
            QPointF(v[I::Offset2X], v[I::Offset2Y]);
    c.pressure0 = std::max(0.0, c.pressure0 + v[I::Pressure0]);
    c.pressureCp1 = std::max(0.0, c.pressureCp1 + v[I::PressureCp1]);
    c.pressureCp2 = std::max(0.0, c.pressureCp2 + v[I::PressureCp2]);
    c.pressure1 = std::max(0.0, c.pressure1 + v[I::Pressure3]);
}

void applyCubicChanges(std::vector<ThickCubic>& chain, const MorphCubicChanges& changes,
                       int recordedCount) {
    const std::size_t count = chain.size();
    const std::size_t d = changes.size();
    if (count == 0 || d == 0)
        return;
    if (recordedCount < 1 || std::size_t(recordedCount) == count) {
        for (std::size_t i = 0; i < std::min(count, d); ++i)
            applyCubicChange(chain[i], changes[i]);
        return;
    }
    // Too far from the recorded spans to say which change belongs where.
    if (std::min(count, d) * 2 < std::max(count, d))
        return;
    for (std::size_t i = 0; i < count; ++i) {
        if (d == 1 || count == 1) {
            applyCubicChange(chain[i], changes.front());
            continue;
        }
        const double m = double(i) * double(d - 1) / double(count - 1);
        const std::size_t lo = std::min(std::size_t(m), d - 1);
        const std::size_t hi = std::min(lo + 1, d - 1);
        applyCubicChange(chain[i], lerpCubicChange(changes[lo], changes[hi], m - double(lo)));
    }
}

QColor addColorChange(const QColor& color, const MorphColorChange& change) {
    if (change.isZero())
        return color;
    const auto add = [](int value, int delta) { return std::clamp(value + delta, 0, 255); };
    return QColor(add(color.red(), change.r), add(color.green(), change.g),
                  add(color.blue(), change.b), add(color.alpha(), change.a));
}

GradientData applyGradientChange(const GradientData& gradient, const MorphGradientChange& change) {
    if (change.isEmpty())
        return gradient;
    GradientData result = gradient;
    if (moves(change.angle))
        result.setAngle(gradient.angle + change.angle);
    if (!change.stops.empty() && change.stops.size() == result.stops.size()) {
        for (std::size_t i = 0; i < result.stops.size(); ++i) {
            GradientStop& stop = result.stops[i];
            stop.position = std::clamp(stop.position + change.stops[i].pos, 0.0, 1.0);
            stop.color = addColorChange(stop.color, change.stops[i].color);
        }
    }
    return result;
}

void reorderSegmentsByIds(std::vector<Segment>& segments,
                          const std::optional<std::vector<int>>& ids) {
    if (ids)
        reorderByIds(segments, *ids, [](const Segment& s) { return s.id; });
}

void reorderStrokesByIds(std::vector<DrawingStroke>& strokes,
                         const std::optional<QStringList>& ids) {
    if (ids)
        reorderByIds(strokes, std::vector<QString>(ids->begin(), ids->end()),
                     [](const DrawingStroke& s) { return s.strokeId; });
}

void reorderFiguresByIds(std::vector<Figure>& figures, const std::optional<std::vector<int>>& ids) {
    if (ids)
        reorderByIds(figures, *ids, [](const Figure& f) { return f.id; });
}

void DrawingStroke::applyMorphChange(const MorphStrokeState& change) {
    applyCubicChanges(cubics, change.cubics, change.n);
    for (std::size_t h = 0; h < std::min(change.holes.size(), holes.size()); ++h)
        applyCubicChanges(holes[h], change.holes[h], int(change.holes[h].size()));
    if (moves(change.thick))
        setThickness(thickness + change.thick);
    if (!change.col.isZero() && !colorLink->linked)
        setColor(addColorChange(color, change.col));
    if (!change.fillGradient.isEmpty() && !fillLink->linked) {
        fillGradient = applyGradientChange(fillGradient, change.fillGradient);
        hasFill = true;
    }
    if (change.filled.value)
        filled = *change.filled.value;
    if (change.closed.value)
        closed = *change.closed.value;
    if (change.join.value)
        joinStyle = *change.join.value;
    if (change.fpm.value)
        setFillPaintMode(*change.fpm.value);
}

void Segment::applyMorphChange(const MorphSegmentState& c) {
    if (moves(c.loc) || moves(c.len) || moves(c.ang)) {
        if (dontRotateChildren) {
            setVector(QPointF(dx, dy) + c.loc);
            updateAngleAndLength();
        } else {
            length = std::max(0.0, length + c.len);
            angle += c.ang;
            updateVector();
        }
    }
    if (moves(c.thick)) {
        const double value = std::max(0.0, thickness + c.thick);
        if (std::isfinite(value))
            thickness = value;
    }
    if (moves(c.ratio))
        ratio = std::max(0.0, ratio + c.ratio);
    if (moves(c.curve))
        curve += c.curve;
    if (moves(c.bend))
        setRubberBend(rubberBend() + c.bend);
    if (moves(c.cp1))
        editBezierHandles().cp1 += c.cp1;
    if (moves(c.cp2))
        editBezierHandles().cp2 += c.cp2;
    if (c.bhm.value)
        setBezierHandleMode(*c.bhm.value);
    if (moves(c.tps))
        setTaperStart(std::max(0.0, taperStart() + c.tps));
    if (moves(c.tpm))
        setTaperMiddle(std::max(0.0, taperMiddle() + c.tpm));
    if (moves(c.tpe))
        setTaperEnd(std::max(0.0, taperEnd() + c.tpe));
    if (!c.col.isZero() && !colorLink().linked)
        setColor(addColorChange(color, c.col));
    if (!c.fill.isZero() && !fillLink().linked)
        setFillColor(addColorChange(fillColor(), c.fill));
    if (!c.strokeGradient.isEmpty() && !gradientLink().linked)
        setGradient(applyGradientChange(gradient, c.strokeGradient));
    if (moves(c.sp))
        setImageStart(imageStart() + c.sp);
    if (moves(c.ep))
        setImageEnd(imageEnd() + c.ep);
    if (c.gf.value)
        segGroupFrame = *c.gf.value;
    if (c.ii.value)
        imageIndex = *c.ii.value;
    for (const MorphStrokeState& strokeChange : c.strokes) {
        if (strokeChange.id.isEmpty())
            continue;
        const auto stroke =
            std::find_if(drawingStrokes.begin(), drawingStrokes.end(),
                         [&](const DrawingStroke& s) { return s.strokeId == strokeChange.id; });
        if (stroke != drawingStrokes.end())
            stroke->applyMorphChange(strokeChange);
    }
    reorderStrokesByIds(drawingStrokes, c.z.value);
}

void Figure::applyMorphChange(const MorphFigureState& c) {
    if (moves(c.loc))
        setLocation(location + c.loc);
    if (moves(c.scale))
        scale = std::max(0.001, scale + c.scale);
    if (moves(c.rot))
        rotation += c.rot;
    if (moves(c.thick))
        thickness = std::max(0.0, thickness + c.thick);
    if (moves(c.wobble))
        wobbleAmplitude = std::max(0.0, wobbleAmplitude + c.wobble);
    if (moves(c.sw))
        setTextStrokeWidth(std::max(0, textStrokeWidth() + int(std::lround(c.sw))));
    if (!c.col.isZero() && !colorLink->linked)
        setColor(addColorChange(color, c.col));
    if (!c.fill.isZero() && !fillLink->linked)
        setFillColor(addColorChange(effectiveFillColor(), c.fill));
    if (!c.fillGradient.isEmpty() && !fillLink->linked)
        setFillGradient(applyGradientChange(fillGradient, c.fillGradient));
    if (!c.tsc.isZero() && !textStrokeLink->linked)
        setTextStrokeColor(addColorChange(effectiveTextStrokeGradient().firstColor(), c.tsc));
    if (!c.textStrokeGradient.isEmpty() && !textStrokeLink->linked)
        setTextStrokeGradient(applyGradientChange(textStrokePaint, c.textStrokeGradient));
    if (!c.textGradient.isEmpty() && !gradientLink->linked)
        setGradient(applyGradientChange(gradient, c.textGradient));
    for (const MorphSegmentState& segmentChange : c.segments) {
        const auto segment = std::find_if(segments.begin(), segments.end(), [&](const Segment& s) {
            return s.id == segmentChange.id;
        });
        if (segment != segments.end())
            segment->applyMorphChange(segmentChange);
    }
    reorderSegmentsByIds(segments, c.z.value);
}

bool Frame::applyMorphBlend(const MorphWeights& weights) {
    if (morphsAtRest(weights))
        return false;
    const MorphChangeSet sum = accumulateMorphChanges(weights);
    if (sum.isEmpty())
        return false;
    for (const MorphFigureState& change : sum.figures) {
        if (Figure* figure = findFigure(change.id))
            figure->applyMorphChange(change);
    }
    if (sum.z.value && figures.size() > 1)
        reorderFiguresByIds(figures, sum.z.value);
    return true;
}
