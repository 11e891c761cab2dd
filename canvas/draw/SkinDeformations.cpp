// Skin meshes of a frame, solved together before the frame is drawn.
#include "canvas/draw/SkinDeformations.h"

#include "canvas/Viewer.h"
#include "canvas/draw/ClipContentMesh.h"
#include "core/Director.h"
#include "core/clips/ClipFrames.h"
#include "core/clips/ClipService.h"
#include "core/frames/FrameService.h"
#include "geometry/Utilities.h"
#include "model/Figure.h"
#include "model/Group.h"
#include "model/Image.h"
#include "model/ImageGroup.h"
#include "rig/RigService.h"

#include <algorithm>

// Finds the segments of a frame whose skin mesh must be bent again and solves them in one go.
// prepareSkinDeformations walks the layers, gathers each bendable segment's bone poses and hands
// them to addImage or addClip, which queue a job only when the cached result no longer matches the
// bones. run then solves the queued jobs and writes the vertices back into the image and clip mesh
// caches. Queued slots stay pinned from the moment they are added until release, which run calls
// at its end and the destructor calls for a batch that never ran.
SkinDeformBatch::~SkinDeformBatch() {
    release();
}

// Returns true only when a job was queued. False covers several cases: no slot for the key, a slot
// already queued, an empty rest mesh, or cached vertices that still fit.
bool SkinDeformBatch::addImage(std::uint64_t key, const QPixmap& pixmap, const Segment& segment,
                               std::vector<SkinBonePose> bones) {
    const int slotIndex = imageSkinMeshSlot(key);
    if (slotIndex < 0)
        return false;
    ImageSkinMeshSlot& slot = imageSkinMeshCache()[std::size_t(slotIndex)];
    // Another segment of this batch with the same key holds it already.
    if (slot.pinned)
        return false;
    // The stamp is renewed before the cache test, so a slot whose vertices are reused also counts
    // as used.
    slot.useStamp = nextImageSkinMeshStamp();
    // Sides are raised to at least 1, so a picture with a zero side cannot give a zero extent.
    const SkinPicture picture{false, double(std::max(1, pixmap.width())),
                              double(std::max(1, pixmap.height())), 1.0};
    const ImageSkinGrid grid = imageSkinGrid(segment.meshEdge, pixmap.size());
    // Both this hash and the pose hash below read the bones, so they must be taken before the
    // bones are moved into the job.
    const std::uint64_t boneHash = skinBonesHash(bones);
    slot.rebuildRestMesh(key, pixmap, grid.meshEdge, grid.columns, grid.rows, picture,
                         skinPoseHash(bones, segment.curvedChain, segment.flexiSolver));
    // The rest mesh is brought up to date before this test. Equal bones alone are not enough: if
    // the mesh went from 100 to 144 points, the 100 stored vertices no longer pair with it and the
    // segment is solved again.
    if (slot.restMesh.points.empty() ||
        (boneHash == slot.deformedBoneHash &&
         slot.deformedVertices.size() == slot.restMesh.points.size()))
        return false;
    SkinDeformJob job;
    job.bones = std::move(bones);
    job.curvedChain = segment.curvedChain;
    job.flexiSolver = segment.flexiSolver;
    // Only the curved chain and the flexi solver get the segment's own bone, its image start and
    // end turned into the picture's local coordinates.
    if (job.curvedChain || job.flexiSolver) {
        job.ownBone.start = skinPictureToLocal(picture, segment.imageStart);
        job.ownBone.end = skinPictureToLocal(picture, segment.imageEnd);
    }
    job.rigidity = segment.rigidity;
    job.picture = picture;
    job.hasPicture = true;
    job.key = key;
    // The rest mesh pointer is still unset here; run fills it in from the slot index. jobs and
    // meta grow together, so entry i of one always describes entry i of the other.
    jobs.push_back(std::move(job));
    meta.push_back({false, slotIndex, boneHash, 0, 0});
    slot.pinned = true;
    return true;
}

