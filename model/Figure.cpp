/*
 * Keeps a figure's segments, paints, co-move groups and polyfill places consistent while they are
 * edited. A paint is a stored value beside a swatch link: the effective getters resolve the link,
 * the plain setters clear it, and the linked setters store the paint first and link afterwards.
 * Polyfills hold their place in the draw order through placeholder segments among the real ones,
 * so code that walks the segments must expect both. rebuildPolyfillPlaceholders turns stored
 * draw-order codes into placeholders and polyfillDrawOrder turns them back. Morph changes go
 * through the same setters where a link or a paired value is involved.
 */
#include "model/Figure.h"

#include "model/ColorPalette.h"
#include "model/MorphAmounts.h"
#include "model/MorphApply.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <set>

using namespace MorphAmounts;

namespace {

const QColor kBlack(0, 0, 0);
const QColor kTextStrokeColor(1, 200, 200, 255);

// The paint a setter stores: the given one, or a solid fallback for a paint
// without stops.
GradientData paintOrSolid(const GradientData& paint, const QColor& fallback) {
    return paint.stops.empty() ? GradientData::fromColor(fallback) : paint;
}

// The first stop takes the colour; a paint without stops becomes solid in it.
void setFirstColor(GradientData& paint, const QColor& color) {
    if (paint.stops.empty())
        paint = GradientData::fromColor(color);
    else
        paint.setColor(color);
}

GradientData normalized(GradientData paint) {
    paint.normalize();
    return paint;
}

} // namespace

const GradientData& figureFillDefault() {
    static const GradientData paint = GradientData::fromColor(kBlack);
    return paint;
}

const GradientData& figureTextStrokeDefault() {
    static const GradientData paint = GradientData::fromColor(kTextStrokeColor);
    return paint;
}

// Finds placeholders as well as real segments, so callers that want only real ones must test
// polyfillPlaceholder on the result. With repeated ids the first one wins.
int Figure::segmentIndex(int segmentId) const {
    for (size_t i = 0; i < segments.size(); ++i) {
        if (segments[i].id == segmentId)
            return static_cast<int>(i);
    }
    return -1;
}

int Figure::segmentDepth(int segmentId) const {
    std::set<int> visited;
    int depth = 0;
    // Counts the segment itself, so a root has depth 1 and an unknown id or -1 has 0. A failed
    // insert means the parent chain has looped, which ends the walk.
    for (int id = segmentId; id != -1 && visited.insert(id).second;) {
        const int index = segmentIndex(id);
        if (index < 0)
            break;
        ++depth;
        id = segments[std::size_t(index)].parent;
    }
    return depth;
}

bool Figure::isSoleRoot(int segmentId) const {
    const int index = segmentIndex(segmentId);
    if (index < 0 || segments[std::size_t(index)].parent != -1)
        return false;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        if (int(i) != index && segments[i].parent == -1)
            return false;
    }
    return true;
}

Segment Figure::segmentById(int segmentId) const {
    const int index = segmentIndex(segmentId);
    // Returns a copy, so changes to it do not reach the figure; an unknown id gives a default
    // segment.
    return index < 0 ? Segment() : segments[index];
}

std::vector<Segment> Figure::segmentsWithoutPlaceholders() const {
    std::vector<Segment> real;
    real.reserve(segments.size());
    std::copy_if(segments.begin(), segments.end(), std::back_inserter(real),
                 [](const Segment& s) { return !s.polyfillPlaceholder; });
    return real;
}

int Figure::polyfillIndex(int polyfillId) const {
    for (size_t i = 0; i < polyfills.size(); ++i) {
        if (polyfills[i].id == polyfillId)
            return static_cast<int>(i);
    }
    return -1;
}

