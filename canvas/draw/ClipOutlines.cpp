// Whether a point lies on the drawn content of a clip segment: a quick box
// test first, then the clip frame's outline placed or bent as it is drawn,
// kept for the last few clip segments tested.
#include "canvas/draw/ClipOutlines.h"

#include "canvas/Viewer.h"
#include "core/clips/ClipService.h"
#include "core/frames/FrameService.h"
#include "render/ClipContentMesh.h"
#include "render/RenderCacheKeys.h"
#include "render/WarpedPaths.h"
#include "rig/RigService.h"

#include "core/Hub.h"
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

// When this many outlines are kept, the next new one empties the whole cache first; no single
// entry is picked for removal.
constexpr int kOutlineCacheSize = 8;

// Null without a hub, without a clip id or for an unknown id. The pointer goes into hub->groups,
// so it must not be held across a change to that list.
const Group* clipOf(const Hub* hub, const Segment& segment) {
    if (!hub || segment.segGroupId == -1)
        return nullptr;
    const int index = hub->clips().getGroupIndex(segment.segGroupId);
    return index < 0 ? nullptr : &hub->groups[std::size_t(index)];
}

// The outline of the clip frame the segment shows at the drawn frame, in
// clip units; false when there is none.
bool clipContentOutline(const Viewer& viewer, const Figure& figure, const Segment& segment,
                        bool includeStrokes, QPainterPath& content) {
    // Starts from an empty path, so nothing the caller left there is mixed in. With the winding
    // rule, overlapping shapes that run the same way stay filled instead of cutting holes in each
    // other.
    content = QPainterPath();
    content.setFillRule(Qt::WindingFill);
    return clipFrameOutline(*viewer.hub, figure, segment,
                            viewer.frameView.drawnFrame + viewer.frameView.drawnFrameOffset,
                            content, includeStrokes) == 0 &&
           !content.isEmpty();
}

} // namespace

// Collects the placed corners of the clip, the spine and the joints, and tests the point against
// one box around them. The box errs on the large side, because a false here ends the hit test
// before an outline is built.
bool clipSegmentRoughlyContains(const Figure& figure, const Segment& segment, const Group& clip,
                                const QPointF& point) {
    const ClipPlacement placement = imageSegmentTransform(figure, segment, clip);
    if (!placement.valid)
        return true;
    // The longer side serves for both directions, so the box holds however the clip is turned.
    const double b = std::max(clip.width, clip.length);
    if (b <= 1e-6)
        return false;
    // The margin allows for strokes and content beyond the clip's nominal size. A longer side of
    // 100 gives 50 + 16 = 66, and one of 400 gives 200 + 32 = 232.
    const double half = 0.5 * b + std::max(0.08 * b, 16.0);
    // Points, not rectangles: QRectF::united skips rectangles without size.
    QPolygonF extent;
    for (const QPointF& corner :
         {QPointF(-half, -half), QPointF(half, -half), QPointF(half, half), QPointF(-half, half)})
        extent << applyRotatedScale(placement, corner);
    const QPainterPath spine = Utilities::instance().segmentSpinePath(figure, segment);
    const bool skin = needsSkinDeform(segment);
    if (!spine.isEmpty() || skin) {
        if (!spine.isEmpty()) {
            const QRectF bounds = spine.boundingRect();
            extent << bounds.topLeft() << bounds.bottomRight();
        }
        if (skin) {
            Utilities& utilities = Utilities::instance();
            // Bones can carry the content away from this segment, so the figure's location and the
            // position of each of its segments count towards the box.
            extent << figure.location;
            for (const Segment& other : figure.segments)
                extent << utilities.segmentPosition(figure, other);
        }
    }
    QRectF box = extent.boundingRect();
    if (!spine.isEmpty() || skin) {
        // Bent content can reach sideways from any point of the spine or joints, by up to the
        // clip's diagonal, hence the square root of two. With b = 100 and both scales 1 the box
        // grows by about 145.4 on each side.
        const double across = std::abs(placement.yFactor * std::abs(placement.scale));
        const double grow = std::max(across, std::abs(placement.scale)) * b * 1.41421356237 + 4;
        box.adjust(-grow, -grow, grow, grow);
    }
    box.adjust(-1, -1, 1, 1);
    return box.contains(point);
}

// Copies values out of the shape rather than keeping its pointer, so a later edit to the shape
// shows up as a difference. The clip frame is read from the segment, so the caller sets the frame
// to be tested before calling. The shape must not be null.
ClipHitSignature Viewer::clipHitSignature(const Figure& figure, const Segment& segment,
                                          double figureScale) const {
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
    signature.drawnFrame = frameView.drawnFrame + frameView.drawnFrameOffset;
    signature.morphHash = std::int64_t(morphWeightsHash(segment.morphWeights));
    signature.bendy = segment.bendy;
    signature.flippedH = segment.flippedH;
    signature.flippedV = segment.flippedV;
    // The figure's id is already part of the cache key, so the signature does not repeat it.
    Q_UNUSED(figure);
    return signature;
}

