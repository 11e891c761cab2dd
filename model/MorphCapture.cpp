/*
 * Compares a base drawing with an edited one and records the differences as changes that can be
 * added back, going from figures to segments to drawing strokes. Partners are found by id at each
 * level, and a thing without a partner yields no record. Numbers become edited minus base,
 * discrete values become an optional new value, and drawing order becomes a list of ids. Records
 * that come out empty are dropped on the way up. Where applying a colour would also move a
 * gradient, the gradient is compared after that colour step, so that the same shift is not
 * recorded twice.
 */
#include "model/MorphCapture.h"

#include "model/DrawingStroke.h"
#include "model/Figure.h"
#include "model/Frame.h"
#include "model/MorphApply.h"
#include "model/Segment.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>

namespace {

// The differences are signed: red going from 200 to 50 gives -150, which a QColor could not hold.
MorphColorChange colorDiff(const QColor& base, const QColor& edited) {
    return {edited.red() - base.red(), edited.green() - base.green(), edited.blue() - base.blue(),
            edited.alpha() - base.alpha()};
}

// Base 1, 2, 3 and edited 3, 1, 4 share 1 and 3 in swapped order, so the result is 3, 1, 4. Edited
// 1, 4, 3 keeps the shared order, so the result is empty.
template <typename Container, typename Id, typename IdOf, typename Usable>
std::optional<std::vector<Id>> orderChange(const Container& base, const Container& edited,
                                           IdOf idOf, Usable usable) {
    const auto ids = [&](const Container& items) {
        std::vector<Id> list;
        for (const auto& item : items)
            if (usable(idOf(item)))
                list.push_back(idOf(item));
        return list;
    };
    std::vector<Id> after = ids(edited);
    std::vector<Id> before = ids(base);
    // Only the order of what both hold: a thing added, removed or put in
    // another's place moves nothing else.
    const auto onlyShared = [](std::vector<Id> list, const std::vector<Id>& other) {
        const std::set<Id> held(other.begin(), other.end());
        std::erase_if(list, [&held](const Id& id) { return !held.count(id); });
        return list;
    };
    if (after.empty() || onlyShared(after, before) == onlyShared(before, after))
        return std::nullopt;
    // The full edited list is returned, with ids the base does not have, not just the shared part
    // that was compared.
    return after;
}

// The difference brought into [-pi, pi).
double wrapAngleChange(double difference) {
    constexpr double Pi = std::numbers::pi;
    double wrapped = difference + Pi;
    // fmod gives a value already in [0, 2 pi) back unchanged.
    if (!(wrapped >= 0.0 && wrapped < 2.0 * Pi)) {
        // fmod keeps the sign of its first operand, so a negative result still needs a full turn
        // added. A difference of -6.0 becomes -2.86 here, then 3.42, and leaves as about 0.28.
        wrapped = std::fmod(wrapped, 2.0 * Pi);
        if (wrapped < 0.0)
            wrapped += 2.0 * Pi;
    }
    return wrapped - Pi;
}

// Pieces are paired by index, so chains of different length cannot be compared and give the same
// empty list as an unchanged chain.
MorphCubicChanges diffChain(const std::vector<ThickCubic>& base,
                            const std::vector<ThickCubic>& edited) {
    MorphCubicChanges changes;
    if (base.size() != edited.size())
        return changes;
    changes.reserve(base.size());
    for (std::size_t i = 0; i < base.size(); ++i)
        changes.push_back(diffCubic(base[i], edited[i]));
    // The list is dropped only when every piece is unchanged. Otherwise the zero entries stay, so
    // that entry i still belongs to piece i.
    if (isZeroCubicChanges(changes))
        changes.clear();
    return changes;
}

// The pick holds the edited value itself, not a difference, and stays empty when both sides are
// equal.
template <typename T> MorphPick<T> changedTo(const T& base, const T& edited) {
    return {base == edited ? std::nullopt : std::optional<T>(edited), 0.0};
}

// Exactly equal, unlike QPointF's fuzzy comparison.
bool samePiece(const ThickCubic& a, const ThickCubic& b) {
    const auto same = [](const QPointF& p, const QPointF& q) {
        return p.x() == q.x() && p.y() == q.y();
    };
    // Pressures count as well: a piece whose points stay put but whose pressure changed must still
    // be diffed.
    return same(a.p0, b.p0) && same(a.cp1, b.cp1) && same(a.cp2, b.cp2) && same(a.p3, b.p3) &&
           a.pressure0 == b.pressure0 && a.pressureCp1 == b.pressureCp1 &&
           a.pressureCp2 == b.pressureCp2 && a.pressure1 == b.pressure1;
}

} // namespace

