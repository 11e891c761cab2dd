// The GPU stamp renderer: dabs placed from anchors on the GPU, instanced
// billboards or CPU-expanded quads, with the layout cache behind them.
#include "render/CanvasRenderer.h"

#include "brushes/BrushCatalogue.h"
#include "brushes/BrushDefaults.h"

#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFunctions>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Draws a stroke's stamp dabs with OpenGL into the target behind a QPainter. drawStamps picks one
// of three paths: anchors expanded by the GPU, one instance record per dab, or six ready vertices
// per dab. The last two work from finished dabs, which it first generates and warps on the CPU
// where needed. The prepared arrays live in stampLayoutCache, while the vertex buffers are shared
// between entries, so data is rebuilt only on a mismatch but uploaded for each draw. The
// invalidation methods drop cached arrays for one figure or for all.
int variantCountOf(const InkStrokeMesh& mesh, int brushIndex) {
    return mesh.built ? std::max(mesh.dabStyle.shapeVariantCount, 1)
                      : std::max(stampVariantCount(brushIndex), 1);
}

} // namespace

// Sends the dab style to the anchor program. QOpenGLShaderProgram sets uniforms on the bound
// program, so drawStamps binds it before calling this.
void CanvasRenderer::setStampUniforms(const DabStyle& params) {
    if (!stampAnchorProgram)
        return;
    QOpenGLShaderProgram& p = *stampAnchorProgram;
    p.setUniformValue("uBrushIndex", params.brushIndex);
    p.setUniformValue("uFigId", params.figId);
    p.setUniformValue("uStampRngSeed", params.stampRngSeed);
    // A leaf count of 0 becomes 1, so an anchor yields at least one stamp.
    p.setUniformValue("uLeafCount", std::clamp(params.leafCount, 1, kMaxStampLeaves));
    p.setUniformValue("uCountPerStep", params.countPerStep);
    p.setUniformValue("uShapeVariantCount", params.shapeVariantCount);
    p.setUniformValue("uPaletteSize", params.paletteSize);
    p.setUniformValue("uHueSteps", params.hueSteps);
    p.setUniformValue("uLitSteps", params.litSteps);
    p.setUniformValue("uSatSteps", params.satSteps);
    p.setUniformValue("uOrientMode", params.orientMode);
    p.setUniformValue("uScatterSym", params.scatterSym);
    p.setUniformValue("uDoFlipX", params.doFlipX);
    p.setUniformValue("uDoFlipY", params.doFlipY);
    p.setUniformValue("uAngJitter", params.angJitter);
    p.setUniformValue("uAngOffset", params.angOffset);
    p.setUniformValue("uSclJitter", params.sclJitter);
    p.setUniformValue("uScatterAmt", params.scatterAmt);
    p.setUniformValue("uAlphaJitter", params.alphaJitter);
    p.setUniformValue("uAspectRatio", params.aspectRatio);
    p.setUniformValue("uEndFade", params.endFade);
    p.setUniformValue("uSizeMul", params.sizeMul);
    p.setUniformValue("uBaseColor", QVector4D(params.baseColor[0], params.baseColor[1],
                                              params.baseColor[2], params.baseColor[3]));
    // The tuple size of 1 passes the palette and leaf data as plain float arrays, so the counts
    // are numbers of floats, not of colours or leaves.
    p.setUniformValueArray("uPalette", params.palette.data(), int(params.palette.size()), 1);
    p.setUniformValueArray("uLeafData", params.leafData.data(), int(params.leafData.size()), 1);
}

// Packs each dab into 12 floats for the instanced path. Without rebuild, the array already held in
// the entry is uploaded as it is.
void CanvasRenderer::uploadStampInstances(const InkStrokeMesh& mesh, StampLayoutEntry& entry,
                                          bool rebuild) {
    if (rebuild) {
        constexpr float pi = 3.14159265358979f;
        entry.instances.clear();
        entry.instances.reserve(mesh.vertices.size() * 12);
        for (const StampInstance& dab : mesh.vertices) {
            const float half = dab.size * 0.5f;
            // The order and number of these floats must match the instance attributes, and the 12
            // appears again in the reserve above and the count below. Sizes go in as half extents
            // and the angle as negated radians: size 20 with scale 1 gives 10, and rotation 90
            // gives about -1.571.
            entry.instances.insert(entry.instances.end(),
                                   {float(dab.x), float(dab.y), half * dab.quadScaleX,
                                    half * dab.quadScaleY, -dab.rotation * pi / 180.0f,
                                    dab.flipX ? 1.0f : 0.0f, dab.flipY ? 1.0f : 0.0f,
                                    float(dab.variant), dab.red, dab.green, dab.blue, dab.alpha});
        }
    }
    // The upload happens even when nothing was rebuilt, because the buffer is shared and may still
    // hold the dabs of another entry.
    stampInstanceVbo->bind();
    stampInstanceVbo->allocate(entry.instances.data(), int(entry.instances.size() * sizeof(float)));
    stampInstanceVbo->release();
    entry.instanceCount = int(entry.instances.size() / 12);
}

