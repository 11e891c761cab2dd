/*
 * Turns the drawn content of a figure, an image or a clip into polygons in scene pixels.
 * figureColliderPolygons tries the drawing strokes first and otherwise walks the segments, which
 * give image pieces, ellipses or limb rectangles. clipColliderPolygons fetches one frame of a
 * clip, runs its figures through that same method and then places the results in the scene.
 * Segment ends come from segmentStartPoint and segmentEndPoint throughout. The polygons can have
 * more than 8 corners, so a caller with a corner limit has to thin them with
 * reduceColliderPolygon.
 */
#include "physics/ColliderPolygons.h"

#include "core/Hub.h"
#include "core/clips/ClipFrames.h"
#include "core/clips/ClipService.h"
#include "core/frames/ClipChangeService.h"
#include "core/frames/PlaybackService.h"
#include "geometry/ClipPlacement.h"
#include "geometry/ClipperUtil.h"
#include "geometry/DrawingSegments.h"
#include "geometry/StrokeOutlines.h"
#include "geometry/Utilities.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Caps on the polygons one image or one clip may yield. Images keep their largest pieces, clips
// the first ones found.
constexpr int maxImagePieces = 24;
constexpr int maxClipPolygons = 64;

bool finitePoint(QPointF p) {
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

double angleDegrees(QPointF v) {
    return std::atan2(v.y(), v.x()) * 180.0 / std::numbers::pi;
}

// Shoelace sum over the closed outline; the absolute value makes the winding irrelevant. A 4 x 3
// rectangle gives 12, an empty contour 0.
double polygonAbsArea(const ClipperUtil::Contour& points) {
    double area = 0.0;
    for (size_t i = 0; i < points.size(); ++i) {
        const QPointF& a = points[i];
        const QPointF& b = points[(i + 1) % points.size()];
        area += a.x() * b.y() - b.x() * a.y();
    }
    return std::abs(area) * 0.5;
}

// The ellipse over the segment as 12 points.
ColliderPolygon ellipsePoints(const Figure& figure, const Segment& segment) {
    const QPointF start = segmentStartPoint(figure, segment);
    const QPointF end = segmentEndPoint(figure, segment);
    const QPointF o = Utilities::midpoint(start, end);
    // The half stroke widens the first half axis before the ratio is applied: a 40 px segment with
    // half stroke 2 and ratio 0.5 gives half axes of 22 and 11. Both stay at 0.5 or more, so the
    // shape never collapses to a line.
    const double r = Utilities::distance(o, end) + segmentHalfStroke(figure, segment);
    const double a = std::max(r, 0.5);
    const double b = std::max(segment.ratio * r, 0.5);
    const QPointF d = end - start;
    const double length = std::hypot(d.x(), d.y());
    // A segment without length has no direction, so the x axis stands in and the division by zero
    // is avoided.
    const QPointF u = length < 1e-6 ? QPointF(1.0, 0.0) : d / length;
    const QPointF n(-u.y(), u.x());
    ColliderPolygon points;
    for (int j = 0; j < 12; ++j) {
        const double t = j * std::numbers::pi / 6.0;
        points.push_back(o + std::cos(t) * a * u + std::sin(t) * b * n);
    }
    return points;
}

// The stroke rectangle of a limb, longer by its half stroke at both ends.
ColliderPolygon limbRectangle(const Figure& figure, const Segment& segment) {
    const QPointF start = segmentStartPoint(figure, segment);
    const QPointF end = segmentEndPoint(figure, segment);
    const double w = std::max(segmentHalfStroke(figure, segment), 1.0);
    const QPointF d = end - start;
    const double length = std::hypot(d.x(), d.y());
    // Without a direction the limb becomes a square of side 2w around its start.
    if (length < 1e-6)
        return {start + QPointF(-w, -w), start + QPointF(w, -w), start + QPointF(w, w),
                start + QPointF(-w, w)};
    // u has length w, not 1, so it serves both as the extension at the ends and, turned, as the
    // offset to the sides. From (0,0) to (10,0) with w = 2 the corners are (-2,2), (12,2), (12,-2)
    // and (-2,-2).
    const QPointF u = d / length * w;
    const QPointF n(-u.y(), u.x());
    return {start - u + n, end + u + n, end + u - n, start - u - n};
}

} // namespace

