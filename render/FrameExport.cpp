// Rendering away from the screen: one frame of the scene offscreen at the
// export size through the full GPU pipeline into the export image, small
// thumbnails on the raster painter, the layers of a frame, the bucket-fill
// mask and the offscreen target pictures render through.
#include "render/FrameExport.h"

#include "core/DisplayService.h"
#include "core/HeapRelease.h"
#include "core/Hub.h"
#include "core/LayerFxState.h"
#include "core/frames/FrameService.h"
#include "core/frames/LayerService.h"
#include "core/frames/SceneKeyService.h"
#include "model/DrawingStroke.h"
#include "model/Figure.h"
#include "model/FillPaintData.h"
#include "model/Frame.h"
#include "model/Layer.h"
#include "render/CanvasDrawing.h"
#include "render/CanvasRenderer.h"
#include "render/EffectTargets.h"
#include "render/ExportFrameState.h"
#include "render/FigureEffectBounds.h"
#include "render/FrameRenderer.h"
#include "render/FrameSurface.h"
#include "render/FrameView.h"
#include "render/GLDiagnostics.h"
#include "render/GLPassSteps.h"
#include "render/GenerativeSceneFx.h"
#include "render/LayerWalk.h"
#include "render/OffscreenRenderContext.h"
#include "render/OpenGLProbe.h"
#include "render/RenderTargets.h"
#include "render/SceneBackground.h"
#include "render/SceneFxPass.h"
#include "stopmotion/StopMotionService.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLPaintDevice>
#include <QOpenGLWidget>
#include <QPainter>
#include <QtDebug>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// The target's pixels, top row first; null when the driver refuses the read.
QImage readExportTarget(QOpenGLFunctions* gl, QOpenGLFramebufferObject& target) {
    target.bind();
    QImage image = readTopRowFirst(gl, target.size());
    target.release();
    return image;
}

// Frames being read while later ones render: each holds a resolved target.
constexpr int kExportReadTargets = 3;

// The largest picture a thumbnail draws on the raster painter: a kept
// thumbnail's size, and the wider ones of wide scenes. Larger pictures are
// where the GL pipeline's parallel rasterising pays for its fixed costs.
constexpr qint64 kRasterThumbnailPixels = 640 * 72;

// Limbs, circles, polyfills, fills in plain or gradient paint and vector
// strokes go through the same painter calls on either painter, or through
// GL meshes of the outlines the raster painter fills.
bool segmentDrawsAlikeOnRaster(const Segment& segment, const StrokeBrushSettings& brush) {
    // An id of -1 means no image and no clip. One segment failing here rules out its figure, and
    // with it the raster path for the whole thumbnail.
    if (segment.imageGroupId != -1 || segment.segGroupId != -1 || segment.type > 1 ||
        segment.clipToParent || segment.clipsChildren || segment.clipMaskOnly || segment.drawOver ||
        segment.hasPicture || !segment.skinBones().empty())
        return false;
    // Textured and stamped strokes are sampled by each painter its own way.
    return std::none_of(
        segment.drawingStrokes.begin(), segment.drawingStrokes.end(),
        [&brush](const DrawingStroke& stroke) { return stroke.effectiveBrushIndex(brush) != 0; });
}

// Whether the figure paints the same through the raster painter as through
// the export's GL passes.
bool drawsAlikeOnRaster(const Figure& figure, bool highQuality) {
    // Text, effects and textured or stamped limbs take GL passes of their
    // own; wobble shows only while exporting on GL.
    if (figure.segments.empty() || figure.wobble || figure.brush->brushIndex != 0 ||
        !figure.text().isEmpty() || figure.strokeText() || figureHasActiveEffect(figure))
        return false;
    // The texture matters only when the figure is filled; an unfilled figure with a texture set
    // still passes.
    if (figure.filled && figure.fillPaint().texture.textureId > 0)
        return false;
    // At high quality a translucent figure fades as one picture.
    if (highQuality && figure.effectiveColor().alpha() < 255)
        return false;
    // The figure's brush goes along because the brush a stroke ends up with is worked out against
    // it.
    return std::all_of(figure.segments.begin(), figure.segments.end(), [&](const Segment& s) {
        return segmentDrawsAlikeOnRaster(s, figure.brush);
    });
}

