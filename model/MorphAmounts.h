#pragma once

#include "model/MorphChannel.h"

#include <QPointF>

#include <cmath>

// Whether a morph change's amount moves a value at all: the records' morph
// steps and the free morph functions skip what stays below the epsilon.
namespace MorphAmounts {

inline bool moves(double value) {
    return std::abs(value) >= MorphEpsilon;
}

inline bool moves(const QPointF& point) {
    return moves(point.x()) || moves(point.y());
}

} // namespace MorphAmounts
