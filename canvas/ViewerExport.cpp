// Export rendering: one frame of the scene offscreen at the export size,
// through the full GPU pipeline, into the export image.
#include "canvas/Viewer.h"

#include "canvas/OffscreenRenderContext.h"
#include "core/DisplayService.h"
#include "core/Hub.h"
#include "core/frames/FrameService.h"
#include "core/frames/SceneKeyService.h"
#include "model/Image.h"
#include "render/EffectTargets.h"
#include "render/ExportFrameReader.h"
#include "render/ExportFrameState.h"
#include "render/GLDiagnostics.h"
#include "render/GLPassSteps.h"
#include "render/GenerativeSceneFx.h"
#include "render/OpenGLProbe.h"
#include "render/RenderTargets.h"
#include "render/SceneFxPass.h"
#include "stopmotion/StopMotionService.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPainter>
#include <QtDebug>

#include <algorithm>
#include <cmath>

namespace {

// The background, then the layers with the particle and light effects
// placed below, between and above them; the above-layers effects that a
// post effect precedes are left for after the post pass.
void drawExportFrameContent(Viewer& viewer, QPainter& painter, const ExportFrameState& state,
                            bool transparent, const std::vector<const SceneFx*>& effects,
                            std::vector<const SceneFx*>& afterPostPass) {
    // Draws back to front, so the order of the calls is the stacking order. The 0, 1 and 2 passed
    // to the effect calls pick the effects below, between and above the layers, and the layer
    // index goes with the 1.
    viewer.drawExportBackground(painter, state, transparent);
    viewer.frameRenderer.generativeFx.drawGenerativeSceneFxForExport(painter, state.scene,
                                                                     state.frame, 0, -1, &effects);
    const int layerCount = viewer.hub ? int(viewer.hub->layers.size()) : 0;
    // binary_search below needs this list in ascending order.
    const std::vector<int> between = generativeSceneFxLayers(effects, layerCount);
    for (int layer = 0; layer < layerCount; ++layer) {
        // Drawn before the layer of the same index, so these effects lie under that layer and over
        // the ones before it.
        if (std::binary_search(between.begin(), between.end(), layer))
            viewer.frameRenderer.generativeFx.drawGenerativeSceneFxForExport(
                painter, state.scene, state.frame, 1, layer, &effects);
        // Applied anew in each round, so a layer starts from the view transform whatever the
        // effects before it left on the painter.
        viewer.renderer.applyViewTransform(painter, false);
        viewer.drawFrameLayersOnImage(painter, state.frame, layer, layer + 1, false);
    }
    std::vector<const SceneFx*> beforePostPass;
    // The first list is painted into the target now and goes through the post pass with the rest.
    // The second goes back to the caller, which paints it on the finished picture.
    splitAboveLayersSceneFx(state.scene, effects, beforePostPass, afterPostPass);
    if (!beforePostPass.empty())
        viewer.frameRenderer.generativeFx.drawGenerativeSceneFxForExport(
            painter, state.scene, state.frame, 2, -1, &beforePostPass);
}

// The target's pixels, top row first; null when the driver refuses the read.
QImage readExportTarget(QOpenGLFunctions* gl, QOpenGLFramebufferObject& target) {
    // The read takes its pixels from the bound framebuffer, so the target is bound around it and
    // the context must be current.
    target.bind();
    QImage image = readTopRowFirst(gl, target.size());
    target.release();
    return image;
}

// Frames being read while later ones render: each holds a resolved target.
constexpr int kExportReadTargets = 3;

} // namespace