// The job keeps the address of restMesh, not a copy, so the mesh must stay in place until run has
// finished. It also has to belong to a slot of the clip mesh cache, since the slot is looked up by
// that address.
bool SkinDeformBatch::addClip(std::uint64_t key, const SkinMesh& restMesh, const Segment& segment,
                              const SkinPicture& picture, std::vector<SkinBonePose> bones) {
    const int slotIndex = clipContentMeshSlotOf(&restMesh);
    if (slotIndex < 0 || restMesh.points.empty())
        return false;
    ClipContentMeshSlot& slot = clipContentMeshCache()[std::size_t(slotIndex)];
    // One value stands for the bones and the solver settings together, so a change in either makes
    // the cached result miss. Images keep the two apart: the pose hash goes to the rest mesh and
    // only the bone hash is compared with the vertices.
    const std::uint64_t boneHash =
        skinBonesHash(bones) ^ skinPoseHash(bones, segment.curvedChain, segment.flexiSolver);
    const std::uint64_t rigidityHash = hashGrid48(segment.rigidity);
    if (isClipDeformCached(key, boneHash, rigidityHash, segment.curvedChain, segment.flexiSolver,
                           restMesh, slot.buildSerial))
        return false;
    SkinDeformJob job;
    job.bones = std::move(bones);
    job.restMesh = &restMesh;
    job.curvedChain = segment.curvedChain;
    job.flexiSolver = segment.flexiSolver;
    job.rigidity = segment.rigidity;
    job.picture = picture;
    job.hasPicture = true;
    job.key = key;
    jobs.push_back(std::move(job));
    // The build serial is kept with the job, so that the result is stored under the mesh build it
    // was solved for.
    meta.push_back({true, slotIndex, boneHash, rigidityHash, slot.buildSerial});
    slot.pinned = true;
    return true;
}

// Call it once all segments are added. It leaves the batch empty and its slots unpinned.
void SkinDeformBatch::run() {
    std::vector<ImageSkinMeshSlot>& images = imageSkinMeshCache();
    std::vector<ClipContentMeshSlot>& clips = clipContentMeshCache();
    // Image jobs get their mesh pointers only now, when no more slots will be asked for, so each
    // address is taken from the cache as it stands during the solve. Clip jobs already carry
    // theirs.
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        if (!meta[i].clip)
            jobs[i].restMesh = &images[std::size_t(meta[i].slot)].restMesh;
    }
    runSkinDeformJobs(jobs);
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        SkinDeformJob& job = jobs[i];
        const JobMeta& m = meta[i];
        if (m.clip) {
            // The key, flags and hashes are those addClip looked up, so an unchanged segment is
            // found by isClipDeformCached in a later frame.
            storeClipDeform(job.key, m.boneHash, m.rigidityHash, job.curvedChain, job.flexiSolver,
                            clips[std::size_t(m.slot)].mesh, m.topology, std::move(job.result));
        } else {
            ImageSkinMeshSlot& slot = images[std::size_t(m.slot)];
            slot.deformedVertices = std::move(job.result);
            // Vertices and bone hash are written as a pair; addImage trusts the vertices only
            // while this hash equals that of the new bones.
            slot.deformedBoneHash = m.boneHash;
        }
    }
    release();
}

// Unpinning reads the slot indices from meta, so it has to come before the clear. A second call
// finds meta empty and does nothing, which lets the destructor run after run.
void SkinDeformBatch::release() {
    std::vector<ImageSkinMeshSlot>& images = imageSkinMeshCache();
    std::vector<ClipContentMeshSlot>& clips = clipContentMeshCache();
    for (const JobMeta& m : meta)
        (m.clip ? clips[std::size_t(m.slot)].pinned : images[std::size_t(m.slot)].pinned) = false;
    jobs.clear();
    meta.clear();
}