// The figures an export draws: each layer's frame as FrameExport resolves
// it; for a bucket mask with thinner outlines, which a fill reaches under.
class ExportFigures final : public LayerWalkHooks {
public:
    // Holds only a reference to the exporter, so an instance must not outlive the draw it is made
    // for.
    ExportFigures(FrameExport& frames, bool mask)
        : frames(frames)
        , mask(mask) {}

    std::vector<Figure> layerFigures(int frame, int layer) override {
        // This is a copy, so thinning for the mask never reaches the document. A thickness of 3
        // becomes 2, and 2 stays as it is.
        std::vector<Figure> figures = frames.frameLayerFigures(frame, layer);
        if (mask)
            for (Figure& figure : figures)
                if (figure.thickness > 2)
                    figure.thickness -= 1;
        return figures;
    }

private:
    FrameExport& frames;
    const bool mask;
};

} // namespace

// The hub is held as a reference to the owner's pointer, so a hub set or cleared later is seen
// here. Hence the null checks before its use in the methods that can run without one.
FrameExport::FrameExport(FrameSurface& surface, FrameView& view, CanvasRenderer& renderer,
                         FrameRenderer& frames, Hub* const& hub, CanvasDrawing& canvas)
    : surface(surface)
    , view(view)
    , renderer(renderer)
    , frames(frames)
    , hub(hub)
    , canvas(canvas) {
    // Each render starts this timer again, which restarts its interval. The targets are therefore
    // released only after a stretch without renders, not in the middle of a series.
    offscreenTargetIdleTimer.setSingleShot(true);
    offscreenTargetIdleTimer.setInterval(offscreenTargetIdleMs);
    QObject::connect(&offscreenTargetIdleTimer, &QTimer::timeout,
                     [this] { releaseOffscreenTargets(); });
}

// Paints one frame with generative effects, from back to front: background, effects behind the
// layers, then the layers with the effects placed between them, then the effects above. Effects
// that belong after the post effects are not painted but handed back in afterPostPass, for
// renderExportFrameGL to draw on the finished image.
void FrameExport::drawExportFrameContent(QPainter& painter, const ExportFrameState& state,
                                         bool transparent,
                                         const std::vector<const SceneFx*>& effects,
                                         std::vector<const SceneFx*>& afterPostPass) {
    drawExportBackground(painter, state, transparent);
    frames.generativeFx.drawGenerativeSceneFxForExport(painter, state.scene, state.frame, 0, -1,
                                                       &effects);
    // Without a hub there are no layers, and only the background and the effects are painted.
    const int layerCount = hub ? int(hub->layers.size()) : 0;
    const std::vector<int> between = generativeSceneFxLayers(effects, layerCount);
    for (int layer = 0; layer < layerCount; ++layer) {
        // The binary search needs the layer list in ascending order. An effect tied to a layer is
        // painted just before that layer.
        if (std::binary_search(between.begin(), between.end(), layer))
            frames.generativeFx.drawGenerativeSceneFxForExport(painter, state.scene, state.frame, 1,
                                                               layer, &effects);
        // Set again for each layer, so the layer does not depend on the transform an effect left
        // on the painter.
        renderer.applyViewTransform(painter, false);
        // The end of the range is exclusive, so this draws exactly one layer.
        drawFrameLayersOnImage(painter, state.frame, layer, layer + 1, false);
    }
    // Splits the effects above the layers at the post effects: the first part is painted now and
    // then goes through them, the second has to wait for the result.
    std::vector<const SceneFx*> beforePostPass;
    splitAboveLayersSceneFx(state.scene, effects, beforePostPass, afterPostPass);
    if (!beforePostPass.empty())
        frames.generativeFx.drawGenerativeSceneFxForExport(painter, state.scene, state.frame, 2, -1,
                                                           &beforePostPass);
}

