/*
 * Builds test pictures as row-major byte planes, where zero is transparent. The painting calls
 * clip to the plane and return the plane itself, so shapes chain and a later one overwrites an
 * earlier one.
 */
#pragma once

#include <QRect>

#include <cstdint>
#include <vector>

// Alpha planes for the skin mesh tests: opaque rectangles and discs, minus
// transparent holes.
struct AlphaPlane {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> alpha;

    AlphaPlane(int w, int h)
        : width(w)
        , height(h)
        , alpha(std::size_t(w) * std::size_t(h), 0) {}
    AlphaPlane& rect(QRect r, std::uint8_t value = 255) {
        // QRect's right() and bottom() are inclusive: QRect(0, 0, 100, 100) ends at 99, hence the
        // <= bounds.
        for (int y = std::max(0, r.top()); y <= std::min(height - 1, r.bottom()); ++y)
            for (int x = std::max(0, r.left()); x <= std::min(width - 1, r.right()); ++x)
                alpha[std::size_t(y) * std::size_t(width) + std::size_t(x)] = value;
        return *this;
    }
    // Tests pixel centres, so pixel 0 is measured at 0.5.
    AlphaPlane& disc(double cx, double cy, double r) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if ((x + 0.5 - cx) * (x + 0.5 - cx) + (y + 0.5 - cy) * (y + 0.5 - cy) <= r * r)
                    alpha[std::size_t(y) * std::size_t(width) + std::size_t(x)] = 255;
        return *this;
    }
};
