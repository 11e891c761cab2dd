/*
 * Computes the built-in texture tiles and stamp tips as white images whose shape lies in the alpha
 * channel. Most generators fill an AlphaPlane with integer alpha, from formulas, position hashes
 * or a seeded random sequence, and convert it to pixels at the end; the blades, leaf cluster and
 * cloud are drawn with an antialiased QPainter on a transparent image instead. Tiles write through
 * wrapped coordinates or use patterns that fit the tile, while the disc-based tips clip at the
 * border. The two public functions gather the results in id order.
 */
#include "brushes/ProceduralBrushImages.h"

#include "model/HashCombine.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace {

constexpr int kTextureSize = 128;
constexpr int kTipSize = 64;

// 32-bit linear congruential generator; each draw yields u in [0, 1].
class Lcg {
public:
    // The seed fixes the whole sequence, so the order and number of next() calls are part of each
    // image: one extra draw changes everything after it. Keep to one draw per statement, since C++
    // leaves the order of two calls within an expression open.
    explicit Lcg(std::uint32_t seed)
        : m_state(seed) {}
    double next() {
        m_state = m_state * 1664525u + 1013904223u;
        // Only the low 16 bits are used, and dividing by 65535 makes exactly 1.0 possible. Callers
        // must therefore cope with the upper end of their range, such as a centre at 128.0.
        return double(m_state % 65536u) / 65535.0;
    }

private:
    std::uint32_t m_state;
};

// Depends on position and c alone, not on the order of calls, and stays below 1.0 because h is
// divided by 2 to the power 32.
double textureHash(int x, int y, std::uint32_t c) {
    const std::uint32_t h =
        HashCombine::mix(std::uint32_t(x) * 374761393u + std::uint32_t(y) * 668265263u + c);
    return double(h) / 4294967296.0;
}

// Keeps 24 bits of the mixed value, for a result in [0, 1). The inputs are joined with xor rather
// than addition, so it isn't interchangeable with textureHash.
double tipHash(int x, int y, std::uint32_t c) {
    const std::uint32_t h =
        HashCombine::mix((std::uint32_t(x) * 374761393u) ^ (std::uint32_t(y) * 668265263u) ^ c);
    return double(h & 0xFFFFFFu) / 16777216.0;
}

// Alpha plane of a square image; turned into white premultiplied pixels at the end.
struct AlphaPlane {
    int size;
    // Row by row, one int per pixel. Values may leave 0-255 while a pattern is being built, as
    // toImage clamps them.
    std::vector<int> alpha;

    AlphaPlane(int side, int start)
        : size(side)
        , alpha(std::size_t(side) * std::size_t(side), start) {}
    // Does no bounds check; x and y must lie in [0, size).
    int& at(int x, int y) { return alpha[std::size_t(y) * std::size_t(size) + std::size_t(x)]; }
    int& wrapped(double cx, double cy, int dx, int dy) {
        // Adding 512, a multiple of the 128 pixel tile, keeps the sum positive without shifting
        // the pattern. Centre 127 with dx 3 gives 642 % 128 = 2, so a dot cut off at the right
        // edge continues at the left.
        const int x = ((int(cx) + 512 + dx) % size + size) % size;
        const int y = ((int(cy) + 512 + dy) % size + size) % size;
        return at(x, y);
    }
    // Null when the pixel lies outside the image.
    int* clipped(double cx, double cy, int dx, int dy) {
        const int x = int(cx) + dx;
        const int y = int(cy) + dy;
        if (x < 0 || y < 0 || x >= size || y >= size)
            return nullptr;
        return &at(x, y);
    }
    QImage toImage() const {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < size; ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < size; ++x) {
                const int a =
                    std::clamp(alpha[std::size_t(y) * std::size_t(size) + std::size_t(x)], 0, 255);
                // Premultiplying white by a gives the value a in all four channels, as the image
                // format requires.
                line[x] = qPremultiply(qRgba(255, 255, 255, a));
            }
        }
        return image;
    }
};