// Leaves the painter under the view transform, also on the early return for a transparent export.
// renderExportFrameGL draws the layers straight after this call when there are no generative
// effects.
void Viewer::drawExportBackground(QPainter& painter, const ExportFrameState& state,
                                  bool transparent) {
    // The size in target pixels, for the fill made without a transform: a scene 1280 wide at scale
    // 1.5 gives 1920. The lower bound of 1 keeps the rectangle from being empty when a small scene
    // rounds to 0.
    const int w =
        std::max(1, int(std::lround(frameView.sceneWidth *
                                    (frameView.exportRendering ? frameView.exportScale : 1.0))));
    const int h =
        std::max(1, int(std::lround(frameView.sceneHeight *
                                    (frameView.exportRendering ? frameView.exportScale : 1.0))));
    painter.resetTransform();
    // The target was just cleared to transparent, or to the first colour at
    // full alpha: only a translucent first colour needs writing over it.
    const QColor base = transparent ? QColor(Qt::transparent) : state.scene.background.firstColor();
    if (base.alpha() != 0 && base.alpha() != 255) {
        // Source mode replaces the pixels. Blending a translucent colour over the opaque clear
        // would leave the ground opaque.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(QRect(0, 0, w, h), base);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    renderer.applyViewTransform(painter, false);
    // Scene coordinates have their origin in the middle: a scene 1920 wide runs from -960 to 960.
    const QRectF scene(-(frameView.sceneWidth / 2), -(frameView.sceneHeight / 2),
                       frameView.sceneWidth, frameView.sceneHeight);
    if (transparent)
        return;
    // An opaque plain colour is already there from the clear: filling it
    // again would shade every sample of the frame once more.
    const QBrush brush = state.scene.background.toBrush(scene);
    if (brush.style() != Qt::SolidPattern || brush.color() != base || base.alpha() != 255)
        painter.fillRect(scene, brush);
    // A negative id means no background picture. An id that matches no image in the hub leaves
    // just the fill.
    if (state.scene.backgroundId >= 0 && hub) {
        for (const Image& image : hub->images) {
            if (image.id == state.scene.backgroundId) {
                drawBackgroundImage(painter, image.pixmap, frameView.sceneWidth,
                                    frameView.sceneHeight);
                break;
            }
        }
    }
}

// Renders one frame and leaves the outcome in members: a picture in exportImage, or exportQueued
// set when the reader thread will deliver it. A null exportImage without exportQueued means
// failure, with the reason in lastExportError.
void Viewer::renderExportFrame(int frame, bool absolute, bool transparent, bool useCamera) {
    // A canvas without a window renders in a context of its own; one in a
    // window waits for the window's first show, and asks for the current
    // thumbnail again once its context exists. A context Qt made but could
    // not create means there is no OpenGL to render with.
    if (!frameSurface.ready()) {
        lastExportError = context() || frameSurface.windowless()
                              ? noOpenGLContextText()
                              : tr("The canvas is not ready to render yet.");
        exportImage = QImage();
        return;
    }
    if (hub)
        hub->stopMotion().prepareStopMotionFrame(frame);
    lastExportError.clear();
    // Every member the render changes comes back afterwards.
    const OffscreenRenderContext saved(*this);
    // The changes start only after the saving object exists, so each return below restores them
    // through its destructor.
    frameView.exportRendering = true;
    frameRenderer.translucentFigures = false;
    frameView.playingSnapshot = false;
    frameRenderer.selectionSnapshot.clear();

    ExportFrameState state;
    state.absolute = absolute;
    // An absolute frame is used as it stands. Otherwise the number is turned into a key of the
    // current layer, and without a hub it is taken unchanged.
    const int key =
        absolute || !hub ? frame : hub->frames().getKeyForFrameOrIndex(frame, hub->currentLayer);
    state.frame = key;
    if (hub)
        state.scene = hub->sceneKeys().getResolvedSceneState(key);
    // An absolute render takes the camera values even when the scene has no camera of its own. If
    // the camera is not wanted, the state keeps its initial values, and these are what the view
    // gets below.
    if (useCamera && (absolute || state.scene.hasCamera)) {
        state.cameraOffset = state.scene.cameraOffset;
        state.cameraRotation = state.scene.cameraRotation;
        state.cameraScale = state.scene.cameraScale;
    }
    // Only a thumbnail can go without the generative effects, and only while the display setting
    // hides scene effects. A real export keeps them whatever that setting says.
    state.generativeIncluded = !(frameView.thumbnailMode && hub && !hub->display().showSceneFx);
    frameView.cameraOffset = state.cameraOffset;
    frameView.cameraRotation = state.cameraRotation;
    setCameraScaleValue(state.cameraScale);
    // Drawing that reads the drawn frame now sees the exported key with no offset, instead of
    // where the canvas stood.
    frameView.drawnFrame = key;
    frameView.drawnFrameOffset = 0;

    // An opaque frame is first offered to the raster path. If that takes it, no OpenGL work
    // follows.
    if (!transparent && renderThumbnailOnRaster(state))
        return;
    bool ok = renderExportFrameGL(state, transparent);
    // One second try after a failure. Missing programs are built with the context current, which
    // is then released because renderExportFrameGL makes it current itself.
    if (!ok && frameSurface.makeCurrent()) {
        if (!renderer.textureCompositeProgram || !renderer.stampAnchorProgram)
            initGL();
        frameSurface.doneCurrent();
        ok = renderExportFrameGL(state, transparent);
    }
    if (!ok) {
        exportQueued = false;
        // A message already recorded by the OpenGL path tells more than this general one, so it is
        // kept.
        if (lastExportError.isEmpty())
            reportExportError(frameView.thumbnailMode
                                  ? tr("OpenGL rendering failed while creating a thumbnail.")
                                  : tr("OpenGL export path returned false or produced no image "
                                       "(no earlier detail recorded)."));
        // Clears any picture of an earlier frame, because queueExportFrame tells failure by a null
        // image.
        exportImage = QImage();
    }
}

// Returns true when the frame is queued or has been handed over, and false when rendering failed,
// in which case deliver is not called. The caller must be ready for deliver to run before this
// returns or later.
bool Viewer::queueExportFrame(int frame, bool absolute, bool transparent, bool useCamera,
                              const ExportFrameReader::Deliver& deliver) {
    // Set only for the length of the render. A non-null pointer is how renderExportFrameGL knows
    // that it may read the picture away from this thread.
    exportDeliver = &deliver;
    exportQueued = false;
    renderExportFrame(frame, absolute, transparent, useCamera);
    exportDeliver = nullptr;
    // The reader already has the frame and the callback, so handing it over here would deliver it
    // twice.
    if (exportQueued)
        return true;
    if (exportImage.isNull())
        return false;
    // Behind the frames still being read.
    if (renderer.exportTargets.exportReader)
        renderer.exportTargets.exportReader->hand(nullptr, exportImage, deliver);
    else
        deliver(exportImage);
    return true;
}

void Viewer::waitForQueuedExportFrames() {
    // No reader exists until a queued frame first needs one, and then there is nothing to wait
    // for.
    if (renderer.exportTargets.exportReader)
        renderer.exportTargets.exportReader->waitForAll();
}

// Recognises software rendering by the renderer name the driver reports. Without a usable context
// the answer is false, the same as for hardware.
bool Viewer::rendersOnProcessor() {
    if (!frameSurface.makeCurrent())
        return false;
    // glGetString needs a current context and may return null. The text is copied into a byte
    // array before the context is released.
    const auto* name = reinterpret_cast<const char*>(
        frameSurface.context()->functions()->glGetString(GL_RENDERER));
    const QByteArray renderer = name ? QByteArray(name) : QByteArray();
    frameSurface.doneCurrent();
    return renderer.contains("llvmpipe") || renderer.contains("softpipe") ||
           renderer.contains("Software Rasterizer");
}

// Draws the scene into the export scene target, resolves it into a single-sample one, runs the
// post effects there, then reads the picture here or queues the read. Once makeCurrent has
// succeeded, each way out releases the context, and a new early return must do the same.
bool Viewer::renderExportFrameGL(const ExportFrameState& state, bool transparent) {
    lastExportError.clear();
    // Cleared for each attempt, so the flag cannot carry over from an earlier frame.
    exportQueued = false;
    if (!frameSurface.makeCurrent()) {
        reportExportError(tr("No current OpenGL context after makeCurrent() (export size %1x%2).")
                              .arg(frameView.sceneWidth)
                              .arg(frameView.sceneHeight));
        return false;
    }
    QOpenGLContext* current = QOpenGLContext::currentContext();
    if (!current) {
        reportExportError(tr("No current OpenGL context after makeCurrent() (export size %1x%2).")
                              .arg(frameView.sceneWidth)
                              .arg(frameView.sceneHeight));
        frameSurface.doneCurrent();
        return false;
    }
    // The blit is needed to resolve the scene target and to copy the post effects' result back, so
    // there is no way on without it.
    if (!QOpenGLFramebufferObject::hasOpenGLFramebufferBlit()) {
        reportExportError(
            tr("Framebuffer blit is not available in this OpenGL context (after makeCurrent)."));
        frameSurface.doneCurrent();
        return false;
    }
    // The resources may not exist yet if the canvas has never painted. The same test is repeated
    // after initGL, because that call gives no result to go by here.
    if (!renderer.textureCompositeProgram || !renderer.quadVbo || !renderer.quadVbo->isCreated())
        initGL();
    if (!renderer.textureCompositeProgram || !renderer.quadVbo || !renderer.quadVbo->isCreated()) {
        reportExportError(
            tr("GL resources missing after initGL (alphaBlendShader=%1, renderer.quadVbo=%2, "
               "vboCreated=%3).")
                .arg(renderer.textureCompositeProgram ? "ok" : "null",
                     renderer.quadVbo ? "ok" : "null",
                     renderer.quadVbo && renderer.quadVbo->isCreated() ? "true" : "false"));
        frameSurface.doneCurrent();
        return false;
    }
    // Rounded to whole pixels and at least 1 each way: 1280 by 720 at scale 1.5 gives 1920 by
    // 1080, and a scene that rounds to 0 still gets a target.
    const QSize exportSize(
        std::max(1, int(std::lround(frameView.sceneWidth * frameView.exportScale))),
        std::max(1, int(std::lround(frameView.sceneHeight * frameView.exportScale))));
    // Started again by each render, so the idle time counts from the latest one.
    offscreenTargetIdleTimer.start();
    renderer.exportTargets.ensureExportFbos(exportSize, renderer.canvasTargets.pad,
                                            !frameView.thumbnailMode);
    // Both targets are examined before giving up, so one message names each that is null or
    // invalid.
    QStringList notes;
    // The other export targets are checked where a pass makes them; a pass
    // without its target falls back.
    const std::vector<std::pair<const char*, QOpenGLFramebufferObject*>> checked = {
        {"exportSceneFbo", renderer.exportTargets.exportSceneFbo.get()},
        {"exportSceneResolvedFbo", renderer.exportTargets.exportSceneResolvedFbo.get()}};
    for (const auto& [name, target] : checked) {
        if (!target)
            notes << QStringLiteral("%1=null").arg(QLatin1String(name));
        else if (!target->isValid())
            notes << QStringLiteral("%1=invalid").arg(QLatin1String(name));
    }
    if (!notes.isEmpty()) {
        reportExportError(tr("Export framebuffer check failed: %1").arg(notes.join("; ")));
        frameSurface.doneCurrent();
        return false;
    }
    // A queued frame resolves into a target of the reader's ring, read on the
    // reader's thread while the next frame renders here.
    QOpenGLFramebufferObject* resolved = renderer.exportTargets.exportSceneResolvedFbo.get();
    // Thumbnails and direct renders stay with the shared resolved target. If the reader is invalid
    // or has no free target, a queued frame does too, and is then read on this thread.
    if (exportDeliver && !frameView.thumbnailMode) {
        if (!renderer.exportTargets.exportReader)
            renderer.exportTargets.exportReader =
                std::make_unique<ExportFrameReader>(current, kExportReadTargets);
        if (renderer.exportTargets.exportReader->isValid())
            if (QOpenGLFramebufferObject* free =
                    renderer.exportTargets.exportReader->freeTarget(exportSize))
                resolved = free;
    }
    // True only when a target of the ring was taken. Such a target must go back to the reader,
    // either through read or through giveBack.
    const bool readsAway = resolved != renderer.exportTargets.exportSceneResolvedFbo.get();
    std::vector<const SceneFx*> generative;
    if (state.generativeIncluded)
        collectGenerativeSceneFx(state.scene, generative);
    if (!frameView.thumbnailMode)
        qCDebug(glLog) << "Export GL render start"
                       << "size=" << exportSize
                       << "scene=" << QSize(frameView.sceneWidth, frameView.sceneHeight)
                       << "exportScale=" << frameView.exportScale
                       << "sceneSamples=" << renderer.exportTargets.exportSceneSamples
                       << "figureSamples=" << renderer.exportTargets.exportFigureSamples
                       << "particlesActive=" << !generative.empty();

    QOpenGLFunctions* gl = current->functions();
    // Stays set until the post effects are done, and effectView passes it on to the effect passes.
    // There is no return between here and the reset, and none may be added without resetting it.
    renderer.exporting = true;
    renderer.painterTargets().exportPaintTarget = nullptr;
    renderer.painterTargets().exportFxTarget = nullptr;
    renderer.exportTargets.exportSceneFbo->bind();
    gl->glViewport(0, 0, renderer.exportTargets.exportSceneFbo->width(),
                   renderer.exportTargets.exportSceneFbo->height());
    gl->glDisable(GL_BLEND);
    gl->glDisable(GL_DEPTH_TEST);
    // drawExportBackground counts on this clear, with the first colour at full alpha or everything
    // at zero, and skips its own fill accordingly. Change the two together.
    const QColor background = state.scene.background.firstColor();
    if (transparent)
        gl->glClearColor(0, 0, 0, 0);
    else
        gl->glClearColor(float(background.redF()), float(background.greenF()),
                         float(background.blueF()), 1.0f);
    gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    // Under a software rasteriser the clear of the multisampled target runs
    // on its threads while this one prepares the figures' draws.
    gl->glFlush();
    std::vector<const SceneFx*> afterPostPass;
    {
        // Declared before the painter and so destroyed after it, as a painter must not outlive its
        // device. The pointer shared through painterTargets is reset before the device goes.
        QOpenGLPaintDevice device(renderer.exportTargets.exportSceneFbo->size());
        device.setDevicePixelRatio(1.0);
        renderer.painterTargets().exportScenePaintDevice = &device;
        QPainter painter(&device);
        painter.setRenderHint(QPainter::Antialiasing);
        // With nothing to place between the layers, one call draws them together instead of one
        // call per layer.
        if (generative.empty()) {
            drawExportBackground(painter, state, transparent);
            drawFrameLayersOnImage(painter, state.frame, 0, -1, false);
        } else {
            drawExportFrameContent(*this, painter, state, transparent, generative, afterPostPass);
        }
        // Native painting has to be closed before the painter ends, since QPainter expects its
        // begin and end calls in pairs.
        renderer.endNativePaintingIfActive(painter);
        if (painter.isActive())
            painter.end();
        renderer.painterTargets().exportScenePaintDevice = nullptr;
    }
    renderer.exportTargets.exportSceneFbo->release();
    // The resolve writes every pixel of the resolved target: no clear first.
    QOpenGLFramebufferObject::blitFramebuffer(resolved, renderer.exportTargets.exportSceneFbo.get(),
                                              GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // Errors left over from drawing are taken out here, so the code reported after a failed read
    // belongs to a later step.
    drainGLErrors(gl);

    // Made only when a scene first has visible post effects, without multisampling. If the target
    // turns out invalid, the post effects are skipped and the frame is still delivered.
    if (hasVisibleSceneFx(state.scene) && !renderer.exportTargets.exportSceneFxWorkFbo)
        renderer.exportTargets.exportSceneFxWorkFbo = makeRenderTarget(resolved->size(), 0);
    if (hasVisibleSceneFx(state.scene) && renderer.exportTargets.exportSceneFxWorkFbo->isValid()) {
        const double scale = frameView.cameraZoom * frameView.exportScale;
        // The passes go back and forth between two targets and may end in either. The copy below
        // brings the result into resolved, the only target read afterwards.
        QOpenGLFramebufferObject* result = renderer.sceneFx.runSceneFxPasses(
            resolved, renderer.exportTargets.exportSceneFxWorkFbo.get(), resolved,
            resolved->width(), resolved->height(), state.scene, state.frame, scale, QTransform(),
            QTransform(), QVector2D());
        if (result != resolved)
            QOpenGLFramebufferObject::blitFramebuffer(resolved, result, GL_COLOR_BUFFER_BIT,
                                                      GL_NEAREST);
    }
    renderer.exporting = false;
    renderer.painterTargets().exportPaintTarget = nullptr;
    renderer.painterTargets().exportFxTarget = nullptr;
    // The effects drawn over the read picture need it here.
    if (readsAway && afterPostPass.empty()) {
        // From here the ring target belongs to the reader until it has been read. The image is
        // emptied so that exportQueued alone tells the caller of success.
        renderer.exportTargets.exportReader->read(resolved, *exportDeliver);
        exportQueued = true;
        exportImage = QImage();
        frameSurface.doneCurrent();
        return true;
    }
    exportImage = readExportTarget(gl, *resolved);
    // A second way to read, through Qt, for a driver that refused the first. The format is
    // converted to premultiplied ARGB for the painting below.
    if (exportImage.isNull())
        exportImage = resolved->toImage(true).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Reached when late effects kept the read on this thread. Done before the null check, so a
    // failed read does not cost the ring a target.
    if (readsAway)
        renderer.exportTargets.exportReader->giveBack(resolved);
    if (exportImage.isNull()) {
        // Asked while the context is still current, which glGetError requires.
        const GLenum error = gl->glGetError();
        reportExportError(
            tr("exportSceneResolvedFbo->toImage() returned null (size %1x%2, glError=0x%3).")
                .arg(resolved->width())
                .arg(resolved->height())
                .arg(QString::number(error, 16)));
        frameSurface.doneCurrent();
        return false;
    }
    frameSurface.doneCurrent();
    // These effects were held back by drawExportFrameContent and are painted on the finished
    // picture.
    if (!afterPostPass.empty()) {
        // Untouched by the post effects that precede them in the stack.
        QPainter painter(&exportImage);
        painter.setRenderHint(QPainter::Antialiasing);
        frameRenderer.generativeFx.drawGenerativeSceneFxForExport(painter, state.scene, state.frame,
                                                                  2, -1, &afterPostPass);
    }
    lastExportError.clear();
    return true;
}