// Paints the background over a target that the caller has already cleared, and leaves the view
// transform on the painter. Both the GL path and the raster thumbnail use it, so a change here
// reaches both.
void FrameExport::drawExportBackground(QPainter& painter, const ExportFrameState& state,
                                       bool transparent) {
    // The export scale counts only while exporting: a scene 1920 wide at scale 0.5 covers 960
    // pixels. The minimum of 1 keeps the rect from vanishing.
    const int w = std::max(
        1, int(std::lround(view.sceneWidth * (view.exportRendering ? view.exportScale : 1.0))));
    const int h = std::max(
        1, int(std::lround(view.sceneHeight * (view.exportRendering ? view.exportScale : 1.0))));
    // The base colour is filled in target pixels, so no view transform may be active yet.
    painter.resetTransform();
    // The target was just cleared to transparent, or to the first colour at
    // full alpha: only a translucent first colour needs writing over it.
    const QColor base = transparent ? QColor(Qt::transparent) : state.scene.background.firstColor();
    if (base.alpha() != 0 && base.alpha() != 255) {
        // Source mode replaces the opaque pixels of the clear. Blending a translucent colour over
        // them would leave their alpha at 255.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(QRect(0, 0, w, h), base);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    renderer.applyViewTransform(painter, false);
    // Scene coordinates have their origin in the middle: a scene of 1920 by 1080 runs from (-960,
    // -540) to (960, 540).
    const QRectF scene(-(view.sceneWidth / 2), -(view.sceneHeight / 2), view.sceneWidth,
                       view.sceneHeight);
    // A transparent render gets neither the fill nor the background picture.
    if (transparent)
        return;
    // An opaque plain colour is already there from the clear: filling it
    // again would shade every sample of the frame once more.
    const QBrush brush = state.scene.background.toBrush(scene);
    if (brush.style() != Qt::SolidPattern || brush.color() != base || base.alpha() != 255)
        painter.fillRect(scene, brush);
    if (hub)
        drawBackgroundImage(painter, hub->images, state.scene.backgroundId, view.sceneWidth,
                            view.sceneHeight);
}

// Renders one frame and reports through members. A finished picture is in exportImage, a frame
// given to the reader sets exportQueued and leaves the image null, and a failure leaves the image
// null with lastExportError filled. The order is state first, then the raster shortcut for
// thumbnails, then GL with one retry.
void FrameExport::renderExportFrame(int frame, bool absolute, bool transparent, bool useCamera) {
    // The renders have a context of their own: without it there is no
    // OpenGL to render with.
    if (!surface.ready()) {
        renderer.lastExportError = noOpenGLContextText();
        exportImage = QImage();
        return;
    }
    if (hub)
        hub->stopMotion().prepareStopMotionFrame(frame);
    renderer.lastExportError.clear();
    // Every member the render changes comes back afterwards.
    const OffscreenRenderContext saved(*this);
    // These changes must come after the saved context above has recorded the old values.
    view.exportRendering = true;
    frames.translucentFigures = false;
    view.playingSnapshot = false;
    frames.selectionSnapshot.clear();

    ExportFrameState state;
    state.absolute = absolute;
    // An absolute frame is used as it is. Otherwise the number is turned into a key by way of the
    // current layer, and the scene state is then resolved for that key.
    const int key =
        absolute || !hub ? frame : hub->frames().getKeyForFrameOrIndex(frame, hub->currentLayer);
    state.frame = key;
    if (hub)
        state.scene = hub->sceneKeys().getResolvedSceneState(key);
    // With an absolute frame the camera values are taken even if the scene has no camera.
    // Otherwise the scene must have one, or the state keeps its own defaults.
    if (useCamera && (absolute || state.scene.hasCamera)) {
        state.cameraOffset = state.scene.cameraOffset;
        state.cameraRotation = state.scene.cameraRotation;
        state.cameraScale = state.scene.cameraScale;
    }
    // Generative effects are left out only for thumbnails while scene effects are switched off. A
    // full export includes them whatever that setting says.
    state.generativeIncluded = !(view.thumbnailMode && hub && !hub->display().showSceneFx);
    view.cameraOffset = state.cameraOffset;
    view.cameraRotation = state.cameraRotation;
    view.cameraZoom = FrameView::cameraZoomForScale(state.cameraScale);
    view.drawnFrame = key;
    // Code that adds the offset to the drawn frame, such as prepareSkinDeformations, must arrive
    // at the key itself.
    view.drawnFrameOffset = 0;

    // The raster path fills an opaque background, so a transparent render never takes it.
    if (!transparent && renderThumbnailOnRaster(state))
        return;
    // A failed first attempt is repeated once. In between, the GL resources are set up again if
    // one of the two programs is missing; the second attempt happens even when both were there.
    bool ok = renderExportFrameGL(state, transparent);
    if (!ok && surface.makeCurrent()) {
        if (!renderer.textureCompositeProgram || !renderer.stampAnchorProgram)
            canvas.initGL();
        surface.doneCurrent();
        ok = renderExportFrameGL(state, transparent);
    }
    if (!ok) {
        // A failed frame must not look like a queued one to queueExportFrame.
        exportQueued = false;
        // The first detailed message is kept. The general one is used only when no step has left
        // its own.
        if (renderer.lastExportError.isEmpty())
            renderer.reportExportError(
                view.thumbnailMode ? tr("OpenGL rendering failed while creating a thumbnail.")
                                   : tr("OpenGL export path returned false or produced no image "
                                        "(no earlier detail recorded)."));
        exportImage = QImage();
    }
}

// Renders a frame and sees that its picture reaches deliver, either later through the reader or
// right after the render. False means the render failed and deliver will not be called for this
// frame.
bool FrameExport::queueExportFrame(int frame, bool absolute, bool transparent, bool useCamera,
                                   const ExportFrameReader::Deliver& deliver) {
    // The pointer is set only for the length of this render. Other renders find it null and so
    // never queue.
    exportDeliver = &deliver;
    exportQueued = false;
    renderExportFrame(frame, absolute, transparent, useCamera);
    exportDeliver = nullptr;
    if (exportQueued)
        return true;
    // A null image counts as a failure only now, because a queued frame has one too.
    if (exportImage.isNull())
        return false;
    // Behind the frames still being read.
    if (renderer.exportTargets.exportReader)
        renderer.exportTargets.exportReader->hand(nullptr, exportImage, deliver);
    else
        deliver(exportImage);
    return true;
}

// Blocks until the queued reads are done. Without a reader no frame was ever queued, and there is
// nothing to wait for.
void FrameExport::waitForQueuedExportFrames() {
    if (renderer.exportTargets.exportReader)
        renderer.exportTargets.exportReader->waitForAll();
}

// Borrows the normal export with a scale of its own and the thumbnail mode on, then puts the scale
// back. The frame number is absolute, the camera is left out, and a failed render gives a null
// image.
QImage FrameExport::renderThumbnailFrame(int frame, double scale) {
    const double exportScale = view.exportScale;
    setExportScale(scale);
    // The mode opens the raster path and keeps the frame away from the reader, so the image is
    // complete when the render returns.
    view.thumbnailMode = true;
    renderExportFrame(frame, true, false, false);
    view.thumbnailMode = false;
    view.exportScale = exportScale;
    // Handed over, not copied: no thumbnail is kept here, and the caller
    // holding the only reference turns it into a pixmap in place.
    return std::exchange(exportImage, QImage());
}

// The lower limit keeps the scale positive: a request for 0 becomes 0.01, which turns a width of
// 1920 into 19 pixels.
void FrameExport::setExportScale(double scale) {
    view.exportScale = std::max(scale, 0.01);
}

// Tells by the driver's renderer name whether OpenGL runs in software. Without a usable context
// the answer is false.
bool FrameExport::rendersOnProcessor() const {
    if (!surface.makeCurrent())
        return false;
    const auto* name =
        reinterpret_cast<const char*>(surface.context()->functions()->glGetString(GL_RENDERER));
    // The name is copied while the context is still current, because the string belongs to the
    // driver. A null name becomes an empty array and matches nothing.
    const QByteArray rendererName = name ? QByteArray(name) : QByteArray();
    surface.doneCurrent();
    return rendererName.contains("llvmpipe") || rendererName.contains("softpipe") ||
           rendererName.contains("Software Rasterizer");
}

// Draws into the multisampled scene target, resolves it, runs the scene effects on the resolved
// picture, and then reads it here or leaves that to the reader. Each exit taken after the context
// was made current must release it again. On failure a message is recorded and false returned,
// which makes renderExportFrame try once more.
bool FrameExport::renderExportFrameGL(const ExportFrameState& state, bool transparent) {
    renderer.lastExportError.clear();
    exportQueued = false;
    if (!surface.makeCurrent()) {
        renderer.reportExportError(
            tr("No current OpenGL context after makeCurrent() (export size %1x%2).")
                .arg(view.sceneWidth)
                .arg(view.sceneHeight));
        return false;
    }
    QOpenGLContext* current = QOpenGLContext::currentContext();
    if (!current) {
        renderer.reportExportError(
            tr("No current OpenGL context after makeCurrent() (export size %1x%2).")
                .arg(view.sceneWidth)
                .arg(view.sceneHeight));
        surface.doneCurrent();
        return false;
    }
    if (!QOpenGLFramebufferObject::hasOpenGLFramebufferBlit()) {
        renderer.reportExportError(
            tr("Framebuffer blit is not available in this OpenGL context (after makeCurrent)."));
        surface.doneCurrent();
        return false;
    }
    // Sets the GL resources up on first use. They are tested again right after, because the setup
    // itself can fail.
    if (!renderer.textureCompositeProgram || !renderer.quadVbo || !renderer.quadVbo->isCreated())
        canvas.initGL();
    if (!renderer.textureCompositeProgram || !renderer.quadVbo || !renderer.quadVbo->isCreated()) {
        renderer.reportExportError(
            tr("GL resources missing after initGL (alphaBlendShader=%1, renderer.quadVbo=%2, "
               "vboCreated=%3).")
                .arg(renderer.textureCompositeProgram ? "ok" : "null",
                     renderer.quadVbo ? "ok" : "null",
                     renderer.quadVbo && renderer.quadVbo->isCreated() ? "true" : "false"));
        surface.doneCurrent();
        return false;
    }
    // Rounded to whole pixels: 1920 by 1080 at scale 0.5 gives 960 by 540. No side falls below 1,
    // since a framebuffer needs a size.
    const QSize exportSize(std::max(1, int(std::lround(view.sceneWidth * view.exportScale))),
                           std::max(1, int(std::lround(view.sceneHeight * view.exportScale))));
    // Puts the release of the targets off before they are used.
    offscreenTargetIdleTimer.start();
    renderer.exportTargets.ensureExportFbos(exportSize, renderer.canvasTargets.pad,
                                            !view.thumbnailMode);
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
        renderer.reportExportError(tr("Export framebuffer check failed: %1").arg(notes.join("; ")));
        surface.doneCurrent();
        return false;
    }
    // A queued frame resolves into a target of the reader's ring, read on the
    // reader's thread while the next frame renders here.
    QOpenGLFramebufferObject* resolved = renderer.exportTargets.exportSceneResolvedFbo.get();
    // Only full exports with a receiver go through the reader. If it is not valid or has no free
    // target, the frame resolves into the ordinary target and is read here, slower but complete.
    if (exportDeliver && !view.thumbnailMode) {
        if (!renderer.exportTargets.exportReader)
            renderer.exportTargets.exportReader =
                std::make_unique<ExportFrameReader>(current, kExportReadTargets);
        if (renderer.exportTargets.exportReader->isValid())
            if (QOpenGLFramebufferObject* free =
                    renderer.exportTargets.exportReader->freeTarget(exportSize))
                resolved = free;
    }
    // Being a different target from the ordinary one is what marks a frame for the reader. From
    // here on a borrowed target has to be either read by the reader or given back.
    const bool readsAway = resolved != renderer.exportTargets.exportSceneResolvedFbo.get();
    std::vector<const SceneFx*> generative;
    if (state.generativeIncluded)
        collectGenerativeSceneFx(state.scene, generative);
    if (!view.thumbnailMode)
        qCDebug(glLog) << "Export GL render start"
                       << "size=" << exportSize
                       << "scene=" << QSize(view.sceneWidth, view.sceneHeight)
                       << "exportScale=" << view.exportScale
                       << "sceneSamples=" << renderer.exportTargets.exportSceneSamples
                       << "figureSamples=" << renderer.exportTargets.exportFigureSamples
                       << "particlesActive=" << !generative.empty();

    QOpenGLFunctions* gl = current->functions();
    // While set, prepareDrawFigure may take its GL pass during an export, and
    // releaseOffscreenTargets keeps its hands off the targets.
    renderer.exporting = true;
    // Cleared before the render and again after it, so no pointer to a paint target is carried
    // from one frame to the next.
    renderer.painterTargets().exportPaintTarget = nullptr;
    renderer.painterTargets().exportFxTarget = nullptr;
    renderer.exportTargets.exportSceneFbo->bind();
    gl->glViewport(0, 0, renderer.exportTargets.exportSceneFbo->width(),
                   renderer.exportTargets.exportSceneFbo->height());
    gl->glDisable(GL_BLEND);
    gl->glDisable(GL_DEPTH_TEST);
    // The clear writes full alpha even for a translucent colour. drawExportBackground then writes
    // the real alpha over it.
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
        // The device lives only in this block while the renderer points to it, so that pointer is
        // reset before the block ends.
        QOpenGLPaintDevice device(renderer.exportTargets.exportSceneFbo->size());
        device.setDevicePixelRatio(1.0);
        renderer.painterTargets().exportScenePaintDevice = &device;
        QPainter painter(&device);
        painter.setRenderHint(QPainter::Antialiasing);
        // Without generative effects nothing has to be slipped between the layers, and they are
        // drawn in a single walk.
        if (generative.empty()) {
            drawExportBackground(painter, state, transparent);
            drawFrameLayersOnImage(painter, state.frame, 0, -1, false);
        } else {
            drawExportFrameContent(painter, state, transparent, generative, afterPostPass);
        }
        // Native painting has to be closed while the painter is still active, and the painter must
        // end before the target is released and resolved.
        renderer.endNativePaintingIfActive(painter);
        if (painter.isActive())
            painter.end();
        renderer.painterTargets().exportScenePaintDevice = nullptr;
    }
    renderer.exportTargets.exportSceneFbo->release();
    // The resolve writes every pixel of the resolved target: no clear first.
    QOpenGLFramebufferObject::blitFramebuffer(resolved, renderer.exportTargets.exportSceneFbo.get(),
                                              GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // Clears the errors left by the drawing, so that one reported after a failed read comes from a
    // later step.
    drainGLErrors(gl);

    // The work target is made at the first frame with a visible effect and then reused.
    if (hasVisibleSceneFx(state.scene) && !renderer.exportTargets.exportSceneFxWorkFbo)
        renderer.exportTargets.exportSceneFxWorkFbo = makeRenderTarget(resolved->size(), 0);
    if (hasVisibleSceneFx(state.scene) && renderer.exportTargets.exportSceneFxWorkFbo->isValid()) {
        // Effect sizes are given in scene units, so they follow both the camera zoom and the
        // export scale: zoom 1.5 at scale 2 gives 3.
        const double scale = view.cameraZoom * view.exportScale;
        QOpenGLFramebufferObject* result = renderer.sceneFx.runSceneFxPasses(
            resolved, renderer.exportTargets.exportSceneFxWorkFbo.get(), resolved,
            resolved->width(), resolved->height(), state.scene, state.frame, scale, QTransform(),
            QTransform(), QVector2D());
        // The passes may finish in another target. The picture is copied back because each reading
        // path below takes it from the resolved target.
        if (result != resolved)
            QOpenGLFramebufferObject::blitFramebuffer(resolved, result, GL_COLOR_BUFFER_BIT,
                                                      GL_NEAREST);
    }
    renderer.exporting = false;
    renderer.painterTargets().exportPaintTarget = nullptr;
    renderer.painterTargets().exportFxTarget = nullptr;
    // The effects drawn over the read picture need it here.
    if (readsAway && afterPostPass.empty()) {
        // From here the reader holds the target, so it is not given back on this path. The flag
        // tells queueExportFrame that the null image is no failure.
        renderer.exportTargets.exportReader->read(resolved, *exportDeliver);
        exportQueued = true;
        exportImage = QImage();
        surface.doneCurrent();
        return true;
    }
    exportImage = readExportTarget(gl, *resolved);
    // If the direct read was refused, Qt's own flipped read is tried before the frame is given up.
    if (exportImage.isNull())
        exportImage = resolved->toImage(true).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The borrowed target goes back even when the read failed, or the ring would run out of free
    // targets.
    if (readsAway)
        renderer.exportTargets.exportReader->giveBack(resolved);
    if (exportImage.isNull()) {
        const GLenum error = gl->glGetError();
        renderer.reportExportError(
            tr("exportSceneResolvedFbo->toImage() returned null (size %1x%2, glError=0x%3).")
                .arg(resolved->width())
                .arg(resolved->height())
                .arg(QString::number(error, 16)));
        surface.doneCurrent();
        return false;
    }
    surface.doneCurrent();
    if (!afterPostPass.empty()) {
        // Untouched by the post effects that precede them in the stack.
        QPainter painter(&exportImage);
        // These effects are painted on the image in memory, so the context could already be
        // released.
        painter.setRenderHint(QPainter::Antialiasing);
        frames.generativeFx.drawGenerativeSceneFxForExport(painter, state.scene, state.frame, 2, -1,
                                                           &afterPostPass);
    }
    renderer.lastExportError.clear();
    return true;
}
// Walks the layers from firstLayer up to but not including endLayer; the full render passes -1 as
// the end. For a mask the outlines are thinned and compositing is turned off.
void FrameExport::drawFrameLayersOnImage(QPainter& painter, int frame, int firstLayer, int endLayer,
                                         bool maskMode) {
    ExportFigures shown(*this, maskMode);
    LayerWalkPass pass;
    pass.frame = frame;
    pass.firstLayer = firstLayer;
    pass.endLayer = endLayer;
    pass.composites = !maskMode;
    frames.layerWalk.drawLayers(painter, pass, shown);
}

