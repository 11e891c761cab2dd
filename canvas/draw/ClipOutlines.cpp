// Whether a point lies on the drawn content of a clip segment: a quick box
// test first, then the clip frame's outline placed or bent as it is drawn,
// kept for the last few clip segments tested.
#include "canvas/draw/ClipOutlines.h"

#include "canvas/Viewer.h"
#include "canvas/draw/WarpedPaths.h"

#include "core/Director.h"
#include "core/clips/ClipFrames.h"
#include "geometry/ClipPlacement.h"
#include "geometry/Utilities.h"
#include "model/Figure.h"
#include "model/Group.h"
#include "rig/SkinBones.h"

#include <QPolygonF>
#include <QTransform>

#include <cmath>

namespace {

constexpr int kOutlineCacheSize = 8;

QPainterPath segmentSpinePath(const Figure& figure, const Segment& segment) {
    const SpineCacheEntry* spine = Utilities::instance().segmentSpine(figure, segment);
    return spine ? spine->samples.smoothPath : QPainterPath();
}

const Group* clipOf(const Director* director, const Segment& segment) {
    if (!director || segment.segGroupId == -1)
        return nullptr;
    const int index = director->getGroupIndex(segment.segGroupId);
    return index < 0 ? nullptr : &director->groups[std::size_t(index)];
}

} // namespace

bool clipSegmentRoughlyContains(const Figure& figure, const Segment& segment, const Group& clip,
                                const QPointF& point) {
    const ClipPlacement placement = imageSegmentTransform(figure, segment, clip);
    if (!placement.valid)
        return true;
    const double b = std::max(clip.width, clip.length);
    if (b <= 1e-6)
        return false;
    const double half = 0.5 * b + std::max(0.08 * b, 16.0);
    // Points, not rectangles: QRectF::united skips rectangles without size.
    QPolygonF extent;
    for (const QPointF& corner : {QPointF(-half, -half), QPointF(half, -half), QPointF(half, half),
                                  QPointF(-half, half)})
        extent << applyRotatedScale(placement, corner);
    const QPainterPath spine = segmentSpinePath(figure, segment);
    const bool skin = needsSkinDeform(segment);
    if (!spine.isEmpty() || skin) {
        if (!spine.isEmpty()) {
            const QRectF bounds = spine.boundingRect();
            extent << bounds.topLeft() << bounds.bottomRight();
        }
        if (skin) {
            Utilities& utilities = Utilities::instance();
            extent << figure.location;
            for (const Segment& other : figure.segments)
                extent << utilities.segmentPosition(figure, other);
        }
    }
    QRectF box = extent.boundingRect();
    if (!spine.isEmpty() || skin) {
        const double across = std::abs(placement.yFactor * std::abs(placement.scale));
        const double grow = std::max(across, std::abs(placement.scale)) * b * 1.41421356237 + 4;
        box.adjust(-grow, -grow, grow, grow);
    }
    box.adjust(-1, -1, 1, 1);
    return box.contains(point);
}

ClipHitSignature Viewer::clipHitSignature(const Figure& figure, const Segment& segment,
                                          double figureScale) const {
    ClipHitSignature signature;
    signature.shapeStart = segment.shape.start;
    signature.shapeEnd = segment.shape.end;
    signature.shapeControl = segment.shape.midPoint;
    signature.shapeExtra = segment.shape.sidePoint;
    signature.taperStart = segment.taperStart;
    signature.taperMiddle = segment.taperMiddle;
    signature.taperEnd = segment.taperEnd;
    signature.thickness = segment.thickness;
    signature.figureScale = figureScale;
    signature.clipFrame = segment.segGroupFrame;
    signature.drawnFrame = drawnFrame + drawnFrameOffset;
    // Clips carry no morph weights yet.
    signature.morphHash = 0;
    signature.bendy = segment.bendy;
    signature.flippedH = segment.flippedH;
    signature.flippedV = segment.flippedV;
    Q_UNUSED(figure);
    return signature;
}

bool Viewer::clipSegmentContainsPoint(const Figure& figure, Segment& segment,
                                      const QPointF& point) {
    const Group* clip = clipOf(director, segment);
    if (!clip || !clipSegmentRoughlyContains(figure, segment, *clip, point))
        return false;
    const int savedDrawnFrame = drawnFrame;
    const int savedClipFrame = segment.segGroupFrame;
    drawnFrame = shownFrame();
    int key = 0;
    int offset = 0;
    bool extra = false;
    if (director->findKeyForFrameLive(director->currentLayer, drawnFrame + drawnFrameOffset, key,
                                      offset, extra)) {
        const int clipFrame =
            clipFrameAt(*director, key, offset, director->currentLayer, figure.id, segment.id);
        if (clipFrame >= 0)
            segment.segGroupFrame = clipFrame;
    }
    const std::int64_t key64 = clipOutlineKey(figure.id, segment.id);
    const ClipHitSignature signature = clipHitSignature(figure, segment, figure.scale);
    QPainterPath outline;
    const auto cached = figurePathCache.constFind(key64);
    if (cached != figurePathCache.constEnd() && cached->signature == signature &&
        !cached->outline.isEmpty()) {
        outline = cached->outline;
    } else {
        if (!clipSegmentOutline(figure, segment, figure.scale, outline, true) &&
            !warpedClipSegmentOutline(figure, segment, outline, true))
            outline = QPainterPath();
        if (!outline.isEmpty()) {
            if (figurePathCache.size() >= kOutlineCacheSize)
                figurePathCache.clear();
            figurePathCache.insert(key64, ClipOutlineEntry{signature, outline});
        }
    }
    segment.segGroupFrame = savedClipFrame;
    drawnFrame = savedDrawnFrame;
    return !outline.isEmpty() && outline.contains(point);
}