namespace {

// A segment's move may throw (QPainterPath has none that cannot), so a
// growing vector would copy every segment, strokes and all: grow it by
// moving instead.
void makeRoomForOne(std::vector<Segment>& segments) {
    if (segments.size() < segments.capacity())
        return;
    std::vector<Segment> grown;
    // Doubling keeps the cost of repeated appends low: an empty list gets room for 8, a full list
    // of 8 room for 16. Growing moves every segment, so pointers and references taken earlier
    // become invalid.
    grown.reserve(std::max<size_t>(8, 2 * segments.size()));
    std::move(segments.begin(), segments.end(), std::back_inserter(grown));
    segments.swap(grown);
}

} // namespace

void Figure::appendSegment(Segment segment) {
    // The segment arrives by value, so one passed from this same list was copied before the list
    // moves.
    makeRoomForOne(segments);
    segments.push_back(std::move(segment));
}

Segment& Figure::appendDefaultSegment() {
    makeRoomForOne(segments);
    // The reference holds only until the list is next grown, reordered or has segments inserted or
    // erased before it.
    return segments.emplace_back();
}

void Figure::setText(QString newText) {
    assignLazyField(textSettings, &FigureText::text, newText);
}

bool Figure::hasContent() const {
    return !segments.empty() || !text().isEmpty();
}

void Figure::setLocation(const QPointF& newLocation) {
    location = newLocation;
}

void Figure::invalidateRenderCache() {
    if (!cachedOutline.isEmpty())
        cachedOutline = QPainterPath();
    cachedOutlineValid = false;
}

// Colours ---------------------------------------------------------------------

QColor Figure::effectiveColor() const {
    return resolveLinkedColor(colorLink, color);
}

const GradientData& Figure::effectiveGradient() const {
    return gradientLink->resolve(gradient);
}

const GradientData& Figure::effectiveFillGradient() const {
    return fillLink->resolve(fillGradient);
}

QColor Figure::effectiveFillColor() const {
    return effectiveFillGradient().firstColor();
}

const GradientData& Figure::effectiveTextStrokeGradient() const {
    return textStrokeLink->resolve(textStrokePaint);
}

FillPaintData Figure::fillPaint() const {
    FillPaintData fill;
    fill.paint = effectiveFillGradient();
    fill.paintMode = fillPaintMode;
    fill.texture = fillTexture;
    fill.normalizeMode();
    return fill;
}

void Figure::setColor(const QColor& newColor) {
    // Only the colour's link is dropped. The gradient's first stop follows the new colour, but
    // gradientLink stays, so a linked gradient still resolves through its swatch.
    colorLink.reset();
    color = newColor;
    setFirstColor(gradient, newColor);
}

void Figure::setFillColor(const QColor& newColor) {
    // Tested before the link is reset, so an invalid colour leaves both link and paint alone.
    if (!newColor.isValid())
        return;
    fillLink.reset();
    setFirstColor(fillGradient.edit(), newColor);
}

void Figure::setTextStrokeColor(const QColor& newColor) {
    if (!newColor.isValid())
        return;
    textStrokeLink.reset();
    setFirstColor(textStrokePaint.edit(), newColor);
}

void Figure::setGradient(const GradientData& paint) {
    gradientLink.reset();
    // A paint without stops becomes solid in the current colour. Reading the first stop back
    // afterwards keeps color and the gradient in step.
    gradient = paintOrSolid(paint, color);
    color = gradient.firstColor();
}

void Figure::setUseGradient(bool use) {
    gradientLink.reset();
    const QColor last = gradient.lastColor();
    // The last stop's colour is kept as the gradient's end; when there is none that is valid, the
    // figure's colour stands in.
    QColor end = last.isValid() ? last : color;
    setPaintGradientEnabled(gradient, end, color, use);
}

void Figure::setFillGradient(const GradientData& paint) {
    fillLink.reset();
    fillGradient = paintOrSolid(paint, kBlack);
}

void Figure::setTextStrokeGradient(const GradientData& paint) {
    textStrokeLink.reset();
    textStrokePaint = paintOrSolid(paint, kTextStrokeColor);
}