QImage speckles() {
    AlphaPlane plane(kTextureSize, 255);
    Lcg rng(0xCAFE1234u);
    for (int dot = 0; dot < 420; ++dot) {
        const double cx = rng.next() * 128.0;
        const double cy = rng.next() * 128.0;
        const double r = rng.next() * 3.5 + 1.0;
        // Depth of the dot, 10 to 240. At the centre a depth of 240 leaves 15/255 of the alpha,
        // and the effect fades linearly to nothing at distance r.
        const int k = int(rng.next() * 230.0 + 10.0);
        const int e = int(std::ceil(r));
        for (int dy = -e; dy <= e; ++dy) {
            for (int dx = -e; dx <= e; ++dx) {
                const double d = std::sqrt(double(dx * dx + dy * dy));
                if (d > r)
                    continue;
                int& a = plane.wrapped(cx, cy, dx, dy);
                // Dots multiply what is already there, so overlaps grow darker without dropping
                // below zero.
                a = std::max(0, int((1.0 - k / 255.0 * (1.0 - d / r)) * a));
            }
        }
    }
    return plane.toImage();
}

QImage diagonal() {
    AlphaPlane plane(kTextureSize, 255);
    for (int y = 0; y < kTextureSize; ++y) {
        for (int x = 0; x < kTextureSize; ++x) {
            // One diagonal in four is faint, with alpha 30 to 89, and the rest lie between 200 and
            // 254. The period of 4 divides 128, so the lines meet across tile edges.
            if ((x + y) % 4 == 0)
                plane.at(x, y) = int(textureHash(x, y, 0xB00C5EEDu) * 60.0 + 30.0);
            else
                plane.at(x, y) = std::min(255, int(textureHash(x, y, 0xB00C5EEEu) * 55.0 + 200.0));
        }
    }
    return plane.toImage();
}

QImage nebula() {
    AlphaPlane plane(kTextureSize, 0);
    Lcg rng(0xD1ABEEF0u);
    for (int blob = 0; blob < 24; ++blob) {
        const double cx = rng.next() * 128.0;
        const double cy = rng.next() * 128.0;
        const double rx = rng.next() * 28.0 + 10.0;
        const double ry = rng.next() * 28.0 + 10.0;
        const int k = int(rng.next() * 120.0 + 100.0);
        // The larger radius bounds the scan; the elliptical distance below then rejects pixels
        // outside the blob.
        const int e = int(std::ceil(std::max(rx, ry)));
        for (int dy = -e; dy <= e; ++dy) {
            for (int dx = -e; dx <= e; ++dx) {
                const double d = std::sqrt((dy / ry) * (dy / ry) + (dx / rx) * (dx / rx));
                if (d > 1.0)
                    continue;
                int& a = plane.wrapped(cx, cy, dx, dy);
                // The squared falloff gives soft edges: halfway out, a blob of strength 200 adds
                // 50. Overlapping blobs add up and saturate at 255.
                a = std::min(255, a + int(k * (1.0 - d) * (1.0 - d)));
            }
        }
    }
    return plane.toImage();
}

QImage grain() {
    AlphaPlane plane(kTextureSize, 0);
    Lcg rng(0xA3C7E1B2u);
    for (int y = 0; y < kTextureSize; ++y)
        for (int x = 0; x < kTextureSize; ++x)
            plane.at(x, y) = std::max(0, 255 - int(rng.next() * 60.0));
    return plane.toImage();
}

