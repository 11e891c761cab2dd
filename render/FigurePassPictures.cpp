// A figure drawn alone, into a figure framebuffer or a transparent pixmap,
// so that it fades as one picture and its effects have a picture to work on.
#include "render/FigurePass.h"

#include "core/Hub.h"
#include "model/Figure.h"
#include "render/CanvasDrawing.h"
#include "render/CanvasRenderer.h"
#include "render/EffectTargets.h"
#include "render/FrameView.h"
#include "render/GroupFboDepthGuard.h"

#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QPainter>

#include <algorithm>
#include <cmath>

// Two ways of drawing one figure apart from the scene, both ending in drawFigure. The pixmap way
// moves the shared frameView.targetOrigin to the rectangle's corner, draws through a painter of
// its own and puts the origin back, so nothing may return between the two assignments. The
// framebuffer way picks a target, reuses a kept effect result if one matches, otherwise clears,
// draws, resolves and composites onto the caller's painter. It borrows shared renderer state such
// as the export paint target and depth, and gives it back before compositing.
QPixmap FigurePass::renderFigurePixmap(Figure& figure, const QRect& rect, bool onion, bool collect,
                                       bool previewFlag) {
    const QPointF savedOrigin = frameView.targetOrigin;
    frameView.targetOrigin = savedOrigin + QPointF(rect.topLeft());
    const double ratio = renderer.renderDevicePixelRatio();
    // The size is in device pixels, rounded to nearest: a width of 33 at ratio 1.5 gives 49.5 and
    // so 50. The floor of 1 keeps an empty rectangle from producing a null pixmap, on which no
    // painter could begin.
    QPixmap pixmap(std::max(1, int(std::lround(rect.width() * ratio))),
                   std::max(1, int(std::lround(rect.height() * ratio))));
    // With the ratio set, the painter below works in logical pixels, which is why fillRect takes
    // the rectangle's own width and height and not the scaled ones.
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    {
        // The inner block destroys this painter before the pixmap is returned, so painting has
        // ended by the time anyone copies or draws it.
        QPainter painter(&pixmap);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.resetTransform();
        painter.fillRect(QRectF(0, 0, rect.width(), rect.height()), Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        drawFigure(painter, figure, onion, collect, false, previewFlag, -1);
    }
    frameView.targetOrigin = savedOrigin;
    return pixmap;
}

// A false return happens only at the target check, while the caller's painter is still open and
// nothing of the figure is drawn, so the caller can draw it another way. True means the pass has
// run, even if the export painter could not be reopened afterwards. The alpha, 0 to 255, is left
// out of the drawing and applied once to the finished picture, so overlapping parts don't show
// through each other.
bool FigurePass::runFigureGLPass(QPainter& painter, Figure& figure, int alpha, bool effectsApply,
                                 const std::function<void(QPainter&)>& drawContent) {
    if (!renderer.exporting) {
        renderer.makeTargetUnder(painter, renderer.canvasTargets.mainFbo,
                                 [this] { renderer.canvasTargets.ensureFigureTargets(); });
        // Effects and the group painter's pong pass need the effect set.
        if (effectsApply || &painter == renderer.canvasTargets.groupPainter.get())
            renderer.figureFx.ensureEffectFramebuffers();
    } else {
        renderer.makeTargetUnder(painter, renderer.exportTargets.exportFigureFbo,
                                 [this] { renderer.exportTargets.ensureExportFigureTargets(); });
    }
    // The group painter's figures (and figures drawn while an export effect
    // target is set) go into the pong target, which needs no resolve.
    QOpenGLFramebufferObject* pong = renderer.figureFx.effectTarget(FullPong);
    const bool pongPass =
        pong && (renderer.exporting ? renderer.painterTargets().exportFxTarget != nullptr
                                    : &painter == renderer.canvasTargets.groupPainter.get());
    QOpenGLFramebufferObject* figureTarget = pongPass ? pong
                                             : renderer.exporting
                                                 ? renderer.exportTargets.exportFigureFbo.get()
                                                 : renderer.canvasTargets.mainFbo.get();
    QOpenGLFramebufferObject* resolveTarget =
        pongPass             ? nullptr
        : renderer.exporting ? renderer.exportTargets.exportFigureResolvedFbo.get()
                             : renderer.canvasTargets.mainResolveFbo.get();
    // When the resolve target is the figure target itself, its texture can be read directly and no
    // blit is made.
    const bool resolves = !pongPass && resolveTarget != figureTarget;
    if (!figureTarget || !figureTarget->isValid() ||
        (resolves && (!resolveTarget || !resolveTarget->isValid())))
        return false;

    // A figure whose effect result is kept under the same key is composited
    // from it: no drawing, no passes. Kept results are made and shown within
    // the figure's reach, except for Energy particles, which may fly past it.
    std::optional<FigureFxResultKey> resultKey;
    // An empty reach stands for the whole target. It stays empty without a key, with particles, or
    // when figureEffectBounds returns nothing.
    QRect reach;
    // The key is made from the figure, so it can't stand for a picture that drawContent paints
    // instead.
    if (effectsApply && !drawContent && !pongPass)
        resultKey = canvas().figureFxResultKey(painter, figure);
    if (resultKey) {
        const bool particles =
            std::any_of(figure.fxStack.begin(), figure.fxStack.end(), [](const FigureFx& fx) {
                return fx.enabled && fx.kind == FigureFx::Energy;
            });
        if (!particles)
            reach = figureEffectBounds(painter, figure, false);
        // This exit comes before the painter is ended or any export state is changed, so there is
        // nothing to undo.
        if (QOpenGLFramebufferObject* kept = renderer.figureFx.figureFxResults.find(
                frameView.drawnLayer, figure.id, *resultKey)) {
            renderer.endNativePaintingIfActive(painter);
            renderer.figureFx.drawKeptFigureFx(painter, *kept, float(alpha / 255.0), reach);
            painter.setRenderHint(QPainter::Antialiasing);
            return true;
        }
    }

    renderer.endNativePaintingIfActive(painter);
    // While exporting, the caller's painter gives up the context for the pass.
    enum class Reopen { None, Scene, Layer } reopen = Reopen::None;
    // The choice is noted now because an ended painter no longer reports its device. A painter on
    // neither of these two devices stays open throughout the pass.
    if (renderer.exporting && painter.isActive()) {
        if (renderer.painterTargets().exportScenePaintDevice &&
            painter.device() == renderer.painterTargets().exportScenePaintDevice) {
            painter.end();
            reopen = Reopen::Scene;
        } else if (renderer.painterTargets().layerFxDevice &&
                   painter.device() == renderer.painterTargets().layerFxDevice &&
                   dynamic_cast<QOpenGLPaintDevice*>(renderer.painterTargets().layerFxDevice)) {
            painter.end();
            reopen = Reopen::Layer;
        }
    }

    QOpenGLExtraFunctions* gl = QOpenGLContext::currentContext()->extraFunctions();
    // Saved rather than assumed null, so that a pass started while another is drawing its content
    // hands the outer target back.
    QOpenGLFramebufferObject* previousPaintTarget = renderer.painterTargets().exportPaintTarget;
    if (renderer.exporting) {
        renderer.painterTargets().exportPaintTarget = figureTarget;
        ++renderer.painterTargets().exportFigureDepth;
    }
    // The device is declared before its painter so that it is destroyed after it; a painter must
    // not outlive its device.
    std::unique_ptr<QOpenGLPaintDevice> exportDevice;
    std::unique_ptr<QPainter> exportPainter;
    QPainter* figurePainter = renderer.canvasTargets.mainPainter.get();
    if (renderer.exporting) {
        exportDevice = std::make_unique<QOpenGLPaintDevice>(figureTarget->size());
        exportDevice->setDevicePixelRatio(1.0);
    }
    // Binding and clearing go through the figure painter's native section so
    // that the caller's painter state is left alone.
    // A picture made within a reach is cleared and resolved only where its
    // effects read.
    const QRect pictureBox =
        reach.isEmpty()
            ? QRect()
            : renderer.figureFx.figurePictureBox(painter, figure, reach, figureTarget->size());
    // glClear obeys the scissor but not the viewport, so the scissor is what confines it to the
    // box. Outside the box older pixels remain, so the later steps have to keep within the same
    // box.
    const auto clearWithin = [&](GLbitfield buffers) {
        if (!pictureBox.isNull()) {
            gl->glEnable(GL_SCISSOR_TEST);
            gl->glScissor(pictureBox.x(), pictureBox.y(), pictureBox.width(), pictureBox.height());
        }
        gl->glClearColor(0, 0, 0, 0);
        gl->glClear(buffers);
        if (!pictureBox.isNull())
            gl->glDisable(GL_SCISSOR_TEST);
    };
    const auto clearFigureTarget = [&] {
        figureTarget->bind();
        gl->glViewport(0, 0, figureTarget->width(), figureTarget->height());
        // A scissor left on by earlier drawing would otherwise cut a clear of the whole target
        // short.
        gl->glDisable(GL_SCISSOR_TEST);
        // Depth and stencil go too, since QPainter's OpenGL engine clips and fills paths with them
        // and leftovers would cut into the new figure.
        clearWithin(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    };
    if (renderer.exporting) {
        clearFigureTarget();
        exportPainter = std::make_unique<QPainter>(exportDevice.get());
        exportPainter->setRenderHint(QPainter::Antialiasing);
        figurePainter = exportPainter.get();
    } else {
        if (painter.isActive())
            painter.beginNativePainting();
        clearFigureTarget();
        if (painter.isActive())
            painter.endNativePainting();
        // The caller's end of native painting may have bound its own target.
        figureTarget->bind();
    }

    {
        // The block limits the guard to the drawing: it is gone before the painter ends and the
        // picture is resolved.
        GroupFboDepthGuard padded(renderer.painterTargets().figureFxDepth,
                                  renderer.painterTargets().figureFxDevice, figurePainter->device(),
                                  renderer.canvasTargets.pad > 0);
        if (drawContent)
            drawContent(*figurePainter);
        else
            drawFigure(*figurePainter, figure, false, false, false, false, -1);
        renderer.endNativePaintingIfActive(*figurePainter);
    }
    // Ending the painter sends its remaining drawing to the framebuffer, which must happen before
    // the texture is read.
    if (exportPainter)
        exportPainter->end();
    // Undone before the reopening below, so the early return there leaves depth and target
    // balanced.
    if (renderer.exporting) {
        --renderer.painterTargets().exportFigureDepth;
        renderer.painterTargets().exportPaintTarget = previousPaintTarget;
    }

    // The resolve: a plain copy of the (multisampled) figure picture.
    figurePainter = renderer.exporting ? nullptr : renderer.canvasTargets.mainPainter.get();
    // Entering native painting flushes what the main painter still has queued; the blit would
    // otherwise copy an incomplete figure.
    if (figurePainter)
        figurePainter->beginNativePainting();
    figureTarget->release();
    // This texture serves when there is no resolve. A multisampled framebuffer has no texture that
    // can be sampled, so the branches below replace it with the resolve target's.
    GLuint texture = figureTarget->texture();
    QSize content = figureTarget->size();
    // The blit writes every pixel of its box: the resolve target needs no clear.
    if (resolves && !pictureBox.isNull()) {
        // The scissor also limits blits, so it is switched off; the equal source and destination
        // boxes do the limiting without scaling.
        gl->glDisable(GL_SCISSOR_TEST);
        QOpenGLFramebufferObject::blitFramebuffer(resolveTarget, pictureBox, figureTarget,
                                                  pictureBox, GL_COLOR_BUFFER_BIT, GL_LINEAR);
        texture = resolveTarget->texture();
        content = resolveTarget->size();
    } else if (resolves) {
        QOpenGLFramebufferObject::blitFramebuffer(resolveTarget, figureTarget, GL_COLOR_BUFFER_BIT,
                                                  GL_LINEAR);
        texture = resolveTarget->texture();
        content = resolveTarget->size();
    }
    if (figurePainter)
        figurePainter->endNativePainting();

    if (reopen != Reopen::None) {
        QOpenGLFramebufferObject* host = reopen == Reopen::Scene
                                             ? renderer.exportTargets.exportSceneFbo.get()
                                             : renderer.painterTargets().layerFxTargetFbo;
        QPaintDevice* device =
            reopen == Reopen::Scene
                ? static_cast<QPaintDevice*>(renderer.painterTargets().exportScenePaintDevice)
                : renderer.painterTargets().layerFxDevice;
        bool begun = false;
        if (host && device) {
            // The framebuffer is bound and the viewport set before begin, since a plain OpenGL
            // paint device draws into whatever is bound.
            host->bind();
            gl->glViewport(0, 0, host->width(), host->height());
            begun = painter.begin(device);
        }
        // A missing host or device ends up here as well, with the painter left inactive, so
        // compositing is skipped.
        if (!begun) {
            renderer.reportExportError(
                (drawContent
                     ? QStringLiteral("Group GL export: QPainter::begin failed after group FBO "
                                      "composite (figure id %1).")
                 : reopen == Reopen::Scene
                     ? QStringLiteral(
                           "prepareDrawFigure: QPainter::begin(export scene) failed after "
                           "figure FBO composite (figure id %1).")
                     : QStringLiteral("prepareDrawFigure: QPainter::begin(layer FX) failed after "
                                      "figure FBO composite (figure id %1)."))
                    .arg(figure.id));
            return true;
        }
        // begin resets the painter to its defaults: transform, clip and other state set before the
        // pass are gone, and only antialiasing is restored here.
        painter.setRenderHint(QPainter::Antialiasing);
    }

    // Set only while the picture is composited, and emptied again below.
    renderer.figureFx.figureContentSize = content;
    if (effectsApply) {
        // Names the layer and figure for this one run of the chain; the reset right after it keeps
        // the next figure's effects from running under this identity.
        if (resultKey)
            renderer.figureFx.fxChainKept =
                FigureFxPasses::FxChainKept{frameView.drawnLayer, figure.id};
        renderer.figureFx.applyFigureFx(painter, texture, float(alpha / 255.0), figure, reach);
        renderer.figureFx.fxChainKept.reset();
        // Without a chain result nothing is stored and the next draw does the full work again. The
        // box is in figure target pixels, so it is passed on only if the sizes agree: for an
        // 800x600 target, a 400x300 result is stored with an empty box. The key is moved from and
        // must not be read afterwards.
        if (resultKey && renderer.figureFx.fxChainResult) {
            // Raw GL inside the painter's native section, so that it resyncs after.
            const bool active = painter.isActive();
            if (active)
                painter.beginNativePainting();
            // The chain computed only the picture's box when it had one.
            renderer.figureFx.figureFxResults.keep(
                frameView.drawnLayer, figure.id, std::move(*resultKey),
                *renderer.figureFx.fxChainResult,
                renderer.figureFx.fxChainResult->size() == figureTarget->size() ? pictureBox
                                                                                : QRect());
            if (active)
                painter.endNativePainting();
        }
    } else {
        // Without effects the picture is composited as it is, an alpha of 51 becoming an opacity
        // of 0.2.
        renderer.painterTargets().drawSourceTexture(painter, texture, float(alpha / 255.0),
                                                    content);
    }
    renderer.figureFx.figureContentSize = QSize();
    painter.setRenderHint(QPainter::Antialiasing);
    return true;
}
