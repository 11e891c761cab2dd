/*
 * Interpolates, scales and sums change sets, and works out what a channel contributes at a given
 * value. A channel has stops, each a position with a change set, and bracketOf finds the
 * neighbours of a value, putting an empty set at the rest position if no stop lies there.
 * changesAt returns the blend of the two neighbours, while addChangesAt adds it to a running sum,
 * matching records by id. Numbers blend linearly, but discrete values switch at a threshold.
 * Scaling a change and interpolating to it from rest use the same thresholds and rounding, so both
 * ways give the same values.
 */
#include "model/MorphChannel.h"

#include "model/MorphWeightKeys.h"

#include <algorithm>
#include <cmath>

using namespace MorphWeightKeys;

namespace {

// A NaN fails the comparison and so counts as not zero, which keeps its record from being taken
// for empty.
bool isZero(double value) {
    return std::abs(value) < MorphEpsilon;
}

bool isZero(const QPointF& point) {
    return isZero(point.x()) && isZero(point.y());
}

// t is not clamped here; callers are expected to pass a value from 0 to 1.
double lerp(double a, double b, double t) {
    return a + (b - a) * t;
}

QPointF lerp(const QPointF& a, const QPointF& b, double t) {
    return {lerp(a.x(), b.x(), t), lerp(a.y(), b.y(), t)};
}

// Discrete values switch at the threshold; amounts start again at 0.
template <typename T>
MorphPick<T> pick(const MorphPick<T>& a, const MorphPick<T>& b, double t, double threshold) {
    // With a threshold of 0.5, t = 0.49 keeps a's value and t = 0.5 takes b's. An empty b wins as
    // well, which switches the value off.
    return {t >= threshold ? b.value : a.value, 0.0};
}

// Pairs records by id: A's in order with their partner in B (or an empty
// one), then B's without a partner, interpolated from empty.
template <typename Record, typename Lerp>
std::vector<Record> lerpById(const std::vector<Record>& a, const std::vector<Record>& b, double t,
                             Lerp lerpOne) {
    // One shared empty record stands in for any missing partner, so a thing known to one side only
    // fades out or in. Ids 1, 2 on the left and 2, 3 on the right give 1, 2, 3.
    static const Record empty;
    std::vector<Record> result;
    result.reserve(std::max(a.size(), b.size()));
    for (const Record& left : a) {
        const auto partner =
            std::find_if(b.begin(), b.end(), [&](const Record& r) { return r.id == left.id; });
        Record blended = lerpOne(left, partner == b.end() ? empty : *partner, t);
        blended.id = left.id;
        result.push_back(std::move(blended));
    }
    for (const Record& right : b) {
        if (std::any_of(a.begin(), a.end(), [&](const Record& r) { return r.id == right.id; }))
            continue;
        Record blended = lerpOne(empty, right, t);
        // Needed because the figure and segment interpolations copy the id of their first
        // argument, which is the empty record here.
        blended.id = right.id;
        result.push_back(std::move(blended));
    }
    return result;
}

// The record of that id, appended zeroed when missing.
template <typename Record, typename Id>
Record& entryFor(std::vector<Record>& records, const Id& id) {
    // The returned reference holds only until the list grows again. Callers finish with one entry
    // before they ask the same list for the next.
    for (Record& record : records)
        if (record.id == id)
            return record;
    Record& added = records.emplace_back();
    added.id = id;
    return added;
}

} // namespace

// ---- Emptiness --------------------------------------------------------------------------------

bool MorphGradientStopChange::isZero() const {
    // Inside a member called isZero the plain name would find the member, so the free function is
    // reached through the global scope.
    return ::isZero(pos) && color.isZero();
}

// A list of stops that are all zero counts as empty, just like no list.
bool MorphGradientChange::isEmpty() const {
    return ::isZero(angle) &&
           std::all_of(stops.begin(), stops.end(), [](const auto& stop) { return stop.isZero(); });
}

bool MorphCubicChange::isZero() const {
    return std::all_of(v.begin(), v.end(), [](double value) { return ::isZero(value); });
}

// An empty list passes too, so a chain without recorded changes reads as unchanged.
bool isZeroCubicChanges(const MorphCubicChanges& changes) {
    return std::all_of(changes.begin(), changes.end(),
                       [](const MorphCubicChange& change) { return change.isZero(); });
}