QImage stripes() {
    AlphaPlane plane(kTextureSize, 255);
    for (int y = 0; y < kTextureSize; ++y) {
        // Over 128 rows the angle advances by 24 pi, which is 12 whole waves, so the last row
        // leads smoothly into the first when the tile repeats.
        const double s = std::sin(y * 0.5890486225480862 + 0.17499967459589244);
        for (int x = 0; x < kTextureSize; ++x) {
            const double v = (s * 0.5 + 0.5 + textureHash(x, y, 0xFEED0FAEu) * 0.15) * 255.0;
            // The lower clamp turns the troughs into flat bands at 140, and the crests saturate at
            // 255; the noise shows mainly on the slopes between them.
            plane.at(x, y) = int(std::clamp(v, 140.0, 255.0));
        }
    }
    return plane.toImage();
}

// Draws one soft dot per cell, or soft holes when inverse is set. The cell size must divide 128,
// as 8 and 16 do, or the dots would break at tile edges.
QImage halftone(double cell, double radius, bool inverse) {
    AlphaPlane plane(kTextureSize, 0);
    const double centre = cell / 2.0;
    for (int y = 0; y < kTextureSize; ++y) {
        for (int x = 0; x < kTextureSize; ++x) {
            // Samples at pixel centres, so an even cell has four equally bright middle pixels.
            // With cell 8 and radius 3.2 they lie 0.707 from the centre and get alpha 223.
            const double dx = std::fmod(x + 0.5, cell) - centre;
            const double dy = std::fmod(y + 0.5, cell) - centre;
            const double t = std::clamp(1.0 - std::hypot(dx, dy) / radius, 0.0, 1.0);
            const double smooth = (3.0 - 2.0 * t) * t * t;
            const double v = inverse ? 1.0 - smooth : smooth;
            plane.at(x, y) = std::clamp(int(v * 255.0 + 0.5), 0, 255);
        }
    }
    return plane.toImage();
}

QImage foliageTip() {
    AlphaPlane plane(kTipSize, 0);
    for (int y = 0; y < kTipSize; ++y) {
        for (int x = 0; x < kTipSize; ++x) {
            // Normalised squared distance in an upright ellipse with half-height 28.16 and
            // half-width 14.08; values above 1 are outside.
            const double e =
                (y - 32.0) * (y - 32.0) / 792.9856 + (x - 32.0) * (x - 32.0) / 198.2464;
            if (e > 1.0)
                continue;
            // Forms a bright rib down the middle: column 32 has m = 0 and shade 1.0, while columns
            // two or more away reach the 0.35 limit and shade 0.9125.
            const double m = std::clamp(std::abs(x - 32.0) / 14.08 * 4.0, 0.0, 0.35);
            const double shade = (1.0 - m) * 0.25 + 0.75;
            const double n = tipHash(x, y, 0xF01A6E7Bu);
            // Full strength holds until e reaches 0.8, then falls linearly to the rim. The noise
            // can push rim pixels below zero, hence the clamp on the next line.
            const double v = (std::min((1.0 - e) * 5.0, 1.0) * shade - n * 0.15) * 255.0;
            plane.at(x, y) = int(std::clamp(v, 0.0, 255.0));
        }
    }
    return plane.toImage();
}

QImage bristleTip() {
    AlphaPlane plane(kTipSize, 0);
    Lcg rng(0xB4157EC1u);
    for (int i = 0; i < 7; ++i) {
        // Spreads the seven bristles evenly from 6.4 to 57.6 and shifts each by up to 1.28 pixels
        // either way.
        const double baseX = (rng.next() - 0.5) * 64.0 * 0.04 + (i / 6.0 * 0.8 + 0.1) * 64.0;
        const double w = rng.next() * 1.5 + 1.2;
        const int k = int(rng.next() * 95.0 + 160.0);
        for (int y = 2; y <= 61; ++y) {
            // Bristles fade toward the bottom, from nearly full strength at row 2 to about 9% at
            // row 61.
            const double taper = 1.0 - (y / 64.0) * (y / 64.0);
            // Redrawn for each row, so the bristle wavers slightly instead of being a straight
            // line.
            const int cx = int((rng.next() - 0.5) * 0.6 + baseX);
            for (int dx = -2; dx <= 2; ++dx) {
                const int column = cx + dx;
                if (column < 0 || column > 63 || std::abs(dx) > w)
                    continue;
                int& a = plane.at(column, y);
                a = std::min(255, a + int((1.0 - std::abs(dx) / w) * taper * k));
            }
        }
    }
    return plane.toImage();
}