void Figure::setColorFromPaint(const GradientData& paint) {
    colorLink.reset();
    const GradientData copy = normalized(paint);
    color = copy.firstColor();
    // An existing gradient keeps its other stops and takes only the new first colour; one without
    // stops takes the whole paint.
    if (gradient.stops.empty())
        gradient = copy;
    else
        gradient.setColor(color);
}

void Figure::setGradientNormalized(const GradientData& paint) {
    gradientLink.reset();
    gradient = normalized(paintOrSolid(paint, color));
    color = gradient.firstColor();
}

void Figure::setFillGradientNormalized(const GradientData& paint) {
    fillLink.reset();
    fillGradient = normalized(paintOrSolid(paint, kBlack));
}

void Figure::setTextStrokeGradientNormalized(const GradientData& paint) {
    textStrokeLink.reset();
    textStrokePaint = normalized(paintOrSolid(paint, kTextStrokeColor));
}

void Figure::setLinkedColor(const QString& swatchId, const GradientData& paint) {
    // The order matters here and in the three setters below: storing the paint resets the link, so
    // linking first would lose it.
    setColorFromPaint(paint);
    colorLink.edit().link(swatchId);
}

void Figure::setLinkedGradient(const QString& swatchId, const GradientData& paint) {
    setGradientNormalized(paint);
    gradientLink.edit().link(swatchId);
}

void Figure::setLinkedFillGradient(const QString& swatchId, const GradientData& paint) {
    setFillGradientNormalized(paint);
    fillLink.edit().link(swatchId);
}

void Figure::setLinkedTextStrokeGradient(const QString& swatchId, const GradientData& paint) {
    setTextStrokeGradientNormalized(paint);
    textStrokeLink.edit().link(swatchId);
}

// Linked segments -------------------------------------------------------------