// The id and the piece count are not tested, since they only describe the record and change
// nothing by themselves.
bool MorphStrokeState::isEmpty() const {
    return ::isZero(thick) && col.isZero() && fillGradient.isEmpty() && !filled.has() &&
           !closed.has() && !join.has() && !fpm.has() && isZeroCubicChanges(cubics) &&
           std::all_of(holes.begin(), holes.end(), isZeroCubicChanges);
}

// Each field that can carry a change has to be tested here. One left out would make the capture
// drop a segment in which nothing else changed.
bool MorphSegmentState::isEmpty() const {
    return isZero(loc) && ::isZero(len) && ::isZero(ang) && ::isZero(thick) && ::isZero(ratio) &&
           ::isZero(curve) && ::isZero(bend) && isZero(cp1) && isZero(cp2) && ::isZero(tps) &&
           ::isZero(tpm) && ::isZero(tpe) && isZero(sp) && isZero(ep) && !bhm.has() &&
           col.isZero() && fill.isZero() && strokeGradient.isEmpty() && !z.has() && !gf.has() &&
           !ii.has() &&
           std::all_of(strokes.begin(), strokes.end(),
                       [](const MorphStrokeState& stroke) { return stroke.isEmpty(); });
}

// The same holds for figures: a figure is kept if any of its own fields or any nested segment has
// a change.
bool MorphFigureState::isEmpty() const {
    return isZero(loc) && ::isZero(scale) && ::isZero(rot) && ::isZero(thick) && ::isZero(wobble) &&
           ::isZero(sw) && col.isZero() && fill.isZero() && tsc.isZero() &&
           fillGradient.isEmpty() && textStrokeGradient.isEmpty() && textGradient.isEmpty() &&
           !z.has() &&
           std::all_of(segments.begin(), segments.end(),
                       [](const MorphSegmentState& segment) { return segment.isEmpty(); });
}

// ---- Summation --------------------------------------------------------------------------------

void addCubicChanges(MorphCubicChanges& into, const MorphCubicChanges& other, double scale) {
    // The sum only grows. Pieces it does not have yet start at zero, and pieces beyond the end of
    // the other list keep their values.
    if (into.size() < other.size())
        into.resize(other.size());
    for (std::size_t i = 0; i < other.size(); ++i)
        for (int k = 0; k < MorphCubicChange::Count; ++k)
            into[i].v[std::size_t(k)] += other[i].v[std::size_t(k)] * scale;
}

namespace {

MorphColorChange scaledColor(const MorphColorChange& c, double scale) {
    if (scale == 1.0)
        return c;
    // lround rounds halves away from zero, so 5 scaled by 0.5 gives 3 and -5 gives -3. Each
    // contribution is rounded by itself before it is added.
    const auto one = [scale](int x) { return int(std::lround(x * scale)); };
    return {one(c.r), one(c.g), one(c.b), one(c.a)};
}

// A discrete value of a scaled change exists from the point where the
// interpolation from rest switches to it.
template <typename T>
void takeScaled(MorphPick<T>& into, const MorphPick<T>& other, double scale, double switchAt,
                double amount, double threshold) {
    // With a switch point of 0.5, a change scaled by 0.4 leaves the discrete value alone, and one
    // scaled by 0.5 hands it over.
    if (scale >= switchAt)
        into.take(other, amount, threshold);
}

// Slightly below 1, so that a stop missed only by rounding still counts as reached.
constexpr double FullStop = 1.0 - MorphStopTolerance;

} // namespace

void MorphGradientChange::accumulate(const MorphGradientChange& other, double scale) {
    angle += other.angle * scale;
    if (other.stops.empty())
        return;
    // Stops are summed by index; ones the sum does not have yet start from zero.
    if (stops.size() < other.stops.size())
        stops.resize(other.stops.size());
    for (std::size_t i = 0; i < other.stops.size(); ++i) {
        stops[i].pos += other.stops[i].pos * scale;
        stops[i].color += scaledColor(other.stops[i].color, scale);
    }
}