// Does on the CPU what the instanced path leaves to the shader: turns, flips and picks the variant
// for each corner, writing 6 vertices of 8 floats, or 48 floats per dab.
void CanvasRenderer::uploadStampQuads(const InkStrokeMesh& mesh, StampLayoutEntry& entry,
                                      bool rebuild) {
    if (rebuild) {
        // Each row is a corner's x and y sign followed by its texture coordinates. The two
        // triangles wind in opposite directions, so face culling would drop one half of the quad.
        static constexpr float corners[6][4] = {{-1, -1, 0, 0}, {1, -1, 1, 0}, {1, 1, 1, 1},
                                                {-1, -1, 0, 0}, {-1, 1, 0, 1}, {1, 1, 1, 1}};
        const int variants = mesh.built ? std::max(mesh.dabStyle.shapeVariantCount, 1)
                                        : std::max(stampVariantCount(entry.brushIndex), 1);
        entry.quadVertices.clear();
        entry.quadVertices.reserve(mesh.vertices.size() * 48);
        for (const StampInstance& dab : mesh.vertices) {
            const double a = -dab.rotation * M_PI / 180.0;
            const double ca = std::cos(a);
            const double sa = std::sin(a);
            const double hx = dab.size * 0.5 * dab.quadScaleX;
            const double hy = dab.size * 0.5 * dab.quadScaleY;
            for (const auto& corner : corners) {
                // The flip comes before the variant step, so a mirrored dab stays inside its own
                // cell of the tip strip. With 4 variants, variant 1 covers 0.25 to 0.5, and a
                // flipped left corner goes from 0 to 1 and then to 0.5.
                float u = dab.flipX ? 1.0f - corner[2] : corner[2];
                const float w = dab.flipY ? 1.0f - corner[3] : corner[3];
                if (variants > 1)
                    u = (float(dab.variant) + u) / float(variants);
                const double cx = corner[0];
                const double cy = corner[1];
                // Rotates the scaled corner about the dab centre. For a dab at (100, 50), size 20,
                // scales 1 and rotation 90, the cosine is 0 and the sine -1, so corner (1, -1)
                // lands at (90, 40).
                entry.quadVertices.insert(entry.quadVertices.end(),
                                          {float(dab.x + hx * cx * ca - hy * cy * sa),
                                           float(dab.y + hy * cy * ca + hx * cx * sa), u, w,
                                           dab.red, dab.green, dab.blue, dab.alpha});
            }
        }
    }
    stampLegacyVbo->bind();
    stampLegacyVbo->allocate(entry.quadVertices.data(),
                             int(entry.quadVertices.size() * sizeof(float)));
    stampLegacyVbo->release();
    entry.vertexCount = int(entry.quadVertices.size() / 8);
}

void CanvasRenderer::clearStampCache() {
    stampLayoutCache.clear();
}

// Scans the whole cache, since one figure can own several entries that differ by segment, warp or
// brush.
void CanvasRenderer::invalidateStampCache(int figureKey) {
    std::erase_if(stampLayoutCache,
                  [figureKey](const auto& item) { return item.second.figureKey == figureKey; });
}