namespace {
bool contains(const std::vector<int>& ids, int id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

void sortUnique(std::vector<int>& ids) {
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
}
} // namespace

const std::vector<int>* Figure::coMoveGroupOf(int segmentId) const {
    for (const std::vector<int>& group : coMoveGroups) {
        if (contains(group, segmentId))
            return &group;
    }
    return nullptr;
}

void Figure::setCoMoveGroups(std::vector<std::vector<int>> groups) {
    if (groups.empty())
        coMoveGroups.reset();
    else
        coMoveGroups = std::move(groups);
}

void Figure::addCoMoveGroup(std::vector<int> segmentIds) {
    // Groups are kept sorted and without duplicates, so the equality search below finds the same
    // group whatever order its ids came in. {2, 1, 2} is stored as {1, 2}.
    sortUnique(segmentIds);
    if (segmentIds.size() < 2)
        return;
    if (std::find(coMoveGroups.begin(), coMoveGroups.end(), segmentIds) != coMoveGroups.end())
        return;
    std::vector<std::vector<int>>& groups = coMoveGroups.edit();
    for (std::vector<int>& group : groups) {
        // A segment belongs to one group at most, and the newest group wins. Adding {3, 4} to {1,
        // 2, 3} and {4, 5} leaves {1, 2} and {5}; the latter is dropped as too small, and {3, 4}
        // goes last.
        std::erase_if(group, [&](int id) { return contains(segmentIds, id); });
    }
    std::erase_if(groups, [](const std::vector<int>& group) { return group.size() < 2; });
    groups.push_back(std::move(segmentIds));
}

bool Figure::removeCoMoveGroupsContaining(const std::vector<int>& segmentIds) {
    if (segmentIds.empty() || coMoveGroups->empty())
        return false;
    // One shared id removes the whole group, not just that id.
    const auto removed = std::erase_if(coMoveGroups.edit(), [&](const std::vector<int>& group) {
        return std::any_of(segmentIds.begin(), segmentIds.end(),
                           [&](int id) { return contains(group, id); });
    });
    return removed > 0;
}

void Figure::normalizeCoMoveGroups() {
    // Nearly no figure has groups, and every one read comes here.
    if (!coMoveGroups.isMade())
        return;
    std::set<int> used;
    std::vector<std::vector<int>> kept;
    for (std::vector<int> group : coMoveGroups) {
        sortUnique(group);
        // Here the earlier group wins, unlike in addCoMoveGroup: {3, 1, 3}, {3, 4, 5}, {5, 6}
        // becomes {1, 3} and {4, 5}, as the third is left with 6 alone. Ids count as used only
        // once their group is kept, so a dropped group blocks nothing.
        std::erase_if(group, [&](int id) { return used.count(id) > 0; });
        if (group.size() < 2)
            continue;
        used.insert(group.begin(), group.end());
        kept.push_back(std::move(group));
    }
    setCoMoveGroups(std::move(kept));
}

// Polyfill placeholders -------------------------------------------------------

int Figure::polyfillPlaceholderIndex(int polyfillId) const {
    for (size_t i = 0; i < segments.size(); ++i) {
        if (segments[i].polyfillPlaceholder && segments[i].polyfillId == polyfillId)
            return static_cast<int>(i);
    }
    return -1;
}

int Figure::polyfillDrawOrder(int polyfillId) const {
    const int index = polyfillPlaceholderIndex(polyfillId);
    // Code 1 means above every real segment, which is also where a polyfill without a placeholder
    // goes.
    if (index < 0)
        return 1;
    const auto isReal = [](const Segment& s) { return !s.polyfillPlaceholder; };
    const auto below = std::count_if(segments.begin(), segments.begin() + index, isReal);
    const auto total = std::count_if(segments.begin(), segments.end(), isReal);
    if (below == 0)
        return 0;
    if (below >= total)
        return 1;
    // Codes 0 and 1 are taken by the two ends, so n real segments below are stored as n + 2. In A,
    // B, placeholder, C two lie below, giving 4, which rebuildPolyfillPlaceholders reads back as
    // 2.
    return static_cast<int>(below) + 2;
}

std::vector<int> Figure::polyfillsInDrawOrder() const {
    std::vector<int> order(polyfills.size());
    std::vector<int> places(polyfills.size());
    for (size_t i = 0; i < polyfills.size(); ++i) {
        order[i] = static_cast<int>(i);
        places[i] = polyfillPlaceholderIndex(polyfills[i].id);
    }
    // Polyfills without a placeholder go last.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        // The places were looked up beforehand, so comparing needs no search. Places 5, -1 and 2
        // give the order 2, 0, 1; polyfills that both lack a placeholder compare equal and keep
        // their list order.
        const int pa = places[a];
        const int pb = places[b];
        if ((pa < 0) != (pb < 0))
            return pb < 0;
        return pa < pb;
    });
    return order;
}

void Figure::insertPolyfillPlaceholder(int polyfillId, int position) {
    // The complement of an id below 1 would be -1 ("none") or a real segment id.
    if (polyfillId < Polyfill::FirstId) {
        qWarning() << "[model] polyfill id" << polyfillId << "cannot have a placeholder";
        return;
    }
    // Old placeholders go first, so a polyfill never has two. The position is therefore clamped
    // and counted in the list without them.
    removePolyfillPlaceholders(polyfillId);
    Segment placeholder;
    placeholder.id = placeholderId(polyfillId);
    placeholder.parent = -1;
    placeholder.length = 0.0;
    placeholder.thickness = 0.0;
    placeholder.type = Segment::Line;
    placeholder.polyfillPlaceholder = true;
    placeholder.polyfillId = polyfillId;
    const int place = std::clamp(position, 0, static_cast<int>(segments.size()));
    segments.insert(segments.begin() + place, std::move(placeholder));
}

void Figure::removePolyfillPlaceholders(int polyfillId) {
    std::erase_if(segments, [polyfillId](const Segment& s) {
        return s.polyfillPlaceholder && s.polyfillId == polyfillId;
    });
}