void MorphStrokeState::accumulate(const MorphStrokeState& other, double amount, double scale) {
    if (id.isEmpty())
        id = other.id;
    // A fresh entry has no piece count, so the first record that has one sets it, and later
    // records do not replace it.
    if (n <= 0)
        n = other.n;
    addCubicChanges(cubics, other.cubics, scale);
    // Holes are summed by index as well, each one growing to the longest list added to it.
    if (holes.size() < other.holes.size())
        holes.resize(other.holes.size());
    for (std::size_t i = 0; i < other.holes.size(); ++i)
        addCubicChanges(holes[i], other.holes[i], scale);
    thick += other.thick * scale;
    col += scaledColor(other.col, scale);
    fillGradient.accumulate(other.fillGradient, scale);
    // These are the thresholds lerpMorphStrokeState uses, so scaling by t picks the same value as
    // interpolating from rest by t.
    takeScaled(filled, other.filled, scale, 0.5, amount, 0.5);
    takeScaled(closed, other.closed, scale, 0.5, amount, 0.5);
    takeScaled(join, other.join, scale, 0.5, amount, 0.5);
    takeScaled(fpm, other.fpm, scale, 0.5, amount, 0.5);
}

void MorphSegmentState::accumulate(const MorphSegmentState& o, double amount, double scale) {
    loc += o.loc * scale;
    len += o.len * scale;
    ang += o.ang * scale;
    thick += o.thick * scale;
    ratio += o.ratio * scale;
    curve += o.curve * scale;
    bend += o.bend * scale;
    cp1 += o.cp1 * scale;
    cp2 += o.cp2 * scale;
    tps += o.tps * scale;
    tpm += o.tpm * scale;
    tpe += o.tpe * scale;
    sp += o.sp * scale;
    ep += o.ep * scale;
    col += scaledColor(o.col, scale);
    fill += scaledColor(o.fill, scale);
    strokeGradient.accumulate(o.strokeGradient, scale);
    takeScaled(bhm, o.bhm, scale, 0.5, amount, 0.5);
    // Order, group frame and image index wait until the stop is practically reached: at a scale of
    // 0.7 they are not taken, while the handle mode above already is.
    takeScaled(z, o.z, scale, FullStop, amount, 0.0);
    takeScaled(gf, o.gf, scale, FullStop, amount, 0.0);
    takeScaled(ii, o.ii, scale, FullStop, amount, 0.0);
    strokes.reserve(o.strokes.size());
    // Strokes are matched by id, not by position, since two change sets may list different
    // strokes.
    for (const MorphStrokeState& stroke : o.strokes)
        entryFor(strokes, stroke.id).accumulate(stroke, amount, scale);
}

// The scale multiplies the numbers and decides whether a discrete value takes part. The amount
// touches no number; it is only passed along with the discrete values.
void MorphChangeSet::accumulate(const MorphChangeSet& other, double amount, double scale) {
    for (const MorphFigureState& f : other.figures) {
        // A figure that the sum has not met yet starts zeroed, so the first contribution is simply
        // copied in, scaled.
        MorphFigureState& s = entryFor(figures, f.id);
        s.loc += f.loc * scale;
        s.scale += f.scale * scale;
        s.rot += f.rot * scale;
        s.thick += f.thick * scale;
        s.wobble += f.wobble * scale;
        s.sw += f.sw * scale;
        s.col += scaledColor(f.col, scale);
        s.fill += scaledColor(f.fill, scale);
        s.tsc += scaledColor(f.tsc, scale);
        s.fillGradient.accumulate(f.fillGradient, scale);
        s.textStrokeGradient.accumulate(f.textStrokeGradient, scale);
        s.textGradient.accumulate(f.textGradient, scale);
        takeScaled(s.z, f.z, scale, FullStop, amount, 0.0);
        s.segments.reserve(f.segments.size());
        for (const MorphSegmentState& segment : f.segments)
            entryFor(s.segments, segment.id).accumulate(segment, amount, scale);
    }
    takeScaled(z, other.z, scale, FullStop, amount, 0.0);
}

// ---- Interpolation ----------------------------------------------------------------------------

MorphColorChange lerpColorChange(const MorphColorChange& a, const MorphColorChange& b, double t) {
    // Rounds as scaledColor does: from 0 to 5 at t = 0.5 gives 3 in both.
    const auto one = [t](int x, int y) { return int(std::lround(lerp(x, y, t))); };
    return {one(a.r, b.r), one(a.g, b.g), one(a.b, b.b), one(a.a, b.a)};
}

