// The frame renderer's warp state: the clip warps set up, and how coarse
// and how large those in force draw.
#include "render/FrameRenderer.h"

#include "core/Hub.h"
#include "core/canvasedit/CanvasInputService.h"
#include "geometry/DrawingSegments.h"
#include "geometry/Utilities.h"
#include "model/Figure.h"
#include "model/Group.h"
#include "render/CanvasRenderer.h"
#include "render/ClipContentMesh.h"
#include "render/FrameView.h"
#include "rig/RigService.h"
#include "rig/SkinBones.h"

#include <cmath>

FrameRenderer::FrameRenderer(CanvasRenderer& renderer, FrameView& view, Hub* const& hub,
                             CanvasDrawing& canvas)
    : figurePass(*this, renderer, view, hub)
    , renderer(renderer)
    , frameView(view)
    , hub(hub)
    , clipSegments(renderer, *this)
    , clipOutlines(renderer, *this)
    , layerFx(renderer, canvas)
    , generativeFx(renderer)
    , layerWalk(renderer, view, figurePass, layerFx, hub) {
    // The renderer points back at the frame renderer built last, so constructing a second one on
    // the same renderer takes the link over.
    renderer.frameRenderer = this;
}

FrameRenderer::~FrameRenderer() {
    // Cleared only while it still points here; a frame renderer that took the link over later
    // keeps it.
    if (renderer.frameRenderer == this)
        renderer.frameRenderer = nullptr;
}

// Both setup methods call this first, so when setupSkinWarp returns false the renderer holds a
// default warp and not the previous clip's.
void FrameRenderer::resetGroupWarp() {
    renderer.groupWarp = GroupWarpData();
    warpedPolyfillPathCache.clear();
    // The GPU's copy of the chain is keyed by its hash: a new chain re-uploads.
    renderer.warpSpineHash = 0;
}

// Multiplies the length scales of the active warps from the innermost out through its parents. A
// pre-transform with determinant 4 gives 2, and a parent spine of 300 over a source length of 200
// gives 1.5, so the result is 3. Skinned warps without a pre-transform count as 1.
double FrameRenderer::groupWarpScale() const {
    double scale = 1.0;
    for (const GroupWarpData* warp = &renderer.groupWarp; warp; warp = warp->parent.get()) {
        if (!warp->active)
            continue;
        if (warp->hasPreTransform) {
            // The determinant scales areas, so its root scales lengths; a mirroring transform has
            // a negative one, hence the abs.
            scale *= std::sqrt(std::abs(warp->preTransform.determinant()));
        } else if (!warp->skinned && warp->sourceLength > 0) {
            scale *= warp->spineLength / warp->sourceLength;
        }
    }
    return scale;
}

// Brush index 0 never counts as empty, whatever its strokes. The figure must have a brush, as it
// is read unchecked.
bool FrameRenderer::figureIsEmptyDrawing(const Figure& figure) {
    const int brush = figure.brush->brushIndex;
    return brush != 0 && !figureHasDrawingStrokes(figure);
}

// True during a held pointer or a canvas drag, but never in snapshot playback; without a hub only
// the pointer counts.
bool FrameRenderer::quickWarpFills() const {
    return !frameView.playingSnapshot &&
           (frameView.pointerHeld || (hub && hub->canvasInput().canvasDragActive));
}

// Wider than quickWarpFills: playback takes coarse steps too, yet keeps its full fills.
bool FrameRenderer::coarseWarpSteps() const {
    return frameView.playingSnapshot || quickWarpFills();
}

bool FrameRenderer::setupSpineWarp(const Figure& figure, const Segment& segment,
                                   const Group& clip) {
    resetGroupWarp();
    return setUpSpineWarp(renderer.groupWarp,
                          Utilities::instance().segmentSpinePath(figure, segment), segment, clip,
                          1.0);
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

bool FrameRenderer::setupSkinWarp(const Figure& figure, const Segment& segment, const Group& clip,
                                  const std::vector<Figure>* content) {
    resetGroupWarp();
    // The bone tool shows the clip it rigs unbent.
    if ((hub && hub->rig().isRigEditTarget(figure.id, segment.id)) || !needsSkinDeform(segment))
        return false;
    // The longer side makes the picture space square: a 400 by 300 clip gives 400. The poses, the
    // anchor frame and the mesh must all use this same size.
    const double size = std::max(clip.length, clip.width);
    std::vector<SkinBone> poses;
    if (!computeSkinBonePoses(figure, segment, SkinPictureSpace{true, 1.0, 1.0, size},
                              &Utilities::instance(), poses) ||
        poses.empty())
        return false;
    renderer.groupWarp.active = true;
    renderer.groupWarp.skinned = true;
    // Figure id in the high half, segment id in the low: ids 2 and 5 give 8589934597. The unsigned
    // casts stop a negative segment id from overwriting the figure's half.
    renderer.groupWarp.meshKey =
        std::int64_t((std::uint64_t(std::uint32_t(figure.id)) << 32) | std::uint32_t(segment.id));
    renderer.groupWarp.bonePoses = std::move(poses);
    renderer.groupWarp.poseSerial = nextSkinPoseSerial();
    renderer.groupWarp.rigidity = segment.rigidity();
    renderer.groupWarp.anchorFrame = SkinPictureSpace{true, 1.0, 1.0, size};
    renderer.groupWarp.sourceAxis = QPointF(1, 0);
    renderer.groupWarp.sourceNormal = QPointF(0, 1);
    renderer.groupWarp.sourceLength = 1.0;
    renderer.groupWarp.acrossScale = 1.0;
    renderer.groupWarp.uniformScale = 1.0;
    renderer.groupWarp.spineLength = 1.0;
    renderer.groupWarp.flipAcross = segment.flippedH;
    renderer.groupWarp.reverseAlong = segment.flippedV;
    renderer.groupWarp.coarse = quickWarpFills();
    // Without content, skinMesh stays as the reset left it.
    if (content)
        renderer.groupWarp.skinMesh = clipContentMesh(
            hub, *content, size, std::uint64_t(renderer.groupWarp.meshKey), segment.meshEdge());
    return true;
}
