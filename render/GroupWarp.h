#pragma once

#include "rig/SkinMeshes.h"

#include <QPainterPath>
#include <QPointF>
#include <QTransform>

#include <cstdint>
#include <memory>
#include <vector>

class Group;
struct InkPlacement;
struct Segment;
struct SpineSamples;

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
    // New with every set-up: the mapping trusts its cached bent mesh only
    // while the serial stays the same.
    std::int64_t poseSerial = 0;
    // Owned by the clip content mesh cache; null until drawing stores it.
    const CachedMesh* skinMesh = nullptr;
    std::vector<SkinBone> bonePoses;
    std::vector<std::uint8_t> rigidity;
    SkinPictureSpace anchorFrame;
    // Set for fast interactive drawing: a mesh answers from its last
    // solution and a lattice is coarser.
    bool coarse = false;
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

struct StampInstance;
// A dab carried through the warp chain: its centre mapped, its angle (0 to
// 360) taken from a mapped point max(4, size x 0.05) ahead along it, its size
// scaled by the chain's local scale.
StampInstance mapStampDabThroughWarp(const GroupWarpData& warp, const StampInstance& dab);

// The mapped point of a warp with the images of one unit step along the
// source x and y directions (for a spine warp: along the axis, scaled onto
// the spine, and across it as the spine's unit normal, before the across
// scale and taper), and the local scale of the across direction.
struct GroupWarpFrame {
    QPointF point;
    QPointF axisColumn;
    QPointF acrossColumn;
    double scale = 1.0;
};

// The local frame of one warp, without its parents.
GroupWarpFrame groupWarpLocalFrame(const GroupWarpData& warp, const QPointF& point);
// The local frame of the warp composed with the Jacobians of its parents.
GroupWarpFrame groupWarpLocalFrameNested(const GroupWarpData& warp, const QPointF& point);
// How much the chain scales a feature of the given size at the point: for
// stroke widths and dab sizes.
double groupWarpLocalScale(const GroupWarpData& warp, const QPointF& point, double size);

// A spine for a warp: the corner points of a path of straight lines, else
// between 24 and 240 even steps of the path's own percentage, more for longer
// paths. totalLength receives the summed length of the samples; fewer than
// two samples come back empty with a total of 0.
SpineSamples sampleWarpSpine(const QPainterPath& path, double& totalLength);

// Points along a curve at even arc-length steps with its end directions.
struct ResampledSpine {
    std::vector<QPointF> points;
    double length = 0.0;
    QPointF startDirection{1, 0};
    QPointF endDirection{1, 0};
};

// count + 1 points at even arc lengths of the path's first `length` units.
void resamplePathEvenly(ResampledSpine& target, const QPainterPath& path, double length, int count);
// count + 1 points at even parameters of a polyline whose points carry the
// given parameters (0 to 1).
void resamplePolylineAtParams(ResampledSpine& target, const std::vector<QPointF>& points,
                              const std::vector<double>& params, double length, int count);

// Lays a clip along a spine: its axis from the segment's image start to its
// image end anchor (fractions of the clip's larger side, centred) onto the
// spine, across distances scaled by the spine's length over the axis length
// times the segment's thickness, divided by figureScale. False, with the warp
// left at its defaults, when the spine or the axis is degenerate.
bool setUpSpineWarp(GroupWarpData& warp, const QPainterPath& spine, const Segment& segment,
                    const Group& clip, double figureScale);
// Bends a segment's drawing along its limb: the placement's spine shared, its
// source axis, scales and start. False, the warp at its defaults, for a
// placement that cannot be used.
bool setUpInkPlacementWarp(GroupWarpData& warp, const InkPlacement& placement,
                           const Segment& segment);

// The next value of the process-wide warp counter (1 first): a warp installed
// with a parent takes one, so caches keyed by it tell chains apart.
std::uint64_t nextGroupWarpSerial();