// The angles are already differences, so they are blended without wrapping: a turn of 20 degrees
// at t = 0.25 is a turn of 5.
MorphCubicChange lerpCubicChange(const MorphCubicChange& a, const MorphCubicChange& b, double t) {
    MorphCubicChange result;
    for (std::size_t k = 0; k < result.v.size(); ++k)
        result.v[k] = lerp(a.v[k], b.v[k], t);
    return result;
}

MorphCubicChanges lerpCubicChangeList(const MorphCubicChanges& a, const MorphCubicChanges& b,
                                      double t) {
    static const MorphCubicChange zero;
    // The longer list sets the length. A piece missing from the shorter one counts as unchanged
    // and blends from or to zero.
    MorphCubicChanges result(std::max(a.size(), b.size()));
    for (std::size_t i = 0; i < result.size(); ++i)
        result[i] = lerpCubicChange(i < a.size() ? a[i] : zero, i < b.size() ? b[i] : zero, t);
    return result;
}

MorphGradientChange lerpGradientChange(const MorphGradientChange& a, const MorphGradientChange& b,
                                       double t) {
    static const MorphGradientStopChange zero;
    MorphGradientChange result;
    result.angle = lerp(a.angle, b.angle, t);
    // Stops missing on one side are treated as unchanged, as with the pieces of a chain.
    result.stops.resize(std::max(a.stops.size(), b.stops.size()));
    for (std::size_t i = 0; i < result.stops.size(); ++i) {
        const auto& left = i < a.stops.size() ? a.stops[i] : zero;
        const auto& right = i < b.stops.size() ? b.stops[i] : zero;
        result.stops[i] = {lerp(left.pos, right.pos, t),
                           lerpColorChange(left.color, right.color, t)};
    }
    return result;
}

MorphStrokeState lerpMorphStrokeState(const MorphStrokeState& a, const MorphStrokeState& b,
                                      double t) {
    static const MorphCubicChanges none;
    MorphStrokeState r;
    r.id = a.id.isEmpty() ? b.id : a.id;
    r.n = a.n > 0 ? a.n : b.n;
    r.cubics = lerpCubicChangeList(a.cubics, b.cubics, t);
    r.holes.resize(std::max(a.holes.size(), b.holes.size()));
    for (std::size_t i = 0; i < r.holes.size(); ++i)
        r.holes[i] = lerpCubicChangeList(i < a.holes.size() ? a.holes[i] : none,
                                         i < b.holes.size() ? b.holes[i] : none, t);
    r.thick = lerp(a.thick, b.thick, t);
    r.col = lerpColorChange(a.col, b.col, t);
    r.fillGradient = lerpGradientChange(a.fillGradient, b.fillGradient, t);
    r.filled = pick(a.filled, b.filled, t, 0.5);
    r.closed = pick(a.closed, b.closed, t, 0.5);
    r.join = pick(a.join, b.join, t, 0.5);
    r.fpm = pick(a.fpm, b.fpm, t, 0.5);
    return r;
}

MorphSegmentState lerpMorphSegmentState(const MorphSegmentState& a, const MorphSegmentState& b,
                                        double t) {
    MorphSegmentState r;
    // For a segment known only to the right side this id is just a placeholder, which lerpById
    // replaces.
    r.id = a.id;
    r.loc = lerp(a.loc, b.loc, t);
    r.len = lerp(a.len, b.len, t);
    r.ang = lerp(a.ang, b.ang, t);
    r.thick = lerp(a.thick, b.thick, t);
    r.ratio = lerp(a.ratio, b.ratio, t);
    r.curve = lerp(a.curve, b.curve, t);
    r.bend = lerp(a.bend, b.bend, t);
    r.cp1 = lerp(a.cp1, b.cp1, t);
    r.cp2 = lerp(a.cp2, b.cp2, t);
    r.tps = lerp(a.tps, b.tps, t);
    r.tpm = lerp(a.tpm, b.tpm, t);
    r.tpe = lerp(a.tpe, b.tpe, t);
    r.sp = lerp(a.sp, b.sp, t);
    r.ep = lerp(a.ep, b.ep, t);
    r.bhm = pick(a.bhm, b.bhm, t, 0.5);
    r.col = lerpColorChange(a.col, b.col, t);
    r.fill = lerpColorChange(a.fill, b.fill, t);
    r.strokeGradient = lerpGradientChange(a.strokeGradient, b.strokeGradient, t);
    // Between two stops the order, group frame and image index stay those of the left one until
    // the right one is practically reached.
    r.z = pick(a.z, b.z, t, FullStop);
    r.gf = pick(a.gf, b.gf, t, FullStop);
    r.ii = pick(a.ii, b.ii, t, FullStop);
    // Segments blend their strokes through the same pairing by id that figures use for segments
    // and sets use for figures.
    r.strokes = lerpById(a.strokes, b.strokes, t, lerpMorphStrokeState);
    return r;
}

