#pragma once

#include "rig/SkinBones.h"

#include <QPointF>

#include <vector>

class Figure;
class RigService;
class Utilities;
struct Segment;

// A lattice laid over a host's whole picture as it is drawn in the scene:
// where picture coordinates land, and back. Rigidity paint uses it to put
// the brush, which moves over the bent picture, into picture coordinates.
class PictureLattice {
public:
    static constexpr int Side = 24;

    // Over the bent picture when its bones bend it, else carried rigidly by the host.
    void build(const RigService& rig, const Figure& figure, const Segment& host,
               const Utilities* utilities);
    // The scene point of picture coordinates (u, v), clamped to the picture.
    QPointF pointAt(double u, double v) const;
    // Picture coordinates of a scene point on the picture, or of the nearest
    // lattice point within 1.25 radius; false when neither.
    bool locate(const QPointF& point, double radius, double& u, double& v) const;

    bool valid = false;
    int columns = Side;
    int rows = Side;
    // Scene units per picture unit.
    double scale = 1.0;
    SkinPictureSpace space;
    std::vector<QPointF> points;

private:
    const QPointF& at(int column, int row) const {
        return points[std::size_t(row * (columns + 1) + column)];
    }
};
