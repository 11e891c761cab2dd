/*
 * Works on pixel masks: floods the area around a seed up to a barrier, grows a mask, walks a
 * region's outline and finds the pockets enclosed by it. The flood spreads in four directions
 * while outlines are walked in eight, so a diagonal line of wall pixels stops a fill yet can be
 * followed as one contour. The helpers index scan lines directly, so a point must be known to lie
 * inside the image before it is read or set.
 */
#include "geometry/RegionTracing.h"

#include <QDebug>
#include <QPolygonF>

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>

namespace {

constexpr QRgb setPixel = 0xFFFFFFFFu;

// The tracer's eight directions, clockwise on screen from west.
constexpr std::array<QPoint, 8> directions = {QPoint(-1, 0), QPoint(-1, -1), QPoint(0, -1),
                                              QPoint(1, -1), QPoint(1, 0),   QPoint(1, 1),
                                              QPoint(0, 1),  QPoint(-1, 1)};
constexpr std::array<QPoint, 4> fourSteps = {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1),
                                             QPoint(0, -1)};

// A QImage made from a size holds undefined pixels, so the fill is needed before a mask is read.
QImage newMask(QSize size) {
    QImage mask(size, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    return mask;
}

// Reads any image by the alpha rule: set when the ARGB value exceeds 0xFFFFFF.
class MaskView {
public:
    explicit MaskView(const QImage& image)
        : m_image(image.format() == QImage::Format_ARGB32_Premultiplied
                      ? image
                      : image.convertToFormat(QImage::Format_ARGB32_Premultiplied)) {}

    int width() const { return m_image.width(); }
    int height() const { return m_image.height(); }
    bool inside(QPoint p) const {
        return p.x() >= 0 && p.y() >= 0 && p.x() < width() && p.y() < height();
    }
    bool isSet(QPoint p) const {
        return reinterpret_cast<const QRgb*>(m_image.constScanLine(p.y()))[p.x()] > 0xFFFFFFu;
    }
    // A set pixel on the image's edge counts as boundary, its outside neighbours being taken as
    // unset, and one unset diagonal neighbour is enough.
    bool isBoundary(QPoint p) const {
        if (!isSet(p))
            return false;
        return std::any_of(directions.begin(), directions.end(), [&](QPoint d) {
            const QPoint n = p + d;
            return !inside(n) || !isSet(n);
        });
    }

private:
    QImage m_image;
};

void setAt(QImage& mask, QPoint p) {
    reinterpret_cast<QRgb*>(mask.scanLine(p.y()))[p.x()] = setPixel;
}

bool isSetAt(const QImage& mask, QPoint p) {
    return reinterpret_cast<const QRgb*>(mask.constScanLine(p.y()))[p.x()] > 0xFFFFFFu;
}

// Four-connected flood over the pixels `free` accepts, from queued seeds
// already marked in `mark`; the pixels it marks are added to `marked`.
template <typename Free>
void flood(std::deque<QPoint>& queue, QImage& mark, Free free,
           std::vector<QPoint>* marked = nullptr) {
    while (!queue.empty()) {
        const QPoint p = queue.front();
        queue.pop_front();
        for (const QPoint step : fourSteps) {
            const QPoint n = p + step;
            if (n.x() < 0 || n.y() < 0 || n.x() >= mark.width() || n.y() >= mark.height() ||
                isSetAt(mark, n) || !free(n))
                continue;
            // Marked when queued, not when taken out, so no pixel enters the queue twice.
            setAt(mark, n);
            queue.push_back(n);
            if (marked)
                marked->push_back(n);
        }
    }
}

// An index into directions; 0, west, also when the two points are not neighbours.
int directionTo(QPoint from, QPoint to) {
    const auto found = std::find(directions.begin(), directions.end(), to - from);
    return found == directions.end() ? 0 : int(found - directions.begin());
}

} // namespace