// Returns a copy of what a layer shows at a frame. With resolveInBetweens the frame service works
// out the frame; without it only a key exactly at that frame counts, and a layer without one is
// empty. Both ways need a hub and a valid layer index.
std::vector<Figure> FrameExport::frameLayerFigures(int frame, int layerIndex) {
    if (resolveInBetweens)
        return hub->frames().getFrameAt(frame, layerIndex, false).figures;
    const Layer& layer = hub->layers[std::size_t(layerIndex)];
    if (const auto key = layer.frames.find(frame); key != layer.frames.end())
        return key->second.figures;
    return {};
}

// Runs when the idle time is over and frees the export and preview targets.
void FrameExport::releaseOffscreenTargets() {
    // A render in progress keeps what it draws into; the timer comes back.
    if (renderer.exporting || view.exportRendering ||
        renderer.painterTargets().offscreenRendering) {
        offscreenTargetIdleTimer.start();
        return;
    }
    if (QOpenGLContext* context = surface.context()) {
        // GL objects have to be deleted with their context current. If it was current before, it
        // is left so, because the code that made it current may still be using it.
        const bool wasCurrent = QOpenGLContext::currentContext() == context;
        surface.makeCurrent();
        renderer.exportTargets.releaseExportTargets();
        renderer.releasePreviewTarget();
        if (!wasCurrent)
            surface.doneCurrent();
    }
    // A software renderer keeps targets in the program's own heap.
    releaseFreedHeap();
}