// Adds a cone-shaped dot that is k strong at its centre and 0 at distance r. The centre is
// truncated to a whole pixel, overlaps saturate at 255, and parts beyond the border are dropped.
void addDisc(AlphaPlane& plane, double cx, double cy, double r, int k) {
    const int e = int(std::ceil(r));
    for (int dy = -e; dy <= e; ++dy) {
        for (int dx = -e; dx <= e; ++dx) {
            const double d = std::hypot(double(dx), double(dy));
            if (d > r)
                continue;
            if (int* a = plane.clipped(cx, cy, dx, dy))
                *a = std::min(255, *a + int(k * (1.0 - d / r)));
        }
    }
}

QImage spatterTip() {
    AlphaPlane plane(kTipSize, 0);
    Lcg rng(0x05EA77E4u);
    for (int dot = 0; dot < 60; ++dot) {
        double ox = 0.0;
        double oy = 0.0;
        double dist = 0.0;
        // Redraws points from the square until one falls inside the circle, which spreads the dots
        // evenly over it. The number of draws varies from dot to dot but repeats for the same
        // seed.
        do {
            ox = (rng.next() - 0.5) * 64.0;
            oy = (rng.next() - 0.5) * 64.0;
            dist = std::hypot(ox, oy);
        } while (dist > 29.44);
        const double r = rng.next() * 3.5 + 1.0;
        // Dots weaken with distance from the middle and reach 0 at the rim, so the tip has no hard
        // outline.
        const int k = int((rng.next() * 105.0 + 150.0) * (1.0 - dist / 29.44));
        addDisc(plane, ox + 32.0, oy + 32.0, r, k);
    }
    return plane.toImage();
}

QImage denseGritTip() {
    AlphaPlane plane(kTipSize, 0);
    Lcg rng(0xD4E5F617u);
    for (int dot = 0; dot < 110; ++dot) {
        // The square root evens out the density over the disc's area; a plain u would crowd the
        // dots at the centre. Unlike the retry loop in spatterTip, this uses a fixed number of
        // draws.
        const double dist = std::sqrt(rng.next()) * 28.16;
        const double angle = rng.next() * 2.0 * std::numbers::pi;
        const double r = rng.next() * 2.0 + 0.5;
        const int k = int((rng.next() * 155.0 + 100.0) * (1.0 - dist / 28.16));
        addDisc(plane, std::cos(angle) * dist + 32.0, std::sin(angle) * dist + 32.0, r, k);
    }
    return plane.toImage();
}

QImage blossomTip() {
    AlphaPlane plane(kTipSize, 0);
    for (int y = 0; y < kTipSize; ++y) {
        for (int x = 0; x < kTipSize; ++x) {
            const double d = std::hypot(x - 32.0, y - 32.0);
            if (d > 26.88)
                continue;
            const double falloff = (1.0 - d / 26.88) * (1.0 - d / 26.88);
            // Strengthens the middle: the factor is 1.0 at the centre and 0.7 from 8.96 pixels
            // outward. At that distance falloff is 4/9, giving an alpha of about 75 before noise.
            const double core = std::max(1.0 - d / 8.96, 0.0) * 0.3 + 0.7;
            const double n = tipHash(x, y, 0xB10550ABu);
            const double v = (core * falloff - n * 0.05) * 240.0;
            plane.at(x, y) = int(std::clamp(v, 0.0, 240.0));
        }
    }
    return plane.toImage();
}

QImage transparentTip() {
    QImage image(kTipSize, kTipSize, QImage::Format_ARGB32_Premultiplied);
    // QImage leaves new pixels uninitialised, so the fill must come before any painting.
    image.fill(Qt::transparent);
    return image;
}