QPointF segmentEndPoint(const Figure& figure, const Segment& segment) {
    return Utilities::instance().segmentPosition(figure, segment);
}

QPointF segmentStartPoint(const Figure& figure, const Segment& segment) {
    // A parent id that the figure does not contain is treated like no parent: the segment then
    // starts at the figure's position.
    if (segment.parent != -1) {
        const int index = figure.segmentIndex(segment.parent);
        if (index >= 0)
            return segmentEndPoint(figure, figure.segments[size_t(index)]);
    }
    return figure.location;
}

double segmentHalfStroke(const Figure& figure, const Segment& segment) {
    // The segment's thickness is a factor on the figure's scaled thickness: 10 at scale 0.5 with
    // factor 2 draws 10 px wide, so the half is 5.
    return figure.thickness * figure.scale * segment.thickness * 0.5;
}

bool isStraightPlainLimb(const Segment& segment) {
    return segment.type == Segment::Line && segment.curve == 0.0 && !segment.bendy;
}

std::optional<QTransform> imagePlacementTransform(const Segment& segment, QPointF start,
                                                  QPointF end, double w, double h) {
    const QPointF a0(w * segment.imageStart().x(), h * segment.imageStart().y());
    const QPointF a1(w * segment.imageEnd().x(), h * segment.imageEnd().y());
    const double anchorLength = std::hypot(a1.x() - a0.x(), a1.y() - a0.y());
    const double segmentLength = std::hypot(end.x() - start.x(), end.y() - start.y());
    // Written as negated comparisons so that NaN lengths are rejected too. Both lengths are
    // needed: one is a divisor below, and without the other the image would shrink to a point.
    if (!(anchorLength > 1e-6) || !(segmentLength > 1e-6))
        return std::nullopt;
    const double alpha = angleDegrees(a1 - a0);
    const double beta = angleDegrees(end - start);
    // QTransform applies the last call first: these read bottom-up.
    QTransform t;
    // Read from the bottom: the start anchor moves to the origin, the anchor line turns onto the x
    // axis, thickness and flips act there, then the line is turned back, scaled to the segment's
    // length, turned to its angle and moved to start. With anchors (0,0) and (0,100) and a segment
    // from (10,10) to (60,10), the scale is 0.5 and the second anchor lands on (60,10).
    t.translate(start.x(), start.y());
    t.rotate(beta - alpha);
    t.scale(segmentLength / anchorLength, segmentLength / anchorLength);
    t.rotate(alpha);
    if (segment.flippedH)
        t.scale(1.0, -1.0);
    // Mirrors along the anchor line within its own length, x becoming anchorLength - x, so the two
    // anchors swap places and the image still spans the segment.
    if (segment.flippedV) {
        t.translate(anchorLength, 0.0);
        t.scale(-1.0, 1.0);
    }
    // Only the direction across the anchor line is stretched; the length must keep matching the
    // segment.
    t.scale(1.0, segment.thickness);
    t.rotate(-alpha);
    t.translate(-a0.x(), -a0.y());
    return t;
}

const Image* segmentImage(const Hub& hub, const Segment& segment) {
    if (segment.imageGroupId == -1)
        return nullptr;
    const ImageGroup* group = findImageGroup(hub.imageGroups, segment.imageGroupId);
    if (!group)
        return nullptr;
    // An index of -1 means the first image of the group; other values outside the list give null.
    const int index = segment.imageIndex == -1 ? 0 : segment.imageIndex;
    if (index < 0 || index >= int(group->imageIds.size()))
        return nullptr;
    const int imageId = group->imageIds[size_t(index)];
    const auto image = std::find_if(hub.images.begin(), hub.images.end(),
                                    [imageId](const Image& i) { return i.id == imageId; });
    if (image == hub.images.end() || image->pixmap.width() <= 0 || image->pixmap.height() <= 0)
        return nullptr;
    // Points into hub.images, so it is valid only while that container is left unchanged.
    return &*image;
}