// Null for a null barrier or for a seed outside the image or on a wall; otherwise the mask holds
// at least the seed.
QImage floodRegion(const QImage& barrier, QPoint seed) {
    if (barrier.isNull())
        return {};
    const MaskView walls(barrier);
    if (!walls.inside(seed) || walls.isSet(seed))
        return {};
    QImage mask = newMask(barrier.size());
    setAt(mask, seed);
    std::deque<QPoint> queue{seed};
    flood(queue, mask, [&](QPoint p) { return !walls.isSet(p); });
    return mask;
}

QImage dilateMask(const QImage& mask, int steps) {
    if (mask.isNull())
        return {};
    QImage grown = mask.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (steps <= 0 || mask.width() == 0 || mask.height() == 0)
        return grown;
    const int w = grown.width();
    const int h = grown.height();
    for (int step = 0; step < steps; ++step) {
        // Written apart from what is read, or pixels set in this step would spread again within
        // it. One pixel grows to 3 by 3 after one step and to 5 by 5 after two, away from the
        // edges.
        QImage next = newMask(grown.size());
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                if (!isSetAt(grown, QPoint(x, y)))
                    continue;
                for (int yy = std::max(0, y - 1); yy <= std::min(h - 1, y + 1); ++yy)
                    for (int xx = std::max(0, x - 1); xx <= std::min(w - 1, x + 1); ++xx)
                        setAt(next, QPoint(xx, yy));
            }
        }
        grown = std::move(next);
    }
    return grown;
}

// Keeps the current pixel and the last neighbour passed over on the way to it, and turns clockwise
// from that neighbour to the next boundary pixel. A 2 by 2 block yields its four pixels clockwise
// on screen from the top left, the first not repeated. A lone pixel yields itself. Only the region
// met first in row order is traced.
PixelContour traceRegionContour(const QImage& mask) {
    if (mask.isNull() || mask.width() == 0 || mask.height() == 0)
        return {};
    const MaskView view(mask);
    const int w = view.width();
    const int h = view.height();
    QPoint start(-1, -1);
    for (int y = 0; y < h && start.x() < 0; ++y) {
        for (int x = 0; x < w; ++x) {
            if (view.isBoundary(QPoint(x, y))) {
                start = QPoint(x, y);
                break;
            }
        }
    }
    if (start.x() < 0)
        return {};
    // Eight steps per pixel bound the walk; 64 bits so a large mask cannot
    // wrap the bound.
    const std::int64_t limit = std::max<std::int64_t>(1000, std::int64_t(8) * w * h);
    // One bit per pixel and direction: meeting a state twice is a cycle.
    std::vector<std::uint8_t> visited(std::size_t(w) * std::size_t(h), 0);
    PixelContour contour{start};
    // Scanning by rows makes the start the first set pixel, so the one to its west is unset or
    // outside.
    const QPoint startBacktrack(start.x() - 1, start.y());
    QPoint current = start;
    QPoint backtrack = startBacktrack;
    std::int64_t steps = 0;
    for (;;) {
        const int m = directionTo(current, backtrack);
        std::uint8_t& bits = visited[std::size_t(current.y()) * std::size_t(w) + current.x()];
        // The caller gets an empty contour here, not the part walked so far.
        if (bits & (1u << m)) {
            qDebug() << "[BucketFill] traceRegionContour: cycle detected, aborting trace. start="
                     << start << "stepsTaken=" << contour.size();
            return {};
        }
        bits |= std::uint8_t(1u << m);
        int found = -1;
        // Starts one past the backtrack and ends on it: from west, index 0, the order is 1 to 7,
        // then 0.
        for (int k = 1; k <= 8; ++k) {
            const int d = (m + k) % 8;
            const QPoint next = current + directions[std::size_t(d)];
            if (view.inside(next) && view.isBoundary(next)) {
                found = d;
                break;
            }
        }
        if (found < 0)
            break;
        // Must be set before current moves. Going east (4) from (0, 0) leaves (1, -1) as
        // backtrack, which lies north (2) of the new pixel, so directionTo finds it on the next
        // round.
        backtrack = current + directions[std::size_t((found + 7) % 8)];
        current += directions[std::size_t(found)];
        // Reaching the start alone does not end the walk: a narrow part may pass through it from
        // another side.
        if (current == start && backtrack == startBacktrack && contour.size() >= 3)
            break;
        contour.push_back(current);
        if (++steps >= limit)
            break;
    }
    if (contour.size() >= 2 && contour.back() == contour.front())
        contour.pop_back();
    return contour;
}

