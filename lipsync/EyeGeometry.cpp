/*
 * Turns eye options into numbers and curves, without drawing anything. computeEyeLayout clamps the
 * options and has placeEye size the one or two eyes, whose EyeGeometry then feeds pixelEyeCells
 * and lidShape. Both eyes of a pair get the same proposed radius, so they come out equal in size.
 * Curves are four ThickCubic pieces joined end to end, with y pointing down. The functions keep no
 * state between calls.
 */
#include "lipsync/EyeBuilder.h"

#include <algorithm>
#include <cmath>

// Colours and the iris and shine switches stay as they are; only the numbers are limited.
void EyeOptions::clamp() {
    thickness = std::clamp(thickness, 0.5, 20.0);
    eyeSize = std::clamp(eyeSize, 0.4, 1.4);
    eyeShape = std::clamp(eyeShape, 0.0, 1.0);
    spacing = std::clamp(spacing, 0.25, 0.85);
    pupilSize = std::clamp(pupilSize, 0.2, 4.0);
    pupilShape = std::clamp(pupilShape, 0.0, 1.0);
    irisSize = std::clamp(irisSize, 0.4, 1.4);
}

namespace {

// rx0 is only a proposal for the half width: the height follows from it, and an eye that gets too
// tall shrinks in both directions. Iris and pupil are sized last because they depend on the final
// radii.
void placeEye(EyeLayout& layout, const EyeOptions& options, double centreX, double rx0,
              int index) {
    const double size = layout.size;
    // Shape 0.5 gives 1, a round eye; 0 gives 1/2.6, about 0.38, and 1 gives 2.6 times as tall as
    // wide.
    const double aspect = std::pow(2.6, (options.eyeShape - 0.5) * 2.0);
    const double maxRadiusY = 0.46 * size;
    EyeGeometry eye;
    eye.centreX = centreX;
    eye.centreY = size / 2.0;
    eye.index = index;
    eye.radiusX = std::max(0.5, rx0);
    eye.radiusY = std::max(0.35, aspect * eye.radiusX);
    // The width is worked out again from the capped height so the shape survives. With size 100,
    // shape 0.6 (aspect about 1.21) and rx0 46, the height would be 55.7; it becomes 46 and the
    // width 38.
    if (eye.radiusY > maxRadiusY) {
        eye.radiusY = maxRadiusY;
        eye.radiusX = std::max(0.5, maxRadiusY / std::max(0.05, aspect));
    }
    const double m = std::min(eye.radiusX, eye.radiusY);
    const double iris = 0.55 * m * options.irisSize;
    eye.irisRadiusX = eye.irisRadiusY = iris > 0.92 * m ? 0.92 * m : std::max(iris, 0.05);

    const double pupil = std::max(0.04, 0.264 * m * options.pupilSize);
    // The square root splits the ratio over both axes: width times height stays pupil squared,
    // while height over width runs from 1/6 at shape 0 to 6 at shape 1.
    const double t = std::sqrt(std::pow(6.0, (options.pupilShape - 0.5) * 2.0));
    double px = pupil / t;
    double py = pupil * t;
    // A big pupil fills the eye but keeps its proportions.
    const double limitX = std::max(0.04, 0.98 * eye.radiusX);
    if (px > limitX) {
        py *= limitX / px;
        px = limitX;
    }
    // This second limit can only shrink px further, so the width limit above still holds
    // afterwards.
    const double limitY = std::max(0.04, 0.98 * eye.radiusY);
    if (py > limitY) {
        px *= limitY / py;
        py = limitY;
    }
    eye.pupilRadiusX = std::max(0.04, px);
    eye.pupilRadiusY = std::max(0.04, py);
    layout.eyes.push_back(eye);
}

ThickCubic straightPiece(const QPointF& from, const QPointF& to) {
    ThickCubic piece;
    piece.p0 = from;
    piece.cp1 = from + (to - from) / 3.0;
    piece.cp2 = from + (to - from) * 2.0 / 3.0;
    piece.p3 = to;
    return piece;
}

// A straight piece whose handles are pushed off the line by `offset`.
ThickCubic bulgedPiece(const QPointF& from, const QPointF& to, const QPointF& offset) {
    ThickCubic piece = straightPiece(from, to);
    piece.cp1 += offset;
    piece.cp2 += offset;
    return piece;
}

} // namespace

// The style is unnamed because nothing here depends on it. A size below 1 counts as 1, and options
// is a copy, so clamping it leaves the caller's values alone.
EyeLayout computeEyeLayout(double size, EyeStyle, EyeOptions options, bool twoEyes) {
    options.clamp();
    EyeLayout layout;
    const double s = std::max(1.0, size);
    layout.size = s;
    layout.eyes.reserve(twoEyes ? 2 : 1);
    if (!twoEyes) {
        placeEye(layout, options, s / 2.0, std::min(0.38 * s * options.eyeSize, 0.46 * s), 0);
        return layout;
    }
    const double d = options.spacing * s;
    // The smallest term wins: the wanted size, the room left to the side with a 4% margin, or 0.42
    // of the distance, which keeps the two eyes apart. By default at size 100, d is 55 and the
    // terms are 19.8, 18.5 and 23.1, so the left eye spans 4 to 41 and the right one 59 to 96.
    const double rx0 = std::min({0.22 * s * options.eyeSize,
                                 std::max(s / 2.0 - d / 2.0 - 0.04 * s, 0.05 * s),
                                 std::max(0.42 * d, 0.05 * s)});
    placeEye(layout, options, s / 2.0 - d / 2.0, rx0, -1);
    placeEye(layout, options, s / 2.0 + d / 2.0, rx0, 1);
    return layout;
}

