// Whether a point lies on the drawn content of a clip segment: a quick box
// test first, then the clip frame's outline placed or bent as it is drawn,
// kept for the last few clip segments tested.
#include "render/ClipOutlines.h"

#include "core/Hub.h"
#include "core/clips/ClipFrames.h"
#include "core/clips/ClipService.h"
#include "core/frames/FrameService.h"
#include "geometry/ClipPlacement.h"
#include "geometry/Utilities.h"
#include "model/Figure.h"
#include "model/Group.h"
#include "render/CanvasRenderer.h"
#include "render/FrameRenderer.h"
#include "render/FrameView.h"
#include "render/RenderCacheKeys.h"
#include "render/WarpedPaths.h"
#include "rig/SkinBones.h"

#include <QPolygonF>
#include <QTransform>

#include <cmath>

namespace {

// The limit counts clip segments, since each has one entry under its key. It is a small store for
// repeated tests, not a record of the whole scene.
constexpr int kOutlineCacheSize = 8;

// Null when there is no hub, when the group id is -1, or when the clip service does not know the
// id; callers take null as nothing to hit. The result points into hub->groups, so use it at once
// and do not keep it.
const Group* clipOf(const Hub* hub, const Segment& segment) {
    if (!hub || segment.segGroupId == -1)
        return nullptr;
    const int index = hub->clips().getGroupIndex(segment.segGroupId);
    return index < 0 ? nullptr : &hub->groups[std::size_t(index)];
}

// The outline of the clip frame the segment shows at the frame, in clip
// units; false when there is none.
bool clipContentOutline(const Hub& hub, const Figure& figure, const Segment& segment, int frame,
                        bool includeStrokes, QPainterPath& content) {
    // Emptied first, so a failed call leaves no old path behind. With the winding rule, figures
    // that overlap add up; the odd-even rule could turn the overlap into a hole.
    content = QPainterPath();
    content.setFillRule(Qt::WindingFill);
    return clipFrameOutline(hub, figure, segment, frame, content, includeStrokes) == 0 &&
           !content.isEmpty();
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
    // Half the longer side plus a margin of 8% or 16 units, whichever is more. For b = 100 this
    // gives 50 + 16 = 66, for b = 300 it gives 150 + 24 = 174.
    const double half = 0.5 * b + std::max(0.08 * b, 16.0);
    // Points, not rectangles: QRectF::united skips rectangles without size.
    QPolygonF extent;
    for (const QPointF& corner :
         {QPointF(-half, -half), QPointF(half, -half), QPointF(half, half), QPointF(-half, half)})
        extent << applyRotatedScale(placement, corner);
    // Bent content leaves the square of the rigid placement. The spine's bounds therefore count
    // too, and under a skin also the figure's location and the position of each of its segments.
    const QPainterPath spine = Utilities::instance().segmentSpinePath(figure, segment);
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
        // Bent content can stand off the spine or the bones in any direction, so the larger of the
        // two scales is used all round. With scale 0.5, yFactor 2 and b = 100, across is 1 and
        // each side grows by about 141.4 + 4 = 145.4.
        const double grow = std::max(across, std::abs(placement.scale)) * b * 1.41421356237 + 4;
        box.adjust(-grow, -grow, grow, grow);
    }
    // QRectF::contains is false for a rectangle without width or height; this unit on each side
    // keeps a clip scaled flat from giving one.
    box.adjust(-1, -1, 1, 1);
    return box.contains(point);
}

ClipOutlines::ClipOutlines(CanvasRenderer& renderer, FrameRenderer& frameRenderer)
    : renderer(renderer)
    , frameRenderer(frameRenderer) {}

// The clip frame is read from the segment itself, so the caller must have put the shown frame
// there first.
ClipHitSignature ClipOutlines::clipHitSignature(const Segment& segment, double figureScale,
                                                int frame) const {
    ClipHitSignature signature;
    signature.shapeStart = segment.shape->start;
    signature.shapeEnd = segment.shape->end;
    signature.shapeControl = segment.shape->midPoint;
    signature.shapeExtra = segment.shape->sidePoint;
    signature.taperStart = segment.taperStart();
    signature.taperMiddle = segment.taperMiddle();
    signature.taperEnd = segment.taperEnd();
    signature.thickness = segment.thickness;
    signature.figureScale = figureScale;
    signature.clipFrame = segment.segGroupFrame;
    signature.drawnFrame = frame;
    signature.morphHash = std::int64_t(morphWeightsHash(segment.morphWeights));
    signature.bendy = segment.bendy;
    signature.flippedH = segment.flippedH;
    signature.flippedV = segment.flippedV;
    return signature;
}

