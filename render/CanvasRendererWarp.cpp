// The group warp on the GPU: the spine texture of the current warp chain and
// the warp uniforms of the ink and stamp programs.
#include "render/CanvasRenderer.h"

#include "model/HashCombine.h"
#include "render/WarpSpine.h"
#include "strokes/ShaderUniforms.h"

#include <algorithm>

// Carries a chain of group warps to the GPU as a texture of spine samples plus a block of
// uniforms. ensureWarpSpineTexture hashes the chain and, when it has changed, packs the samples of
// its levels one after another and records where each level begins. setGroupWarpUniforms then
// reads that layout, so the texture has to be ensured first. Long spines are thinned by
// warpSpineSampleIndices, which keeps both ends. Chains that are too deep or contain a skinned
// level are refused.
std::vector<int> warpSpineSampleIndices(int n) {
    std::vector<int> indices;
    if (n <= 0)
        return indices;
    const int count = std::min(n, maxWarpSpineSamples);
    indices.reserve(std::size_t(count));
    // Spreads the picks evenly from 0 to n - 1: with a limit of 5, nine samples would give 0, 2,
    // 4, 6 and 8. The product is taken in 64 bits so that a long spine cannot overflow it.
    for (int k = 0; k < count; ++k)
        indices.push_back(n <= maxWarpSpineSamples
                              ? k
                              : int(std::int64_t(k) * (n - 1) / (maxWarpSpineSamples - 1)));
    return indices;
}

namespace {

// A longer chain fails groupWarpChainOnGpu, and drawStamps then warps its dabs on the CPU.
constexpr int maxGpuWarpLevels = 3;

// Lists the levels from the current warp up through its parents. The pointers are borrowed, so the
// list must not outlive groupWarp or a change to its parents.
std::vector<const GroupWarpData*> warpChain(const GroupWarpData& current) {
    std::vector<const GroupWarpData*> chain;
    for (const GroupWarpData* level = &current; level; level = level->parent.get())
        chain.push_back(level);
    return chain;
}

// The shortest of the four arrays sets the count, so one index is valid in all of them.
std::size_t spineSize(const GroupWarpData& level) {
    return std::min({level.points().size(), level.tangents().size(), level.normals().size(),
                     level.params().size()});
}

} // namespace

bool CanvasRenderer::groupWarpChainOnGpu() const {
    const std::vector<const GroupWarpData*> chain = warpChain(groupWarp);
    return chain.size() <= std::size_t(maxGpuWarpLevels) &&
           std::none_of(chain.begin(), chain.end(),
                        [](const GroupWarpData* level) { return level->skinned; });
}

// Fingerprints the chain to decide whether the spine texture can be kept. An inactive warp gives
// 0.
std::uint64_t CanvasRenderer::groupWarpChainHash() const {
    if (!groupWarp.active)
        return 0;
    std::uint64_t h = HashCombine::kSeed;
    for (const GroupWarpData* level : warpChain(groupWarp)) {
        // A transform-only level has no samples in the texture, so a fixed marker stands for it.
        // Its placement travels as a uniform and may change without a new upload.
        if (level->transformOnly) {
            HashCombine::add(h, std::uint64_t(0xAFF1AE0000000001ULL));
            continue;
        }
        for (std::size_t size : {level->points().size(), level->tangents().size(),
                                 level->normals().size(), level->params().size()})
            HashCombine::add(h, std::uint64_t(size));
        HashCombine::add(h, level->flipAcross);
        HashCombine::add(h, level->reverseAlong);
        for (double v :
             {level->acrossScale, level->taperStart, level->taperMiddle, level->taperEnd})
            HashCombine::add(h, v);
        const std::size_t n = spineSize(*level);
        for (std::size_t i = 0; i < n; ++i) {
            for (const QPointF& p :
                 {level->points()[i], level->tangents()[i], level->normals()[i]}) {
                HashCombine::add(h, p.x());
                HashCombine::add(h, p.y());
            }
            HashCombine::add(h, level->params()[i]);
        }
    }
    return h;
}

// A cheap identity from the mesh key and serial, without walking the samples as the chain hash
// does. drawStamps compares it for skinned or parented warps.
std::uint64_t CanvasRenderer::groupWarpIdentity() const {
    return (std::uint64_t(groupWarp.meshKey) * 1099511628211ULL) ^ groupWarp.serial;
}

