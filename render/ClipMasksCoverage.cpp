// Mask passes: a clip host's chain drawn into a mask texture (with its
// per-sample coverage, kept by the renderer, when the target is
// multisampled), an image host's alpha as a mask, and the mask written as a
// stencil clip.
#include "render/ClipMasks.h"

#include "geometry/ImageSegmentPlacement.h"
#include "model/Image.h"
#include "render/CanvasRenderer.h"
#include "render/FrameRenderer.h"
#include "render/FrameSurface.h"
#include "render/GLPassSteps.h"
#include "render/RenderTargets.h"
#include "render/SegmentImageMesh.h"
#include "render/ShownImages.h"

#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFunctions>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Needs a current context, so each pass makes the surface current before it first calls this.
QOpenGLFunctions* glFunctions() {
    return QOpenGLContext::currentContext()->functions();
}

// Recreated only when missing or of another size; a multisampled target the
// driver refuses falls back to a single-sample one.
// Set once the driver refuses a multisampled clip target: single-sample ones
// are then kept rather than rebuilt on every mask.
bool multisampleRefused = false;

// The return value says whether the target can be drawn into. A rebuild replaces the framebuffer
// object, so texture ids and handles taken from the old one no longer count; read them after this
// call.
bool fitClipTarget(ClipMasks::FramebufferPtr& target, QSize size, int samples, bool depthStencil) {
    // High quality turned on or off at the same size needs the other kind.
    const bool samplesChanged =
        target && (target->format().samples() > 0) != (samples > 0 && !multisampleRefused);
    // Only multisampled against single-sample is compared, not the count, since a driver may grant
    // another number than asked: 8 asked and 4 granted still match. After a refusal a
    // single-sample target compares false with false and is kept.
    if (!target || target->size() != size || samplesChanged) {
        QOpenGLFramebufferObjectFormat format;
        format.setInternalTextureFormat(GL_RGBA8);
        format.setAttachment(depthStencil ? QOpenGLFramebufferObject::CombinedDepthStencil
                                          : QOpenGLFramebufferObject::NoAttachment);
        format.setSamples(samples);
        target = std::make_unique<QOpenGLFramebufferObject>(size, format);
        if (samples > 0 && !target->isValid()) {
            multisampleRefused = true;
            format.setSamples(0);
            target = std::make_unique<QOpenGLFramebufferObject>(size, format);
        }
    }
    return target->isValid();
}

} // namespace

