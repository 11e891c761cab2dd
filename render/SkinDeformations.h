#pragma once

#include "render/ImageSkinMeshCache.h"

#include <cstdint>
#include <vector>

class Figure;
struct Segment;

// The skin jobs of one frame: collected segment by segment, solved together
// on the worker pool, their results stored in the image slots and the clip
// cache. Every slot or mesh a pending job reads is held until the results
// are stored, so collecting more segments never resets it for another;
// beyond the caches' capacity a segment gets no job and is solved when drawn.
class SkinDeformBatch {
public:
    SkinDeformBatch() = default;
    SkinDeformBatch(const SkinDeformBatch&) = delete;
    SkinDeformBatch& operator=(const SkinDeformBatch&) = delete;
    ~SkinDeformBatch();

    // An image segment showing the pixmap, bent by the posed bones. False
    // when it needs no job (its bent mesh is current, or its picture gives
    // no mesh) or no slot is free.
    bool addImage(std::uint64_t key, const QPixmap& pixmap, const Segment& segment,
                  std::vector<SkinBone> bones);
    // The picture space of an image segment's mesh (pixels of the pixmap).
    static SkinPictureSpace imageSpace(const QPixmap& pixmap);
    // A clip segment whose content mesh (from clipContentMesh) is bent by the
    // posed bones; false when the clip cache already holds the bent mesh.
    bool addClip(std::uint64_t key, const CachedMesh& restMesh, const Segment& segment,
                 const SkinPictureSpace& picture, std::vector<SkinBone> bones);
    // Solves every job, stores the results and lets the slots go.
    void run();
    std::size_t size() const { return jobs.size(); }

private:
    struct JobMeta {
        bool clip = false;
        int slot = -1;
        SkinResultCache::Request result;
        std::uint64_t poseHash = 0;
    };
    void release();

    std::vector<SkinDeformJob> jobs;
    std::vector<JobMeta> meta;
};

// The figures of one layer about to be drawn.
struct SkinDeformLayer {
    int layer = 0;
    const std::vector<Figure>* figures = nullptr;
};
