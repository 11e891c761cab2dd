/*
 * Limits a segment's drawing to the shape of its host. beginClip finds the host, has a coverage
 * mask built and picks how the content is cut: by path on a raster painter, otherwise by group
 * composite, soft isolation or stencil. The mask in force before is pushed on clipStack, and
 * endClip composites isolated content, pops that mask, clears the stencil and restores the
 * painter. Each beginClip that returns true therefore needs one endClip on the same painter,
 * innermost first; one that returns false needs none. The mask, coverage and isolation flags are
 * shared by all these steps, so passes that change them put them back.
 */
#include "render/ClipMasks.h"

#include "model/FigureClipOrder.h"
#include "render/CanvasDrawing.h"
#include "render/CanvasRenderer.h"
#include "render/FrameRenderer.h"
#include "render/FrameSurface.h"
#include "render/RenderTargets.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPainter>

#include <algorithm>
#include <limits>

namespace {

// Needs a current context; callers make one current or run inside a pass that has one.
QOpenGLFunctions* glFunctions() {
    return QOpenGLContext::currentContext()->functions();
}

} // namespace

ClipMasks::ClipMasks(CanvasRenderer& renderer, CanvasDrawing& canvas)
    : renderer(renderer)
    , canvas(canvas) {}

FigurePass& ClipMasks::figures() const {
    return renderer.frameRenderer->figurePass;
}

void ClipMasks::fitTargetPainter(std::unique_ptr<QOpenGLPaintDevice>& device,
                                 std::unique_ptr<QPainter>& painter, QSize& madeSize, QSize size,
                                 double ratio) {
    if (painter && madeSize == size)
        return;
    // A QPainter refers to its device, so the old painter is ended and destroyed before the device
    // under it is replaced.
    endPainters({&painter});
    device = std::make_unique<QOpenGLPaintDevice>(size);
    device->setDevicePixelRatio(ratio);
    painter = std::make_unique<QPainter>(device.get());
    painter->setRenderHint(QPainter::Antialiasing);
    madeSize = size;
}

// Texture 0 means no mask and resets the serial to 0. Any other texture gets a new serial, even if
// its id is the same as before, so coverage tied to the earlier contents no longer matches.
void ClipMasks::setClipMask(GLuint texture, bool coverageBelongs) {
    if (texture == 0) {
        maskActive = false;
        maskTexture = 0;
        maskSerial = 0;
        renderer.coverageValid = false;
        renderer.coverageSerial = 0;
        return;
    }
    maskActive = true;
    maskTexture = texture;
    // A serial that would wrap to 0 (or below) starts again at 1.
    maskSerial =
        maskSerial >= std::numeric_limits<int>::max() || maskSerial < 0 ? 1 : maskSerial + 1;
    renderer.coverageValid = coverageBelongs;
    // Coverage that belongs to this mask carries the mask's serial; otherwise 0, which an active
    // mask never has.
    renderer.coverageSerial = coverageBelongs ? maskSerial : 0;
}

// Lists the host and then the ancestors that clip their children, innermost first. With host 5
// under 3 under 1, where only 1 clips its children, the result is 5, 1. The host is included
// whatever its own flag says, a negative id gives an empty chain, and eight links are the limit.
std::vector<int> ClipMasks::clipChainIds(const Figure& figure, int hostId) {
    std::vector<int> chain;
    if (hostId < 0)
        return chain;
    chain.push_back(hostId);
    while (chain.size() < 8) {
        const int index = figure.segmentIndex(chain.back());
        if (index < 0)
            break;
        // The first clips-children ancestor above the last link.
        int next = -1;
        int parentId = figure.segments[std::size_t(index)].parent;
        // The step count ends the climb even if the parent links form a loop.
        for (std::size_t steps = 0; parentId != -1 && steps <= figure.segments.size(); ++steps) {
            const int parentIndex = figure.segmentIndex(parentId);
            if (parentIndex < 0)
                break;
            const Segment& parent = figure.segments[std::size_t(parentIndex)];
            if (parent.clipsChildren) {
                next = parent.id;
                break;
            }
            parentId = parent.parent;
        }
        // An ancestor already in the chain ends it, so looping parents cannot add the same link
        // twice.
        if (next == -1 || std::find(chain.begin(), chain.end(), next) != chain.end())
            break;
        chain.push_back(next);
    }
    return chain;
}