// Starts at the rightmost point and runs through bottom, left and top back to it. Handles lie
// along the tangents, so the quarters join smoothly; radii below 0.05 are raised to it.
std::array<ThickCubic, 4> ellipseCubics(const QPointF& centre, double rx, double ry) {
    rx = std::max(rx, 0.05);
    ry = std::max(ry, 0.05);
    constexpr double k = 0.5522847498307936;
    const double cx = centre.x();
    const double cy = centre.y();
    const auto piece = [](QPointF a, QPointF b, QPointF c, QPointF d) {
        ThickCubic cubic;
        cubic.p0 = a;
        cubic.cp1 = b;
        cubic.cp2 = c;
        cubic.p3 = d;
        return cubic;
    };
    return {
        piece({cx + rx, cy}, {cx + rx, cy + k * ry}, {cx + k * rx, cy + ry}, {cx, cy + ry}),
        piece({cx, cy + ry}, {cx - k * rx, cy + ry}, {cx - rx, cy + k * ry}, {cx - rx, cy}),
        piece({cx - rx, cy}, {cx - rx, cy - k * ry}, {cx - k * rx, cy - ry}, {cx, cy - ry}),
        piece({cx, cy - ry}, {cx + k * rx, cy - ry}, {cx + rx, cy - k * ry}, {cx + rx, cy}),
    };
}

std::array<ThickCubic, 4> rectCubics(const QRectF& rect) {
    return {straightPiece(rect.topLeft(), rect.topRight()),
            straightPiece(rect.topRight(), rect.bottomRight()),
            straightPiece(rect.bottomRight(), rect.bottomLeft()),
            straightPiece(rect.bottomLeft(), rect.topLeft())};
}

std::vector<PixelEyeCell> pixelEyeCells(const EyeGeometry& eye) {
    constexpr int columns = 7;
    // Keeps cells roughly square: an eye 0.38 times as tall as wide gets 3 rows. Above 7 rows the
    // count stops, so a tall eye gets taller cells instead.
    const int rows = std::clamp(
        int(std::lround(7.0 * eye.radiusY / std::max(eye.radiusX, 0.01))), 2, 7);
    const double w = 2.0 * eye.radiusX / columns;
    const double h = 2.0 * eye.radiusY / rows;
    const double left = eye.centreX - eye.radiusX;
    const double top = eye.centreY - eye.radiusY;
    std::vector<PixelEyeCell> cells;
    cells.reserve(std::size_t(rows * columns));
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) {
            const double px = left + (column + 0.5) * w;
            const double py = top + (row + 0.5) * h;
            const double ux = (px - eye.centreX) / std::max(0.01, eye.radiusX);
            const double uy = (py - eye.centreY) / std::max(0.01, eye.radiusY);
            // Measured at the cell's middle, with 1 on the ellipse. In a 7 × 7 grid the corner
            // cell gives 1.47 and is dropped, the second cell of the second row gives 0.65 and is
            // edge, and the one below it gives 0.41 and is inside.
            const double q = ux * ux + uy * uy;
            if (q > 1.0)
                continue;
            // Grown cells overlap, so no seams show between them.
            const QRectF rect =
                QRectF(left + column * w, top + row * h, w, h).adjusted(-0.2, -0.2, 0.2, 0.2);
            // With an odd row count, 0.85 of a cell catches just the centre row; with an even
            // count it catches the two rows half a cell from the centre.
            cells.push_back({rect, q > 0.52, std::abs(py - eye.centreY) <= 0.85 * h});
        }
    return cells;
}

// The outline lies in its own box with the corner at 0, 0; callers move it so that the anchor
// lands where the free edge belongs.
LidShape lidShape(const EyeGeometry& eye, bool upper, double angle) {
    const double rx = eye.radiusX;
    const double ry = eye.radiusY;
    LidShape lid;
    const double w = std::max(2.2 * std::max(rx, ry), 3.0 * rx);
    const double h = 2.6 * std::max(rx, ry);
    const double mirror = eye.index <= 0 ? 1.0 : -1.0;
    // Positive g lowers the right end of the upper lid's edge and raises the left end by the same
    // amount, so the edge's middle stays level with the anchor.
    const double g = 0.34 * std::min(rx, ry) * angle * mirror;
    const double b = 0.16 * std::min(rx, ry);
    lid.width = w;
    lid.height = h;
    if (upper) {
        lid.outline = {straightPiece({0, 0}, {w, 0}), straightPiece({w, 0}, {w, h + g}),
                       bulgedPiece({w, h + g}, {0, h - g}, {0, b}),
                       straightPiece({0, h - g}, {0, 0})};
        lid.anchor = QPointF(w / 2.0, h);
        lid.imageStart = QPointF(0.5, 1.0);
        lid.imageEnd = QPointF(0.5, 0.0);
        lid.vector = QPointF(0.0, -h);
    } else {
        // The lower lid slants less and the opposite way, so both edges lean towards each other on
        // the same side.
        const double g2 = 0.55 * g;
        lid.outline = {bulgedPiece({0, g2}, {w, -g2}, {0, -b}), straightPiece({w, -g2}, {w, h}),
                       straightPiece({w, h}, {0, h}), straightPiece({0, h}, {0, g2})};
        lid.anchor = QPointF(w / 2.0, 0.0);
        lid.imageStart = QPointF(0.5, 0.0);
        lid.imageEnd = QPointF(0.5, 1.0);
        lid.vector = QPointF(0.0, h);
    }
    return lid;
}