// Renders a picture of the given size through the drawing callback. The output is cleared first,
// so when a precondition fails the caller finds a null image and not an old one.
bool FrameExport::renderOffscreen(int width, int height, const QColor& background,
                                  const std::function<void(QPainter&)>& draw, QImage& out) {
    out = QImage();
    if (!draw || width <= 0 || height <= 0 || !renderer.ensureGLInitialized())
        return false;
    offscreenTargetIdleTimer.start();
    return renderer.renderOffscreen(
        width, height, renderer.highQualityEnabled(), background,
        [&](QPainter& painter) {
            // The flag is up only while the callback draws, and it makes releaseOffscreenTargets
            // wait. Native painting ends before it drops, as that is still part of the drawing.
            renderer.painterTargets().offscreenRendering = true;
            draw(painter);
            renderer.endNativePaintingIfActive(painter);
            renderer.painterTargets().offscreenRendering = false;
        },
        out);
}

// Gives a scene-sized mask of one layer: opaque white where anything was painted, fully
// transparent elsewhere. The view is set to the plain scene without camera, previews or selection,
// so that mask pixels match scene positions. A scene without area gives a null image.
QImage FrameExport::drawBucketMaskOnImage(int frame, int layer, bool inBetweens) {
    if (view.sceneWidth < 1 || view.sceneHeight < 1)
        return {};
    const OffscreenRenderContext saved(*this);
    view.exportRendering = true;
    view.playingSnapshot = view.previewFrameShown = view.fxPreviewShown = view.cameraPreviewShown =
        false;
    frames.selectionSnapshot.clear();
    view.drawnFrame = frame;
    // Decides whether frameLayerFigures resolves in-between frames or accepts only exact keys, so
    // it must be set before the drawing starts.
    resolveInBetweens = inBetweens;
    view.drawnFrameOffset = 0;
    view.cameraOffset = QPointF();
    view.cameraRotation = 0.0;
    view.cameraZoom = FrameView::cameraZoomForScale(1.0);
    // The mask is scene-sized: one scene pixel to one mask pixel.
    view.exportScale = 1.0;

    // One routine serves both painters, so the raster substitute shows the same layer at the same
    // place.
    const auto draw = [&](QPainter& painter) {
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.applyViewTransform(painter, false);
        drawFrameLayersOnImage(painter, view.drawnFrame, layer, layer + 1, true);
    };
    QImage image;
    // Without a ready surface, or when the offscreen render fails, the mask is painted on an image
    // instead. The caller gets a mask either way.
    if (!(surface.ready() &&
          renderOffscreen(view.sceneWidth, view.sceneHeight, Qt::transparent, draw, image))) {
        image = QImage(view.sceneWidth, view.sceneHeight, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        draw(painter);
    }
    image = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        // Any coverage counts: an edge pixel with alpha 3 becomes 0xFFFFFFFF just like a solid
        // one. Antialiased edges therefore widen the outlines a little, while ExportFigures thins
        // the thicker ones by 1.
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            row[x] = qAlpha(row[x]) != 0 ? 0xFFFFFFFFu : 0u;
    }

    return image;
}