// Draws one segment into the mask under construction. covRegion names that segment while it draws,
// which lets beginClip recognise a cutter whose host is the mask itself. The previous pass state
// is saved first because these calls can nest.
void ClipMasks::drawMaskSegment(Figure& figure, const Segment& segment, bool previewFlag,
                                bool fillOnly) {
    const bool savedFillOnlyHostPass = fillOnlyHostPass;
    const int savedCovRegion = covRegion;
    const bool savedAllowNested = allowNested;
    fillOnlyHostPass = false;
    covRegion = segment.id;
    // Cutters inside the segment are allowed only for one with a segGroupId, and not while a
    // nested mask is already being built, so the nesting ends there.
    allowNested = !buildingNestedCoverageMask && segment.segGroupId != -1;
    maskFillOnly = fillOnly;
    if (clipMaskPainter) {
        clipMaskPainter->resetTransform();
        figures().drawFigure(*clipMaskPainter, figure, false, false, false, previewFlag,
                             segment.id);
        renderer.endNativePaintingIfActive(*clipMaskPainter);
        clipMaskPainter->resetTransform();
    }
    maskFillOnly = false;
    fillOnlyHostPass = savedFillOnlyHostPass;
    covRegion = savedCovRegion;
    allowNested = savedAllowNested;
}

// Prepares an empty transparent target of the painter's size, into which drawSoftIsolatedSegment
// draws and which endClip composites. On false softIsolateActive is left as it was, and beginClip
// tries the stencil or gives up.
bool ClipMasks::beginSoftIsolate(QPainter& painter) {
    const QPaintDevice* device = painter.device();
    if (!renderer.exporting && device && device->devType() == QInternal::Pixmap)
        return false;
    renderer.glSurface().makeCurrent();
    // The composite program may not exist before the first GL set-up, so that is tried once before
    // refusing.
    if (!renderer.textureCompositeProgram)
        canvas.initGL();
    if (!renderer.textureCompositeProgram)
        return false;
    renderer.endNativePaintingIfActive(painter);
    // Looked up before another framebuffer is bound, because the same target has to be bound again
    // after the clear.
    const PainterTarget target = renderer.painterTargets().painterTargetFramebuffer(painter);
    const double ratio = renderer.painterTargets().targetDevicePixelRatio(painter, target);
    const QSize size(target.width, target.height);

    if (!softIsolateFbo || softIsolateFbo->size() != size) {
        QOpenGLFramebufferObjectFormat format;
        format.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
        format.setInternalTextureFormat(GL_RGBA8);
        format.setSamples(0);
        softIsolateFbo = std::make_unique<QOpenGLFramebufferObject>(size, format);
    }
    fitTargetPainter(softIsolatePaintDevice, softIsolatePainter, softIsolateSize, size, ratio);
    if (!softIsolateFbo->isValid() || !softIsolatePainter->isActive())
        return false;

    painter.beginNativePainting();
    QOpenGLFunctions* gl = glFunctions();
    softIsolateFbo->bind();
    gl->glViewport(0, 0, size.width(), size.height());
    // glClear obeys the scissor and the write masks. Left as the painter had them, they could keep
    // old pixels or stencil values from being cleared.
    gl->glDisable(GL_SCISSOR_TEST);
    gl->glDisable(GL_STENCIL_TEST);
    gl->glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl->glClearColor(0, 0, 0, 0);
    gl->glClearStencil(0);
    gl->glStencilMask(0xFF);
    gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    softIsolateFbo->release();
    renderer.painterTargets().bindPainterTarget(target, painter);
    painter.endNativePainting();
    softIsolatePainter->resetTransform();
    softIsolateActive = true;
    return true;
}

