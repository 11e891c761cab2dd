/*
 * Derives a small key from a figure's wobble settings and a frame, and turns that key into
 * repeatable sideways offsets. wobbleDisplacement computes an offset from the key, a position and
 * a length; applyClosedPolylineWobble samples it into a table and moves a ring's vertices along
 * their normals. Nothing is kept between calls, so equal inputs give equal shapes.
 */
#include "geometry/WobbleKey.h"

#include "model/Figure.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

constexpr std::uint64_t fnvOffset = 14695981039346656037ull;
constexpr std::uint64_t fnvPrime = 1099511628211ull;
constexpr int tableSteps = 128;

// Seeds and phases wrap as 32-bit two's complement; the arithmetic runs on
// unsigned values so that overflow is defined.
std::int32_t wrapAdd(std::int32_t a, std::int64_t b) {
    return std::int32_t(std::uint32_t(a) + std::uint32_t(std::uint64_t(b)));
}

std::uint64_t signExtended(std::int32_t value) {
    return std::uint64_t(std::int64_t(value));
}

std::uint32_t shiftedDown16(std::uint32_t x) {
    return std::uint32_t(std::int32_t(x) >> 16); // sign-propagating, as the hash was defined
}

std::uint32_t mix(std::uint32_t x) {
    x ^= shiftedDown16(x);
    x *= 73244475u;
    x ^= shiftedDown16(x);
    x *= 73244475u;
    return x;
}

double unit(std::uint32_t x) {
    // Lies in 0..1 with both ends possible, since the divisor is the largest 32-bit value.
    return double(x ^ shiftedDown16(x)) / 4294967295.0;
}

int holdFramesOf(const Figure& figure) {
    // A file may store 0 or less; the phase divides by it.
    return std::max(figure.wobbleBoilHoldFrames, 1);
}

} // namespace

std::uint64_t WobbleKey::hash() const {
    // Written as a negation so that NaN also counts as inactive and never reaches llround.
    if (!(amplitude > 0))
        return 0;
    // The hash sees three decimals: 1.2341 and 1.2344 both become 1234, though operator== tells
    // them apart. The clamp keeps the conversion to 32 bits in range.
    const double scaled =
        std::clamp(amplitude * 1000.0, double(std::numeric_limits<std::int32_t>::min()),
                   double(std::numeric_limits<std::int32_t>::max()));
    const auto a = std::int32_t(std::llround(scaled));
    std::uint64_t h = (fnvOffset ^ signExtended(a)) * fnvPrime;
    h = (h ^ signExtended(seed)) * fnvPrime;
    h = (h ^ signExtended(phase)) * fnvPrime;
    return h;
}

WobbleKey WobbleKey::closedVariant() const {
    WobbleKey key = *this;
    key.seed = wrapAdd(seed, 1337);
    return key;
}

int wobbleSeed(const Figure& figure, int frame) {
    if (!figure.wobble)
        return 0;
    std::uint32_t seed = std::uint32_t(figure.id) * 1000u + 911u;
    // With id 1 and a hold of 3, frames 0 to 2 give 1911 and frames 3 to 5 give 1911 ^ 31337 =
    // 32030.
    if (figure.wobbleBoil)
        seed ^= std::uint32_t(frame / holdFramesOf(figure)) * 31337u;
    return std::int32_t(seed);
}

WobbleKey wobbleKey(const Figure& figure, int frame, int salt) {
    if (!figure.wobble)
        return {};
    WobbleKey key;
    key.amplitude = figure.wobbleAmplitude;
    key.seed = std::int32_t(std::uint32_t(salt) + std::uint32_t(figure.id) * 1000u);
    key.phase = figure.wobbleBoil ? frame / holdFramesOf(figure) : 0;
    return key;
}

