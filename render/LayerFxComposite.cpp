// The layer composite: a layer with effects or an opacity below 1 is drawn
// alone into the layer framebuffer and composited as one picture.
#include "render/LayerFxComposite.h"

#include "core/DisplayService.h"
#include "core/Hub.h"
#include "core/LayerFxState.h"
#include "core/frames/LayerService.h"
#include "model/Figure.h"
#include "render/CanvasDrawing.h"
#include "render/CanvasRenderer.h"
#include "render/EffectTargets.h"
#include "render/FrameSurface.h"
#include "render/FrameView.h"
#include "render/FxResultKeyParts.h"
#include "render/GroupFboDepthGuard.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPainter>

#include <algorithm>

LayerFxComposite::LayerFxComposite(CanvasRenderer& renderer, CanvasDrawing& canvas)
    : renderer(renderer)
    , canvas(canvas) {}

// Returns false only before content() has run, which leaves the layer undrawn. True means that it
// was composited or that an error was reported. In between, the layer is either taken from a kept
// result or drawn by content() into the layer target, then put on the scene through the effects or
// as a plain texture.
bool LayerFxComposite::compositeLayerFx(QPainter& painter, int frame, int layerIndex, bool skip,
                                        const std::function<void(QPainter&)>& content,
                                        const LayerFxResolved* override) {
    Hub* hub = renderer.sceneHub();
    const FrameView& frameView = renderer.frameView();
    FrameSurface& frameSurface = renderer.glSurface();
    PainterTargets& targets = renderer.painterTargets();
    // A set layerFxTargetFbo means a layer is being drawn into its target right now; a nested
    // composite would clear that same target.
    if (skip || frameView.drawingSceneFxLayerPass || targets.layerFxTargetFbo || !hub)
        return false;
    // An override brings its own state, so the index has to be valid only when the state is looked
    // up in hub->layers.
    if (!override && (layerIndex < 0 || layerIndex >= int(hub->layers.size())))
        return false;
    if (const QPaintDevice* device = painter.device();
        device && (device->devType() == QInternal::Pixmap || device->devType() == QInternal::Image))
        return false;

    const LayerFxResolved state =
        override ? *override
                 : hub->layerCommands().getResolvedLayerFxState(
                       hub->layers[std::size_t(layerIndex)], layerIndex, frame);
    const double opacity = state.stackOpacity;
    const bool activeEffects =
        std::any_of(state.stack.begin(), state.stack.end(),
                    [](const FigureFx& fx) { return fx.enabled && fx.active; });
    // Exports show effects only in high quality, the canvas only in a preview. When they do not
    // apply, a translucent layer is still composited, without them.
    const bool effectsApply =
        activeEffects && hub->display().showSceneFx &&
        (frameView.exportRendering ? hub->display().highQuality
                                   : (frameView.previewFrameShown || frameView.fxPreviewShown));
    // The margin treats an opacity a rounding error below 1 as opaque; such a layer without
    // effects needs no composite.
    if (!(opacity < 0.999999999 || effectsApply))
        return false;

    if (renderer.exporting)
        renderer.makeTargetUnder(painter, renderer.exportTargets.exportLayerCompositeFbo, [this] {
            renderer.exportTargets.ensureExportLayerCompositeTarget();
        });
    else if (!frameView.exportRendering && !renderer.canvasTargets.layerCompositeFbo &&
             frameSurface.context()) {
        // The context has to be current before a framebuffer can be created in it.
        if (QOpenGLContext::currentContext() != frameSurface.context())
            frameSurface.makeCurrent();
        renderer.makeTargetUnder(painter, renderer.canvasTargets.layerCompositeFbo,
                                 [this] { renderer.canvasTargets.ensureLayerCompositeTarget(); });
    }
    QOpenGLFramebufferObject* layerTarget =
        renderer.exporting ? renderer.exportTargets.exportLayerCompositeFbo.get()
                           : renderer.canvasTargets.layerCompositeFbo.get();
    // Tested before the scene painter is ended below, so that a false from here does not leave it
    // closed.
    if ((effectsApply && !renderer.figureFx.effectProgramsReady(state.stack)) ||
        (frameView.exportRendering && !renderer.exporting) ||
        !QOpenGLFramebufferObject::hasOpenGLFramebufferBlit() ||
        !renderer.textureCompositeProgram || !layerTarget || !layerTarget->isValid())
        return false;

    bool painterEnded = false;
    if (renderer.exporting && painter.isActive() && targets.exportScenePaintDevice &&
        painter.device() == targets.exportScenePaintDevice) {
        // The native section has to be closed before end(). The painter then stays inactive until
        // reopenScene() begins it again.
        renderer.endNativePaintingIfActive(painter);
        painter.end();
        painterEnded = true;
    }
    if (!renderer.exporting && QOpenGLContext::currentContext() != frameSurface.context())
        frameSurface.makeCurrent();
    QOpenGLContext* current = QOpenGLContext::currentContext();
    const auto reopenScene = [&]() -> bool {
        if (!renderer.exportTargets.exportSceneFbo ||
            !renderer.exportTargets.exportSceneFbo->isValid() || !targets.exportScenePaintDevice)
            return false;
        // A QOpenGLPaintDevice draws into whichever framebuffer is bound, so the scene's is bound
        // before begin().
        renderer.exportTargets.exportSceneFbo->bind();
        current->functions()->glViewport(0, 0, renderer.exportTargets.exportSceneFbo->width(),
                                         renderer.exportTargets.exportSceneFbo->height());
        if (!painter.begin(targets.exportScenePaintDevice))
            return false;
        // begin() resets the painter's state, so the hint is set anew, and the view transform has
        // to be applied again after reopening.
        painter.setRenderHint(QPainter::Antialiasing);
        return true;
    };
    if (!current) {
        if (!painterEnded)
            return false;
        if (reopenScene()) {
            renderer.applyViewTransform(painter, false);
            return false;
        }
        renderer.reportExportError(
            QStringLiteral("OpenGL context was lost during layer FX composite (layer %1).")
                .arg(layerIndex));
        return true;
    }

    // A layer whose effect result is kept under the same key is composited
    // from it: its figures are not drawn and its effects do not run.
    const float alpha = float(std::clamp(opacity, 0.0, 1.0));
    // Its results are made and shown within the layer's reach.
    std::optional<FigureFxResultKey> resultKey;
    QRect reach;
    // For an override, or without effects, the key stays empty, and nothing is looked up or kept.
    if (effectsApply && !override)
        resultKey = canvas.keptLayerResultKey(painter, frame, layerIndex, state, reach);
    if (resultKey) {
        if (QOpenGLFramebufferObject* kept =
                renderer.figureFx.figureFxResults.find(layerIndex, keptLayerResultId, *resultKey)) {
            renderer.endNativePaintingIfActive(painter);
            renderer.figureFx.drawKeptFigureFx(painter, *kept, alpha, reach);
            renderer.applyViewTransform(painter, false);
            return true;
        }
    }

    QOpenGLFunctions* gl = current->functions();
    renderer.endNativePaintingIfActive(painter);
    if (painter.isActive())
        painter.beginNativePainting();
    // From here until it is cleared after content(), this pointer makes nested calls return false.
    targets.layerFxTargetFbo = layerTarget;
    layerTarget->bind();
    gl->glViewport(0, 0, layerTarget->width(), layerTarget->height());
    // glClear obeys the scissor box, so one left enabled would keep old pixels of an earlier layer
    // outside it.
    gl->glDisable(GL_SCISSOR_TEST);
    // Cleared to transparent, so that the scene shows through wherever the layer draws nothing.
    gl->glClearColor(0, 0, 0, 0);
    gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    if (painter.isActive())
        painter.endNativePainting();
    // Bound again because ending the native section can change the binding, and the layer painter
    // needs this target.
    layerTarget->bind();

    auto device = std::make_unique<QOpenGLPaintDevice>(layerTarget->size());
    // At a ratio of 2, a target 1600 pixels wide is 800 units wide to the layer painter; an export
    // draws one unit per pixel.
    device->setDevicePixelRatio(renderer.exporting ? 1.0 : renderer.renderDevicePixelRatio());
    targets.layerFxDevice = device.get();
    GroupFboDepthGuard padded(targets.figureFxDepth, targets.figureFxDevice, device.get(),
                              renderer.canvasTargets.pad > 0);
    auto layerPainter = std::make_unique<QPainter>(device.get());
    layerPainter->setRenderHint(QPainter::Antialiasing);
    content(*layerPainter);
    renderer.endNativePaintingIfActive(*layerPainter);
    // Ending the painter flushes its drawing, which must be in the target before its texture is
    // read.
    if (layerPainter->isActive())
        layerPainter->end();
    targets.layerFxDevice = nullptr;
    layerTarget->release();
    targets.layerFxTargetFbo = nullptr;

    const auto finish = [&] {
        // The order matters: a QPainter must go before its device, and the guard is released while
        // the device it was given still exists.
        layerPainter.reset();
        padded.release();
        device.reset();
        return true;
    };
    if (painterEnded) {
        if (!renderer.exportTargets.exportSceneFbo ||
            !renderer.exportTargets.exportSceneFbo->isValid()) {
            renderer.reportExportError(
                QStringLiteral("Layer FX composite lost the export scene framebuffer (layer %1).")
                    .arg(layerIndex));
            // True although the layer is not shown: the scene painter is closed, so nothing could
            // be drawn with it instead.
            return finish();
        }
        if (!reopenScene()) {
            renderer.reportExportError(
                QStringLiteral("QPainter::begin(export scene) failed after layer FX composite "
                               "(layer %1).")
                    .arg(layerIndex));
            return finish();
        }
    }
    renderer.applyViewTransform(painter, false);
    if (effectsApply) {
        const bool framing = frameView.exportRendering || frameView.playingSnapshot ||
                             frameView.cameraPreviewShown || frameView.previewFrameShown;
        // With camera zoom 1.5, view zoom 2 and pixel ratio 2, a framed canvas view gives 6 and an
        // unframed one 4. An export with camera zoom 1.5 and export scale 2 gives 3.
        const double effectScale =
            (framing ? frameView.cameraZoom : 1.0) *
            (frameView.exportRendering ? frameView.exportScale : frameView.zoom) *
            (frameView.exportRendering || renderer.exporting ? 1.0
                                                             : renderer.renderDevicePixelRatio());
        // Only a result of the layer target's size is kept.
        const QOpenGLFramebufferObject* chain = renderer.figureFx.effectTarget(ChainA);
        if (resultKey && chain && chain->size() == layerTarget->size())
            renderer.figureFx.fxChainKept =
                FigureFxPasses::FxChainKept{layerIndex, keptLayerResultId};
        renderer.figureFx.applyLayerFx(painter, layerTarget->texture(), alpha, state.stack,
                                       layerTarget->width(), layerTarget->height(),
                                       float(effectScale), reach);
        // Reset at once, so that the request to keep a result covers this layer's pass alone.
        renderer.figureFx.fxChainKept.reset();
        // A kept copy is composited as the chain's result is: from a picture
        // of the layer target's size, of which the chain computed the box.
        if (resultKey && renderer.figureFx.fxChainResult &&
            renderer.figureFx.fxChainResult->size() == layerTarget->size()) {
            const QRect box = renderer.figureFx.keptPictureBox(
                painter, state.stack, float(effectScale), reach, layerTarget->size());
            // Raw GL inside the painter's native section, so that it resyncs after.
            const bool active = painter.isActive();
            // Native painting needs an active painter; the state is read once so that begin and
            // end stay paired.
            if (active)
                painter.beginNativePainting();
            // The key is moved out here, as its last use. A later call that computes an equal key
            // can find this result and skip content() and the effects.
            renderer.figureFx.figureFxResults.keep(layerIndex, keptLayerResultId,
                                                   std::move(*resultKey),
                                                   *renderer.figureFx.fxChainResult, box);
            if (active)
                painter.endNativePainting();
        }
    } else {
        // Opacity applies to the finished picture, not to each stroke: at 0.5, two overlapping
        // opaque strokes cover 0.5 where they cross, not 0.75.
        targets.drawSourceTexture(painter, layerTarget->texture(), alpha, layerTarget->size());
    }
    // Applied once more after the composite, so that the painter is handed back with the view
    // transform set.
    renderer.applyViewTransform(painter, false);
    return finish();
}
