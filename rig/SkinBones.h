#pragma once

#include <QPointF>

#include <array>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

struct CachedMesh;
class Figure;
class Utilities;
struct Segment;

// How a picture's normalised coordinates (0 to 1 across it) lie in the
// mesh's space: from the top-left corner in pixels (images), or centred on
// the origin in a square of `size` units (clips).
struct SkinPictureSpace {
    bool centred = false;
    double width = 1.0;
    double height = 1.0;
    double size = 1.0;
};

QPointF skinPictureToLocal(const QPointF& point, const SkinPictureSpace& space);
QPointF skinLocalToPicture(const QPointF& point, const SkinPictureSpace& space);

// One deforming bone: where its segment's limb lies in the picture (rest, in
// mesh space) and where it is now (posed, in the scene), with the curve that
// bends the picture through its joints when the host asks for curved chains.
struct SkinBone {
    static constexpr int CurveSamples = 17;

    int segmentId = -1;
    QPointF restStart;
    QPointF restEnd;
    QPointF posedStart;
    QPointF posedEnd;
    QPointF restDirection{1.0, 0.0};
    QPointF restNormal{0.0, 1.0};
    double restLength = 0.0;
    QPointF posedDirection{1.0, 0.0};
    QPointF posedNormal{0.0, 1.0};
    double posedLength = 0.0;
    // Host posed length over host rest length, the same in every record.
    double ratio = 1.0;
    double radius = 0.0;
    double thickness = 0.0;
    // The record of the host segment itself (always last).
    bool host = false;
    int parentSegmentId = -1;
    int segmentIndex = -1;
    bool curvedChain = false;
    bool flexiSolver = false;
    // The bone segment's curve geometry is a Bézier (code 2) and its handle
    // mode is the custom one (mode 2).
    bool customCurve = false;
    bool customHandles = false;
    QPointF bezierCp1;
    QPointF bezierCp2;
    double dx = 0.0;
    double dy = 0.0;

    bool curved = false;
    QPointF control1;
    QPointF control2;
    double arcLength = 0.0;
    std::array<QPointF, CurveSamples> samples{};
    std::array<double, CurveSamples> lengths{};
    std::array<QPointF, CurveSamples> normals{};
    QPointF startTangent{1.0, 0.0};
    QPointF endTangent{1.0, 0.0};

    void updateFrames();
    // Straight or curved from the control points; fills the samples.
    void buildCurve();
    // The point at t along the posed bone (extrapolated outside 0..1),
    // `offset` rest units to its left, scaled by the ratio.
    QPointF evaluate(double t, double offset) const;
};

// The similarity that carries the host bone's rest frame onto its posed frame.
struct SkinSimilarity {
    bool valid = false;
    QPointF restStart;
    QPointF restDirection{1.0, 0.0};
    QPointF restNormal{0.0, 1.0};
    double restLength = 1.0;
    QPointF posedStart;
    QPointF posedDirection{1.0, 0.0};
    QPointF posedNormal{0.0, 1.0};
    double posedLength = 1.0;
    double scale = 1.0;

    SkinSimilarity() = default;
    explicit SkinSimilarity(const SkinBone& host);
    QPointF posedToRest(const QPointF& p) const;
    QPointF restToPosed(const QPointF& p) const;
};

// One pose to solve as either solver takes it: what it reads and where it
// writes.
struct SkinPoseRequest {
    const std::vector<SkinBone>* bones = nullptr;
    const CachedMesh* mesh = nullptr;
    const SkinBone* hostFrame = nullptr;
    bool flipH = false;
    bool flipV = false;
    const std::vector<std::uint8_t>* rigidity = nullptr;
    const SkinPictureSpace* space = nullptr;
    std::uint64_t jobKey = 0;
    std::vector<QPointF>* output = nullptr;
};

// A request and what the solver works out before the solve.
struct SkinPoseJob : SkinPoseRequest {
    SkinSimilarity similarity;
    std::uint64_t stateKey = 0;
    std::uint64_t poseHash = 0;
    std::vector<SkinBone> local;
};

// The last record with the host flag, or null.
const SkinBone* findHostBone(const std::vector<SkinBone>& bones);
// The similarity of the bones' host record, where a solver starts; the output
// is sized to the mesh. Not valid for an empty mesh, and when there is no host
// record or it is not valid, where the output holds the mesh's rest points,
// mirrored in the host frame when one is given.
SkinSimilarity hostSimilarityOrRest(const std::vector<SkinBone>& bones, const CachedMesh& mesh,
                                    const SkinBone* hostFrame, bool flipH, bool flipV,
                                    std::vector<QPointF>& output);

// Another bone, or the segment's own bone moved off the image anchors.
bool needsSkinDeform(const Segment& segment);
// Some image or clip segment of a with a twin in b has skin bones on either
// side, and the two bone id lists differ.
bool skinBonesDiffer(const Figure& a, const Figure& b);
// The Bezier handles, in segment-local coordinates, that the skin bones of
// the figure's skinned segments give their bone segments, by segment id.
std::map<int, std::pair<QPointF, QPointF>> skinBoneHandles(const Figure& figure);
// The bones of a skinned segment as they stand now, the host record last;
// false (nothing to bend) without utilities, without bones that need a
// deformation, or when no bone has length both at rest and posed.
bool computeSkinBonePoses(const Figure& figure, const Segment& host, const SkinPictureSpace& space,
                          const Utilities* utilities, std::vector<SkinBone>& out);
// Influence radii of the bones whose radius is automatic (0 or less).
void assignAutoBoneRadii(std::vector<SkinBone>& bones);
// Curves (or straightens) every non-host bone, smoothing shared joints.
void curveBoneChains(std::vector<SkinBone>& bones);
// The bones with every non-host bone's pose carried into the host's rest
// frame (ratio 1) and the chains curved there, where the solvers work.
std::vector<SkinBone> bonesInHostRestFrame(const std::vector<SkinBone>& bones,
                                           const SkinSimilarity& host);
// a and b normalised, summed and normalised; fallback where degenerate.
QPointF meanDirection(const QPointF& a, const QPointF& b, const QPointF& fallback);
// A flipped picture's point mirrored in the bone's rest frame.
QPointF mirrorInBoneFrame(const QPointF& point, const SkinBone& bone, bool flipH, bool flipV);
double pointSegmentDistance(const QPointF& p, const QPointF& a, const QPointF& b);
