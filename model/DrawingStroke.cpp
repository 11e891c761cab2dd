/*
 * Copies, reverses and morphs one drawing stroke. Copying lists the fields by hand so that a
 * shared id is not shared again, while reversing starts from the copy constructor and then turns
 * each chain. A morph adds its changes to the stored values, partly through the setters, which
 * also raise the has-flags.
 */
#include "model/DrawingStroke.h"

#include "model/MorphAmounts.h"
#include "model/MorphApply.h"

#include <algorithm>
#include <utility>

using namespace MorphAmounts;

const GradientData& strokeFillDefault() {
    static const GradientData paint = GradientData::fromColor(QColor(0, 0, 0));
    return paint;
}

namespace {

std::vector<ThickCubic> reversedChain(const std::vector<ThickCubic>& chain) {
    // Reversing the order alone would leave gaps, as each cubic would still run forwards. Cubics 0
    // to 1 and 1 to 2 must become 2 to 1 and 1 to 0, so ends, control points, pressures and corner
    // marks swap too.
    std::vector<ThickCubic> reversed(chain.rbegin(), chain.rend());
    for (ThickCubic& cubic : reversed) {
        std::swap(cubic.p0, cubic.p3);
        std::swap(cubic.cp1, cubic.cp2);
        std::swap(cubic.pressure0, cubic.pressure1);
        std::swap(cubic.pressureCp1, cubic.pressureCp2);
        std::swap(cubic.cornerP0, cubic.cornerP3);
    }
    return reversed;
}

} // namespace

// A field added to the stroke must be added to the copy below too.
static_assert(sizeof(DrawingStroke) == 152, "copy the new field in DrawingStroke::operator=");

// The size check above fires only when the size changes; a field replaced by one of equal size
// must be updated here by hand.
DrawingStroke& DrawingStroke::operator=(const DrawingStroke& other) {
    cubics = other.cubics;
    holes = other.holes;
    setStrokeId(other.strokeId);
    color = other.color;
    thickness = other.thickness;
    colorLink = other.colorLink;
    brush = other.brush;
    fillGradient = other.fillGradient;
    fillLink = other.fillLink;
    fillTexture = other.fillTexture;
    joinStyle = other.joinStyle;
    fillPaintMode = other.fillPaintMode;
    hasColor = other.hasColor;
    hasBrush = other.hasBrush;
    hasThickness = other.hasThickness;
    filled = other.filled;
    closed = other.closed;
    hasFill = other.hasFill;
    hasFillTexture = other.hasFillTexture;
    hasFillPaintMode = other.hasFillPaintMode;
    return *this;
}

DrawingStroke DrawingStroke::reversed() const {
    DrawingStroke copy = *this;
    copy.cubics = reversedChain(cubics);
    for (auto& hole : copy.holes)
        hole = reversedChain(hole);
    return copy;
}

void DrawingStroke::applyMorphChange(const MorphStrokeState& change) {
    applyCubicChanges(cubics, change.cubics, change.n);
    // Holes pair up by index, and surplus ones on either side are left alone.
    for (std::size_t h = 0; h < std::min(change.holes.size(), holes.size()); ++h)
        applyCubicChanges(holes[h], change.holes[h], int(change.holes[h].size()));
    if (moves(change.thick))
        setThickness(thickness + change.thick);
    // setColor resets the link, so without this test a morph would unlink the colour.
    if (!change.col.isZero() && !colorLink->linked)
        setColor(addColorChange(color, change.col));
    if (!change.fillGradient.isEmpty() && !fillLink->linked) {
        fillGradient = applyGradientChange(fillGradient, change.fillGradient);
        // Written past the setter, so the flag is raised here; otherwise effectiveFillGradient
        // would ignore the new paint.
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