// The nested form takes the nested targets and leaves the caller's native
// painting alone.
bool ClipMasks::clipMaskPass(QPainter& painter, Figure& figure, const Segment& host,
                             bool previewFlag, bool ignoreFillOnly, bool nested) {
    renderer.glSurface().makeCurrent();
    const PainterTarget target = renderer.painterTargets().painterTargetFramebuffer(painter);
    const double ratio = renderer.painterTargets().targetDevicePixelRatio(painter, target);
    // The masks take the size of the painter's framebuffer in device pixels, so one mask texel
    // lies on one target pixel. The nearest filtering used when masks are read depends on that.
    const QSize size(target.width, target.height);
    const int samples = renderer.exporting || renderer.highQualityEnabled() ? 8 : 0;

    FramebufferPtr& stencilTarget = nested ? nestedClipStencilFbo : clipStencilFbo;
    FramebufferPtr& maskTarget = nested ? nestedClipMaskFbo : clipMaskFbo;
    // Only the target the segments are drawn into is multisampled; the mask and scratch are read
    // as plain textures. Both forms can share the scratch: a nested pass started while a segment
    // is drawn has finished before the outer one clears and fills it. A failure here leaves the
    // earlier mask in force, with no native painting begun.
    if (!fitClipTarget(stencilTarget, size, samples, true) ||
        !fitClipTarget(maskTarget, size, 0, false) ||
        !fitClipTarget(clipScratchFbo, size, 0, false))
        return false;
    fitTargetPainter(clipMaskPaintDevice, clipMaskPainter, clipMaskPainterSize, size, ratio);
    if (!clipMaskPainter->isActive())
        return false;

    renderer.endNativePaintingIfActive(painter);
    if (!nested)
        painter.beginNativePainting();

    const GroupWarpData savedWarp = renderer.groupWarp;
    const bool savedNative = renderer.nativePaintingActive;
    const bool savedFillOnly = maskFillOnly;
    // The host comes first, then its ancestors. For a chain {5, 2}, segment 5 is resolved straight
    // into the mask and segment 2 into the scratch, which is then multiplied in. An empty chain
    // still masks by the host alone.
    std::vector<int> chain = clipChainIds(figure, host.id);
    if (chain.empty())
        chain.push_back(host.id);

    bool maskDrawn = false;
    // Coverage is all or nothing: after one failed accumulation it stays unusable for the rest of
    // the chain, because coverage lacking one ancestor would let content show outside that
    // ancestor. The mask texture is still built.
    bool coverageUsable = true;
    bool coverageStarted = false;
    // Mask segments collect no handles: whatever they add is dropped.
    {
        HandleListStash stash(renderer.frameRenderer->handleLists);
        // While this is set, a buildClipMask call made from drawing a mask segment goes to the
        // nested form and so does not overwrite the outer pass's mask target.
        covPass = true;
        renderer.nativePaintingActive = false;
        if (nested)
            buildingNestedCoverageMask = true;
        QOpenGLFunctions* gl = glFunctions();
        for (std::size_t i = 0; i < chain.size(); ++i) {
            // An id that is not in the figure is skipped. If it is the host itself, maskDrawn is
            // never set, since only index 0 sets it, and the pass ends with no mask.
            const int index = figure.segmentIndex(chain[i]);
            if (index < 0)
                continue;
            // A copy, so the segment stays valid whatever drawing it does to the figure's list.
            const Segment segment = figure.segments[std::size_t(index)];
            stencilTarget->bind();
            gl->glViewport(0, 0, size.width(), size.height());
            // Clears obey the scissor and the stencil write mask. With either left over from
            // earlier drawing, parts of the previous chain segment would stay and leak into this
            // one.
            gl->glDisable(GL_SCISSOR_TEST);
            gl->glClearColor(0, 0, 0, 0);
            gl->glClearStencil(0);
            gl->glStencilMask(0xFF);
            gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
            // ignoreFillOnly lifts the fill-only mode from the host alone; an ancestor with
            // clipMaskMode 1 still masks by its fill.
            const bool fillOnly =
                segment.clipMaskMode == 1 && !(ignoreFillOnly && segment.id == host.id);
            if (nested)
                nestedMaskSegmentPass = true;
            drawMaskSegment(figure, segment, previewFlag, fillOnly);
            nestedMaskSegmentPass = false;
            stencilTarget->release();

            QOpenGLFramebufferObject* resolved = i == 0 ? maskTarget.get() : clipScratchFbo.get();
            resolved->bind();
            gl->glClearColor(0, 0, 0, 0);
            gl->glClear(GL_COLOR_BUFFER_BIT);
            resolved->release();
            // Resolves the samples into one value per pixel, so an edge pixel with 4 of 8 samples
            // covered usually ends near half alpha. A multisampled blit needs equal sizes, which
            // the fitting above gives.
            QOpenGLFramebufferObject::blitFramebuffer(resolved, stencilTarget.get(),
                                                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
            if (i == 0) {
                maskDrawn = true;
            } else if (!intersectClipMask()) {
                maskDrawn = false;
                break;
            }
            // Must run before the next round clears the drawing target, which is where the
            // separate samples still exist. The last argument is true until a first accumulation
            // succeeds, so that one starts afresh and later ones add to it.
            if (coverageUsable) {
                if (renderer.accumulateCoverage(stencilTarget->handle(), size.width(),
                                                size.height(), !coverageStarted))
                    coverageStarted = true;
                else
                    coverageUsable = false;
            }
        }
        covPass = false;
        buildingNestedCoverageMask = false;
        // A nested pass runs in the middle of an outer segment and hands back the value it found;
        // the outer pass always leaves the flag off.
        maskFillOnly = nested ? savedFillOnly : false;
        renderer.groupWarp = savedWarp;
        renderer.nativePaintingActive = savedNative;
    }

    setClipMask(maskDrawn ? maskTarget->texture() : 0,
                maskDrawn && coverageUsable && coverageStarted);
    QOpenGLFunctions* gl = glFunctions();
    // Releasing a Qt framebuffer object binds the context's default framebuffer, not the one bound
    // before, so the painter's own target is bound again by hand.
    gl->glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    if (nested || renderer.exporting || dynamic_cast<QOpenGLPaintDevice*>(painter.device()))
        gl->glViewport(0, 0, size.width(), size.height());
    if (!nested)
        painter.endNativePainting();
    return maskActive;
}

bool ClipMasks::buildClipMask(QPainter& painter, Figure& figure, const Segment& host,
                              bool previewFlag, bool ignoreFillOnly) {
    if (covPass)
        return buildNestedClipMask(painter, figure, host, previewFlag, ignoreFillOnly);
    return clipMaskPass(painter, figure, host, previewFlag, ignoreFillOnly, false);
}

bool ClipMasks::buildNestedClipMask(QPainter& painter, Figure& figure, const Segment& host,
                                    bool previewFlag, bool ignoreFillOnly) {
    // Nesting stops at one level: the nested targets are already in use while a nested mask is
    // being built. A host whose id equals covRegion is refused too, so with covRegion 7 host 7
    // gets no nested mask; a negative covRegion matches nothing.
    if (buildingNestedCoverageMask || !clipMaskPainter || (covRegion >= 0 && covRegion == host.id))
        return false;
    return clipMaskPass(painter, figure, host, previewFlag, ignoreFillOnly, true);
}

// Multiplies the scratch into whichever mask is being built, nested or outer. When something it
// needs is missing it returns before touching any GL state, and the caller then drops the whole
// mask.
bool ClipMasks::intersectClipMask() {
    QOpenGLFramebufferObject* target =
        buildingNestedCoverageMask ? nestedClipMaskFbo.get() : clipMaskFbo.get();
    if (!target || !clipScratchFbo || !renderer.ensureScreenCopyProgram() || !renderer.quadVbo)
        return false;
    QOpenGLFunctions* gl = glFunctions();
    target->bind();
    gl->glViewport(0, 0, target->width(), target->height());
    gl->glDisable(GL_DEPTH_TEST);
    gl->glDisable(GL_STENCIL_TEST);
    // Without blending the quad would overwrite the mask. With it, mask alpha 0.8 under scratch
    // alpha 0.5 becomes 0.4, and a pixel empty in any chain member ends at 0.
    gl->glEnable(GL_BLEND);
    // Every channel of the mask times the scratch alpha.
    gl->glBlendFunc(GL_ZERO, GL_SRC_ALPHA);
    gl->glActiveTexture(GL_TEXTURE0);
    gl->glBindTexture(GL_TEXTURE_2D, clipScratchFbo->texture());
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    renderer.screenCopyProgram->bind();
    renderer.screenCopyProgram->setUniformValue("uSrc", 0);
    renderer.screenCopyProgram->setUniformValue(
        "uViewport", QVector2D(float(target->width()), float(target->height())));
    renderer.drawFullscreenQuad(renderer.screenCopyProgram.get());
    renderer.screenCopyProgram->release();
    gl->glBindTexture(GL_TEXTURE_2D, 0);
    // Puts back the premultiplied-alpha blend; the multiplying one would make the next segment's
    // drawing darken its target instead of painting it.
    gl->glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    target->release();
    return true;
}

// Turns the active mask into stencil values in the painter's own framebuffer, from the per-sample
// coverage if that works, otherwise from the mask texture. A false return leaves native painting
// closed and the recorded stencil clip unchanged.
bool ClipMasks::applyStencilClip(QPainter& painter, const QRectF& sceneRect, bool keepNative) {
    if (maskTexture == 0)
        return false;
    renderer.glSurface().makeCurrent();
    renderer.endNativePaintingIfActive(painter);
    painter.beginNativePainting();
    const PainterTarget target = renderer.painterTargets().painterTargetFramebuffer(painter);
    QOpenGLFunctions* gl = glFunctions();
    gl->glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    if (renderer.exporting || dynamic_cast<QOpenGLPaintDevice*>(painter.device()))
        gl->glViewport(0, 0, target.width, target.height);
    GLint viewport[4] = {0, 0, 0, 0};
    gl->glGetIntegerv(GL_VIEWPORT, viewport);
    QRect rect(viewport[0], viewport[1], viewport[2], viewport[3]);
    // The scene rectangle is mapped to device pixels, rounded outwards, widened by 2 and cut to
    // the viewport. Under an identity transform, 30 by 30 at (10.4, 20.2) becomes 35 by 35 at (8,
    // 18). An empty input or result keeps the whole viewport.
    if (!sceneRect.isEmpty()) {
        const QRect mapped = painter.deviceTransform()
                                 .mapRect(sceneRect)
                                 .toAlignedRect()
                                 .adjusted(-2, -2, 2, 2)
                                 .intersected(rect);
        if (!mapped.isEmpty())
            rect = mapped;
    }
    if (!renderer.stencilFromCoverage(rect, maskSerial)) {
        if (!renderer.ensureMaskThresholdProgram() || !renderer.quadVbo) {
            painter.endNativePainting();
            return false;
        }
        beginStencilOnlyPass(gl);
        gl->glClearStencil(0);
        gl->glStencilMask(0xFF);
        gl->glClear(GL_STENCIL_BUFFER_BIT);
        // Each fragment the program lets through writes 1 over the cleared 0, so the program alone
        // decides the shape.
        gl->glStencilFunc(GL_ALWAYS, 1, 0xFF);
        gl->glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
        gl->glActiveTexture(GL_TEXTURE0);
        gl->glBindTexture(GL_TEXTURE_2D, maskTexture);
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        renderer.maskThresholdProgram->bind();
        renderer.maskThresholdProgram->setUniformValue("uMask", 0);
        renderer.maskThresholdProgram->setUniformValue(
            "uViewport", QVector2D(float(target.width), float(target.height)));
        // The smallest non-zero value an 8-bit mask channel can hold, so the cut lies at the
        // faintest edge of the mask rather than halfway through it.
        renderer.maskThresholdProgram->setUniformValue("uThreshold", 1.0f / 255.0f);
        renderer.drawFullscreenQuad(renderer.maskThresholdProgram.get());
        renderer.maskThresholdProgram->release();
        gl->glBindTexture(GL_TEXTURE_2D, 0);
        gl->glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        gl->glDepthMask(GL_TRUE);
        gl->glDisable(GL_SCISSOR_TEST);
        restoreBlend(gl);
    }
    // Stencil values exist only in this framebuffer, so its id is kept to tell it from other
    // targets bound while the clip is on.
    stencilClipFbo = target.framebuffer;
    stencilClipActive = true;
    stencilClipRect = rect;
    applyStencilForTarget(target.framebuffer);
    // With keepNative the painter stays in native painting, and the flag lets a later
    // endNativePaintingIfActive close it.
    if (keepNative)
        renderer.nativePaintingActive = true;
    else
        painter.endNativePainting();
    return true;
}

QOpenGLTexture* ClipMasks::imageTexture(Image& image) {
    image.ensureEdgeBleed();
    // The cleared pixmap is used only when clearing is on and it could be made; otherwise the
    // plain one serves. The returned texture belongs to the cache and must not be deleted by the
    // caller.
    const QPixmap& pixmap =
        image.clearImage && image.ensureClearPixmap() ? image.clearedPixmap : image.pixmap;
    if (pixmap.isNull())
        return nullptr;
    // The alpha mask reads alpha only: the segment images' texture cache serves.
    return renderer.pixmapTextureCache.texture(pixmap).get();
}

// Draws the host picture's alpha as one textured quad into the outer mask target. Ancestors are
// not multiplied in. Every failure returns before setClipMask, so the earlier mask state stays.
bool ClipMasks::buildImageClipMask(QPainter& painter, Figure& figure, const Segment& host) {
    // The picture the segment shows at this frame, laid as the segment lays it.
    Image* image = shownSegmentImage(renderer.sceneHub(), renderer.frameView(),
                                     renderer.groupPasses.clipContext, figure, host);
    const QPixmap pixmap = image ? imageSegmentPixmap(*image) : QPixmap();
    QTransform placement;
    if (pixmap.isNull() || !imageSegmentPlacement(host, pixmap.size(), host.shape->start,
                                                  host.shape->end, host.thickness, placement))
        return false;
    QOpenGLTexture* texture = imageTexture(*image);
    if (!texture || !texture->isCreated())
        return false;
    const double w = pixmap.width();
    const double h = pixmap.height();
    // imageStart is a fraction of the picture, and the placement maps points measured from that
    // anchor. A 200 by 100 picture with imageStart (0.5, 0.5) has its anchor at (100, 50), so its
    // corners run from (-100, -50) to (100, 50) before mapping.
    const QPointF anchor(w * host.imageStart().x(), h * host.imageStart().y());
    const QPointF corners[4] = {placement.map(QPointF(-anchor.x(), -anchor.y())),
                                placement.map(QPointF(w - anchor.x(), -anchor.y())),
                                placement.map(QPointF(w - anchor.x(), h - anchor.y())),
                                placement.map(QPointF(-anchor.x(), h - anchor.y()))};

    // Checked before the painter is touched, so failing here leaves nothing to undo.
    if (!renderer.ensureAlphaToGrayProgram())
        return false;
    renderer.glSurface().makeCurrent();
    renderer.endNativePaintingIfActive(painter);
    painter.beginNativePainting();
    const PainterTarget target = renderer.painterTargets().painterTargetFramebuffer(painter);
    const QSize size(target.width, target.height);
    if (!fitClipTarget(clipMaskFbo, size, 0, false)) {
        painter.endNativePainting();
        return false;
    }
    QOpenGLFunctions* gl = glFunctions();
    clipMaskFbo->bind();
    gl->glViewport(0, 0, size.width(), size.height());
    gl->glDisable(GL_STENCIL_TEST);
    gl->glDisable(GL_DEPTH_TEST);
    gl->glDisable(GL_SCISSOR_TEST);
    // The quad must write its values unmixed, and the colour mask must be open because the clear
    // below obeys it.
    gl->glDisable(GL_BLEND);
    gl->glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl->glClearColor(0, 0, 0, 0);
    gl->glClear(GL_COLOR_BUFFER_BIT);

    QPointF ndc[4];
    for (int i = 0; i < 4; ++i)
        ndc[i] = CanvasRenderer::scenePointToNdc(painter, corners[i]);
    // Two triangles, corners 0-1-2 and 0-2-3, with x, y, u, v for each vertex: the 6 vertices the
    // draw call below counts.
    const float vertices[] = {
        float(ndc[0].x()), float(ndc[0].y()), 0, 0, float(ndc[1].x()), float(ndc[1].y()), 1, 0,
        float(ndc[2].x()), float(ndc[2].y()), 1, 1, float(ndc[0].x()), float(ndc[0].y()), 0, 0,
        float(ndc[2].x()), float(ndc[2].y()), 1, 1, float(ndc[3].x()), float(ndc[3].y()), 0, 1};
    if (!ensureTextureMeshBuffer(renderer)) {
        clipMaskFbo->release();
        gl->glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
        restoreBlend(gl);
        painter.endNativePainting();
        return false;
    }
    renderer.alphaMaskVao->bind();
    renderer.alphaMaskVbo->bind();
    renderer.alphaMaskVbo->allocate(vertices, int(sizeof(vertices)));
    QOpenGLShaderProgram& program = *renderer.alphaToGrayProgram;
    program.bind();
    program.setUniformValue("uTexture", 0);
    gl->glActiveTexture(GL_TEXTURE0);
    texture->bind();
    drawTextureMeshRuns(program, {{0, 6}});
    program.release();
    texture->release();
    renderer.alphaMaskVbo->release();
    renderer.alphaMaskVao->release();
    clipMaskFbo->release();

    // No per-sample coverage is made here, so false keeps coverage from an earlier chain from
    // being taken for this picture's.
    setClipMask(clipMaskFbo->texture(), false);
    gl->glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    gl->glViewport(0, 0, size.width(), size.height());
    restoreBlend(gl);
    painter.endNativePainting();
    return true;
}

void ClipMasks::releaseClipTargets() {
    // The painters end before their paint devices are destroyed, since a painter must not outlive
    // its device. Emptying the recorded sizes makes the next use build both again.
    endPainters({&clipMaskPainter, &softIsolatePainter});
    clipMaskPaintDevice.reset();
    softIsolatePaintDevice.reset();
    clipMaskPainterSize = QSize();
    softIsolateSize = QSize();
    for (FramebufferPtr* target : {&clipStencilFbo, &clipMaskFbo, &clipScratchFbo,
                                   &nestedClipStencilFbo, &nestedClipMaskFbo, &softIsolateFbo})
        target->reset();
    clipStack.clear();
    // The mask passes borrow maskTexture from a framebuffer deleted above, and GL may give the
    // same id to a new texture, so it must not outlast its owner.
    maskActive = false;
    maskTexture = 0;
    maskSerial = 0;
    stencilClipActive = false;
    stencilClipFbo = 0;
    softIsolateActive = false;
    renderer.releaseCoverageTargets();
}