namespace {

// The picture the segment shows at this frame, or a null pixmap when its group or image is not
// found. The caller skips the segment then.
QPixmap skinnedImagePixmap(Director& director, int layer, int frame, const Figure& figure,
                           const Segment& segment) {
    const ImageGroup* group = findImageGroup(director.imageGroups, segment.imageGroupId);
    if (!group)
        return {};
    // The index stays at -1 when the layer has no key for the frame.
    int index = -1;
    int key = 0, offset = 0;
    bool extra = false;
    if (director.frames().findKeyForFrameLive(layer, frame, key, offset, extra))
        index = resolveImageIndexAt(director, key, offset, layer, figure.id, segment.id);
    Image* image = findImage(director.images, group->imageIdAt(index));
    return image ? Viewer::imageSegmentPixmap(*image) : QPixmap();
}

// Gives the clip's content mesh at this frame, or null when the clip, its frames or a key is
// missing. size is written only just before the mesh is asked for, so after an early return it
// still holds the caller's value.
const SkinMesh* skinnedClipMesh(Director& director, int layer, int frame, const Figure& figure,
                                const Segment& segment, std::uint64_t meshKey, double& size) {
    const int clipIndex = director.clips().getGroupIndex(segment.segGroupId);
    if (clipIndex < 0)
        return nullptr;
    const Group& clip = director.groups[std::size_t(clipIndex)];
    int key = 0, offset = 0;
    bool extra = false;
    if (!clip.hasFrames() ||
        !director.frames().findKeyForFrameLive(layer, frame, key, offset, extra))
        return nullptr;
    const int clipFrame = clipFrameAt(director, key, offset, layer, figure.id, segment.id);
    if (clipFrame < 0)
        return nullptr;
    // The longer side serves as the size of a square: a clip 300 long and 200 wide gives 300.
    size = std::max(clip.length, clip.width);
    return clipContentMesh(&director, clipContentFrame(clip, clipFrame).figures, size, meshKey,
                           segment.meshEdge);
}

} // namespace

// Sets viewer.drawnLayer to each layer in turn and leaves it at the last one, so a caller that
// needs the earlier value must set it again.
void prepareSkinDeformations(Viewer& viewer, const std::vector<SkinDeformLayer>& layers) {
    Director* director = viewer.director;
    if (viewer.insideClip || !director || layers.empty())
        return;
    Utilities& utilities = Utilities::instance();
    SkinDeformBatch batch;
    const int frame = viewer.drawnFrameOffset + viewer.drawnFrame;
    for (const SkinDeformLayer& entry : layers) {
        viewer.drawnLayer = entry.layer;
        for (const Figure& figure : *entry.figures) {
            for (const Segment& segment : figure.segments) {
                // The bone tool shows the segment it rigs unbent.
                if (!needsSkinDeform(segment) ||
                    director->rig().isRigEditTarget(figure.id, segment.id) ||
                    utilities.isRubberFollower(figure, segment))
                    continue;
                // The figure id fills the upper half and the segment id the lower: figure 3,
                // segment 5 gives 0x0000000300000005. Going through 32 unsigned bits keeps a
                // negative segment id from spreading its sign over the figure's half.
                const std::uint64_t key =
                    (std::uint64_t(std::uint32_t(figure.id)) << 32) | std::uint32_t(segment.id);
                std::vector<SkinBonePose> bones;
                // A segment with both an image group and a clip group is treated as an image.
                if (segment.imageGroupId >= 0) {
                    const QPixmap pixmap =
                        skinnedImagePixmap(*director, entry.layer, frame, figure, segment);
                    if (pixmap.isNull() ||
                        !computeSkinBonePoses(figure, segment, pixmap.size(), &utilities, bones))
                        continue;
                    batch.addImage(key, pixmap, segment, std::move(bones));
                } else if (segment.segGroupId >= 0) {
                    double size = 1.0;
                    const SkinMesh* mesh =
                        skinnedClipMesh(*director, entry.layer, frame, figure, segment, key, size);
                    // The poses are computed in a square of whole units, so a size of 300.7 is cut
                    // to 300 here, while the SkinPicture below keeps the fraction.
                    if (!mesh ||
                        !computeSkinBonePoses(figure, segment, QSize(int(size), int(size)),
                                              &utilities, bones) ||
                        bones.empty())
                        continue;
                    batch.addClip(key, *mesh, segment, SkinPicture{true, 1.0, 1.0, size},
                                  std::move(bones));
                }
            }
        }
    }
    batch.run();
}
