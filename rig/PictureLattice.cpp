/*
 * Lays a grid of scene points over a host's picture and converts between picture coordinates and
 * the scene through it. build() must run first, as it fills the points and sets valid; the points
 * are a snapshot, so a later change of pose needs another build. pointAt() blends the four corners
 * of a cell, while locate() splits the cell into two triangles. In a bent cell the two are
 * therefore close but not exact inverses.
 */
#include "rig/PictureLattice.h"

#include "model/Figure.h"
#include "rig/RigService.h"
#include "rig/SkinMeshMapping.h"

#include <algorithm>
#include <cmath>

namespace {

double dot(const QPointF& a, const QPointF& b) {
    return a.x() * b.x() + a.y() * b.y();
}

// Weights of p against the triangle's edges e1, e2 from a; false when flat.
bool solve(const QPointF& p, const QPointF& a, const QPointF& e1, const QPointF& e2, double& s,
           double& t) {
    // This determinant is the square of twice the triangle's area, so parallel edges give zero:
    // (1, 0) and (2, 0) make 1 * 4 - 2 * 2 = 0.
    const double d = dot(e1, e1) * dot(e2, e2) - dot(e1, e2) * dot(e1, e2);
    if (std::abs(d) < 1e-12)
        return false;
    const QPointF q = p - a;
    s = (dot(q, e1) * dot(e2, e2) - dot(q, e2) * dot(e1, e2)) / d;
    t = (dot(q, e2) * dot(e1, e1) - dot(q, e1) * dot(e1, e2)) / d;
    return true;
}

} // namespace

void PictureLattice::build(const RigService& rig, const Figure& figure, const Segment& host,
                           const Utilities* utilities) {
    *this = PictureLattice{};
    space = rig.pictureSpaceOf(host);
    points.resize(std::size_t((columns + 1) * (rows + 1)));
    const SkinSimilarity similarity = rig.hostSimilarity(figure, host, space);
    // Either way the scale ends up above zero, even for a figure scaled to 0.
    scale = similarity.valid && similarity.scale > 1e-8 ? similarity.scale
                                                        : std::max(1e-6, std::abs(figure.scale));
    std::vector<SkinBone> poses;
    if (computeSkinBonePoses(figure, host, space, utilities, poses)) {
        SkinBone frame;
        // Rest and posed ends are the same, so this frame describes the picture's own axis without
        // any movement; it is passed on only for a flipped host.
        frame.restStart = frame.posedStart = skinPictureToLocal(host.imageStart(), space);
        frame.restEnd = frame.posedEnd = skinPictureToLocal(host.imageEnd(), space);
        frame.updateFrames();
        const bool flipped = host.flippedH || host.flippedV;
        deformPictureLattice(poses, columns, rows, space, flipped ? &frame : nullptr, host.flippedH,
                             host.flippedV, points, nullptr, &host.rigidity());
        valid = points.size() == std::size_t((columns + 1) * (rows + 1));
        return;
    }
    // No bone poses: every point is carried by the one similarity. If that is invalid the points
    // stay in local coordinates and valid stays false, which makes locate() refuse.
    for (int i = 0; i <= rows; ++i)
        for (int j = 0; j <= columns; ++j) {
            const QPointF local =
                skinPictureToLocal({double(j) / columns, double(i) / rows}, space);
            points[std::size_t(i * (columns + 1) + j)] =
                similarity.valid ? similarity.restToPosed(local) : local;
        }
    valid = similarity.valid;
}

QPointF PictureLattice::pointAt(double u, double v) const {
    if (points.size() != std::size_t((columns + 1) * (rows + 1)))
        return {};
    u = std::clamp(u, 0.0, 1.0);
    v = std::clamp(v, 0.0, 1.0);
    // The far edge belongs to the last cell: with 24 columns, u = 1 gives column 23 and a = 1, so
    // at(c + 1, r) stays inside the lattice.
    const int c = std::min(columns - 1, int(std::floor(columns * u)));
    const int r = std::min(rows - 1, int(std::floor(rows * v)));
    const double a = columns * u - c;
    const double b = rows * v - r;
    return (1 - b) * ((1 - a) * at(c, r) + a * at(c + 1, r)) +
           b * ((1 - a) * at(c, r + 1) + a * at(c + 1, r + 1));
}

bool PictureLattice::locate(const QPointF& p, double radius, double& u, double& v) const {
    if (!valid || points.size() != std::size_t((columns + 1) * (rows + 1)))
        return false;
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < columns; ++j) {
            const QPointF& p00 = at(j, i);
            const QPointF& p10 = at(j + 1, i);
            const QPointF& p01 = at(j, i + 1);
            const QPointF& p11 = at(j + 1, i + 1);
            double s = 0.0, t = 0.0;
            // The small negative tolerance keeps a point on an edge between triangles from being
            // missed by both through rounding. Where the bent picture overlaps itself, the first
            // cell in row order wins.
            if (solve(p, p00, p10 - p00, p11 - p00, s, t) && s >= -0.001 && t >= -0.001 &&
                1 - s - t >= -0.001) {
                const double w = 1 - s - t;
                // The weights blend the corners' lattice positions. In cell j = 3, i = 0, weights
                // 0.5, 0.25 and 0.25 give u = 3.5 / 24 and v = 0.25 / 24.
                u = (j * w + (j + 1) * s + (j + 1) * t) / columns;
                v = (i * w + i * s + (i + 1) * t) / rows;
                return true;
            }
            if (solve(p, p00, p11 - p00, p01 - p00, s, t) && s >= -0.001 && t >= -0.001 &&
                1 - s - t >= -0.001) {
                const double w = 1 - s - t;
                u = (j * w + (j + 1) * s + j * t) / columns;
                v = (i * w + (i + 1) * s + (i + 1) * t) / rows;
                return true;
            }
        }
    }
    // The limit shrinks to each closer point, which leaves the nearest one. u and v are not
    // written when nothing is in reach.
    double limit = 1.25 * radius;
    bool found = false;
    for (int i = 0; i <= rows; ++i)
        for (int j = 0; j <= columns; ++j) {
            const QPointF d = at(j, i) - p;
            if (const double distance = std::hypot(d.x(), d.y()); distance < limit) {
                limit = distance;
                u = double(j) / columns;
                v = double(i) / rows;
                found = true;
            }
        }
    return found;
}
