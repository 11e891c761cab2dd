/*
 * Resizes a copy in the unit the font already carries.
 */
#include "widgets/FontSizing.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr qreal pixelsPerPoint = 96.0 / 72.0;
}

QFont resizedFont(const QFont& font, qreal points, qreal minimumPoints) {
    QFont resized = font;
    if (font.pixelSize() > 0) {
        // A 12 px font grown by 2 points gains lround(2.67) = 3 and becomes 15 px.
        const int pixels = font.pixelSize() + int(std::lround(points * pixelsPerPoint));
        const int minimum = std::max(1, int(std::lround(minimumPoints * pixelsPerPoint)));
        resized.setPixelSize(std::max(pixels, minimum));
    } else if (font.pointSizeF() > 0) {
        resized.setPointSizeF(std::max(font.pointSizeF() + points, std::max(minimumPoints, 1.0)));
    }
    return resized;
}
