#include "model/DrawingStroke.h"

#include <utility>

const GradientData& strokeFillDefault() {
    static const GradientData paint = GradientData::fromColor(QColor(0, 0, 0));
    return paint;
}

namespace {

std::vector<ThickCubic> reversedChain(const std::vector<ThickCubic>& chain) {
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

DrawingStroke DrawingStroke::reversed() const {
    DrawingStroke copy = *this;
    copy.cubics = reversedChain(cubics);
    for (auto& hole : copy.holes)
        hole = reversedChain(hole);
    return copy;
}