bool ClipMasks::beginClip(QPainter& painter, Figure& figure, const Segment& segment,
                          bool previewFlag) {
    if (!segment.clipToParent || (segment.parent == -1 && segment.clipTargetId == -1))
        return false;
    lastClipFailure = inClipChildContentPass       ? "inClipChildContentPass"
                      : buildingNestedCoverageMask ? "buildingNestedCoverageMask"
                      : covPass && !allowNested    ? "coveragePass_nestedCuttersOff"
                                                   : nullptr;
    if (lastClipFailure)
        return false;

    // Building a mask overwrites these members, so they are copied first, both for fail and for
    // the entry pushed on clipStack.
    const ClipMaskState saved{maskActive, maskTexture, maskSerial};
    const auto fail = [&](const char* why) {
        lastClipFailure = why;
        maskActive = saved.maskActive;
        maskTexture = saved.maskTexture;
        maskSerial = saved.maskSerial;
        return false;
    };

    int hostIndex = clipParentIndex(figure, segment);
    if (hostIndex < 0)
        return fail("noParentPos");
    // A cutter inside the segment being drawn into the outer mask is clipped
    // by its own parent, not by the mask being built.
    if (covPass && allowNested && covRegion >= 0 &&
        figure.segments[std::size_t(hostIndex)].id == covRegion) {
        // If the parent is missing or is the region itself, no other host is left and the clip is
        // refused.
        hostIndex = segment.parent == -1 ? -1 : figure.segmentIndex(segment.parent);
        if (hostIndex < 0 || figure.segments[std::size_t(hostIndex)].id == covRegion)
            return fail("parentIsCoverageRegionBeingPainted");
    }
    // The host is copied: drawing the mask may touch the figure's segments.
    const Segment host = figure.segments[std::size_t(hostIndex)];
    if (!renderer.painterTargets().canUseGL(painter)) {
        // A raster painter clips to the outlines of the host's chain.
        painter.save();
        // Each outline is intersected with the clip so far, so the content stays inside every
        // link. The mask members are untouched here, and the pushed entry only keeps endClip's pop
        // in step.
        for (int id : clipChainIds(figure, host.id)) {
            const int index = figure.segmentIndex(id);
            if (index < 0)
                continue;
            const SegmentShape& shape = figure.segments[std::size_t(index)].shape;
            painter.setClipPath(shape.needsPlacement() ? shape.placement().map(shape.path)
                                                       : shape.path,
                                Qt::IntersectClip);
        }
        clipStack.push_back(saved);
        return true;
    }
    const bool hostShowsImage = host.imageGroupId != -1;
    const bool hasInk = !segment.drawingStrokes.empty();
    // An image host allows soft isolation for any segment. Under other hosts a segment with
    // strokes goes to the stencil, except for a nested cutter in a coverage pass.
    const bool softAllowed =
        hostShowsImage || (segment.segGroupId == -1 && (!hasInk || (covPass && allowNested)));

    bool built = false;
    // With an outer mask in force, the new one is built as a coverage pass. The flag was false on
    // entry, so it simply goes back to false.
    if (saved.maskActive && !covPass) {
        covPass = true;
        built = buildClipMask(painter, figure, host, previewFlag, segment.ignoreFillOnly);
        covPass = false;
        if (!built) {
            maskActive = saved.maskActive;
            maskTexture = saved.maskTexture;
            maskSerial = saved.maskSerial;
        }
    } else {
        built = buildClipMask(painter, figure, host, previewFlag, segment.ignoreFillOnly);
    }
    if (!built && (!hostShowsImage || !buildImageClipMask(painter, figure, host)))
        return fail("noCoverage");
    // A build that reports success but leaves no active mask also counts as no coverage.
    if (!maskActive)
        return fail("noCoverage");

    bool painterSaved = false;
    if (segment.segGroupId != -1) {
        // The clip's content goes through groupFbo; its composite applies the mask.
    } else if (softAllowed && beginSoftIsolate(painter)) {
    } else if (!hasInk) {
        // The stencil is a fallback for strokes only, so a segment without them cannot be clipped
        // once isolation is ruled out.
        return fail("softIsolateFailed_notInk");
    } else {
        // Saved before the stencil is set up, so that a failure can undo it with restore.
        // painterSaved then prevents a second save, which endClip's single restore would leave
        // open.
        painter.save();
        painterSaved = true;
        if (!applyStencilClip(painter, QRectF(), true)) {
            painter.restore();
            return fail("stencilFailed");
        }
    }
    clipStack.push_back(saved);
    if (!painterSaved)
        painter.save();
    return true;
}