// Returns false when this renderer could not draw the stamps, in which case nothing has been
// drawn, and true when the call is dealt with, including when there was nothing to draw.
bool CanvasRenderer::drawStamps(QPainter& painter, const InkStrokeMesh& mesh, int brushIndex,
                                int figureKey, int segmentKey, bool warpFlag) {
    if (!targets.canUseGL(painter))
        return false;
    if (mesh.vertices.empty() && mesh.dabs.empty())
        return true;
    QOpenGLTexture* tip = stampTipTexture(stampTipSourceId(brushIndex));
    if (!tip)
        return false;
    const bool warp = warpFlag && groupWarp.active;
    // Prepared before the path is chosen, because the anchor path reads the spine in its shader. A
    // failure here only rules out that path; the other two warp the dabs on the CPU.
    const bool spineReady = !warp || ensureWarpSpineTexture();

    StampPath path = StampPath::None;
    // The anchor path needs a built mesh with anchors and, under a warp, a chain the GPU can
    // follow. The other two share stampProgram, and stampProgramInstanced tells which of them it
    // fits, so they exclude each other.
    if ((!warp || groupWarpChainOnGpu()) && gpuAnchorPlacementAvailable && stampAnchorProgram &&
        stampAnchorProgram->isLinked() && stampAnchorVao && stampAnchorVbo &&
        stampAnchorVbo->isCreated() && stampCornerVbo && stampCornerVbo->isCreated() &&
        mesh.built && !mesh.dabs.empty() && spineReady)
        path = StampPath::Anchors;
    else if (instancedStampsAvailable && stampProgram && stampProgram->isLinked() &&
             stampProgramInstanced && stampCornerVbo && stampInstanceVbo &&
             stampInstanceVbo->isCreated() && stampVao)
        path = StampPath::Instanced;
    else if (stampProgram && stampProgram->isLinked() && !stampProgramInstanced && stampLegacyVbo &&
             stampLegacyVbo->isCreated() && stampVao)
        path = StampPath::Legacy;
    else
        return false;

    // The CPU-prepared paths need finished dabs, carried through the warp here.
    thread_local InkStrokeMesh expanded;
    // Kept per thread so that the vectors can reuse their capacity between strokes. Their contents
    // are overwritten by later calls, so source must not be kept beyond this one.
    thread_local InkStrokeMesh warped;
    const InkStrokeMesh* source = &mesh;
    if (path != StampPath::Anchors) {
        if (mesh.vertices.empty() && mesh.built && !mesh.dabs.empty()) {
            expanded.dabStyle = mesh.dabStyle;
            expanded.built = true;
            // The hash and serial travel with the derived mesh because the cache test below reads
            // them from source, not from the mesh passed in.
            expanded.renderHash = mesh.renderHash;
            expanded.serial = mesh.serial;
            generateStampDabs(mesh.dabs, mesh.dabStyle, expanded.vertices);
            if (expanded.vertices.empty())
                return true;
            source = &expanded;
        }
        if (warp) {
            warped.dabStyle = source->dabStyle;
            warped.built = source->built;
            warped.renderHash = source->renderHash;
            warped.serial = source->serial;
            warped.vertices.clear();
            for (const StampInstance& dab : source->vertices)
                warped.vertices.push_back(mapStampDabThroughWarp(groupWarp, dab));
            source = &warped;
        }
        if (source->vertices.empty())
            return true;
    }
    const bool anchors = path == StampPath::Anchors;
    const QPointF first = anchors ? QPointF(mesh.dabs.front().x, mesh.dabs.front().y)
                                  : QPointF(source->vertices.front().x, source->vertices.front().y);

    // The subscript creates the entry on first use. The figure key is stored in it as well,
    // because invalidateStampCache searches by that field.
    StampLayoutEntry& entry =
        stampLayoutCache[RenderCacheKey::stampLayout(figureKey, segmentKey, warp, brushIndex)];
    entry.figureKey = figureKey;
    const int leafCount = mesh.built ? std::max(mesh.dabStyle.leafCount, 1) : 1;
    const bool deepWarp = groupWarp.skinned || groupWarp.parent;
    // Only the CPU paths bake the warp into cached vertices, so only they need its identity, and
    // it is compared just for skinned or parented warps. The anchor path gets the warp through
    // uniforms on each draw.
    const std::uint64_t warpIdentity = !anchors && deepWarp ? groupWarpIdentity() : 0;
    // The first position is compared by the sum of its x and y differences: a shift of 0.0004 in
    // both gives 0.0008 and still reuses the entry, while 0.0006 in both gives 0.0012 and rebuilds
    // it.
    bool reuse = entry.prepared && entry.renderHash == source->renderHash &&
                 entry.serial == source->serial && entry.path == path &&
                 entry.brushIndex == brushIndex &&
                 std::abs(entry.firstPosition.x() - first.x()) +
                         std::abs(entry.firstPosition.y() - first.y()) <=
                     0.001;
    // Only three style fields are compared here besides the leaf count, as the uniforms are set
    // from the mesh's current style on each draw rather than from the cached copy.
    if (anchors)
        reuse = reuse && entry.anchorCount == int(mesh.dabs.size()) &&
                entry.leafCount == leafCount && mesh.built && entry.anchorsMode &&
                entry.params.brushIndex == mesh.dabStyle.brushIndex &&
                entry.params.figId == mesh.dabStyle.figId &&
                entry.params.stampRngSeed == mesh.dabStyle.stampRngSeed;
    else
        reuse = reuse && entry.dabCount == int(source->vertices.size()) &&
                (!deepWarp || entry.warpIdentity == warpIdentity);
    const bool rebuild = !reuse;

    if (anchors) {
        if (rebuild) {
            entry.anchors = mesh.dabs;
            entry.params = mesh.dabStyle;
            entry.anchorsMode = mesh.built;
        }
        // The mask rounds the byte count down to a multiple of 32: 100 would become 96.
        const int bytes = int(entry.anchors.size() * sizeof(Dab)) & ~31;
        if (bytes > 0) {
            stampAnchorVbo->bind();
            stampAnchorVbo->allocate(entry.anchors.data(), bytes);
            stampAnchorVbo->release();
        }
    } else {
        // Must be set before the upload, since uploadStampQuads reads the variant count through
        // entry.brushIndex when the mesh is not built.
        entry.brushIndex = brushIndex;
        if (path == StampPath::Instanced)
            uploadStampInstances(*source, entry, rebuild);
        else
            uploadStampQuads(*source, entry, rebuild);
    }
    if (rebuild) {
        entry.prepared = true;
        entry.path = path;
        entry.anchorCount = int(mesh.dabs.size());
        entry.leafCount = leafCount;
        entry.brushIndex = brushIndex;
        entry.dabCount = int(source->vertices.size());
        entry.firstPosition = first;
        entry.renderHash = source->renderHash;
        entry.serial = source->serial;
        entry.warpIdentity = warpIdentity;
    }

    // The anchor path counts one instance per leaf, so 10 anchors with 3 leaves give 30. The
    // instanced path counts dabs and the legacy path counts vertices.
    const int count =
        anchors ? entry.anchorCount * entry.leafCount
                : (path == StampPath::Instanced ? entry.instanceCount : entry.vertexCount);
    if (count < 1)
        return true;

    QOpenGLContext* context = QOpenGLContext::currentContext();
    QOpenGLExtraFunctions* extra = context ? context->extraFunctions() : nullptr;
    if (path != StampPath::Legacy && !extra)
        return false;
    // Native painting is begun once and left open on return, with the flag telling later draws not
    // to begin it again.
    if (!nativePaintingActive) {
        painter.beginNativePainting();
        nativePaintingActive = true;
    }
    targets.bindPainterTarget(targets.painterTargetFramebuffer(painter), painter);
    QOpenGLFunctions* gl = context->functions();
    gl->glEnable(GL_BLEND);
    gl->glDisable(GL_DEPTH_TEST);
    tip->bind(0);
    gl->glActiveTexture(GL_TEXTURE0);
    // Source colour is added at full weight because the tip textures are premultiplied; weighting
    // by alpha again would darken soft edges.
    gl->glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

    QOpenGLShaderProgram& program = anchors ? *stampAnchorProgram : *stampProgram;
    program.bind();
    program.setUniformValue("uTipTex", 0);
    program.setUniformValue("uSceneToNdc", sceneToNdcMatrix(painter));
    if (anchors) {
        setGroupWarpUniforms(&program, warp);
        if (warp)
            warpSpineTexture->bind(1);
        setStampUniforms(mesh.dabStyle);
        stampAnchorVao->bind();
        // A divisor equal to the leaf count keeps the same anchor for that many instances: with 3
        // leaves, instance 7 reads anchor 2. It is set on each draw because the leaf count varies
        // between styles. A negative location means the linked program has no such active
        // attribute.
        for (const char* name : {"aAnchor0", "aAnchor1"})
            if (const int location = program.attributeLocation(name); location >= 0)
                extra->glVertexAttribDivisor(GLuint(location), GLuint(entry.leafCount));
        extra->glDrawArraysInstanced(GL_TRIANGLES, 0, 6, count);
        stampAnchorVao->release();
        if (warp)
            warpSpineTexture->release(1);
        // Binding and releasing on unit 1 leaves that unit active, so unit 0 is selected again for
        // the calls that follow.
        gl->glActiveTexture(GL_TEXTURE0);
    } else if (path == StampPath::Instanced) {
        // The instanced shader picks the variant cell itself, whereas the legacy vertices already
        // carry it in their texture coordinates.
        program.setUniformValue("uShapeVariantCount", variantCountOf(*source, brushIndex));
        stampVao->bind();
        extra->glDrawArraysInstanced(GL_TRIANGLES, 0, 6, count);
        stampVao->release();
    } else {
        stampVao->bind();
        stampLegacyVbo->bind();
        gl->glDrawArrays(GL_TRIANGLES, 0, count);
        stampLegacyVbo->release();
        stampVao->release();
    }
    program.release();
    tip->release(0);
    gl->glBindTexture(GL_TEXTURE_2D, 0);
    return true;
}