std::vector<QPolygonF> imageColliderPolygons(const Hub& hub, const Segment& segment, QPointF start,
                                             QPointF end) {
    const Image* image = segmentImage(hub, segment);
    if (!image)
        return {};
    const double w = image->pixmap.width();
    const double h = image->pixmap.height();
    const std::optional<QTransform> placement = imagePlacementTransform(segment, start, end, w, h);
    if (!placement)
        return {};
    std::vector<QPolygonF> result;
    const QPainterPath outline = image->opaqueOutline();
    if (!outline.isEmpty()) {
        // Both limits grow with the image: a longer side of 1000 px gives 5 and 50, while anything
        // up to 400 px gets the minimum of 2 and 16.
        const double u = std::max(std::max(w, h) / 200.0, 2.0);
        std::vector<ClipperUtil::Contour> pieces =
            ClipperUtil::convexPiecesFromPath(outline, u, std::max(2.0 * u * u, 16.0), 8);
        if (pieces.size() > size_t(maxImagePieces)) {
            // Areas are compared in image pixels. The placement multiplies them all by the same
            // factor, so the ranking also holds in the scene.
            std::stable_sort(pieces.begin(), pieces.end(), [](const auto& a, const auto& b) {
                return polygonAbsArea(a) > polygonAbsArea(b);
            });
            pieces.resize(size_t(maxImagePieces));
        }
        for (const ClipperUtil::Contour& piece : pieces) {
            if (piece.size() < 3)
                continue;
            QPolygonF polygon;
            for (const QPointF& p : piece)
                polygon << placement->map(p);
            result.push_back(polygon);
        }
    }
    // Without a usable outline piece, the rectangle around the opaque pixels stands in for the
    // image.
    if (result.empty()) {
        const QRectF bounds = image->opaqueBounds();
        if (!bounds.isValid() || bounds.width() <= 0 || bounds.height() <= 0)
            return {};
        result.push_back(placement->map(QPolygonF{
            {bounds.topLeft(), bounds.topRight(), bounds.bottomRight(), bounds.bottomLeft()}}));
    }
    return result;
}

std::vector<QPolygonF> clipColliderPolygons(Hub& hub, const Figure& figure,
                                            const Segment& segment) {
    if (segment.segGroupId == -1)
        return {};
    const int clipIndex = hub.clips().getGroupIndex(segment.segGroupId);
    if (clipIndex < 0 || clipIndex >= int(hub.groups.size()))
        return {};
    const Group& clip = hub.groups[size_t(clipIndex)];
    if (!clip.hasFrames())
        return {};
    // A frame number outside the clip falls back to its first frame.
    int clipFrame = segment.segGroupFrame;
    if (clipFrame < 0 || clipFrame >= clip.frameCount())
        clipFrame = 0;
    const ClipPlacement placement = imageSegmentTransform(figure, segment, clip);
    if (!placement.valid)
        return {};
    // Limit per axis on how far a mapped point may lie from the figure's position. A clip 100 long
    // and 50 wide at scale 2, with both factors 1, gets 4 * 100 * 2 = 800 px; small clips get at
    // least 64.
    const double reach = std::max(4.0 * std::max({1.0, clip.length, clip.width}) *
                                      std::max(std::abs(placement.scale * placement.yFactor),
                                               std::abs(placement.scale * placement.xScale)),
                                  64.0);
    // The weights are read at the current playhead, so the polygons of the same segment can differ
    // with the playback position.
    const QMap<QString, double> weights =
        hub.clipChanges().getSegmentMorphWeights(hub.playback().playhead, figure, segment);
    const Frame content = hub.clips().composition().getGroupFrameAt(clip.id, clipFrame, weights);
    std::vector<QPolygonF> result;
    for (const Figure& inner : content.figures) {
        // This does not descend into further clips: an inner segment showing one is treated by its
        // image or type like any other segment.
        for (const ColliderPolygon& polygon : figureColliderPolygons(hub, inner)) {
            if (polygon.size() < 3)
                continue;
            QPolygonF mapped;
            bool keep = true;
            for (const QPointF& p : polygon) {
                const QPointF q = applyRotatedScale(placement, p);
                // One point that is not finite or out of reach drops the whole polygon, since
                // leaving out just that corner would change its shape.
                if (!finitePoint(q) || std::abs(q.x() - figure.location.x()) > reach ||
                    std::abs(q.y() - figure.location.y()) > reach) {
                    keep = false;
                    break;
                }
                mapped << q;
            }
            if (!keep)
                continue;
            result.push_back(mapped);
            if (result.size() >= size_t(maxClipPolygons))
                return result;
        }
    }
    return result;
}

