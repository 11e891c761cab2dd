/*
 * Keeps the fill and outline paints of a polygon in step with their swatch links, and gives out
 * the ids of a figure's polygons. Readers pass the stored paint through the link's `resolve`, so
 * they see the paint in effect. Setters drop the link before they change the stored paint, while
 * the two linking setters set it and store a local copy of the paint.
 */
#include "model/Polyfill.h"

#include <limits>
#include <set>

Polyfill::Polyfill() = default;

// QObject cannot be copied, so the base is built afresh: the copy has no parent and no signal
// connections, just the fields.
Polyfill::Polyfill(const Polyfill& other)
    : QObject()
    , PolyfillFields(other) {}

Polyfill& Polyfill::operator=(const Polyfill& other) {
    PolyfillFields::operator=(other);
    return *this;
}

Polyfill::~Polyfill() = default;

const GradientData& Polyfill::effectiveGradient() const {
    return fillLink.resolve(fillPaint);
}

const GradientData& Polyfill::effectiveStrokeGradient() const {
    return strokeLink.resolve(strokePaint);
}

QColor Polyfill::effectiveColor() const {
    return effectiveGradient().firstColor();
}

bool Polyfill::isGradient() const {
    return effectiveGradient().isGradient();
}

QColor Polyfill::effectiveGradientEndColor() const {
    const GradientData& paint = effectiveGradient();
    return paint.isGradient() ? paint.lastColor() : gradientEndColor;
}

int Polyfill::gradientDirection() const {
    return effectiveGradient().derivedDirection();
}

void Polyfill::setColor(const QColor& newColor) {
    fillLink.unlink();
    // Stored even when the colour is invalid or the fill is a gradient, so `color` can then differ
    // from the first stop.
    color = newColor;
    // A solid fill shows the colour; a gradient keeps its stops.
    if (!fillPaint.isGradient() && newColor.isValid())
        fillPaint.setColor(newColor);
}

void Polyfill::setGradient(const GradientData& paint) {
    fillLink.unlink();
    fillPaint = paint;
    fillPaint.normalize();
    color = fillPaint.firstColor();
    // A solid paint leaves the remembered end colour alone, so it is still there when a gradient
    // is switched on again.
    if (fillPaint.isGradient())
        gradientEndColor = fillPaint.lastColor();
}

void Polyfill::materializeFill(const GradientData& paint) {
    setGradient(paint);
}

void Polyfill::setGradientEndColor(const QColor& endColor) {
    fillLink.unlink();
    setPaintEndColor(fillPaint, gradientEndColor, endColor);
}

void Polyfill::setGradientDirection(int code) {
    fillLink.unlink();
    fillPaint.setDirection(code);
}

void Polyfill::setGradientEnabled(bool on) {
    fillLink.unlink();
    setPaintGradientEnabled(fillPaint, gradientEndColor, color, on);
}

void Polyfill::setStrokeGradient(const GradientData& paint) {
    strokeLink.unlink();
    strokePaint = paint;
    strokePaint.normalize();
    strokeColor = strokePaint.firstColor();
}

void Polyfill::materializeStroke(const GradientData& paint) {
    setStrokeGradient(paint);
}

void Polyfill::setLinkedFillGradient(const QString& swatchId, const GradientData& paint) {
    fillLink.link(swatchId);
    // A paint without stops becomes a solid of the current `color`, which is why `color` is read
    // here before it is overwritten below.
    fillPaint = paint.stops.empty() ? GradientData::fromColor(color) : paint;
    fillPaint.normalize();
    color = fillPaint.firstColor();
}

void Polyfill::setLinkedStrokeGradient(const QString& swatchId, const GradientData& paint) {
    strokeLink.link(swatchId);
    strokePaint = paint.stops.empty() ? GradientData::fromColor(strokeColor) : paint;
    strokePaint.normalize();
    strokeColor = strokePaint.firstColor();
}

namespace {

// The lowest id from `from` on that `used` does not hold.
int lowestFreeId(const std::set<int>& used, int from) {
    int id = from;
    while (used.count(id))
        ++id;
    return id;
}

} // namespace

int nextPolyfillId(const std::vector<Polyfill>& polyfills) {
    std::set<int> used;
    for (const Polyfill& p : polyfills)
        used.insert(p.id);
    // Above every id in use, unless that would overflow: then the lowest gap.
    const int highest = used.empty() ? 0 : *used.rbegin();
    // Also taken when the list is empty or holds just ids below the first valid one.
    if (highest < Polyfill::FirstId)
        return Polyfill::FirstId;
    // Gaps are not reused here: ids 1 and 5 give 6, not 2.
    if (highest < std::numeric_limits<int>::max())
        return highest + 1;
    return lowestFreeId(used, Polyfill::FirstId);
}

bool renumberPolyfillIds(std::vector<Polyfill>& polyfills) {
    std::set<int> kept;
    std::vector<Polyfill*> renumbered;
    // The first pass settles which ids stay before any new one is given out; otherwise a new id
    // could take one that a later polyfill rightly holds.
    for (Polyfill& p : polyfills) {
        if (p.id < Polyfill::FirstId || !kept.insert(p.id).second)
            renumbered.push_back(&p);
    }
    int next = Polyfill::FirstId;
    for (Polyfill* p : renumbered) {
        // The search goes on from the last id given, as everything below it is taken. Ids 2, 2,
        // -1, 1 become 2, 3, 4, 1.
        next = lowestFreeId(kept, next);
        p->id = next;
        kept.insert(next);
    }
    return !renumbered.empty();
}