// Each handle is measured from its own end point, and its fallback chord runs towards the other
// end. With p0 and cp1 both at (0, 0) and p3 at (10, 0), the first handle has no length and points
// towards p3.
CubicHandles cubicHandles(const ThickCubic& c) {
    CubicHandles h;
    morphHandle(c.cp1 - c.p0, c.p3 - c.p0, h.angle1, h.length1);
    morphHandle(c.cp2 - c.p3, c.p0 - c.p3, h.angle2, h.length2);
    return h;
}

MorphCubicChange diffCubic(const ThickCubic& b, const ThickCubic& e) {
    // An unchanged piece is no change; its handles need no angles.
    if (samePiece(b, e))
        return {};
    return diffCubic(b, cubicHandles(b), e);
}

// The handles passed in must be those of the base piece, since only the edited piece's are worked
// out here. Because handles are stored relative to their end points, moving a whole piece changes
// just the four end point entries.
MorphCubicChange diffCubic(const ThickCubic& b, const CubicHandles& bh, const ThickCubic& e) {
    using I = MorphCubicChange;
    MorphCubicChange c;
    if (samePiece(b, e))
        return c;
    c.v[I::P0X] = e.p0.x() - b.p0.x();
    c.v[I::P0Y] = e.p0.y() - b.p0.y();
    c.v[I::P3X] = e.p3.x() - b.p3.x();
    c.v[I::P3Y] = e.p3.y() - b.p3.y();
    const CubicHandles eh = cubicHandles(e);
    // Wrapping makes a handle turn the short way across the seam: from 170 to -170 degrees,
    // expressed in radians here, is a change of +20 and not -340.
    c.v[I::Angle1] = wrapAngleChange(eh.angle1 - bh.angle1);
    c.v[I::Length1] = eh.length1 - bh.length1;
    c.v[I::Angle2] = wrapAngleChange(eh.angle2 - bh.angle2);
    c.v[I::Length2] = eh.length2 - bh.length2;
    c.v[I::Pressure0] = e.pressure0 - b.pressure0;
    c.v[I::PressureCp1] = e.pressureCp1 - b.pressureCp1;
    c.v[I::PressureCp2] = e.pressureCp2 - b.pressureCp2;
    // The pressure that ThickCubic calls pressure1 is stored under Pressure3.
    c.v[I::Pressure3] = e.pressure1 - b.pressure1;
    return c;
}

MorphGradientChange diffGradient(const GradientData& b, const GradientData& e) {
    MorphGradientChange c;
    c.angle = e.angle - b.angle;
    // Stops are paired by index too. With different counts only the angle change is kept.
    if (b.stops.size() != e.stops.size())
        return c;
    bool any = false;
    for (std::size_t i = 0; i < b.stops.size(); ++i) {
        MorphGradientStopChange stop{e.stops[i].position - b.stops[i].position,
                                     colorDiff(b.stops[i].color, e.stops[i].color)};
        any = any || !stop.isZero();
        c.stops.push_back(stop);
    }
    // As with chains, one changed stop keeps the whole list so that the indices hold.
    if (!any)
        c.stops.clear();
    return c;
}

MorphStrokeState diffMorphStroke(const DrawingStroke& b, const DrawingStroke& e) {
    MorphStrokeState s;
    s.id = b.strokeId;
    // The base's piece count is kept with the record, because the cubic changes fit a chain of
    // that length.
    s.n = int(b.cubics.size());
    s.cubics = diffChain(b.cubics, e.cubics);
    // Holes are paired by index, and a differing count leaves all of them out. When at least one
    // hole changed, the unchanged ones stay as empty lists to hold their place.
    if (b.holes.size() == e.holes.size()) {
        std::vector<MorphCubicChanges> holes;
        for (std::size_t h = 0; h < b.holes.size(); ++h)
            holes.push_back(diffChain(b.holes[h], e.holes[h]));
        if (!std::all_of(holes.begin(), holes.end(), isZeroCubicChanges))
            s.holes = std::move(holes);
    }
    s.thick = e.thickness - b.thickness;
    // One linked side is enough to leave the colour difference at zero; the fill link does the
    // same for the gradient.
    if (!b.colorLink->linked && !e.colorLink->linked)
        s.col = colorDiff(b.color, e.color);
    if (!b.fillLink->linked && !e.fillLink->linked)
        s.fillGradient = diffGradient(b.fillGradient, e.fillGradient);
    s.filled = changedTo(b.filled, e.filled);
    s.closed = changedTo(b.closed, e.closed);
    s.join = changedTo(b.joinStyle, e.joinStyle);
    s.fpm = changedTo(b.fillPaintMode, e.fillPaintMode);
    return s;
}