// The order matters: isolated content is composited while this scope's mask is still in force,
// then the outer mask returns, and the painter's own state is restored last.
void ClipMasks::endClip(QPainter& painter) {
    if (softIsolateActive) {
        if (softIsolateFbo && softIsolatePainter) {
            renderer.glSurface().makeCurrent();
            softIsolatePainter->resetTransform();
            renderer.endNativePaintingIfActive(painter);
            renderer.painterTargets().drawSourceTexture(painter, softIsolateFbo->texture(), 1.0f,
                                                        QSize());
        }
        softIsolateActive = false;
    }
    // Copied because the members are reset before the clear below, which still needs the
    // framebuffer and rectangle.
    const bool stencilTaken = stencilClipActive;
    const GLuint stencilFramebuffer = stencilClipFbo;
    const QRect stencilRect = stencilClipRect;
    stencilClipActive = false;
    stencilClipFbo = 0;

    if (clipStack.empty()) {
        maskActive = false;
        maskTexture = 0;
        maskSerial = 0;
    } else {
        maskActive = clipStack.back().maskActive;
        maskTexture = clipStack.back().maskTexture;
        maskSerial = clipStack.back().maskSerial;
        clipStack.pop_back();
    }

    if (QOpenGLContext::currentContext() || renderer.glSurface().context()) {
        renderer.glSurface().makeCurrent();
        renderer.endNativePaintingIfActive(painter);
        if (stencilTaken) {
            painter.beginNativePainting();
            QOpenGLFunctions* gl = glFunctions();
            gl->glBindFramebuffer(GL_FRAMEBUFFER, stencilFramebuffer);
            GLint viewport[4] = {0, 0, 0, 0};
            gl->glGetIntegerv(GL_VIEWPORT, viewport);
            // GL counts rows from the bottom, the rectangle from the top: in a viewport at 0 with
            // height 600, a rectangle at y 50 with height 100 starts at 450. An empty rectangle
            // sets no scissor.
            if (!stencilRect.isEmpty()) {
                gl->glEnable(GL_SCISSOR_TEST);
                gl->glScissor(stencilRect.x(),
                              viewport[1] + viewport[3] - stencilRect.y() - stencilRect.height(),
                              stencilRect.width(), stencilRect.height());
            }
            gl->glClearStencil(0);
            gl->glStencilMask(0xFF);
            gl->glClear(GL_STENCIL_BUFFER_BIT);
            gl->glDisable(GL_SCISSOR_TEST);
            gl->glDisable(GL_STENCIL_TEST);
            painter.endNativePainting();
        }
    }
    painter.restore();
}

// Needs a beginSoftIsolate that succeeded. The segment is drawn unmasked into the isolation
// target, and the painter's own target gets it when endClip composites.
void ClipMasks::drawSoftIsolatedSegment(QPainter& painter, Figure& figure, const Segment& segment,
                                        bool tintPass, bool outlinePass, bool previewFlag) {
    // While this is set beginClip refuses at once, so the segment being drawn does not open its
    // own clip again.
    inClipChildContentPass = true;
    const bool savedMask = maskActive;
    maskActive = false;
    renderer.endNativePaintingIfActive(painter);
    painter.beginNativePainting();
    QOpenGLFunctions* gl = glFunctions();
    softIsolateFbo->bind();
    gl->glViewport(0, 0, softIsolateFbo->width(), softIsolateFbo->height());
    softIsolatePainter->resetTransform();
    figures().drawFigure(*softIsolatePainter, figure, tintPass, false, outlinePass, previewFlag,
                         segment.id);
    renderer.endNativePaintingIfActive(*softIsolatePainter);
    softIsolatePainter->resetTransform();
    softIsolateFbo->release();
    // Releasing the framebuffer binds the context's default one, which need not be the painter's,
    // so the painter's target is bound explicitly.
    renderer.painterTargets().bindPainterTarget(
        renderer.painterTargets().painterTargetFramebuffer(painter), painter);
    painter.endNativePainting();
    maskActive = savedMask;
    inClipChildContentPass = false;
}

// Stencil values belong to the framebuffer they were drawn in, so the test is requested only for
// that one and turned down for any other target.
void ClipMasks::applyStencilForTarget(GLuint framebuffer) const {
    CanvasRenderer::applyStencilClip(stencilClipActive && stencilClipFbo == framebuffer);
}
