#pragma once

#include "model/SegmentShape.h"

#include <QObject>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

#include <algorithm>
#include <array>
#include <cstdint>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

class Figure;
class Frame;
class GradientData;
class Polyfill;
class UtilitiesHost;
struct InkPlacement;
struct Segment;

// Process-wide quitting flag: set when the application receives Close or Quit,
// cleared when the user cancels closing the main window. GUI thread only.
void setApplicationQuitting(bool quitting);
bool isApplicationQuitting();

// The circular arc of a bendy segment in the form QPainterPath::arcTo takes it.
// Width and height are negative when the radius is.
struct BendyArc {
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;
    double startAngle = 0.0; // degrees
    double sweep = 0.0;      // degrees
    double radius = 0.0;     // signed
    double centerX = 0.0;
    double centerY = 0.0;
};

// A sampled centre line; usable with at least 2 samples.
struct SpineSamples {
    QPainterPath smoothPath;
    QPainterPath polylinePath;
    std::vector<QPointF> points;
    std::vector<QPointF> tangents;  // unit
    std::vector<QPointF> normals;   // unit
    std::vector<double> parameters; // normalised arc length, 0..1
};

struct SpineCacheEntry {
    std::uint64_t validityHash = 0;
    SpineSamples samples;
    double totalLength = 0.0;
};

// A run of rubber segments ending in a plain limb: joints from the base to the
// end, a bend weight per joint and the segment id of each piece between joints.
struct RubberChain {
    std::vector<QPointF> joints;
    std::vector<double> weights;
    std::vector<int> segmentIds;
};

// A figure's bounding rectangle and the offset that moves its top-left
// corner to (0, 0).
struct FigureBounds {
    QRectF rectangle;
    QPointF offset;
};

// What lies under a point: a figure, its segment (-1 for the origin handle),
// the measure that won (20000 when nothing did), and which handle was taken.
struct PickResult {
    int figureId = -1;
    int segmentId = -1;
    double distance = 20000.0;
    bool middleDot = false;
    int ratioHandle = 0;
    // Left to the callers' own bookkeeping.
    bool callerFlag = false;
    int polyfillId = -1;
};

// The process-wide service object behind the canvas tools and the editing
// commands: where segments are, their shapes and spines. GUI thread only.
class Utilities : public QObject {
public:
    static Utilities& instance();
    ~Utilities() override;

    // The document the utilities read the current key, tool, selection and
    // view from and report to; installed once by its owner, null without one.
    void setHost(UtilitiesHost* host) { m_host = host; }
    UtilitiesHost* host() const { return m_host; }

    // A length given in screen pixels, in scene units through the canvas's
    // current view; the length itself without a host.
    double scaledByView(double length) const;

    // Figure ids handed out by this process: 1 first, then counting up.
    int nextFigureId() { return ++m_figureIdCounter; }
    // Raises the counter to an id read from a file; never lowers it.
    void noteFigureId(int id) { m_figureIdCounter = std::max(m_figureIdCounter, id); }
    // 1 + the largest segment id of the figure; 1 when none is 1 or more.
    static int nextSegmentId(const Figure& figure);
    // The default stick figure: hip at the origin, legs, torso, arms and a
    // round head, segment ids 1 to 11, a fresh figure id.
    Figure buildDefaultFigure();
    // The figure's origin united with the scene bounds of its segment shapes;
    // a text figure's turned text box. In content mode shown clips count with
    // their whole content.
    FigureBounds figureBoundingRect(const Figure& figure, bool content);
    // Scene rectangle of the clip shown on the segment; null when none. A clip
    // showing itself (through others too) measures its inner copy as nothing.
    QRectF clipSegmentBounds(const Figure& figure, const Segment& segment);
    // Scene rectangle of the picture an image segment shows (the group's
    // chosen image, the first for a negative index); null when none.
    QRectF imageSegmentBounds(const Figure& figure, const Segment& segment) const;
    // What the segment itself covers: its drawing, picture, clip and, for a
    // circle, its ellipse; null when it covers nothing.
    QRectF segmentBoundingRect(const Figure& figure, const Segment& segment);

    // Scene position of the segment's end, accumulated along its parent chain
    // (figure scale applied, bendy segments following their arc); ownChord
    // straightens this segment only.
    QPointF segmentPosition(const Figure& figure, const Segment& segment,
                            bool ownChord = false) const;
    // ---- Attachments ----

