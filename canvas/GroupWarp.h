#pragma once

#include <QPointF>
#include <QTransform>

#include <cstdint>
#include <memory>
#include <vector>

// Sample points of a spine with their unit tangents and normals and their
// arc-length fractions (0 at the start, 1 at the end).
struct SpineSampleSet {
    std::vector<QPointF> points;
    std::vector<QPointF> tangents;
    std::vector<QPointF> normals;
    std::vector<double> params;
};

// The warp that maps a clip's own space onto the figure showing it: along a
// bent spine, through a skin mesh, or by one affine transform. Warps nest: a
// point mapped by a warp is mapped again by its parent.
struct GroupWarpData {
    bool active = false;
    QPointF sourceOrigin{0, 0};
    QPointF sourceAxis{0, 1};
    QPointF sourceNormal{-1, 0};
    double sourceLength = 1.0;
    double acrossScale = 1.0;
    double spineLength = 0.0;
    double uniformScale = 1.0;
    bool flipAcross = false;
    bool reverseAlong = false;
    double taperStart = 1.0;
    double taperMiddle = 1.0;
    double taperEnd = 1.0;
    double startOffset = 0.0;
    // Fragments outside [bandStart, bandEnd] of the spine are not drawn.
    bool bandActive = false;
    bool notFirstBand = false;
    float bandStart = 0.0f;
    float bandEnd = 1.0f;
    // A spine owned elsewhere; the inline spine below when null.
    std::shared_ptr<const SpineSampleSet> sharedSpine;
    std::vector<QPointF> spinePoints;
    std::vector<QPointF> spineTangents;
    std::vector<QPointF> spineNormals;
    std::vector<double> spineParams;
    // A skin warp moves points through a deformed mesh, which only the CPU can do.
    bool skinned = false;
    std::int64_t meshKey = 0;
    std::int64_t poseSerial = 0;
    bool hasPreTransform = false;
    QTransform preTransform;
    bool transformOnly = false;
    std::shared_ptr<const GroupWarpData> parent;
    std::uint64_t serial = 0;

    const std::vector<QPointF>& points() const {
        return sharedSpine ? sharedSpine->points : spinePoints;
    }
    const std::vector<QPointF>& tangents() const {
        return sharedSpine ? sharedSpine->tangents : spineTangents;
    }
    const std::vector<QPointF>& normals() const {
        return sharedSpine ? sharedSpine->normals : spineNormals;
    }
    const std::vector<double>& params() const {
        return sharedSpine ? sharedSpine->params : spineParams;
    }
};

// The quartic through start, middle and end at 0, 0.5 and 1, flat at the start;
// exactly 1 when all three are 1. t is clamped to [0, 1].
double groupWarpTaper(double start, double middle, double end, double t);

// Maps a point through one warp, without its parents. An inactive warp, a spine
// of fewer than two samples and a source length up to 1e-6 leave the point
// where its pre-transform put it.
QPointF mapGroupWarpPoint(const GroupWarpData& warp, const QPointF& point);
// Maps through the warp and then through each parent in turn.
QPointF mapGroupWarpPointNested(const GroupWarpData& warp, const QPointF& point);

// How much the warp chain scales stamps at a point: per level the taper
// profile times the uniform scale, or the square root of a transform's
// absolute determinant.
double groupWarpStampScale(const GroupWarpData& warp, const QPointF& point);

struct StampInstance;
// A dab carried through the warp chain: its centre mapped, its angle taken
// from a mapped point max(4, size x 0.05) ahead along it, its size scaled.
StampInstance mapStampDabThroughWarp(const GroupWarpData& warp, const StampInstance& dab);