double wobbleDisplacement(double t, const WobbleKey& key, double length) {
    if (!(key.amplitude > 0) || !(length > 0))
        return 0.0;
    const std::uint32_t s = (std::uint32_t(key.phase) * 31337u) ^ std::uint32_t(key.seed);
    const auto u = [s](std::uint32_t k) { return unit(mix(s + k)); };
    constexpr double twoPi = 2.0 * std::numbers::pi;
    const double waves = length / 200.0 * t;
    const double sin1 = std::sin(twoPi * u(2) + twoPi * (10.0 + 8.0 * u(5)) * waves);
    const double sin2 = std::sin(twoPi * u(0) + twoPi * (1.5 + 2.0 * u(3)) * waves);
    const double sin3 = std::sin(twoPi * u(1) + twoPi * (4.0 + 4.0 * u(4)) * waves);
    // Both factors reach 1 between 0.08 and 0.92; at 0.04 the offset is halved. The sine weights
    // sum to 1, so it stays within half the amplitude.
    const double fade = std::min(1.0, t / 0.08) * std::min(1.0, (1.0 - t) / 0.08);
    return (0.2 * sin1 + 0.5 * sin2 + 0.3 * sin3) * key.amplitude * 0.5 * fade;
}

void applyClosedPolylineWobble(std::vector<QPointF>& polyline, const WobbleKey& key,
                               unsigned index) {
    if (!(key.amplitude > 0) || polyline.size() < 3)
        return;
    const QPointF closing = polyline.back() - polyline.front();
    if (std::hypot(closing.x(), closing.y()) <= 0.001)
        polyline.pop_back();
    const std::size_t n = polyline.size();
    if (n < 3)
        return;
    WobbleKey salted = key;
    salted.seed = wrapAdd(key.seed, std::int64_t(index));

    std::vector<QPointF> directions(n);
    for (std::size_t i = 0; i < n; ++i) {
        const QPointF edge = polyline[(i + 1) % n] - polyline[i];
        const double len = std::hypot(edge.x(), edge.y());
        QPointF d = len > 1e-9 ? edge / len : QPointF();
        // A zero-length edge borrows the direction before it; the first edge has none to borrow
        // and stays zero.
        if (i > 0 && std::abs(d.x()) <= 1e-12 && std::abs(d.y()) <= 1e-12)
            d = directions[i - 1];
        directions[i] = d;
    }
    std::vector<QPointF> normals(n);
    for (std::size_t i = 0; i < n; ++i) {
        // The sum of the two unit directions averages the turn; rotated by 90 degrees it is the
        // vertex normal. Edges that double back cancel out, and the outgoing edge's own
        // perpendicular steps in.
        const QPointF m = directions[(i + n - 1) % n] + directions[i];
        const double len = std::hypot(m.x(), m.y());
        QPointF normal = len > 1e-9 ? QPointF(-m.y(), m.x()) / len : QPointF();
        if (normal.isNull())
            normal = QPointF(-directions[i].y(), directions[i].x());
        normals[i] = normal;
    }
    std::vector<double> arc(n, 0.0);
    for (std::size_t i = 1; i < n; ++i) {
        const QPointF step = polyline[i] - polyline[i - 1];
        arc[i] = arc[i - 1] + std::hypot(step.x(), step.y());
    }
    const QPointF closingEdge = polyline[0] - polyline[n - 1];
    const double total = arc[n - 1] + std::hypot(closingEdge.x(), closingEdge.y());
    if (total < 1.0)
        return;

    double table[tableSteps + 1];
    // The fade makes the first and last entries 0, so vertex 0 stays put and the ring closes
    // without a jump.
    for (int k = 0; k <= tableSteps; ++k)
        table[k] = wobbleDisplacement(double(k) / tableSteps, salted, total);
    const std::vector<QPointF> source = polyline;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = std::clamp(arc[i] / total, 0.0, 1.0);
        // t = 0.3 lands at 38.4: entries 38 and 39, weighted 0.6 and 0.4. The cap keeps j + 1
        // inside the table at t = 1.
        const int j = std::min(int(t * tableSteps), tableSteps - 1);
        const double f = t * tableSteps - j;
        const double offset = (1.0 - f) * table[j] + f * table[j + 1];
        polyline[i] = source[i] + normals[i] * offset;
    }
}