void Figure::rebuildPolyfillPlaceholders() {
    // Files may hold polyfill ids below 1 or repeated ids; give them usable
    // ones before placing their placeholders.
    renumberPolyfillIds(polyfills);
    std::erase_if(segments, [](const Segment& s) { return s.polyfillPlaceholder; });
    // Counted after the old placeholders are erased and before new ones come in, so it covers real
    // segments only and stays right throughout the loop.
    const int realCount = static_cast<int>(segments.size());
    for (const Polyfill& polyfill : polyfills) {
        const int code = polyfill.drawOrder;
        int realBelow = 0;
        if (code == 1)
            realBelow = realCount;
        else if (code >= 2)
            realBelow = std::clamp(code - 2, 0, realCount);
        // The end is the answer when every real segment lies below, as the loop then finds none to
        // stop at.
        int place = static_cast<int>(segments.size());
        int passed = 0;
        for (size_t i = 0; i < segments.size(); ++i) {
            if (segments[i].polyfillPlaceholder)
                continue;
            // Stops at the real segment that must come next, behind placeholders already put
            // there, so polyfills with the same code keep their list order. With A, B, C and two
            // polyfills of code 3 the result is A, first, second, B, C.
            if (passed == realBelow) {
                place = static_cast<int>(i);
                break;
            }
            ++passed;
        }
        insertPolyfillPlaceholder(polyfill.id, place);
    }
}

bool Figure::hasBareSegment() const {
    return std::any_of(segments.begin(), segments.end(),
                       [](const Segment& s) { return s.isBareLimb(); });
}

bool Figure::hasOnlyBareSegments() const {
    // all_of is true for an empty list, so a figure without segments has to be ruled out
    // separately.
    return !segments.empty() && std::all_of(segments.begin(), segments.end(),
                                            [](const Segment& s) { return s.isBareLimb(); });
}

const DrawingStroke* Figure::drawingStrokeAt(int segmentId, int index) const {
    const int segment = segmentIndex(segmentId);
    if (segment < 0 || index < 0)
        return nullptr;
    const auto& strokes = segments[size_t(segment)].drawingStrokes;
    // The pointer goes stale as soon as the stroke list or the segment list is reallocated.
    return index < int(strokes.size()) ? &strokes[size_t(index)] : nullptr;
}

void Figure::rotateChildSegments(int segmentId, double angle) {
    // Breadth first with a visited mark: a damaged file may hold a parent cycle.
    std::vector<bool> turned(segments.size(), false);
    std::vector<int> pending{segmentId};
    while (!pending.empty()) {
        // The order of the visits does not change the result, since every descendant turns by the
        // same angle.
        const int parentId = pending.back();
        pending.pop_back();
        for (std::size_t i = 0; i < segments.size(); ++i) {
            Segment& child = segments[i];
            // The starting segment is skipped even if a parent cycle leads back to it; only its
            // descendants turn.
            if (turned[i] || child.parent != parentId || child.id == segmentId)
                continue;
            turned[i] = true;
            // The direction comes from the current vector rather than the stored angle, so dx and
            // dy must be up to date before this is called.
            child.angle = std::atan2(child.dy, child.dx) + angle;
            child.rotatePicture(angle);
            child.updateVector();
            pending.push_back(child.id);
        }
    }
}

bool Figure::hasTranslucentStrokeColor() const {
    for (const Segment& segment : segments)
        for (const DrawingStroke& stroke : segment.drawingStrokes)
            if (stroke.hasColor && stroke.color.alpha() < 255)
                return true;
    return false;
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
    // The colour setters reset their links, so each of these tests keeps a morph from detaching a
    // linked paint from its swatch.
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
        // Matched by id, not by position, so the two lists may differ in order; a change for an id
        // the figure lacks is skipped.
        const auto segment = std::find_if(segments.begin(), segments.end(), [&](const Segment& s) {
            return s.id == segmentChange.id;
        });
        if (segment != segments.end())
            segment->applyMorphChange(segmentChange);
    }
    reorderSegmentsByIds(segments, c.z.value);
}