MorphSegmentState diffMorphSegment(const Segment& b, const Segment& e) {
    constexpr double Pi = std::numbers::pi;
    MorphSegmentState s;
    s.id = b.id;
    s.loc = QPointF(e.dx - b.dx, e.dy - b.dy);
    s.len = e.length - b.length;
    // The remainder lies in [-pi, pi], so a segment turns the short way: from 0.1 to 6.2 is 6.1,
    // stored as about -0.18. An infinite or NaN difference is stored as it is.
    double angle = e.angle - b.angle;
    // Bounded, so that a corrupt angle cannot spin the loops for long.
    if (std::isfinite(angle))
        angle = std::remainder(angle, 2.0 * Pi);
    s.ang = angle;
    s.thick = e.thickness - b.thickness;
    s.ratio = e.ratio - b.ratio;
    s.curve = e.curve - b.curve;
    s.bend = e.rubberBend() - b.rubberBend();
    s.cp1 = e.bezierHandles().cp1 - b.bezierHandles().cp1;
    s.cp2 = e.bezierHandles().cp2 - b.bezierHandles().cp2;
    s.tps = e.taperStart() - b.taperStart();
    s.tpm = e.taperMiddle() - b.taperMiddle();
    s.tpe = e.taperEnd() - b.taperEnd();
    s.sp = e.imageStart() - b.imageStart();
    s.ep = e.imageEnd() - b.imageEnd();
    s.bhm = changedTo(b.bezierHandleMode, e.bezierHandleMode);
    if (!b.colorLink().linked && !e.colorLink().linked)
        s.col = colorDiff(b.color, e.color);
    if (!b.fillLink().linked && !e.fillLink().linked)
        s.fill = colorDiff(b.fillColor(), e.fillColor());
    if (!b.gradientLink().linked && !e.gradientLink().linked) {
        // Applying sets the colour first, which moves the paint's first stop.
        Segment coloured = b;
        if (!s.col.isZero() && !b.colorLink().linked)
            coloured.setColor(addColorChange(b.color, s.col));
        // If the colour step already brings the first stop to its edited colour, that stop's
        // difference is zero here. Compared with the plain base, the shift would be stored in both
        // the colour and the gradient.
        s.strokeGradient = diffGradient(coloured.gradient, e.gradient);
    }
    // The new frame is recorded only for a base whose group id is 0 or more; the image index below
    // follows the same rule.
    if (b.segGroupId >= 0)
        s.gf = changedTo(b.segGroupFrame, e.segGroupFrame);
    if (b.imageGroupId >= 0)
        s.ii = changedTo(b.imageIndex, e.imageIndex);
    // The loop runs over the base's strokes, so an added stroke gets no record, and a stroke
    // without an id cannot be matched at all.
    for (const DrawingStroke& stroke : b.drawingStrokes) {
        if (stroke.strokeId.isEmpty())
            continue;
        const auto edited = std::find_if(
            e.drawingStrokes.begin(), e.drawingStrokes.end(),
            [&](const DrawingStroke& other) { return other.strokeId == stroke.strokeId; });
        if (edited == e.drawingStrokes.end())
            continue;
        MorphStrokeState change = diffMorphStroke(stroke, *edited);
        if (!change.isEmpty())
            s.strokes.push_back(std::move(change));
    }
    s.z.value = strokeOrderChange(b.drawingStrokes, e.drawingStrokes);
    return s;
}

