/*
 * Builds closed outlines from cubic pieces, each starting where the one before it ends. The kind
 * chooses the builder: straight-sided shapes list their corners and let polygon join them, while
 * the ellipse and the heart give their curves directly. Nothing is kept between calls.
 */
#include "tools/ShapeOutline.h"

#include <QtMath>

#include <algorithm>

namespace {

// Controls at one and two thirds of the chord keep the piece straight and evenly paced: from x = 0
// to 30 they sit at 10 and 20.
CubicPiece straight(QPointF a, QPointF b) {
    return {a, a + (b - a) / 3.0, a + (b - a) * (2.0 / 3.0), b};
}

std::vector<CubicPiece> polygon(const std::vector<QPointF>& corners) {
    std::vector<CubicPiece> pieces;
    // The modulo joins the last corner to the first, so four corners give four pieces.
    for (std::size_t i = 0; i < corners.size(); ++i)
        pieces.push_back(straight(corners[i], corners[(i + 1) % corners.size()]));
    return pieces;
}

std::vector<CubicPiece> ellipse(const QRectF& r) {
    // The usual four-arc approximation of a quarter ellipse.
    constexpr double k = 0.5522847498;
    const QPointF c = r.center();
    const double rx = r.width() / 2.0;
    const double ry = r.height() / 2.0;
    const QPointF right(c.x() + rx, c.y()), bottom(c.x(), c.y() + ry);
    const QPointF left(c.x() - rx, c.y()), top(c.x(), c.y() - ry);
    return {{right, right + QPointF(0, k * ry), bottom + QPointF(k * rx, 0), bottom},
            {bottom, bottom - QPointF(k * rx, 0), left + QPointF(0, k * ry), left},
            {left, left - QPointF(0, k * ry), top - QPointF(k * rx, 0), top},
            {top, top + QPointF(k * rx, 0), right - QPointF(0, k * ry), right}};
}

std::vector<CubicPiece> star(const QRectF& r, int tips, double indentPercent) {
    const int points = std::clamp(tips, 3, 12);
    // An indent of 62 leaves inner corners at 0.38 of the radius; the cap of 90 keeps them off the
    // centre.
    const double indent = 1.0 - std::clamp(indentPercent, 0.0, 90.0) / 100.0;
    std::vector<QPointF> corners;
    for (int i = 0; i < points * 2; ++i) {
        // Starts at the top, since y grows downwards, and alternates tip and inner corner: five
        // tips give ten corners 36 degrees apart.
        const double angle = -M_PI / 2.0 + i * M_PI / points;
        const double scale = i % 2 == 0 ? 1.0 : indent;
        corners.emplace_back(r.center().x() + std::cos(angle) * r.width() / 2.0 * scale,
                             r.center().y() + std::sin(angle) * r.height() / 2.0 * scale);
    }
    return polygon(corners);
}

std::vector<CubicPiece> heart(const QRectF& r) {
    const auto at = [&r](double x, double y) {
        return QPointF(r.left() + x * r.width(), r.top() + y * r.height());
    };
    // Coordinates are fractions of the rectangle. The sides join smoothly at (0, 0.3) and (1,
    // 0.3), where the controls are vertically aligned; the notch and the bottom point stay sharp.
    return {{at(0.5, 0.25), at(0.5, 0.0), at(0.0, 0.0), at(0.0, 0.3)},
            {at(0.0, 0.3), at(0.0, 0.6), at(0.35, 0.75), at(0.5, 1.0)},
            {at(0.5, 1.0), at(0.65, 0.75), at(1.0, 0.6), at(1.0, 0.3)},
            {at(1.0, 0.3), at(1.0, 0.0), at(0.5, 0.0), at(0.5, 0.25)}};
}

} // namespace

std::vector<CubicPiece> shapeToolOutline(int kind, const QRectF& rect, int starPoints,
                                         double starIndent) {
    switch (kind) {
    case 1:
        return polygon({rect.topLeft(), rect.topRight(), rect.bottomRight(), rect.bottomLeft()});
    case 2:
        return polygon(
            {QPointF(rect.center().x(), rect.top()), QPointF(rect.right(), rect.center().y()),
             QPointF(rect.center().x(), rect.bottom()), QPointF(rect.left(), rect.center().y())});
    case 3:
        return star(rect, starPoints, starIndent);
    case 4:
        return heart(rect);
    default:
        return ellipse(rect);
    }
}
