// The fourteen built-in sprites, generated once: white shapes painted with an
// antialiased painter, or coverages computed per pixel.
#include "particles/ParticleSpriteBuiltins.h"

#include "model/ParticleHash.h"
#include "particles/ParticleSprites.h"

#include <QPainter>
#include <QPolygonF>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>

namespace {

double smooth(double t) {
    return t * t * (3.0 - 2.0 * t);
}
// How far x has gone from e to 1, clamped: ramp(0.95, 0.9) is 0.5. Used as 1 - smooth(ramp(r, e)),
// it fades a shape out before the cell edge and keeps the corners, where r exceeds 1, empty. e
// must stay below 1.
double ramp(double x, double e) {
    return std::clamp((x - e) / (1.0 - e), 0.0, 1.0);
}
double hu(std::uint32_t k) {
    return mixHashUnit(k);
}

// A coverage as a premultiplied white pixel.
void writeCoverage(QImage& image, int x, int y, double a) {
    // Premultiplied colour may not exceed alpha, so white at coverage b has all four channels
    // equal to b; 0.5 becomes 128. The canvas must have 32-bit pixels for the cast below to hold.
    const int b = std::clamp(int(std::lround(std::clamp(a, 0.0, 1.0) * 255.0)), 0, 255);
    reinterpret_cast<QRgb*>(image.scanLine(y))[x] = qRgba(b, b, b, b);
}

// Fills each cell of a sheet from a coverage of (u, v) in -1..1 and the cell index.
QImage computedSheet(int width, int height, int columns, int rows,
                     const std::function<double(double, double, int)>& coverage) {
    QImage image = newSpriteCanvas(width, height);
    // Whole-number division: a size that is not a multiple of the grid would leave a strip at the
    // right or bottom unwritten.
    const int cw = width / columns;
    const int ch = height / rows;
    for (int cell = 0; cell < columns * rows; ++cell) {
        // Cells run left to right, then down: in a 256 by 256 sheet of 2 by 2, cell 3 starts at
        // (128, 128).
        const int ox = (cell % columns) * cw;
        const int oy = (cell / columns) * ch;
        for (int y = 0; y < ch; ++y)
            for (int x = 0; x < cw; ++x) {
                // Samples pixel centres, which keeps shapes symmetric: in a 64-pixel cell u runs
                // from -0.984375 to 0.984375. Both axes span -1..1 whatever the cell's
                // proportions, so wide cells stretch the shape.
                const double u = (x + 0.5) / cw * 2.0 - 1.0;
                const double v = (y + 0.5) / ch * 2.0 - 1.0;
                writeCoverage(image, ox + x, oy + y, coverage(u, v, cell));
            }
    }
    return image;
}

QImage paintedSheet(int width, int height, const std::function<void(QPainter&)>& paint) {
    QImage image = newSpriteCanvas(width, height);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Shapes are filled without an outline by default; a callback that strokes lines sets its own
    // pen.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    paint(painter);
    return image;
}

double radius(double u, double v) {
    return std::sqrt(u * u + v * v);
}

// Hashes the four lattice corners around the point and blends them with eased weights, so the
// result stays between the corner values and has no creases at cell borders.
double valueNoise2D(double x, double y, std::uint32_t seed) {
    const double fx0 = std::floor(x);
    const double fy0 = std::floor(y);
    // The signed step lets negative coordinates wrap predictably. Adding the multiplier once gives
    // the same key as the next lattice index, so neighbouring cells share their corner values and
    // the noise is continuous.
    const std::uint32_t hx = std::uint32_t(std::int32_t(fx0)) * 73856093u;
    const std::uint32_t hy = std::uint32_t(std::int32_t(fy0)) * 19349663u;
    const double fx = smooth(x - fx0);
    const double fy = smooth(y - fy0);
    const double a = hu(hx ^ hy ^ seed);
    const double b = hu((hx + 73856093u) ^ hy ^ seed);
    const double c = hu(hx ^ (hy + 19349663u) ^ seed);
    const double d = hu((hx + 73856093u) ^ (hy + 19349663u) ^ seed);
    const double top = a + (b - a) * fx;
    const double bottom = c + (d - c) * fx;
    return top + (bottom - top) * fy;
}

QImage snowflakeSheet() {
    return paintedSheet(256, 64, [](QPainter& p) {
        for (int i = 0; i < 4; ++i) {
            const QPointF c(64 * i + 32, 32);
            QRadialGradient halo(c, 26.88);
            halo.setColorAt(0, QColor(255, 255, 255, 70));
            halo.setColorAt(1, QColor(255, 255, 255, 0));
            // The previous cell leaves its pen set; without this reset the halos after the first
            // would be outlined.
            p.setPen(Qt::NoPen);
            p.setBrush(halo);
            p.drawEllipse(c, 26.88, 26.88);
            QPen pen(Qt::white, i == 3 ? 4.2 : 3.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            const auto along = [&](double distance, double angle) {
                return c + QPointF(std::cos(angle), std::sin(angle)) * distance;
            };
            struct Branch {
                double distance, length, delta;
            };
            // Side twigs as distance along the arm, length and angle off it in radians. Each entry
            // draws a mirrored pair on all six arms, so the first flake has 12 twigs and the
            // second 24. The fourth has none and gets a filled hexagon instead.
            std::vector<Branch> branches;
            if (i == 0)
                branches = {{15.136, 8.96, 0.9}};
            else if (i == 1)
                branches = {{10.4576, 7.04, 0.8}, {19.264, 5.76, 0.8}};
            else if (i == 2)
                branches = {{17.0624, 10.88, 1.1}};
            QPolygonF hexagon;
            for (int k = 0; k < 6; ++k) {
                // The offset of 30 degrees makes one pair of arms vertical. An arm ends at 27.52
                // plus at most 2.1 of round cap, inside the 32 pixels to the cell border.
                const double theta = k * M_PI / 3.0 + M_PI / 6.0;
                p.drawLine(c, along(27.52, theta));
                for (const Branch& b : branches) {
                    const QPointF at = along(b.distance, theta);
                    for (double sign : {1.0, -1.0}) {
                        const double a = theta + sign * b.delta;
                        p.drawLine(at, at + QPointF(std::cos(a), std::sin(a)) * b.length);
                    }
                }
                hexagon << along(12.8, theta);
            }
            if (i == 3) {
                p.setBrush(Qt::white);
                p.drawPolygon(hexagon, Qt::OddEvenFill);
            }
        }
    });
}

// Sums soft blobs scattered around the centre, roughens the sum with two scales of noise and turns
// it into opacity. The random values depend on the cell alone, so all its pixels see the same
// blobs.
double smokePuff(double u, double v, int cell) {
    const std::uint32_t s = std::uint32_t(977 * cell) + 0x5A0E0000u;
    const int n = 6 + int(std::floor(4.0 * hu(s)));
    double density = 0.0;
    for (int j = 0; j < n; ++j) {
        const std::uint32_t b = s + std::uint32_t(j);
        // The offsets 10, 40, 70 and 90 lie further apart than the blob count, so no two
        // properties share a hash key.
        const double alpha = 2.0 * M_PI * hu(b + 10);
        // The square root spreads the centres evenly over the disc instead of crowding them in the
        // middle.
        const double d = 0.38 * std::sqrt(hu(b + 40));
        const double cx = d * std::cos(alpha);
        const double cy = d * std::sin(alpha);
        const double rho = 0.22 + 0.16 * hu(b + 70);
        const double w = 0.55 + 0.45 * hu(b + 90);
        density += w * std::exp(-1.6 * ((u - cx) * (u - cx) + (v - cy) * (v - cy)) / (rho * rho));
    }
    const double q1 = valueNoise2D(7 * u + 1, 7 * v + 5, s + 1);
    const double q2 = valueNoise2D(3.2 * u + 7, 3.2 * v + 3, s);
    const double k = 0.6 + 0.9 * (0.35 * q1 + 0.65 * q2);
    const double r = radius(u, v);
    // The exponential lets overlapping blobs thicken without passing full coverage. The rim fades
    // from radius 0.7 to nothing at 0.98, so no smoke touches the next cell.
    return 0.95 * (1.0 - std::exp(-k * density)) *
           (1.0 - smooth(std::clamp((r - 0.7) / 0.28, 0.0, 1.0)));
}

double cartoonPuff(double u, double v, int cell) {
    // Signed distance to the outline, negative inside. It starts with a body circle of radius 0.5,
    // and each lobe joins by taking the smaller distance.
    double f = std::hypot(u, v - 0.08) - 0.5;
    const std::uint32_t s = std::uint32_t(613 * cell) + 0xC0A70000u;
    const int m = 4 + int(std::floor(3.0 * hu(s)));
    for (int j = 0; j < m; ++j) {
        const std::uint32_t b = std::uint32_t(613 * cell + j);
        // Lobes sit at equal angles with up to 0.6 radians of jitter, which keeps them around the
        // whole body.
        const double alpha = 0.6 * hu(b + 0xC0A70005u) + 2.0 * M_PI * j / m;
        const double d = 0.32 + 0.1 * hu(b + 0xC0A70014u);
        const double rho = 0.24 + 0.14 * hu(b + 0xC0A70023u);
        const double cx = d * std::cos(alpha);
        const double cy = 0.85 * d * std::sin(alpha);
        f = std::min(f, std::hypot(u - cx, v - cy) - rho);
    }
    // Coverage is 0.5 on the outline and goes from full to none over a distance of 1/64, one pixel
    // in a 128-pixel cell: a hard but antialiased edge.
    return std::clamp(0.5 - 64.0 * f, 0.0, 1.0) * (1.0 - smooth(ramp(radius(u, v), 0.94)));
}

double glowLineProfile(double x) {
    return std::exp(-4.5 * x * x) * (1.0 - smooth(ramp(x, 0.85)));
}

QImage starSheet() {
    return paintedSheet(64, 64, [](QPainter& p) {
        QPolygonF star;
        for (int k = 0; k < 10; ++k) {
            const double angle = k * M_PI / 5.0 - M_PI / 2.0;
            // Outer and inner corners alternate, starting at the top as y points down. The centre
            // at 33.5 puts the top tip at 2 and the lower tips near 59.
            const double distance = k % 2 == 0 ? 31.5 : 13.0;
            star << QPointF(32 + std::cos(angle) * distance, 33.5 + std::sin(angle) * distance);
        }
        p.drawPolygon(star, Qt::OddEvenFill);
    });
}

} // namespace

std::vector<ParticleSprite> generateBuiltinParticleSprites() {
    // Columns, rows and frames must match the layout the sheet was drawn with; the defaults
    // describe a single still image.
    const auto single = [](const char* id, const char* name, QImage image, int columns = 1,
                           int rows = 1, int frames = 1) {
        return makeParticleSprite(QString::fromLatin1(id), QString::fromLatin1(name), image,
                                  columns, rows, frames);
    };
    std::vector<ParticleSprite> sprites;
    sprites.push_back(single("builtin:circle", "Circle", paintedSheet(64, 64, [](QPainter& p) {
                                 // The half-pixel inset leaves room for the antialiased rim inside
                                 // the canvas.
                                 p.drawEllipse(QRectF(0.5, 0.5, 63, 63));
                             })));
    QImage square = newSpriteCanvas(64, 64);
    square.fill(Qt::white);
    sprites.push_back(single("builtin:square", "Square", square));
    sprites.push_back(single("builtin:diamond", "Diamond", paintedSheet(64, 64, [](QPainter& p) {
                                 p.drawPolygon(
                                     QPolygonF({{32, 0.5}, {63.5, 32}, {32, 63.5}, {0.5, 32}}),
                                     Qt::OddEvenFill);
                             })));
    sprites.push_back(single("builtin:line", "Streak", paintedSheet(64, 16, [](QPainter& p) {
                                 p.drawRoundedRect(QRectF(0.5, 0.5, 63, 15), 7.5, 7.5);
                             })));
    sprites.push_back(single(
        "builtin:softcircle", "Soft Dot", computedSheet(64, 64, 1, 1, [](double u, double v, int) {
            const double r = radius(u, v);
            // The early zero is needed in the corners, where 1 - r is negative and a fractional
            // power of it would be NaN.
            return r >= 1.0 ? 0.0 : std::pow(1.0 - r, 1.6) * (1.0 - smooth(ramp(r, 0.9)));
        })));
    sprites.push_back(
        single("builtin:glow", "Glow", computedSheet(64, 64, 1, 1, [](double u, double v, int) {
                   const double r = radius(u, v);
                   // The Gaussian alone would still be about 0.007 at radius 1, a faint visible
                   // rim; the fade brings it to zero.
                   return std::exp(-5.0 * r * r) * (1.0 - smooth(ramp(r, 0.8)));
               })));
    sprites.push_back(single(
        "builtin:spark", "Spark", computedSheet(64, 64, 1, 1, [](double u, double v, int) {
            const double h = u * u + v * v;
            // The strongest of core, faint halo and the two crossing rays wins; adding them could
            // exceed full coverage in the middle.
            const double rays = std::max(
                {std::exp(-28.0 * h), 0.35 * std::exp(-6.0 * h),
                 std::pow(std::max(1.0 - std::abs(u), 0.0), 1.5) * std::exp(-38.0 * std::abs(v)),
                 std::pow(std::max(1.0 - std::abs(v), 0.0), 1.5) * std::exp(-38.0 * std::abs(u))});
            return (1.0 - smooth(ramp(std::sqrt(h), 0.92))) * rays;
        })));
    sprites.push_back(single("builtin:star", "Star", starSheet()));
    sprites.push_back(single("builtin:rainstreak", "Rain Streak",
                             computedSheet(64, 8, 1, 1, [](double u, double v, int) {
                                 // Runs from 0 at the left to 1 at the right, where the streak is
                                 // widest and brightest; the tail narrows to 0.35 of that width.
                                 const double t = (u + 1.0) / 2.0;
                                 const double w = 0.65 * t + 0.35;
                                 return std::exp(-2.2 * v * v / (w * w)) * std::pow(t, 1.4) *
                                        (1.0 - smooth(ramp(t, 0.93)));
                             })));
    sprites.push_back(single(
        "builtin:snowdot", "Snow Dot", computedSheet(64, 64, 1, 1, [](double u, double v, int) {
            const double r = radius(u, v);
            // A solid core that ends at 0.62 over a halo of at most 0.45. At radius 0.7 only the
            // halo is left, at 0.225.
            return std::max(0.45 * (1.0 - smooth(std::clamp((r - 0.4) / 0.6, 0.0, 1.0))),
                            1.0 - smooth(std::clamp((r - 0.35) / 0.27, 0.0, 1.0)));
        })));
    sprites.push_back(single("builtin:snowflake", "Snowflake", snowflakeSheet(), 4, 1, 4));
    sprites.push_back(single("builtin:smokepuff", "Smoke Puff",
                             computedSheet(256, 256, 2, 2, smokePuff), 2, 2, 4));
    sprites.push_back(single("builtin:cartoonpuff", "Cartoon Puff",
                             computedSheet(256, 256, 2, 2, cartoonPuff), 2, 2, 4));
    sprites.push_back(single("builtin:glowline", "Glow Line",
                             computedSheet(64, 128, 1, 2,
                                           [](double u, double v, int cell) {
                                               // The first frame depends on v alone, so the line
                                               // runs at even strength to both side edges; the
                                               // second applies the same profile to the radius and
                                               // gives a round dot.
                                               return glowLineProfile(cell == 0 ? std::abs(v)
                                                                                : radius(u, v));
                                           }),
                             1, 2, 2));
    return sprites;
}
