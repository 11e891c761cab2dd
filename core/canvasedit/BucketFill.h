#pragma once

#include "core/canvasedit/BucketBarriers.h"

#include <QPointF>
#include <QRectF>

#include <optional>
#include <vector>

class Figure;
class Hub;
class Utilities;
struct ContourStrokeOptions;
struct DrawingStroke;
struct FillPaintData;
struct Segment;
class ToolSettingsService;

// The existing fill under a bucket click: a filled stroke (segment id and
// stroke index) or a polyfill of the figure; all -1 when nothing was hit.
struct BucketFillHit {
    int figureId = -1;
    int segmentId = -1;
    int strokeIndex = -1;
    int polyfillId = -1;

    bool isHit() const { return polyfillId != -1 || (segmentId != -1 && strokeIndex != -1); }
};

// The bucket tool: the area the linework under a click encloses becomes a
// filled stroke below that linework, or the fill clicked takes the bucket's
// paint; the rendered frame decides where linework has no vector outline.
class BucketFill {
public:
    explicit BucketFill(Hub& hub);

    // Fills the region under the point, or recolours the fill clicked; false
    // when nothing was filled. A click whose fill the drawing already shows
    // is taken (true) and changes nothing.
    bool bucketFill(QPointF point);
    BucketFillHit bucketFillHitAt(QPointF point) const;
    // 0 when the hit names nothing that exists.
    double bucketFillHitArea(const BucketFillHit& hit) const;
    // Empty when the hit names nothing that exists.
    QRectF bucketFillHitBounds(const BucketFillHit& hit) const;
    // The bucket's paint on the fill hit, one undo step; none when the fill
    // already shows it.
    bool recolorBucketFillHit(const BucketFillHit& hit);
    // The bucket on the rendered frame, for linework without vector outlines.
    bool rasterBucketFill(QPointF point, const BucketFillHit& hit);
    // True while the bucket renders its mask: hairlines then bound it too.
    bool renderingBucketMask = false;
    // A filled stroke of the contours (outer first, then holes) in a new
    // figure below the barrier figures or above the fill hit, or in the open
    // session's figure; its figure's id, -1 when nothing was made. Over a fill
    // that already shows it, nothing is added and the hit's figure id returned.
    int createBucketFill(const std::vector<std::vector<QPointF>>& contours,
                         const BucketFillHit& hit, const std::vector<int>& barrierIds);

private:
    Hub& m_hub;
};

// Even-odd test; false for fewer than 3 points.
bool pointInPolygon(const std::vector<QPointF>& polygon, QPointF point);

// The smallest area around the click that the barrier (with gaps up to
// gapSize between open ends bridged) closes off from the search rectangle,
// or a loop region; none when the click is open to the outside. The search
// rectangle grows to cover the barrier; the loops are used up.
std::optional<BlobContourSet> findEnclosedRegion(const QPainterPath& barrier,
                                                 const std::vector<BucketGapEnd>& gapEnds,
                                                 double gapSize, QRectF& searchRect, QPointF click,
                                                 std::vector<BlobContourSet>& loops);

// The style of the fills a tool's slot lays: no outline, the slot's brush
// and fill paint.
DrawingStroke fillStrokeStyle(const ToolSettingsService& settings, int slot);
// One fill stroke of the style per region; regions too small for one are dropped.
std::vector<DrawingStroke> fillStrokesOf(const std::vector<BlobContourSet>& regions,
                                         const DrawingStroke& style,
                                         const ContourStrokeOptions& options);
// The fill strokes of new regions in a segment of the figure, each united
// with the segment's fills of the same paint that it overlaps; those fills
// leave the segment. The segment changes only when strokes come of it.
std::vector<DrawingStroke> unitedFillStrokes(const std::vector<BlobContourSet>& regions,
                                             const Figure& figure, Segment& segment,
                                             const FillPaintData& paint, const DrawingStroke& style,
                                             const ContourStrokeOptions& options,
                                             Utilities* utilities);