    // Hangs the figure on the target's segment end (-1: its origin) in the
    // current key; refuses, through the host, an attachment closing a cycle.
    void attachFigure(Figure& figure, int targetId, int targetSegmentId);
    static void detachFigure(Figure& figure);
    // Follows the attachments while the frame holds the figures; the figure
    // itself when it is not attached. A cycle ends where it closes.
    static int attachmentRootId(const Frame& frame, int figureId);
    // The figure, the top of its tree when different, then every other member
    // of the tree in frame order; only the id when the frame lacks it.
    static std::vector<int> attachmentGroupIds(const Frame& frame, int figureId);
    // The figure, then every figure hanging on it directly or through others.
    static std::vector<int> attachedFigureIds(const Frame& frame, int figureId);
    // Removes the figures from the frame; figures attached to one of them stay, detached.
    // Their cached spines go with them.
    void removeFigures(Frame& frame, const std::vector<int>& figureIds);
    // Puts the figures hanging on the figure at their attach points, and
    // theirs in turn; a figure whose segment is gone is detached.
    void moveAttachedFigures(Frame& frame, int figureId);
    // Turns the figures hanging on the figure at the attach key (a segment id,
    // -1 the origin) about their own origins, and theirs in turn.
    void rotateAttachedFigures(Frame& frame, int figureId, double angle, int attachKey);
    // Puts every attached figure on its attach point, chain by chain from the
    // top of each tree. Figures with physics on stay unless included.
    void updateAttachmentsInFrame(Frame& frame, bool rebuildShapes, bool includePhysicsFigures);
    // Drops the figure's render caches and the host's caches of it.
    void clearRenderCaches(Figure& figure);

    // ---- Roots and branches ----

    // The figure re-rooted at the end of the segment, every joint kept in
    // place; unchanged (with a refusal) for an attached figure.
    Figure changeFigureRoot(Figure figure, int segmentId, bool carryFlags);
    // A copy of the bendy segment whose offset leaves its bent end along the
    // arc back towards its start.
    Segment reversedBendyVector(const Figure& figure, const Segment& segment) const;
    // Tears the segment and its branch off the figure into a new figure of
    // the frame; its id, or -1 when nothing was made.
    int ripOffBranch(Frame& frame, int figureId, int segmentId);
    // Ids of every descendant of the segment, in segment-list order.
    static std::vector<int> branchSegmentIds(const Figure& figure, int segmentId);
    // The polyfills still spanning two corners or more.
    static std::vector<Polyfill> keptPolyfills(const Figure& figure);

    // ---- Segment turns and edits ----

    // Turns the child segments of a segment (a segment id of -1: the figure's
    // root segments) by the angle, recursively, with the figures hanging on
    // them; excluded segment ids keep their direction. The figures turned get
    // their shapes again, unless `turned` collects their ids so that a caller
    // turning many segments rebuilds them once (`rebuildTurnedShapes`).
    void rotateChildSegments(Frame& frame, int figureId, int segmentId, double angle,
                             const std::vector<int>& excludedIds = {},
                             std::set<int>* turned = nullptr);
    void rebuildTurnedShapes(Frame& frame, const std::set<int>& figureIds);
    void setSegmentAngle(Frame& frame, Figure& figure, Segment& segment, double radians);
    void setSegmentLength(Frame& frame, Figure& figure, Segment& segment, double length);
    // Moves the segment's end by the offset, turning its children unless noTurn.
    void moveSegmentEnd(Frame& frame, Figure& figure, Segment& segment, QPointF offset,
                        bool noTurn);
    // Moves the other members of the segment's link group by newEnd - oldEnd.
    void moveLinkedSegments(Frame& frame, Figure& figure, int segmentId, QPointF oldEnd,
                            QPointF newEnd, bool solo);
    // Records where a static segment sits on its nearest non-static
    // ancestor's side, and its static descendants; (distance, ratio).
    std::pair<double, double> updateParentSideAttachment(Figure& figure, Segment& segment) const;
    // The selected segment's angle and length follow its vector again.
    void syncActiveSegmentGeometry();
    void dragSegmentRatio(QPointF point);
    void dragSegmentCurve(QPointF point);

    // ---- Picking (scene points; handle radii in screen pixels) ----

    PickResult pickAt(QPointF point);
    PickResult pickInFigure(QPointF point, const Figure& figure) const;
    PickResult pickFigureOrigin(QPointF point);
    std::pair<int, int> pickAttachTarget(QPointF point, int excludedFigureId) const;
    PickResult pickNearestFigure(QPointF point) const;
    // The id of the segment whose body lies under the point; -1 for none.
    int pickSegmentAt(QPointF point, const Figure& figure) const;
    PickResult pickTextFigureAt(QPointF point, bool skipSelected) const;
    PickResult pickMiddleDot(QPointF point) const;
    PickResult pickRatioHandle(QPointF point) const;
    PickResult pickPolyfill(QPointF point) const;