MorphFigureState lerpMorphFigureState(const MorphFigureState& a, const MorphFigureState& b,
                                      double t) {
    MorphFigureState r;
    r.id = a.id;
    r.loc = lerp(a.loc, b.loc, t);
    r.scale = lerp(a.scale, b.scale, t);
    r.rot = lerp(a.rot, b.rot, t);
    r.thick = lerp(a.thick, b.thick, t);
    r.wobble = lerp(a.wobble, b.wobble, t);
    r.sw = lerp(a.sw, b.sw, t);
    r.col = lerpColorChange(a.col, b.col, t);
    r.fill = lerpColorChange(a.fill, b.fill, t);
    r.tsc = lerpColorChange(a.tsc, b.tsc, t);
    r.fillGradient = lerpGradientChange(a.fillGradient, b.fillGradient, t);
    r.textStrokeGradient = lerpGradientChange(a.textStrokeGradient, b.textStrokeGradient, t);
    r.textGradient = lerpGradientChange(a.textGradient, b.textGradient, t);
    r.z = pick(a.z, b.z, t, FullStop);
    r.segments = lerpById(a.segments, b.segments, t, lerpMorphSegmentState);
    return r;
}

MorphChangeSet lerpMorphChangeSets(const MorphChangeSet& a, const MorphChangeSet& b, double t) {
    MorphChangeSet r;
    r.figures = lerpById(a.figures, b.figures, t, lerpMorphFigureState);
    r.z = pick(a.z, b.z, t, FullStop);
    return r;
}

// ---- Channels ---------------------------------------------------------------------------------

double MorphChannel::rest() const {
    // The rest is the value in the range that lies nearest to 0: a range of -1 to 1 rests at 0,
    // 0.2 to 1 rests at 0.2, and -1 to -0.3 rests at -0.3.
    if (max < 0.0)
        return max;
    if (min > 0.0)
        return min;
    return 0.0;
}

MorphStop& MorphChannel::stopAt(double value) {
    // std::clamp is undefined when the upper bound is below the lower, so a reversed range is
    // treated as the single value min.
    const double at = std::clamp(value, min, std::max(min, max));
    for (MorphStop& stop : stops)
        if (std::abs(stop.pos - at) < MorphStopTolerance)
            return stop;
    // Inserting before the first stop at or past the position keeps a sorted list sorted. The
    // returned reference holds only until the stops are next changed.
    const auto place = std::find_if(stops.begin(), stops.end(),
                                    [at](const MorphStop& stop) { return stop.pos >= at; });
    return *stops.insert(place, MorphStop{at, {}});
}

// The value is not clamped here, unlike in stopAt, and a value with no stop nearby removes
// nothing.
void MorphChannel::removeStopAt(double value) {
    const auto stop = std::find_if(stops.begin(), stops.end(), [value](const MorphStop& s) {
        return std::abs(s.pos - value) < MorphStopTolerance;
    });
    if (stop != stops.end())
        stops.erase(stop);
}