QColor white(int alpha) {
    return QColor(255, 255, 255, alpha);
}

struct Blade {
    double tipX;
    double tipY;
    double halfBase;
    int alpha;
};

QImage bladesTip(std::initializer_list<Blade> blades, double baseY) {
    QImage image = transparentTip();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (const Blade& blade : blades) {
        // The gradient runs along the blade, from full alpha at the root to zero at the point. All
        // blades share the root centre at x = 32, and later ones are painted over earlier ones.
        QLinearGradient gradient(QPointF(32.0, baseY), QPointF(blade.tipX, blade.tipY));
        gradient.setColorAt(0.0, white(blade.alpha));
        gradient.setColorAt(1.0, white(0));
        painter.setBrush(gradient);
        const QPointF triangle[3] = {QPointF(32.0 - blade.halfBase, baseY),
                                     QPointF(blade.tipX, blade.tipY),
                                     QPointF(32.0 + blade.halfBase, baseY)};
        painter.drawPolygon(triangle, 3);
    }
    return image;
}

QImage denseFoliageTip() {
    QImage image = transparentTip();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    for (const StampLeaf& leaf : denseFoliageLeafLayout()) {
        painter.save();
        // Offsets are relative to the tip centre, so a leaf at (0, 0) lands at (32, 32).
        // Translating before rotating makes the leaf turn about its own middle, and the save and
        // restore stop these transforms from piling up.
        painter.translate((leaf.x + 0.5) * 64.0, (leaf.y + 0.5) * 64.0);
        painter.rotate(leaf.angleDeg);
        const double ry = leaf.scaleY * 11.52;
        const double rx = leaf.scaleX * 4.48;
        const int a = int(255.0 * leaf.alpha);
        QRadialGradient gradient(QPointF(0.0, 0.0), ry);
        gradient.setColorAt(0.0, white(a));
        gradient.setColorAt(0.55, white(int(a * 0.82)));
        gradient.setColorAt(1.0, white(0));
        painter.setPen(Qt::NoPen);
        painter.setBrush(gradient);
        painter.drawEllipse(QRectF(-rx, -ry, 2.0 * rx, 2.0 * ry));
        painter.setBrush(Qt::NoBrush);
        // A faint centre line over the leaf. A quarter of rx is at most about 0.54 in the present
        // layout, so the 0.6 minimum sets the width.
        painter.setPen(QPen(white(int(a * 0.28)), std::max(rx * 0.25, 0.6)));
        painter.drawLine(QPointF(0.0, -0.85 * ry), QPointF(0.0, 0.85 * ry));
        painter.restore();
    }
    return image;
}

QImage cloudPuffTip() {
    struct Puff {
        double x, y, rx, ry, alpha;
    };
    static constexpr Puff puffs[] = {
        {0, 0, 0.40, 0.30, 228},        {-0.17, -0.09, 0.28, 0.22, 190},
        {0.18, -0.08, 0.26, 0.21, 185}, {-0.08, 0.11, 0.22, 0.16, 165},
        {0.10, 0.10, 0.20, 0.15, 160},  {0, -0.18, 0.20, 0.17, 170}};
    QImage image = transparentTip();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (const Puff& puff : puffs) {
        // The cluster sits 1.92 pixels below the middle of the tip, which offsets the puff that
        // rises above the others.
        const QPointF centre(puff.x * 64.0 + 32.0, puff.y * 64.0 + 33.92);
        const double rx = puff.rx * 64.0;
        const double ry = puff.ry * 64.0;
        QRadialGradient gradient(centre, std::max(rx, ry));
        gradient.setColorAt(0.0, white(int(puff.alpha)));
        gradient.setColorAt(0.5, white(int(puff.alpha * 0.72)));
        gradient.setColorAt(1.0, white(0));
        painter.setBrush(gradient);
        painter.drawEllipse(QRectF(centre.x() - rx, centre.y() - ry, 2.0 * rx, 2.0 * ry));
    }
    return image;
}

} // namespace