    // ---- Small functions ----

    // Ends of a segment of factor times |b - a| on the perpendicular bisector of a-b.
    static std::pair<QPointF, QPointF> perpendicularThroughMidpoint(QPointF a, QPointF b,
                                                                    double factor);
    static bool hasNoPlainLimbSegment(const Figure& figure);
    static bool isUnbranchedFigure(const Figure& figure);
    static std::vector<int> leafSegmentIds(const Figure& figure);
    // The figure with its segments in chain order; unchanged when branched.
    static Figure unbranchedSegmentOrder(Figure figure);

    // Whether a point lies on what a clip segment shows, as the canvas draws
    // it. The canvas installs the test and removes it (by the same owner).
    using ClipHitTest = std::function<bool(const Figure&, Segment&, QPointF)>;
    void setClipHitTest(const void* owner, ClipHitTest test) {
        m_clipHitOwner = owner;
        m_clipHitTest = std::move(test);
    }
    void clearClipHitTest(const void* owner) {
        if (m_clipHitOwner == owner)
            setClipHitTest(nullptr, {});
    }
    // The index of the clip segment whose shown content lies under the point,
    // draw-over segments first, then topmost first; -1 for none or without a
    // canvas.
    int pickClipSegmentAt(QPointF point, const Figure& figure) const;

    // End and arc midpoint of a bendy segment, as offsets from its start.
    std::pair<QPointF, QPointF> bendySegmentVector(const Figure& figure,
                                                   const Segment& segment) const;
    BendyArc bendyArc(const Figure& figure, const Segment& segment) const;

    // Slope of a to b in a y-up frame; never 0 and never infinite.
    static double pointSlope(const QPointF& a, const QPointF& b);
    // From p by a signed distance along a line of screen slope m.
    static QPointF pointAlongSlope(const QPointF& p, double m, double d);
    static double distance(const QPointF& a, const QPointF& b);
    static QPointF midpoint(const QPointF& a, const QPointF& b);
    static QPointF rotateVector(double radians, const QPointF& v);

    // The segment's geometry in its current pose: a limb for type 0, an
    // ellipse for any other type.
    SegmentShape segmentPath(const Figure& figure, const Segment& segment);
    SegmentShape shapeSegmentPath(const Figure& figure, const Segment& segment) const;
    SegmentShape limbSegmentPath(const Figure& figure, const Segment& segment);
    // Only the points of the shape (start, end, side points, angle), no
    // paths: what a baked outline needs of it. A limb on a spine starts and
    // bends where its spine does.
    SegmentShape segmentShapePoints(const Figure& figure, const Segment& segment);

    // The cached spine of a rubber chain's end segment or of a shaped segment
    // carrying content; null when the segment has none. Built on first request
    // and rebuilt when its inputs change.
    const SpineCacheEntry* segmentSpine(const Figure& figure, const Segment& segment);
    void storeSpine(std::uint64_t key, std::uint64_t validityHash, SpineSamples samples);
    // Drops every cached spine; each is rebuilt on its next request.
    void clearSpineCache() { m_spineCache.clear(); }
    // Drops the cached spines of the figure's segments.
    void dropSpines(int figureId);
    std::size_t cachedSpineCount() const { return m_spineCache.size(); }
    // The spine's polyline; else, for a bent, curved or tapered segment, the
    // centre line of its shape; else an empty path.
    QPainterPath segmentSpinePath(const Figure& figure, const Segment& segment);
    // A rubber segment drawn by the end of its chain.
    bool isRubberFollower(const Figure& figure, const Segment& segment) const;
    // A rubber follower, or the end of a rubber chain.
    bool isRubberLimbPart(const Figure& figure, const Segment& segment) const;
    // Whether ancestor lies on segment's parent chain. Ends on cyclic or
    // dangling parents.
    bool isAncestorSegment(const Figure& figure, const Segment& ancestor,
                           const Segment& segment) const;

    // The placement of the segment's drawing along its limb's spine: for a
    // shaped segment or the end of a rubber chain carrying strokes. False (and
    // the record at its defaults) when the drawing is moved as a free or mapped
    // drawing instead.
    bool inkPlacement(const Figure& figure, const Segment& segment, InkPlacement& placement);
    bool hasInkPlacement(const Figure& figure, const Segment& segment);
    // A drawing point laid along the spine; unchanged without a usable placement.
    static QPointF mapPointAlongSpine(const InkPlacement& placement, const QPointF& point);