namespace {

const MorphChangeSet& restChanges() {
    // It has to be one static object: bracketOf hands out its address, and addChangesAt recognises
    // the rest by that address.
    static const MorphChangeSet none;
    return none;
}

// The two changes a channel value lies between and how far it lies from the
// first; no second one where the value sits on a stop or beyond the ends.
struct StopBracket {
    // Both point into the channel's stops or at the shared rest set, so a bracket must not outlive
    // a change to the stops. A null lo means the channel contributes nothing.
    const MorphChangeSet* lo = nullptr;
    const MorphChangeSet* hi = nullptr;
    double t = 0.0;
};

StopBracket bracketOf(const MorphChannel& channel, double value) {
    if (channel.stops.empty())
        return {};
    const double restValue = channel.rest();
    const double f = std::clamp(value, channel.min, std::max(channel.min, channel.max));
    std::vector<std::pair<double, const MorphChangeSet*>> points;
    points.reserve(channel.stops.size() + 1);
    bool restIsStop = false;
    for (const MorphStop& stop : channel.stops) {
        points.emplace_back(stop.pos, &stop.changes);
        restIsStop = restIsStop || std::abs(stop.pos - restValue) < MorphStopTolerance;
    }
    // With a range of 0 to 1 and one stop at 1, this adds the rest at 0, so a value of 0.25 lies a
    // quarter of the way to the stop. A stop at the rest position takes the place of the empty
    // set.
    if (!restIsStop)
        points.emplace_back(restValue, &restChanges());
    // Sorting is needed because the rest was appended last, and it may belong before or between
    // the stops.
    std::stable_sort(points.begin(), points.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // Before the first point or past the last there is nothing to blend, so that point's set
    // applies in full.
    if (f <= points.front().first + MorphStopTolerance)
        return {points.front().second};
    if (f >= points.back().first - MorphStopTolerance)
        return {points.back().second};
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const double lo = points[i].first;
        const double hi = points[i + 1].first;
        // A value exactly on an inner stop is matched by the pair below it, with t = 1. Where two
        // points nearly coincide, t is 0, which avoids dividing by almost nothing.
        if (lo <= f && f <= hi)
            return {points[i].second, points[i + 1].second,
                    hi - lo < MorphStopTolerance ? 0.0 : (f - lo) / (hi - lo)};
    }
    // A NaN value fails the comparisons above and ends here with an empty bracket.
    return {};
}

} // namespace

MorphChangeSet MorphChannel::changesAt(double value) const {
    const StopBracket at = bracketOf(*this, value);
    if (!at.lo)
        return {};
    return at.hi ? lerpMorphChangeSets(*at.lo, *at.hi, at.t) : *at.lo;
}

// The shortcut covers only a rest that is the lower neighbour. For a value of -0.25 between a stop
// at -1 and the rest at 0, the rest is the upper one and the blend is built with t = 0.75.
void MorphChannel::addChangesAt(double value, MorphChangeSet& sum, double amount) const {
    const StopBracket at = bracketOf(*this, value);
    if (!at.lo)
        return;
    // From the rest, the interpolation is the upper stop scaled: no
    // blended copy is built.
    if (!at.hi || at.lo == &restChanges())
        sum.accumulate(at.hi ? *at.hi : *at.lo, amount, at.hi ? at.t : 1.0);
    else
        sum.accumulate(lerpMorphChangeSets(*at.lo, *at.hi, at.t), amount);
}

double morphBlendAmount(const MorphChannel& channel, double value) {
    const double restValue = channel.rest();
    // The distance to the farther end counts as the full amount. For a range of -1 to 2 the rest
    // is 0 and the span 2, so a value of 2 gives 1.0 and a value of -1 gives 0.5.
    const double span =
        std::max(std::abs(channel.min - restValue), std::abs(channel.max - restValue));
    // This must come before the clamp and the division below, which need an ordered range and a
    // span above zero.
    if (span < MorphEpsilon || channel.max < channel.min)
        return 0.0;
    const double v = std::clamp(value, channel.min, channel.max);
    return std::clamp(std::abs(v - restValue) / span, 0.0, 1.0);
}

std::uint64_t morphWeightsHash(const MorphWeights& weights) {
    std::uint64_t h = KeySeed;
    bool mixed = false;
    for (auto it = weights.cbegin(); it != weights.cend(); ++it) {
        const std::int64_t a = thousandths(it.value());
        // A weight that comes to 0 thousandths is skipped, so it hashes as if it were not in the
        // map.
        if (a == 0)
            continue;
        h = mixWeight(h, it.key(), a);
        mixed = true;
    }
    // 0 stands for no effective weight, whether the map is empty or all its weights were skipped.
    return mixed ? h : 0;
}