// Runs the box test, then looks for a kept outline with an equal signature, and otherwise builds
// one, rigid or bent. The drawn frame and the segment's clip frame are changed for the duration,
// so no return may be added between saving and restoring them.
bool Viewer::clipSegmentContainsPoint(const Figure& figure, Segment& segment,
                                      const QPointF& point) {
    const Group* clip = clipOf(hub, segment);
    if (!clip || !clipSegmentRoughlyContains(figure, segment, *clip, point))
        return false;
    const int savedDrawnFrame = frameView.drawnFrame;
    const int savedClipFrame = segment.segGroupFrame;
    // The signature and the outline code both read drawnFrame, so it has to name the frame on show
    // before either runs.
    frameView.drawnFrame = shownFrame();
    int key = 0;
    int offset = 0;
    bool extra = false;
    if (hub->frames().findKeyForFrameLive(hub->currentLayer,
                                          frameView.drawnFrame + frameView.drawnFrameOffset, key,
                                          offset, extra)) {
        const int clipFrame =
            getGroupFrameIndex(*hub, key, offset, hub->currentLayer, figure.id, segment.id);
        // The segment carries the looked-up frame while the outline is built; a negative result
        // leaves its own frame in force.
        if (clipFrame >= 0)
            segment.segGroupFrame = clipFrame;
    }
    const std::int64_t key64 = clipOutlineKey(figure.id, segment.id);
    const ClipHitSignature signature = clipHitSignature(figure, segment, figure.scale);
    QPainterPath outline;
    const auto cached = figurePathCache.constFind(key64);
    // An entry with an old signature is ignored here and replaced by the insert below under the
    // same key.
    if (cached != figurePathCache.constEnd() && cached->signature == signature &&
        !cached->outline.isEmpty()) {
        outline = cached->outline;
    } else {
        // The rigid outline fails when the segment bends, and only then is the warped one tried.
        // If both fail the path is made empty, which counts as a miss.
        if (!clipSegmentOutline(figure, segment, figure.scale, outline, true) &&
            !warpedClipSegmentOutline(figure, segment, outline, true))
            outline = QPainterPath();
        // Empty outlines are not kept, so a clip that had nothing to show is tried again at the
        // next test.
        if (!outline.isEmpty()) {
            if (figurePathCache.size() >= kOutlineCacheSize)
                figurePathCache.clear();
            figurePathCache.insert(key64, ClipOutlineEntry{signature, outline});
        }
    }
    segment.segGroupFrame = savedClipFrame;
    frameView.drawnFrame = savedDrawnFrame;
    return !outline.isEmpty() && outline.contains(point);
}

// Gives the outline of a clip placed without bending, and fails for a segment that a skin or spine
// warp would bend. The caller's path is written only on success.
bool Viewer::clipSegmentOutline(const Figure& figure, const Segment& segment, double figureScale,
                                QPainterPath& outline, bool includeStrokes) {
    const Group* clip = clipOf(hub, segment);
    if (!clip)
        return false;
    // The two setups serve only as a test here, but they overwrite the renderer's warp, so it is
    // put back before anything else reads it.
    const GroupWarpData saved = renderer.groupWarp;
    const bool warped =
        setupSkinWarp(figure, segment, *clip) || setupSpineWarp(figure, segment, *clip);
    renderer.groupWarp = saved;
    if (warped)
        return false;
    const ClipPlacement placement = placeClipOnSegment(
        segment, *clip, figureScale, clipAcrossFactor(segment, centredOffscreenRender));
    // A placement that is not finite would spread bad coordinates through the whole path, so it
    // counts as no outline.
    if (!placement.valid || !std::isfinite(placement.translation.x()) ||
        !std::isfinite(placement.translation.y()))
        return false;
    QPainterPath content;
    if (!clipContentOutline(*this, figure, segment, includeStrokes, content))
        return false;
    QPainterPath placed = placementTransform(placement).map(content);
    if (placed.isEmpty())
        return false;
    placed.setFillRule(Qt::WindingFill);
    outline = placed;
    return true;
}