std::vector<ColliderPolygon> figureColliderPolygons(Hub& hub, const Figure& figure) {
    std::vector<ColliderPolygon> result;
    if (figureHasDrawingStrokes(figure)) {
        const QPainterPath path = figureDrawingStrokesPath(figure, figure.drawingStrokeSmoothing);
        std::vector<ClipperUtil::Contour> outers;
        std::vector<ClipperUtil::Contour> holes;
        // Filled strokes add their contours next to the path. Outlines and holes with fewer than 3
        // points enclose nothing and are left out.
        for (const Segment& segment : figure.segments) {
            for (const DrawingStroke& stroke : segment.drawingStrokes) {
                if (!stroke.filled)
                    continue;
                const std::optional<BlobContourSet> contours = drawingStrokeWorldContours(
                    figure, segment, stroke, nullptr, &Utilities::instance());
                if (!contours || contours->outer.size() < 3)
                    continue;
                outers.push_back(contours->outer);
                for (const auto& hole : contours->holes) {
                    if (hole.size() >= 3)
                        holes.push_back(hole);
                }
            }
        }
        for (ClipperUtil::Contour& piece :
             ClipperUtil::convexPiecesFromShapes(path, outers, holes, 1.25, 4.0, 8)) {
            if (piece.size() >= 3)
                result.push_back(std::move(piece));
        }
        // Drawing pieces replace the segments entirely; the segments are used only when the
        // strokes yielded no piece.
        if (!result.empty())
            return result;
    }
    for (const Segment& segment : figure.segments) {
        // The image is tested before the type, so an ellipse segment with an image takes the
        // image's shape. If the image cannot be found, the segment adds nothing.
        if (segment.imageGroupId != -1) {
            for (const QPolygonF& polygon :
                 imageColliderPolygons(hub, segment, segmentStartPoint(figure, segment),
                                       segmentEndPoint(figure, segment))) {
                if (polygon.size() >= 3)
                    result.emplace_back(polygon.begin(), polygon.end());
            }
        } else if (segment.type == Segment::Ellipse) {
            result.push_back(ellipsePoints(figure, segment));
        } else {
            result.push_back(limbRectangle(figure, segment));
        }
    }
    return result;
}

// Polygons of up to 8 points keep their order; larger ones come back sorted by angle. The picks
// are even by rank in that order: of 12 points, numbers 0, 1, 3, 4, 6, 7, 9 and 10 stay. The
// result uses only existing corners, so it can be smaller than the input.
void reduceColliderPolygon(ColliderPolygon& points) {
    const size_t n = points.size();
    if (n <= 8)
        return;
    QPointF centroid;
    for (const QPointF& p : points)
        centroid += p;
    centroid /= double(n);
    std::stable_sort(points.begin(), points.end(), [centroid](QPointF a, QPointF b) {
        return std::atan2(a.y() - centroid.y(), a.x() - centroid.x()) <
               std::atan2(b.y() - centroid.y(), b.x() - centroid.x());
    });
    ColliderPolygon reduced;
    for (size_t i = 0; i < 8; ++i)
        reduced.push_back(points[std::min(n * i / 8, n - 1)]);
    points = std::move(reduced);
}

// For each edge, takes the distance of the farthest corner from the edge's line, and returns the
// smallest of these. A 10 x 4 rectangle gives 4 over its long edges and 10 over its short ones, so
// 4.
double polygonMinimumWidth(const ColliderPolygon& polygon) {
    if (polygon.size() < 3)
        return 0.0;
    // Negative means that no edge has been measured yet; edges of almost no length are skipped
    // because they have no direction to measure across.
    double best = -1.0;
    for (size_t i = 0; i < polygon.size(); ++i) {
        const QPointF a = polygon[i];
        const QPointF b = polygon[(i + 1) % polygon.size()];
        const double length = std::hypot(b.x() - a.x(), b.y() - a.y());
        if (length < 1e-9)
            continue;
        double widest = 0.0;
        for (const QPointF& p : polygon) {
            const double d =
                std::abs((b.x() - a.x()) * (p.y() - a.y()) - (b.y() - a.y()) * (p.x() - a.x())) /
                length;
            widest = std::max(widest, d);
        }
        best = best < 0.0 ? widest : std::min(best, widest);
    }
    return std::max(best, 0.0);
}