// Returns true once the texture and layout match the current chain. False makes drawStamps use a
// path that warps on the CPU.
bool CanvasRenderer::ensureWarpSpineTexture() {
    if (!groupWarp.active || !groupWarpChainOnGpu())
        return false;
    const std::uint64_t hash = groupWarpChainHash();
    if (warpSpineTexture && warpSpineTexture->isCreated() && hash == warpSpineHash &&
        !warpSpineLayout.empty())
        return true;
    // Both are built locally, so the returns before the upload leave the previous layout and its
    // hash as a matching pair.
    std::vector<WarpSpineTexel> texels;
    std::vector<std::pair<int, int>> layout;
    int sourceSamples = 0;
    for (const GroupWarpData* level : warpChain(groupWarp)) {
        if (level->transformOnly) {
            // The empty entry keeps layout indices in step with chain levels, which
            // setGroupWarpUniforms relies on.
            layout.emplace_back(0, 0);
            continue;
        }
        const int n = int(spineSize(*level));
        if (n < 2 || level->sourceLength <= 1e-6)
            return false;
        sourceSamples += n;
        // Levels share one texture: if the first contributes 40 samples and the second 30, their
        // entries are (0, 40) and (40, 30).
        const int offset = int(texels.size());
        for (int i : warpSpineSampleIndices(n)) {
            const QPointF p = level->points()[std::size_t(i)];
            const QPointF t = level->tangents()[std::size_t(i)];
            const QPointF nrm = level->normals()[std::size_t(i)];
            texels.push_back({float(p.x()), float(p.y()), float(t.x()), float(t.y()),
                              float(nrm.x()), float(nrm.y()),
                              float(level->params()[std::size_t(i)]), 0.0f});
        }
        const int count = int(texels.size()) - offset;
        if (count < 2)
            return false;
        layout.emplace_back(offset, count);
    }
    // A chain made up only of transform-only levels ends here, as it has no samples to upload.
    if (texels.size() < 2)
        return false;
    if (!warpSpineTexture)
        warpSpineTexture = std::make_unique<QOpenGLTexture>(QOpenGLTexture::Target2D);
    if (!uploadWarpSpineTexture(warpSpineTexture.get(), texels.data(), int(texels.size())))
        return false;
    // Nearest filtering returns the samples as stored; linear filtering would mix neighbouring
    // values that do not belong together.
    warpSpineTexture->setMinMagFilters(QOpenGLTexture::Nearest, QOpenGLTexture::Nearest);
    warpSpineTexture->setWrapMode(QOpenGLTexture::ClampToEdge);
    warpSpineHash = hash;
    warpSpineSourceSamples = sourceSamples;
    warpSpineSampleCount = int(texels.size());
    warpSpineLayout = std::move(layout);
    return true;
}

// When the warp is off or has no layout, the default block is still sent, so that the program does
// not keep the warp of an earlier draw.
void CanvasRenderer::setGroupWarpUniforms(QOpenGLShaderProgram* program, bool enable) {
    GroupWarpUniforms block;
    if (enable && groupWarp.active && groupWarpChainOnGpu() && !warpSpineLayout.empty()) {
        block.active = 1;
        const std::vector<const GroupWarpData*> chain = warpChain(groupWarp);
        const int levels = std::min(int(chain.size()), maxGpuWarpLevels);
        for (int i = 0; i < levels; ++i) {
            const GroupWarpData& w = *chain[std::size_t(i)];
            GroupWarpLayer& layer = block.layers[std::size_t(i)];
            layer.affineOnly = w.transformOnly;
            // A transform-only level has no spine to follow, so its placement counts as present
            // even when hasPreTransform is not set.
            layer.hasPlacement = w.hasPreTransform || w.transformOnly;
            layer.placement = w.preTransform;
            if (std::size_t(i) < warpSpineLayout.size()) {
                layer.spineOffset = warpSpineLayout[std::size_t(i)].first;
                layer.spineCount = warpSpineLayout[std::size_t(i)].second;
            }
            layer.flipAcross = w.flipAcross ? 1 : 0;
            layer.flipAlong = w.reverseAlong ? 1 : 0;
            layer.sourceRoot = QVector2D(w.sourceOrigin);
            layer.sourceTangent = QVector2D(w.sourceAxis);
            layer.sourceNormal = QVector2D(w.sourceNormal);
            layer.sourceLength = float(w.sourceLength);
            layer.targetLength = float(w.spineLength);
            layer.crossFactor = float(w.acrossScale);
            layer.scale = float(w.uniformScale);
            layer.taperStart = float(w.taperStart);
            layer.taperMiddle = float(w.taperMiddle);
            layer.taperEnd = float(w.taperEnd);
            layer.startFraction = float(w.startOffset);
        }
        block.layerCount = levels;
        // The band comes from the current warp alone and applies to the whole block, not to each
        // layer.
        block.slabActive = groupWarp.bandActive ? 1 : 0;
        block.slabMin = groupWarp.bandStart;
        block.slabMax = groupWarp.bandEnd;
        block.spineSampleCount = warpSpineSampleCount;
    }
    ::setGroupWarpUniforms(program, block, 1);
}
