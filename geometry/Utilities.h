#pragma once

#include "model/SegmentShape.h"

#include <QObject>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

class Director;
class Figure;
class Frame;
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

// The nearest pickable point of a figure: a segment end, or the origin
// (segmentId -1); distance 20000 when nothing lies within reach.
struct FigurePick {
    int segmentId = -1;
    double distance = 20000.0;
};

// The process-wide service object behind the canvas tools and the editing
// commands: where segments are, their shapes and spines. GUI thread only.
class Utilities : public QObject {
public:
    static Utilities& instance();
    ~Utilities() override;

    // The Director that owns the scene; set once when the Director is built.
    void setDirector(Director* director) { m_director = director; }
    Director* director() const { return m_director; }

    // A length given in screen pixels, in scene units through the canvas's
    // current view; the length itself while no canvas is shown. The canvas
    // installs its conversion and removes it (by the same owner) when it goes.
    double scaledByView(double length) const { return m_viewScale ? m_viewScale(length) : length; }
    void setViewScale(const void* owner, std::function<double(double)> scale) {
        m_viewScaleOwner = owner;
        m_viewScale = std::move(scale);
    }
    void clearViewScale(const void* owner) {
        if (m_viewScaleOwner == owner)
            setViewScale(nullptr, {});
    }

    // Figure ids handed out by this process: 1 first, then counting up.
    int nextFigureId() { return ++m_figureIdCounter; }
    // Raises the counter to an id read from a file; never lowers it.
    void noteFigureId(int id) { m_figureIdCounter = std::max(m_figureIdCounter, id); }
    // 1 + the largest segment id of the figure; 1 when none is 1 or more.
    static int nextSegmentId(const Figure& figure);
    // The default stick figure: hip at the origin, legs, torso, arms and a
    // round head, segment ids 1 to 11, a fresh figure id.
    Figure buildDefaultFigure();
    // The figure's origin united with the scene bounds of its segment shapes.
    FigureBounds figureBoundingRect(const Figure& figure, bool content) const;

    // Scene position of the segment's end, accumulated along its parent chain
    // (figure scale applied, bendy segments following their arc); ownChord
    // straightens this segment only.
    QPointF segmentPosition(const Figure& figure, const Segment& segment,
                            bool ownChord = false) const;
    // Puts every figure attached to another (directly or through others) at
    // its attachment point: the end of the named segment, else the parent
    // figure's location. Figures with physics on move only when asked.
    void updateAttachmentsInFrame(Frame& frame, int layer, bool rebuildShapes,
                                  bool includePhysicsFigures);
    // Attachment helpers over one frame. The group of a figure: itself, the
    // root of its chain when different, then every other figure whose chain
    // ends at that root, in frame order; only the id when the frame lacks it.
    static std::vector<int> attachmentGroupIds(const Frame& frame, int figureId);
    // Follows the attachments while the frame holds the figures; the figure
    // itself when it is not attached. A cycle ends where it closes.
    static int attachmentRootId(const Frame& frame, int figureId);
    static void detachFigure(Figure& figure);
    // Removes the figures from the frame; figures attached to one of them stay, detached.
    static void removeFigures(Frame& frame, const std::vector<int>& figureIds);
    // Puts the figures hanging from the parent at their attachment points,
    // and theirs in turn; a figure whose segment is gone is detached.
    void moveAttachedFigures(Frame& frame, int parentId);
    // Turns the child segments of a segment (a segment id of -1: the figure's
    // root segments) by the angle, recursively, with the figures hanging from
    // them; excluded segment ids keep their direction.
    void rotateChildSegments(Frame& frame, int figureId, int segmentId, double angle,
                             const std::vector<int>& excludedIds = {});
    // Tears the segment and every segment below it off the figure into a new
    // figure with a fresh id, appended to the frame; that id, or -1 when
    // nothing was made (missing figure or segment, or nothing would remain).
    int ripOffSegment(Frame& frame, int figureId, int segmentId);
    // The selected segment's angle and length follow its vector again after a
    // drag moved it; nothing when the figure or the segment is missing.
    static void syncActiveSegmentGeometry(Frame& frame, int figureId, int segmentId);
    // A segment end within 12 or the origin within 10 of the point.
    FigurePick pickInFigure(QPointF point, const Figure& figure) const;
    // The index of the segment whose shape lies under the point; -1 for none.
    static int pickSegmentAt(QPointF point, const Figure& figure);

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

    // The cached spine of a rubber chain's end segment or of a shaped segment
    // carrying content; null when the segment has none. Built on first request
    // and rebuilt when its inputs change.
    const SpineCacheEntry* segmentSpine(const Figure& figure, const Segment& segment);
    void storeSpine(std::uint64_t key, std::uint64_t validityHash, SpineSamples samples);
    // Drops every cached spine; each is rebuilt on its next request.
    void clearSpineCache() { m_spineCache.clear(); }
    std::size_t cachedSpineCount() const { return m_spineCache.size(); }
    // A rubber segment drawn by the end of its chain.
    bool isRubberFollower(const Figure& figure, const Segment& segment) const;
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
    const void* m_viewScaleOwner = nullptr;
    std::function<double(double)> m_viewScale;
    const void* m_clipHitOwner = nullptr;
    ClipHitTest m_clipHitTest;
    Utilities() = default;

    Director* m_director = nullptr;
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

// Tangent at a chain joint, weighted by the joint's bend.
QPointF rubberChainTangent(const RubberChain& chain, int joint);
// The spline through a chain's joints, one cubic (four points) per piece.
std::vector<std::array<QPointF, 4>> rubberChainCubics(const RubberChain& chain);
SpineSamples buildChainSpine(const RubberChain& chain);
