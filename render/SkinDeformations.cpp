// Skin meshes of a frame, solved together before the frame is drawn.
#include "render/SkinDeformations.h"

#include "model/Figure.h"
#include "render/ClipContentMesh.h"
#include "render/SegmentImageMesh.h"

#include <algorithm>

// A batch dropped before run() still has slots pinned; they are let go here.
SkinDeformBatch::~SkinDeformBatch() {
    release();
}

// Both sides are at least 1, so a null pixmap (0 by 0) gives a 1 by 1 space and nothing divides by
// a zero extent.
SkinPictureSpace SkinDeformBatch::imageSpace(const QPixmap& pixmap) {
    return SkinPictureSpace{false, double(std::max(1, pixmap.width())),
                            double(std::max(1, pixmap.height())), 1.0};
}

namespace {

// What every job of a segment carries besides its mesh.
SkinDeformJob segmentJob(std::uint64_t key, const Segment& segment, const SkinPictureSpace& picture,
                         std::vector<SkinBone> bones) {
    // The mesh pointer is left for others to set: addClip() does so at once, run() does it for
    // images.
    SkinDeformJob job;
    job.bones = std::move(bones);
    job.flipH = segment.flippedH;
    job.flipV = segment.flippedV;
    job.rigidity = segment.rigidity();
    job.picture = picture;
    job.hasPicture = true;
    job.key = key;
    return job;
}

} // namespace

// Finds a slot for the key, brings its rest mesh up to date and queues a job only if the stored
// bent vertices do not fit the pose. A false return leaves nothing queued and nothing pinned by
// this call.
bool SkinDeformBatch::addImage(std::uint64_t key, const QPixmap& pixmap, const Segment& segment,
                               std::vector<SkinBone> bones) {
    const int slotIndex = imageSkinMeshSlot(key);
    if (slotIndex < 0)
        return false;
    ImageSkinMeshSlot& slot = imageSkinMeshCache()[std::size_t(slotIndex)];
    // Another segment of this batch with the same key holds it already.
    if (slot.pinned)
        return false;
    slot.useStamp = nextImageSkinMeshStamp();
    const SkinPictureSpace picture = imageSpace(pixmap);
    const ImageSkinGrid grid = imageSkinGrid(segment.meshEdge(), pixmap.size());
    // Taken before the bones are moved into the job further down, which leaves the vector unusable
    // for hashing.
    const std::uint64_t poseHash = skinPoseHash(bones);
    // Binding, mirroring and rigidity go into this hash because the pose hash is computed from the
    // bones alone.
    slot.rebuildRestMesh(key, pixmap, grid.meshEdge, grid.columns, grid.rows, picture,
                         skinBindHash(bones, segment.flippedH, segment.flippedV) ^
                             hashGrid48(segment.rigidity()));
    // An equal pose is not enough: the vertex count must match too, or old results could be kept
    // for a rest mesh with another number of points.
    if (slot.restMesh.points.empty() ||
        (poseHash == slot.deformedPoseHash &&
         slot.deformedVertices.size() == slot.restMesh.points.size()))
        return false;
    SkinDeformJob job = segmentJob(key, segment, picture, std::move(bones));
    if (segment.flippedH || segment.flippedV) {
        // A flipped image mirrors in its own default bone.
        job.hasHostFrame = true;
        job.hostFrame.restStart = skinPictureToLocal(segment.imageStart(), picture);
        job.hostFrame.restEnd = skinPictureToLocal(segment.imageEnd(), picture);
        job.hostFrame.updateFrames();
    }
    // Both lists grow together, so jobs[i] and meta[i] describe the same job; run() relies on
    // that.
    jobs.push_back(std::move(job));
    meta.push_back({false, slotIndex, {}, poseHash});
    slot.pinned = true;
    return true;
}

// The slot is found by the address of the mesh, so the caller must pass the cached mesh itself,
// not a copy.
bool SkinDeformBatch::addClip(std::uint64_t key, const CachedMesh& restMesh, const Segment& segment,
                              const SkinPictureSpace& picture, std::vector<SkinBone> bones) {
    const int slotIndex = clipContentMeshSlotOf(&restMesh);
    if (slotIndex < 0 || restMesh.points.empty())
        return false;
    ClipContentMeshSlot& slot = clipContentMeshCache()[std::size_t(slotIndex)];
    // The mapping of the clip's content mirrors each point itself, so the
    // mesh bends unmirrored, under the keys the mapping looks it up by.
    SkinResultCache::Request request;
    request.key = key;
    request.poseBindHash = skinPoseHash(bones) ^ skinBindHash(bones, false, false);
    request.rigidityHash = hashGrid48(segment.rigidity());
    request.mesh = &restMesh;
    request.meshSerial = restMesh.serial;
    // The same request is kept in the job's meta, so run() stores the result under exactly the key
    // checked here.
    if (SkinResultCache::instance().contains(request, restMesh.points.size()))
        return false;
    SkinDeformJob job = segmentJob(key, segment, picture, std::move(bones));
    job.flipH = job.flipV = false;
    job.mesh = &restMesh;
    jobs.push_back(std::move(job));
    meta.push_back({true, slotIndex, request, 0});
    slot.pinned = true;
    return true;
}

void SkinDeformBatch::run() {
    std::vector<ImageSkinMeshSlot>& images = imageSkinMeshCache();
    // Image jobs get their mesh pointer only now, from the slot index, so no pointer into the
    // cache is held while further segments are collected.
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        if (!meta[i].clip)
            jobs[i].mesh = &images[std::size_t(meta[i].slot)].restMesh;
    }
    runSkinDeformJobs(jobs);
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        SkinDeformJob& job = jobs[i];
        const JobMeta& m = meta[i];
        if (m.clip) {
            SkinResultCache::instance().store(m.result, job.output);
        } else {
            ImageSkinMeshSlot& slot = images[std::size_t(m.slot)];
            slot.deformedVertices = std::move(job.output);
            slot.deformedPoseHash = m.poseHash;
            if (slot.drawTriangles.size() != slot.restMesh.triangles.size()) {
                slot.drawTriangles = slot.restMesh.triangles;
                sortTrianglesByBone(slot.drawTriangles, slot.restMesh.points, job.bones);
            }
        }
    }
    // Comes last, since an unpinned slot may be taken for another segment.
    release();
}

// Clears both lists after unpinning, so a second call, as from the destructor after run(), does
// nothing.
void SkinDeformBatch::release() {
    std::vector<ImageSkinMeshSlot>& images = imageSkinMeshCache();
    std::vector<ClipContentMeshSlot>& clips = clipContentMeshCache();
    for (const JobMeta& m : meta)
        (m.clip ? clips[std::size_t(m.slot)].pinned : images[std::size_t(m.slot)].pinned) = false;
    jobs.clear();
    meta.clear();
}
