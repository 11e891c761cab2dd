// The GPU stamp renderer: dabs placed from anchors on the GPU, instanced
// billboards or CPU-expanded quads, with the layout cache behind them.
#include "canvas/Viewer.h"

#include "brushes/BrushCatalogue.h"

#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFunctions>
#include <QPainter>

#include <cmath>

namespace {

// Draws a stroke's dabs by the first of three ways the context supports: anchors expanded by the
// shader, instanced quads, or plain triangles. The last two need finished dabs, so drawStamps
// expands and warps them on the CPU first. A layout cache entry remembers what was prepared and is
// rebuilt when the stroke, path, brush or warp no longer matches. Drawing then happens in native
// painting, which is left open for the next call.
int tipIdOfBrush(int brushIndex) {
    return brushIndex == 105 ? 100 : brushIndex;
}

// A built mesh carries its own variant count, otherwise the brush's is used; either way at least
// 1.
int variantCountOf(const InkStrokeMesh& mesh, int brushIndex) {
    return mesh.built ? std::max(mesh.dabStyle.shapeVariantCount, 1)
                      : std::max(stampVariantCount(brushIndex), 1);
}

} // namespace

// Returns false when the stamps cannot be drawn this way, and true when they were drawn or there
// was nothing to draw, so an empty mesh does not count as a failure.
bool Viewer::drawStamps(QPainter& painter, const InkStrokeMesh& mesh, int brushIndex, int figureKey,
                        int segmentKey, bool warpFlag) {
    if (!canUseGL(painter))
        return false;
    if (mesh.vertices.empty() && mesh.dabs.empty())
        return true;
    QOpenGLTexture* tip = renderer.stampTipTexture(tipIdOfBrush(brushIndex));
    if (!tip)
        return false;
    const bool warp = warpFlag && renderer.groupWarp.active;
    // The spine texture matters only under a warp; without one it is not even requested.
    const bool spineReady = !warp || renderer.ensureWarpSpineTexture();

    StampPath path = StampPath::None;
    // Anchors come first because they need no CPU expansion, but the mesh must be built, have
    // dabs, and any warp must be one the GPU can follow.
    if ((!warp || renderer.groupWarpChainOnGpu()) && renderer.gpuAnchorPlacementAvailable &&
        renderer.stampAnchorProgram && renderer.stampAnchorProgram->isLinked() &&
        renderer.stampAnchorVao && renderer.stampAnchorVbo &&
        renderer.stampAnchorVbo->isCreated() && renderer.stampCornerVbo &&
        renderer.stampCornerVbo->isCreated() && mesh.built && !mesh.dabs.empty() && spineReady)
        path = StampPath::Anchors;
    else if (renderer.instancedStampsAvailable && renderer.stampProgram &&
             renderer.stampProgram->isLinked() && renderer.stampProgramInstanced &&
             renderer.stampCornerVbo && renderer.stampInstanceVbo &&
             renderer.stampInstanceVbo->isCreated() && renderer.stampVao)
        path = StampPath::Instanced;
    else if (renderer.stampProgram && renderer.stampProgram->isLinked() &&
             !renderer.stampProgramInstanced && renderer.stampLegacyVbo &&
             renderer.stampLegacyVbo->isCreated() && renderer.stampVao)
        path = StampPath::Legacy;
    else
        return false;

    // The CPU-prepared paths need finished dabs, carried through the warp here.
    thread_local InkStrokeMesh expanded;
    // Kept per thread so the buffers are reused between calls; source may point into them, so it
    // is good only for this call.
    thread_local InkStrokeMesh warped;
    const InkStrokeMesh* source = &mesh;
    if (path != StampPath::Anchors) {
        if (mesh.vertices.empty() && mesh.built && !mesh.dabs.empty()) {
            expanded.dabStyle = mesh.dabStyle;
            expanded.built = true;
            expanded.renderHash = mesh.renderHash;
            expanded.serial = mesh.serial;
            generateStampDabs(mesh.dabs, mesh.dabStyle, expanded.vertices);
            if (expanded.vertices.empty())
                return true;
            source = &expanded;
        }
        // The anchor path skips this step, as its shader gets the warp through uniforms. Here each
        // dab is mapped before upload, whether it came from the mesh or from the expansion above.
        if (warp) {
            warped.dabStyle = source->dabStyle;
            warped.built = source->built;
            warped.renderHash = source->renderHash;
            warped.serial = source->serial;
            warped.vertices.clear();
            for (const StampInstance& dab : source->vertices)
                warped.vertices.push_back(mapStampDabThroughWarp(renderer.groupWarp, dab));
            source = &warped;
        }
        if (source->vertices.empty())
            return true;
    }
    const bool anchors = path == StampPath::Anchors;
    // Taking the front is valid on both sides: the anchor path requires dabs, and empty vertices
    // have returned already.
    const QPointF first = anchors ? QPointF(mesh.dabs.front().x, mesh.dabs.front().y)
                                  : QPointF(source->vertices.front().x, source->vertices.front().y);

    StampLayoutEntry& entry =
        renderer
            .stampLayoutCache[RenderCacheKey::stampLayout(figureKey, segmentKey, warp, brushIndex)];
    entry.figureKey = figureKey;
    const int leafCount = mesh.built ? std::max(mesh.dabStyle.leafCount, 1) : 1;
    const bool deepWarp = renderer.groupWarp.skinned || renderer.groupWarp.parent;
    // A skinned or nested warp can move later dabs without moving the first, so its identity is
    // compared as well. Anchors are warped in the shader, and their layout does not depend on it.
    const std::uint64_t warpIdentity = !anchors && deepWarp ? renderer.groupWarpIdentity() : 0;
    // The first dab may shift by 0.001 in total over x and y: a move of 0.0004 on both axes sums
    // to 0.0008 and keeps the layout, 0.0006 on both sums to 0.0012 and rebuilds it.
    bool reuse = entry.prepared && entry.renderHash == source->renderHash &&
                 entry.serial == source->serial && entry.path == path &&
                 entry.brushIndex == brushIndex &&
                 std::abs(entry.firstPosition.x() - first.x()) +
                         std::abs(entry.firstPosition.y() - first.y()) <=
                     0.001;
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
        // Rounded down to a multiple of 32 bytes, so 100 would become 96. The upload runs even
        // when the entry is reused, because all entries share this one buffer.
        const int bytes = int(entry.anchors.size() * sizeof(Dab)) & ~31;
        if (bytes > 0) {
            renderer.stampAnchorVbo->bind();
            renderer.stampAnchorVbo->allocate(entry.anchors.data(), bytes);
            renderer.stampAnchorVbo->release();
        }
    } else {
        entry.brushIndex = brushIndex;
        if (path == StampPath::Instanced)
            renderer.uploadStampInstances(*source, entry, rebuild);
        else
            renderer.uploadStampQuads(*source, entry, rebuild);
    }
    // Written only after the upload calls, so the entry describes what they have just prepared.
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

    // The unit depends on the path: instances for the first two, vertices for the last. 40 anchors
    // with 3 leaves make 120 instances.
    const int count =
        anchors ? entry.anchorCount * entry.leafCount
                : (path == StampPath::Instanced ? entry.instanceCount : entry.vertexCount);
    if (count < 1)
        return true;

    QOpenGLContext* context = QOpenGLContext::currentContext();
    QOpenGLExtraFunctions* extra = context ? context->extraFunctions() : nullptr;
    // Instanced drawing needs the extra functions; the plain triangle path does not.
    if (path != StampPath::Legacy && !extra)
        return false;
    // The flag stays set on return, so following stamps skip this step; painter code has to call
    // endNativePaintingIfActive first.
    if (!renderer.nativePaintingActive) {
        painter.beginNativePainting();
        renderer.nativePaintingActive = true;
    }
    bindPainterTarget(painterTargetFramebuffer(painter), painter);
    QOpenGLFunctions* gl = context->functions();
    gl->glEnable(GL_BLEND);
    gl->glDisable(GL_DEPTH_TEST);
    tip->bind(0);
    gl->glActiveTexture(GL_TEXTURE0);
    // These factors expect colour already multiplied by its alpha.
    gl->glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

    QOpenGLShaderProgram& program = anchors ? *renderer.stampAnchorProgram : *renderer.stampProgram;
    program.bind();
    program.setUniformValue("uTipTex", 0);
    program.setUniformValue("uSceneToNdc", renderer.sceneToNdcMatrix(painter));
    if (anchors) {
        renderer.setGroupWarpUniforms(&program, warp);
        if (warp)
            renderer.warpSpineTexture->bind(1);
        renderer.setStampUniforms(mesh.dabStyle);
        renderer.stampAnchorVao->bind();
        // The divisor makes an anchor serve all its leaves: with 3 leaves, instances 0 to 2 read
        // anchor 0 and 3 to 5 read anchor 1. A name the linked program does not use has location
        // -1 and is skipped.
        for (const char* name : {"aAnchor0", "aAnchor1"})
            if (const int location = program.attributeLocation(name); location >= 0)
                extra->glVertexAttribDivisor(GLuint(location), GLuint(entry.leafCount));
        extra->glDrawArraysInstanced(GL_TRIANGLES, 0, 6, count);
        renderer.stampAnchorVao->release();
        if (warp)
            renderer.warpSpineTexture->release(1);
        // The spine used unit 1; the unbinding at the end of the method acts on the active unit,
        // which must be 0 again.
        gl->glActiveTexture(GL_TEXTURE0);
    } else if (path == StampPath::Instanced) {
        program.setUniformValue("uShapeVariantCount", variantCountOf(*source, brushIndex));
        renderer.stampVao->bind();
        extra->glDrawArraysInstanced(GL_TRIANGLES, 0, 6, count);
        renderer.stampVao->release();
    } else {
        renderer.stampVao->bind();
        renderer.stampLegacyVbo->bind();
        gl->glDrawArrays(GL_TRIANGLES, 0, count);
        renderer.stampLegacyVbo->release();
        renderer.stampVao->release();
    }
    program.release();
    tip->release(0);
    gl->glBindTexture(GL_TEXTURE_2D, 0);
    return true;
}