    // A dense closed polygon thinned to the vertices that matter at the
    // tolerance; never fewer than 3 points when 3 distinct ones came in.
    std::vector<QPointF> simplifyClosedPolygon(const std::vector<QPointF>& points,
                                               double tolerance) const;

private:
    const void* m_clipHitOwner = nullptr;
    ClipHitTest m_clipHitTest;
    Utilities() = default;

    UtilitiesHost* m_host = nullptr;
    int m_figureIdCounter = 0;
    std::unordered_map<std::uint64_t, SpineCacheEntry> m_spineCache;
};

// Ramer-Douglas-Peucker over an open polyline: the ascending indices of the kept points.
std::vector<std::int64_t> simplifyPolylineIndices(const std::vector<QPointF>& points,
                                                  double tolerance);

// The polyline resampled at evenly spaced arc lengths: its first point, then a
// point every spacing along it, and its last point when that lies beyond the
// last sample. A spacing that is not positive returns the points unchanged.
std::vector<QPointF> resamplePolylineByArcLength(const std::vector<QPointF>& points,
                                                 double spacing);

// 41 samples along a centre line by arc length, with consistently oriented
// tangents and normals.
SpineSamples sampleSpinePath(const QPainterPath& path);
// Closed outline of samples widened by the segment's tapered half width, with
// its cap style.
QPainterPath taperedSpineOutline(const SpineSamples& samples, const Figure& figure,
                                 const Segment& segment);
// Point at a normalised arc-length parameter.
QPointF spinePointAt(const SpineSamples& samples, double parameter);
// Unit vector, or (0, 0) when the length is at most 1e-6.
QPointF normalizedOrZero(const QPointF& v);

// The parameter of the spine sample nearest to the point (the first on ties);
// 0 when that lies at 0.99 or beyond, or for samples without parameters.
double spineParameterNear(const SpineSamples& samples, const QPointF& point);

// The stretch of a chain spine one piece of the chain covers.
struct SpineRange {
    int segmentId = -1;
    double from = 0.0;
    double to = 0.0;
};
// The pieces of the chain the segment ends, each with its stretch of the
// spine sampled at the points: from 0 to 1 and never decreasing. True with
// more than one piece.
bool sampleNearestPointValues(const Figure& figure, const Segment& segment,
                              const std::vector<QPointF>& points,
                              const std::vector<double>& parameters,
                              std::vector<SpineRange>& ranges);
// Appends the samples between two parameters, walked from x to y, as lines;
// the first point moves only into an empty path.
void appendSpineRange(QPainterPath& path, const std::vector<QPointF>& points,
                      const std::vector<double>& parameters, double x, double y);

// Tangent at a chain joint, weighted by the joint's bend.
QPointF rubberChainTangent(const RubberChain& chain, int joint);
// The spline through a chain's joints, one cubic (four points) per piece.
std::vector<std::array<QPointF, 4>> rubberChainCubics(const RubberChain& chain);
SpineSamples buildChainSpine(const RubberChain& chain);

// The paint running the other way: stops from last to first at 1 - position.
GradientData reversedGradient(const GradientData& paint);

// Rubber chains (see Utilities::segmentSpine).
// The one plain child a rubber segment drives, -1 for none.
int rubberTarget(const Figure& figure, const Segment& segment);
// Following rubber targets from the segment reaches a non-static plain limb.
bool rubberChainEndsInLimb(const Figure& figure, const Segment& segment);
// The chain that the segment ends; false (and an empty chain) when it ends none.
bool rubberChain(const Figure& figure, const Segment& segment, RubberChain& chain);
// Validity hash of a shaped segment's own spine.
std::uint64_t segmentSpineHash(const Figure& figure, const Segment& segment);
// The first segment, from this one along its rubber targets, that ends a
// chain; null when none does.
const Segment* rubberChainEnd(const Figure& figure, const Segment& segment);
// The segment itself when it carries strokes and ends a rubber chain, so
// its drawing rides the chain's spine; null otherwise or without utilities.
const Segment* rubberChainEndWithDrawing(const Figure& figure, const Segment& segment,
                                         const Utilities* utilities);
// Appends the stretch of the chain spine between a segment and its parent
// (-1: the origin), walked from a to b, when the child is part of a
// rubber limb; true when the path grew.
bool appendRubberLinkPath(const Figure& figure, QPainterPath& path, int a, int b);