// The segment is changed while this runs: its clip frame becomes the one shown at the frame,
// because the signature and the warped outline read it from there. It is put back before the point
// is tested, so a return added in between must restore it as well.
bool ClipOutlines::clipSegmentContainsPoint(const Figure& figure, Segment& segment,
                                            const QPointF& point, int shownFrame) {
    Hub* hub = renderer.sceneHub();
    const Group* clip = clipOf(hub, segment);
    if (!clip || !clipSegmentRoughlyContains(figure, segment, *clip, point))
        return false;
    const int savedClipFrame = segment.segGroupFrame;
    // With shownFrame 10 and an offset of 2, the key lookup, the signature and the outline all use
    // frame 12.
    const int frame = shownFrame + renderer.frameView().drawnFrameOffset;
    int key = 0;
    int offset = 0;
    bool extra = false;
    // Without a key, or with a negative clip frame from it, the segment's own clip frame stays in
    // use.
    if (hub->frames().findKeyForFrameLive(hub->currentLayer, frame, key, offset, extra)) {
        const int clipFrame =
            getGroupFrameIndex(*hub, key, offset, hub->currentLayer, figure.id, segment.id);
        if (clipFrame >= 0)
            segment.segGroupFrame = clipFrame;
    }
    const std::int64_t key64 = clipOutlineKey(figure.id, segment.id);
    const ClipHitSignature signature = clipHitSignature(segment, figure.scale, frame);
    QPainterPath outline;
    const auto cached = cache.constFind(key64);
    if (cached != cache.constEnd() && cached->signature == signature &&
        !cached->outline.isEmpty()) {
        outline = cached->outline;
    } else {
        // The rigid outline is tried first and fails for a bent clip, which hands over to the
        // warped one. If both fail the path is emptied, and the point counts as outside.
        if (!clipSegmentOutline(figure, segment, figure.scale, frame, outline, true) &&
            !warpedClipSegmentOutline(figure, segment, frame, outline, true))
            outline = QPainterPath();
        // An empty outline is not stored, so a segment that yields none is tried again at the next
        // test.
        if (!outline.isEmpty()) {
            // A full cache is dropped whole instead of by age: the ninth segment clears the other
            // eight and is then the only entry.
            if (cache.size() >= kOutlineCacheSize)
                cache.clear();
            cache.insert(key64, ClipOutlineEntry{signature, outline});
        }
    }
    segment.segGroupFrame = savedClipFrame;
    return !outline.isEmpty() && outline.contains(point);
}

bool ClipOutlines::clipSegmentOutline(const Figure& figure, const Segment& segment,
                                      double figureScale, int frame, QPainterPath& outline,
                                      bool includeStrokes) {
    const Hub* hub = renderer.sceneHub();
    const Group* clip = clipOf(hub, segment);
    if (!clip)
        return false;
    // The setup calls write the renderer's warp. Here they only answer whether the clip is bent,
    // so the warp is put back at once; otherwise a hit test would leave its own warp to later
    // drawing.
    const GroupWarpData saved = renderer.groupWarp;
    const bool warped = frameRenderer.setupSkinWarp(figure, segment, *clip) ||
                        frameRenderer.setupSpineWarp(figure, segment, *clip);
    renderer.groupWarp = saved;
    if (warped)
        return false;
    const ClipPlacement placement =
        placeClipOnSegment(segment, *clip, figureScale,
                           clipAcrossFactor(segment));
    if (!placement.valid || !std::isfinite(placement.translation.x()) ||
        !std::isfinite(placement.translation.y()))
        return false;
    QPainterPath content;
    if (!clipContentOutline(*hub, figure, segment, frame, includeStrokes, content))
        return false;
    QPainterPath placed = placementTransform(placement).map(content);
    if (placed.isEmpty())
        return false;
    placed.setFillRule(Qt::WindingFill);
    outline = placed;
    return true;
}

bool ClipOutlines::warpedClipSegmentOutline(const Figure& figure, const Segment& segment, int frame,
                                            QPainterPath& outline, bool includeStrokes) {
    const Hub* hub = renderer.sceneHub();
    const Group* clip = clipOf(hub, segment);
    if (!clip)
        return false;
    QPainterPath content;
    if (!clipContentOutline(*hub, figure, segment, frame, includeStrokes, content))
        return false;
    // From here each way out must put the saved warp back, but not before the path is mapped,
    // since the mapping reads renderer.groupWarp.
    const GroupWarpData saved = renderer.groupWarp;
    const int frames = clip->frameCount();
    // A clip frame out of range falls back to the first: with 5 frames, both -1 and 7 give 0.
    const int clipFrame =
        segment.segGroupFrame >= 0 && segment.segGroupFrame < frames ? segment.segGroupFrame : 0;
    const std::vector<Figure> shown = clipContentFrame(*clip, clipFrame).figures;
    // Skin before spine, with the shown figures given to the skin, is the order drawClipContent
    // uses too; a different order could bend the outline unlike the drawing.
    if (!frameRenderer.setupSkinWarp(figure, segment, *clip, &shown) &&
        !frameRenderer.setupSpineWarp(figure, segment, *clip)) {
        renderer.groupWarp = saved;
        return false;
    }
    const bool coarse = frameRenderer.coarseWarpSteps();
    QPainterPath mapped =
        mapGroupWarpFilledPath(renderer.groupWarp, content, coarse, coarse ? 4.0 : 2.0);
    renderer.groupWarp = saved;
    if (mapped.isEmpty())
        return false;
    mapped.setFillRule(Qt::WindingFill);
    outline = mapped;
    return true;
}