// The counterpart of clipSegmentOutline for bent segments: the flat outline in clip units is
// mapped through the same kind of warp that drawing uses. The warp in force before the call is
// back in place on every path out.
bool Viewer::warpedClipSegmentOutline(const Figure& figure, const Segment& segment,
                                      QPainterPath& outline, bool includeStrokes) {
    const Group* clip = clipOf(hub, segment);
    if (!clip)
        return false;
    QPainterPath content;
    if (!clipContentOutline(*this, figure, segment, includeStrokes, content))
        return false;
    const GroupWarpData saved = renderer.groupWarp;
    const int frames = clip->frameCount();
    // A frame outside the clip falls back to 0: frame 5 of a clip with 3 frames uses the first
    // one.
    const int clipFrame =
        segment.segGroupFrame >= 0 && segment.segGroupFrame < frames ? segment.segGroupFrame : 0;
    // Kept in a local because setupSkinWarp receives a pointer to it and builds the skin mesh from
    // these figures.
    const std::vector<Figure> shown = clipContentFrame(*clip, clipFrame).figures;
    // Skin goes before spine. A failed skin setup leaves the warp reset, and the spine setup
    // resets it again before filling it.
    if (!setupSkinWarp(figure, segment, *clip, &shown) && !setupSpineWarp(figure, segment, *clip)) {
        renderer.groupWarp = saved;
        return false;
    }
    const bool coarse = frameRenderer.coarseWarpSteps();
    QPainterPath mapped =
        mapGroupWarpFilledPath(renderer.groupWarp, content, coarse, coarse ? 4.0 : 2.0);
    // Only now, because the mapping above still reads the warp that was set up.
    renderer.groupWarp = saved;
    if (mapped.isEmpty())
        return false;
    mapped.setFillRule(Qt::WindingFill);
    outline = mapped;
    return true;
}

// Replaces the renderer's warp even when it returns false, so callers that need the earlier one
// save it first.
bool Viewer::setupSpineWarp(const Figure& figure, const Segment& segment, const Group& clip) {
    frameRenderer.resetGroupWarp();
    // Figure scale matters only for centred offscreen drawing; elsewhere the spine is used at
    // scale 1.
    const double scale = centredOffscreenRender ? offscreenFigureScale : 1.0;
    return setUpSpineWarp(renderer.groupWarp,
                          Utilities::instance().segmentSpinePath(figure, segment), segment, clip,
                          scale);
}

namespace {

// Every skin warp set up takes the next pose serial; 0 is never handed out.
std::int64_t nextSkinPoseSerial() {
    static std::int64_t counter = 1;
    std::int64_t serial = counter++;
    if (serial == 0) {
        serial = 1;
        counter = 2;
    }
    return serial;
}

} // namespace

// Fills the renderer's warp from the bone poses and returns true, or leaves it reset and returns
// false so that the caller can try the spine. The mesh is built only when content is given; a
// caller that merely asks whether the segment bends passes none.
bool Viewer::setupSkinWarp(const Figure& figure, const Segment& segment, const Group& clip,
                           const std::vector<Figure>* content) {
    frameRenderer.resetGroupWarp();
    // The bone tool shows the clip it rigs unbent.
    if ((hub && hub->rig().isRigEditTarget(figure.id, segment.id)) || !needsSkinDeform(segment))
        return false;
    const double size = std::max(clip.length, clip.width);
    std::vector<SkinBone> poses;
    if (!computeSkinBonePoses(figure, segment, SkinPictureSpace{true, 1.0, 1.0, size},
                              &Utilities::instance(), poses) ||
        poses.empty())
        return false;
    renderer.groupWarp.active = true;
    renderer.groupWarp.skinned = true;
    // The figure id fills the upper 32 bits and the segment id the lower. Going through an
    // unsigned 32-bit type keeps a negative segment id from spilling into the upper half. Figure 3
    // and segment 7 give 12884901895.
    renderer.groupWarp.meshKey =
        std::int64_t((std::uint64_t(std::uint32_t(figure.id)) << 32) | std::uint32_t(segment.id));
    renderer.groupWarp.bonePoses = std::move(poses);
    renderer.groupWarp.poseSerial = nextSkinPoseSerial();
    renderer.groupWarp.rigidity = segment.rigidity();
    renderer.groupWarp.anchorFrame = SkinPictureSpace{true, 1.0, 1.0, size};
    // The bones do the placing, so the axes, lengths and scales that a spine warp would measure
    // are set to neutral values.
    renderer.groupWarp.sourceAxis = QPointF(1, 0);
    renderer.groupWarp.sourceNormal = QPointF(0, 1);
    renderer.groupWarp.sourceLength = 1.0;
    renderer.groupWarp.acrossScale = 1.0;
    renderer.groupWarp.uniformScale = 1.0;
    renderer.groupWarp.spineLength = 1.0;
    renderer.groupWarp.flipAcross = segment.flippedH;
    renderer.groupWarp.reverseAlong = segment.flippedV;
    renderer.groupWarp.coarse = frameRenderer.quickWarpFills();
    if (content)
        renderer.groupWarp.skinMesh = clipContentMesh(
            hub, *content, size, std::uint64_t(renderer.groupWarp.meshKey), segment.meshEdge());
    return true;
}