// Pockets are pixels neither filled nor wall. Those linked to the image's border are set aside,
// and the rest are traced one by one when inside outer. The contours follow the pockets' own
// pixels, not the walls around them. Both images must have the same size, as one point indexes
// both.
std::vector<PixelContour> findHoleContours(const QImage& region, const QImage& barrier,
                                           const PixelContour& outer) {
    if (region.isNull() || barrier.isNull() || region.size() != barrier.size() ||
        region.width() <= 0 || region.height() <= 0)
        return {};
    const MaskView filled(region);
    const MaskView walls(barrier);
    const int w = region.width();
    const int h = region.height();
    QImage pockets = newMask(region.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (!filled.isSet(QPoint(x, y)) && !walls.isSet(QPoint(x, y)))
                setAt(pockets, QPoint(x, y));
    const auto inPocket = [&](QPoint p) { return isSetAt(pockets, p); };

    QPolygonF outline;
    for (const QPoint p : outer)
        outline << QPointF(p) + QPointF(0.5, 0.5);

    // Pockets reached from the border are open to the outside.
    QImage seen = newMask(region.size());
    std::deque<QPoint> queue;
    const auto seedOpen = [&](QPoint p) {
        if (inPocket(p) && !isSetAt(seen, p)) {
            setAt(seen, p);
            queue.push_back(p);
        }
    };
    for (int x = 0; x < w; ++x) {
        seedOpen(QPoint(x, 0));
        seedOpen(QPoint(x, h - 1));
    }
    for (int y = 0; y < h; ++y) {
        seedOpen(QPoint(0, y));
        seedOpen(QPoint(w - 1, y));
    }
    flood(queue, seen, inPocket);

    std::vector<PixelContour> holes;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const QPoint p(x, y);
            if (!inPocket(p) || isSetAt(seen, p))
                continue;
            // Marking the pocket in `seen` keeps later scans out of it.
            std::vector<QPoint> pixels{p};
            // The flood neither marks nor lists its seeds, so both are done here first.
            setAt(seen, p);
            queue.push_back(p);
            flood(queue, seen, inPocket, &pixels);
            // One pixel stands for the whole pocket in the test against the outline.
            if (pixels.size() < 3 ||
                !outline.containsPoint(QPointF(p) + QPointF(0.5, 0.5), Qt::WindingFill))
                continue;
            // A mask of its own, since traceRegionContour would otherwise start on whichever
            // pocket comes first by rows.
            QImage pocket = newMask(region.size());
            for (const QPoint each : pixels)
                setAt(pocket, each);
            PixelContour hole = traceRegionContour(pocket);
            if (hole.size() >= 3)
                holes.push_back(std::move(hole));
        }
    }
    return holes;
}

// A null or empty mask counts as touching.
bool maskTouchesBorder(const QImage& mask) {
    if (mask.isNull() || mask.width() == 0 || mask.height() == 0)
        return true;
    const MaskView view(mask);
    const int w = view.width();
    const int h = view.height();
    for (int x = 0; x < w; ++x)
        if (view.isSet(QPoint(x, 0)) || view.isSet(QPoint(x, h - 1)))
            return true;
    for (int y = 0; y < h; ++y)
        if (view.isSet(QPoint(0, y)) || view.isSet(QPoint(w - 1, y)))
            return true;
    return false;
}