// Paints a small thumbnail without OpenGL when everything in it looks the same on either painter.
// The first thing that does not gives false, and renderExportFrame goes on with GL. exportImage is
// touched only on success.
bool FrameExport::renderThumbnailOnRaster(const ExportFrameState& state) {
    const QSize size(std::max(1, int(std::lround(view.sceneWidth * view.exportScale))),
                     std::max(1, int(std::lround(view.sceneHeight * view.exportScale))));
    // The limit is 46080 pixels: 256 by 144 is 36864 and passes, 320 by 180 is 57600 and does not.
    // The product is taken in 64 bits so that a large size cannot overflow.
    if (!view.thumbnailMode || !hub ||
        qint64(size.width()) * size.height() > kRasterThumbnailPixels)
        return false;
    const ResolvedSceneState& shown = state.scene;
    // A background picture is sampled by each painter its own way.
    if (shown.backgroundId >= 0 || hasVisibleSceneFx(shown))
        return false;
    if (state.generativeIncluded) {
        std::vector<const SceneFx*> generative;
        collectGenerativeSceneFx(shown, generative);
        if (!generative.empty())
            return false;
    }
    const bool highQuality = hub->display().highQuality;
    std::vector<std::pair<int, std::vector<Figure>>> layers;
    // Hidden layers are skipped before any test, so their content cannot force the GL path.
    for (int i = 0; i < int(hub->layers.size()); ++i) {
        if (!hub->layerCommands().getLayerVisible(i))
            continue;
        const Layer& layer = hub->layers[std::size_t(i)];
        if (layer.role != Layer::Ordinary)
            return false;
        // Layer opacity and effects composite through GL targets.
        const LayerFxResolved fx =
            hub->layerCommands().getResolvedLayerFxState(layer, i, state.frame);
        // The limit just below 1 forgives rounding only; an opacity of 0.99 already needs GL. An
        // effect counts when it is both enabled and active.
        if (fx.stackOpacity < 0.999999999 ||
            std::any_of(fx.stack.begin(), fx.stack.end(),
                        [](const FigureFx& effect) { return effect.enabled && effect.active; }))
            return false;
        // The figures of all layers are collected and tested before anything is painted, so a
        // refusal at the last layer wastes no drawing. They are kept and need not be resolved
        // twice.
        std::vector<Figure> figures = frameLayerFigures(state.frame, i);
        if (!std::all_of(figures.begin(), figures.end(),
                         [&](const Figure& f) { return drawsAlikeOnRaster(f, highQuality); }))
            return false;
        layers.emplace_back(i, std::move(figures));
    }

    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return false;
    // As the GL target is cleared, to the first colour at full alpha.
    image.fill(QColor(shown.background.firstColor().rgb()));
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // Runs before the layers and leaves the view transform they are drawn with on the painter.
        drawExportBackground(painter, state, false);
        ExportFigures shown(*this, false);
        // The pass needs no layer range, because each kept layer is drawn by a call of its own, in
        // ascending order.
        LayerWalkPass pass;
        pass.frame = state.frame;
        for (auto& [index, figures] : layers)
            frames.layerWalk.drawLayer(painter, pass, index, figures, shown);
    }
    // The painter's block has closed by now; an image must not be moved away while a painter is
    // still active on it.
    exportImage = std::move(image);
    return true;
}
