/*
 * Applies recorded morph changes to cubic spans, colours, gradients and the order of segments,
 * strokes and figures. A chain of spans is matched to its changes by index, or by interpolation
 * when its span count differs from the recorded one. Each match goes to applyCubicChange, which
 * takes the handles apart into angle and length with morphHandle and rebuilds them on the moved
 * end points. The three reorder functions share one template and differ in how an element's id is
 * read.
 */
#include "model/MorphApply.h"

#include "model/DrawingStroke.h"
#include "model/Figure.h"
#include "model/MorphAmounts.h"
#include "model/Segment.h"

#include <algorithm>
#include <cmath>

using namespace MorphAmounts;

namespace {

// The new order of a container by ids: listed ids first (each taking the
// next element of that id), then every element not taken, as it was.
template <typename Element, typename Id, typename IdOf>
void reorderByIds(std::vector<Element>& elements, const std::vector<Id>& ids, IdOf idOf) {
    if (ids.empty() || elements.size() < 2)
        return;
    std::vector<bool> taken(elements.size(), false);
    std::vector<std::size_t> order;
    order.reserve(elements.size());
    // An id listed twice takes two elements if two carry it, and an id nobody carries is passed
    // over: elements 1, 2, 3 with ids 3, 9, 1 come out as 3, 1, 2.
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
    // Elements are moved only once the order is settled, since idOf must read them intact; order
    // holds every index once, so none is lost or moved twice.
    for (const std::size_t i : order)
        reordered.push_back(std::move(elements[i]));
    elements = std::move(reordered);
}

} // namespace

void morphHandle(const QPointF& handle, const QPointF& fallback, double& angle, double& length) {
    // Drawing coordinates are far from overflow: the plain root is exact
    // enough and several times cheaper than hypot.
    length = std::sqrt(QPointF::dotProduct(handle, handle));
    // A handle too short to have a direction borrows the fallback's, so a length change can still
    // draw it out along the chord.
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
    // Both handles are measured before the end points move; afterwards the differences would mix
    // in the shift of p0 and p3.
    morphHandle(c.cp1 - c.p0, c.p3 - c.p0, a1, l1);
    morphHandle(c.cp2 - c.p3, c.p0 - c.p3, a2, l2);
    c.p0 += QPointF(v[I::P0X], v[I::P0Y]);
    c.p3 += QPointF(v[I::P3X], v[I::P3Y]);
    const double angle1 = a1 + v[I::Angle1];
    // A negative length would flip the handle to the opposite side, so shrinking stops at zero.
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
    // Without a recorded count, or with an equal one, changes pair by index; whatever exceeds the
    // shorter list is left alone.
    if (recordedCount < 1 || std::size_t(recordedCount) == count) {
        for (std::size_t i = 0; i < std::min(count, d); ++i)
            applyCubicChange(chain[i], changes[i]);
        return;
    }
    // Too far from the recorded spans to say which change belongs where.
    if (std::min(count, d) * 2 < std::max(count, d))
        return;
    for (std::size_t i = 0; i < count; ++i) {
        // With a single change there is nothing to mix, and a single span would divide by zero
        // below.
        if (d == 1 || count == 1) {
            applyCubicChange(chain[i], changes.front());
            continue;
        }
        // Stretches the changes over the spans so that first meets first and last meets last: with
        // 4 spans and 3 changes, span 1 falls at 2/3 and mixes changes 0 and 1.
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
    // Stops pair by index, so a differing count leaves them as they are while the angle still
    // turns.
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
    // No list and an empty list both keep the present order.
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