bool Viewer::clipSegmentOutline(const Figure& figure, const Segment& segment, double figureScale,
                                QPainterPath& outline, bool includeStrokes) {
    const Group* clip = clipOf(director, segment);
    if (!clip)
        return false;
    const GroupWarpData saved = groupWarp;
    // setupSkinWarp joins here once skin meshes bend clips.
    const bool warped = setupSpineWarp(figure, segment, *clip);
    groupWarp = saved;
    if (warped)
        return false;
    const double b = std::max(clip->width, clip->length);
    const QPointF s0((segment.imageStart.x() - 0.5) * b, (segment.imageStart.y() - 0.5) * b);
    const QPointF s1((segment.imageEnd.x() - 0.5) * b, (segment.imageEnd.y() - 0.5) * b);
    const QPointF v = s1 - s0;
    const double h = std::hypot(v.x(), v.y());
    const QPointF p = segment.shape.start;
    const QPointF e = segment.shape.end;
    const double l = std::hypot(e.x() - p.x(), e.y() - p.y());
    double alpha = 90.0;
    double beta = segment.angle * 180.0 / M_PI;
    double k = 0.0;
    if (h > 0.001 && l > 0.001) {
        alpha = std::atan2(v.y(), v.x()) * 180.0 / M_PI;
        beta = std::atan2(e.y() - p.y(), e.x() - p.x()) * 180.0 / M_PI;
        k = l / h;
    } else {
        k = b > 0 && figureScale != 0 ? segment.length / (b / figureScale) : 0.0;
    }
    const double along = segment.flippedV ? -k : k;
    double across = centredOffscreenRender ? 1.0 : segment.thickness;
    if (segment.flippedH)
        across = -across;
    if (across == 0.0 || !std::isfinite(across))
        across = across < 0 ? -1.0 : 1.0;
    // Applied last first: the axis-aligned scale, then the turn onto the segment.
    QTransform linear;
    linear.rotate(-(alpha - beta));
    linear.rotate(alpha);
    linear.scale(along, std::abs(k) * across);
    linear.rotate(-alpha);
    const QPointF translation = (segment.flippedV ? e : p) - linear.map(s0);
    if (!std::isfinite(translation.x()) || !std::isfinite(translation.y()))
        return false;
    QPainterPath content;
    content.setFillRule(Qt::WindingFill);
    if (clipFrameOutline(*director, figure, segment, drawnFrame + drawnFrameOffset, content,
                         includeStrokes) != 0 ||
        content.isEmpty())
        return false;
    QTransform placement = linear * QTransform::fromTranslate(translation.x(), translation.y());
    QPainterPath placed = placement.map(content);
    if (placed.isEmpty())
        return false;
    placed.setFillRule(Qt::WindingFill);
    outline = placed;
    return true;
}

bool Viewer::warpedClipSegmentOutline(const Figure& figure, const Segment& segment,
                                      QPainterPath& outline, bool includeStrokes) {
    const Group* clip = clipOf(director, segment);
    if (!clip)
        return false;
    QPainterPath content;
    content.setFillRule(Qt::WindingFill);
    if (clipFrameOutline(*director, figure, segment, drawnFrame + drawnFrameOffset, content,
                         includeStrokes) != 0 ||
        content.isEmpty())
        return false;
    const GroupWarpData saved = groupWarp;
    if (!setupSpineWarp(figure, segment, *clip)) {
        groupWarp = saved;
        return false;
    }
    const bool coarse = coarseWarpSteps();
    QPainterPath mapped = mapGroupWarpFilledPath(groupWarp, content, coarse, coarse ? 4.0 : 2.0);
    groupWarp = saved;
    if (mapped.isEmpty())
        return false;
    mapped.setFillRule(Qt::WindingFill);
    outline = mapped;
    return true;
}

void Viewer::resetGroupWarp() {
    groupWarp = GroupWarpData();
    warpedPolyfillPathCache.clear();
    // The GPU's copy of the chain is keyed by its hash: a new chain re-uploads.
    warpSpineHash = 0;
}

bool Viewer::setupSpineWarp(const Figure& figure, const Segment& segment, const Group& clip) {
    resetGroupWarp();
    const double scale = centredOffscreenRender ? offscreenFigureScale : 1.0;
    return setUpSpineWarp(groupWarp, segmentSpinePath(figure, segment), segment, clip, scale);
}