MorphFigureState diffMorphFigure(const Figure& b, const Figure& e) {
    MorphFigureState f;
    f.id = b.id;
    f.loc = e.location - b.location;
    f.scale = e.scale - b.scale;
    // Unlike a segment's angle, the rotation is not wrapped, so several full turns remain several
    // turns.
    f.rot = e.rotation - b.rotation;
    f.thick = e.thickness - b.thickness;
    f.wobble = e.wobbleAmplitude - b.wobbleAmplitude;
    f.sw = e.textStrokeWidth() - b.textStrokeWidth();
    // Applying sets each colour before its paint, which moves the paint's
    // first stop: paints are compared after the colour steps.
    Figure coloured;
    // The scratch figure gets only the colour and the paints that the steps below touch, which
    // spares copying the segments.
    coloured.color = b.color;
    coloured.gradient = b.gradient;
    coloured.fillGradient = b.fillGradient;
    coloured.textStrokePaint = b.textStrokePaint;
    if (!b.colorLink->linked && !e.colorLink->linked) {
        f.col = colorDiff(b.color, e.color);
        if (!f.col.isZero())
            coloured.setColor(addColorChange(b.color, f.col));
    }
    if (!b.fillLink->linked && !e.fillLink->linked) {
        // The effective fill colour is used on both sides, and the colour step starts from that
        // same colour, so difference and step agree.
        f.fill = colorDiff(b.effectiveFillColor(), e.effectiveFillColor());
        if (!f.fill.isZero())
            coloured.setFillColor(addColorChange(b.effectiveFillColor(), f.fill));
        f.fillGradient = diffGradient(coloured.fillGradient, e.fillGradient);
    }
    if (!b.textStrokeLink->linked && !e.textStrokeLink->linked) {
        // The text stroke has no single colour to compare here, so the first colour of its
        // effective gradient stands for it.
        const QColor first = b.effectiveTextStrokeGradient().firstColor();
        f.tsc = colorDiff(first, e.effectiveTextStrokeGradient().firstColor());
        if (!f.tsc.isZero())
            coloured.setTextStrokeColor(addColorChange(first, f.tsc));
        f.textStrokeGradient = diffGradient(coloured.textStrokePaint, e.textStrokePaint);
    }
    // This must come after the colour steps above, since setColor may have moved the scratch
    // figure's gradient.
    if (!b.gradientLink->linked && !e.gradientLink->linked)
        f.textGradient = diffGradient(coloured.gradient, e.gradient);
    for (const Segment& segment : b.segments) {
        const auto edited = std::find_if(e.segments.begin(), e.segments.end(),
                                         [&](const Segment& s) { return s.id == segment.id; });
        if (edited == e.segments.end())
            continue;
        MorphSegmentState change = diffMorphSegment(segment, *edited);
        if (!change.isEmpty())
            f.segments.push_back(std::move(change));
    }
    f.z.value = segmentOrderChange(b.segments, e.segments);
    return f;
}

MorphChangeSet captureMorphChanges(const Frame& base, const Frame& edited) {
    MorphChangeSet set;
    for (const Figure& figure : base.figures) {
        const Figure* other = edited.findFigure(figure.id);
        if (!other)
            continue;
        MorphFigureState change = diffMorphFigure(figure, *other);
        // Emptiness is judged with a tolerance, so a figure whose numbers moved by less than
        // MorphEpsilon is left out.
        if (!change.isEmpty())
            set.figures.push_back(std::move(change));
    }
    // Order is compared apart from the figures' own changes, so a mere reordering still gives a
    // set with an order in it.
    set.z.value = figureOrderChange(base.figures, edited.figures);
    return set;
}

std::optional<std::vector<int>> figureOrderChange(const std::vector<Figure>& base,
                                                  const std::vector<Figure>& edited) {
    return orderChange<std::vector<Figure>, int>(
        base, edited, [](const Figure& f) { return f.id; }, [](int id) { return id >= 0; });
}

std::optional<std::vector<int>> segmentOrderChange(const std::vector<Segment>& base,
                                                   const std::vector<Segment>& edited) {
    return orderChange<std::vector<Segment>, int>(
        base, edited, [](const Segment& s) { return s.id; }, [](int id) { return id >= 0; });
}

std::optional<QStringList> strokeOrderChange(const std::vector<DrawingStroke>& base,
                                             const std::vector<DrawingStroke>& edited) {
    const auto ids = orderChange<std::vector<DrawingStroke>, QString>(
        base, edited, [](const DrawingStroke& s) { return s.strokeId; },
        [](const QString& id) { return !id.isEmpty(); });
    // No list means the order is unchanged; an empty QStringList would not say that.
    if (!ids)
        return std::nullopt;
    return QStringList(ids->begin(), ids->end());
}