const std::array<StampLeaf, 20>& denseFoliageLeafLayout() {
    // Static storage keeps the returned reference valid for the whole run. Entry order matters:
    // denseFoliageTip paints later leaves over earlier ones.
    static constexpr std::array<StampLeaf, 20> layout = {{
        {0.0f, 0.0f, 5.0f, 0.48f, 1.05f, 0.95f},
        {-0.14f, -0.18f, 42.0f, 0.44f, 0.96f, 0.9f},
        {0.16f, -0.17f, -38.0f, 0.45f, 0.98f, 0.88f},
        {-0.2f, 0.06f, 75.0f, 0.42f, 0.9f, 0.85f},
        {0.22f, 0.08f, -65.0f, 0.43f, 0.92f, 0.86f},
        {0.04f, 0.26f, 12.0f, 0.4f, 0.88f, 0.8f},
        {-0.08f, 0.24f, -22.0f, 0.38f, 0.84f, 0.78f},
        {0.26f, -0.04f, 110.0f, 0.38f, 0.82f, 0.76f},
        {-0.28f, -0.04f, -105.0f, 0.38f, 0.84f, 0.74f},
        {0.18f, 0.22f, 55.0f, 0.36f, 0.8f, 0.72f},
        {-0.2f, 0.2f, -50.0f, 0.34f, 0.78f, 0.7f},
        {0.1f, -0.28f, -15.0f, 0.4f, 0.86f, 0.75f},
        {-0.12f, -0.26f, 18.0f, 0.38f, 0.82f, 0.73f},
        {0.34f, 0.24f, 88.0f, 0.28f, 0.65f, 0.62f},
        {-0.34f, 0.2f, -82.0f, 0.27f, 0.63f, 0.6f},
        {0.1f, 0.38f, 30.0f, 0.3f, 0.68f, 0.58f},
        {-0.14f, 0.36f, -35.0f, 0.28f, 0.65f, 0.56f},
        {0.38f, -0.08f, 130.0f, 0.26f, 0.62f, 0.55f},
        {-0.38f, 0.04f, -128.0f, 0.26f, 0.6f, 0.54f},
        {0.28f, -0.3f, -25.0f, 0.3f, 0.7f, 0.6f},
    }};
    return layout;
}

QList<QImage> generateBuiltinTextureImages() {
    // A tile's position is its id, so inserting or removing an entry renumbers those after it. The
    // null image holds position 0.
    return {QImage(),
            speckles(),
            diagonal(),
            nebula(),
            grain(),
            stripes(),
            halftone(8.0, 3.2, false),
            halftone(16.0, 6.8, false),
            halftone(8.0, 3.15, true)};
}

QList<QImage> generateBuiltinStampTipImages() {
    // Position plus 100 is the stamp id: bristleTip at position 2 is id 102. The blank tips must
    // stay, as they keep the later tips on their ids.
    return {
        foliageTip(),
        transparentTip(), // Ink Splat
        bristleTip(),
        bladesTip({{20.48, 3.2, 2.5, 220}, {32.0, 1.28, 3.0, 255}, {43.52, 3.84, 2.5, 210}}, 58.88),
        spatterTip(),
        denseFoliageTip(),
        cloudPuffTip(),
        transparentTip(), // Charcoal
        denseGritTip(),
        bladesTip({{15.36, 2.56, 1.4, 165},
                   {24.32, 1.28, 1.9, 210},
                   {32.0, 0.0, 2.4, 255},
                   {39.68, 1.28, 1.9, 210},
                   {48.64, 2.56, 1.4, 165}},
                  61.44),
        blossomTip(),
        transparentTip(),  // Tracks
        transparentTip()}; // Charcoal2
}
