// Skin meshes of a frame, solved together before the frame is drawn.
#include "render/FigurePass.h"

#include "core/Hub.h"
#include "core/clips/ClipFrames.h"
#include "core/clips/ClipService.h"
#include "core/frames/FrameService.h"
#include "geometry/Utilities.h"
#include "model/Figure.h"
#include "model/Group.h"
#include "model/Image.h"
#include "model/ImageGroup.h"
#include "render/CanvasRenderer.h"
#include "render/ClipContentMesh.h"
#include "render/FrameView.h"
#include "render/SegmentImageMesh.h"
#include "render/SkinDeformations.h"
#include "rig/RigService.h"

#include <algorithm>

namespace {

// Finds the picture the segment shows at this frame: the frame leads to a key and an offset, these
// to an index in the image group, and that to the image. A missing group or image gives a null
// pixmap, which the caller skips.
QPixmap skinnedImagePixmap(Hub& hub, int layer, int frame, const Figure& figure,
                           const Segment& segment) {
    const ImageGroup* group = findImageGroup(hub.imageGroups, segment.imageGroupId);
    if (!group)
        return {};
    // Stays -1 when the layer has no key for the frame, and is passed on to the lookup like that.
    int index = -1;
    int key = 0, offset = 0;
    bool extra = false;
    if (hub.frames().findKeyForFrameLive(layer, frame, key, offset, extra))
        index = resolveImageIndexAt(hub, key, offset, layer, figure.id, segment.id);
    Image* image = findImage(hub.images, group->imageIdAt(index));
    return image ? imageSegmentPixmap(*image) : QPixmap();
}

// Returns null when the clip is unknown, has no frames or shows no figures here. The size is
// written only after the content has been resolved, so the caller presets it.
const CachedMesh* skinnedClipMesh(Hub& hub, int layer, int frame, const Figure& figure,
                                  const Segment& segment, std::uint64_t meshKey, double& size) {
    const int clipIndex = hub.clips().getGroupIndex(segment.segGroupId);
    if (clipIndex < 0)
        return nullptr;
    const Group& clip = hub.groups[std::size_t(clipIndex)];
    int key = 0, offset = 0;
    bool extra = false;
    if (!clip.hasFrames() || !hub.frames().findKeyForFrameLive(layer, frame, key, offset, extra))
        return nullptr;
    // The same content the clip is drawn with, so the draw finds this mesh.
    Frame shown;
    int clipFrame = -1;
    if (!hub.clips().composition().resolveGroupFrame(layer, key, offset, figure.id, segment.id,
                                                     clip.id, shown, clipFrame, -1) ||
        shown.figures.empty())
        return nullptr;
    // The longer side serves as the size: a clip 200 long and 120 wide gives 200. The caller
    // passes the same value to the bone poses.
    size = std::max(clip.length, clip.width);
    return clipContentMesh(&hub, shown.figures, size, meshKey, segment.meshEdge());
}

} // namespace

// Gathers each skinned segment of the given layers into one batch and solves them together at the
// end. Inside a clip it does nothing.
void FigurePass::prepareSkinDeformations(const std::vector<SkinDeformLayer>& layers) {
    if (renderer.groupPasses.clipContext.insideClip || !hub || layers.empty())
        return;
    Utilities& utilities = Utilities::instance();
    SkinDeformBatch batch;
    const int frame = frameView.drawnFrameOffset + frameView.drawnFrame;
    for (const SkinDeformLayer& entry : layers) {
        // The view's drawn layer follows the loop and still holds the last entry's layer
        // afterwards.
        frameView.drawnLayer = entry.layer;
        for (const Figure& figure : *entry.figures) {
            for (const Segment& segment : figure.segments) {
                // The bone tool shows the segment it rigs unbent.
                if (!needsSkinDeform(segment) ||
                    hub->rig().isRigEditTarget(figure.id, segment.id) ||
                    utilities.isRubberFollower(figure, segment))
                    continue;
                // The figure id fills the upper 32 bits and the segment id the lower: figure 3
                // with segment 5 gives 0x300000005. The cast to 32 bits unsigned keeps a negative
                // segment id from spilling over the figure id.
                const std::uint64_t key =
                    (std::uint64_t(std::uint32_t(figure.id)) << 32) | std::uint32_t(segment.id);
                std::vector<SkinBone> bones;
                if (segment.imageGroupId >= 0) {
                    const QPixmap pixmap =
                        skinnedImagePixmap(*hub, entry.layer, frame, figure, segment);
                    // A segment without a picture or without poses is left out of the batch, and
                    // the others go on.
                    if (pixmap.isNull() ||
                        !computeSkinBonePoses(figure, segment, SkinDeformBatch::imageSpace(pixmap),
                                              &utilities, bones))
                        continue;
                    batch.addImage(key, pixmap, segment, std::move(bones));
                } else if (segment.segGroupId >= 0) {
                    double size = 1.0;
                    const CachedMesh* mesh =
                        skinnedClipMesh(*hub, entry.layer, frame, figure, segment, key, size);
                    const SkinPictureSpace space{true, 1.0, 1.0, size};
                    if (!mesh || !computeSkinBonePoses(figure, segment, space, &utilities, bones) ||
                        bones.empty())
                        continue;
                    batch.addClip(key, *mesh, segment, space, std::move(bones));
                }
            }
        }
    }
    // Nothing is solved before this call, so the jobs of all layers must have been added by now.
    batch.run();
}
