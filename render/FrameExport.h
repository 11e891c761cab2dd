#pragma once

#include "render/ExportFrameReader.h"

#include <QCoreApplication>
#include <QImage>
#include <QString>
#include <QTimer>

#include <functional>
#include <vector>

class CanvasRenderer;
class Figure;
class FrameRenderer;
class FrameSurface;
class Hub;
class QColor;
class QOpenGLFramebufferObject;
class QPainter;
class CanvasDrawing;
struct ExportFrameState;
struct FrameView;
struct SceneFx;

// One frame of the scene rendered away from the screen: at the export size
// through the full GPU pipeline (or a small thumbnail on the raster
// painter), one layer as a bucket-fill mask, and any drawing through the
// renderer's offscreen target. It draws through the renderers it is given;
// their owner builds the programs (CanvasDrawing::initGL).
class FrameExport {
    Q_DECLARE_TR_FUNCTIONS(FrameExport)

public:
    // The hub is read through its owner's pointer to it, which may change.
    FrameExport(FrameSurface& surface, FrameView& view, CanvasRenderer& renderer,
                FrameRenderer& frames, Hub* const& hub, CanvasDrawing& canvas);

    FrameSurface& surface;
    FrameView& view;
    CanvasRenderer& renderer;
    FrameRenderer& frames;
    Hub* const& hub;
    CanvasDrawing& canvas;

    // ---- Export frames ----------------------------------------------------------------

    // Renders one frame (a frame number when absolute, else a key index of
    // the current layer) into exportImage; a failure leaves a null image and says
    // why in the renderer's last export error.
    void renderExportFrame(int frame, bool absolute, bool transparent, bool useCamera);
    // Renders one frame as renderExportFrame does and hands its picture to
    // `deliver` once read, on the reader's thread when the GL render reads
    // it there, so that the next frame renders meanwhile. Pictures arrive in
    // the order the frames were queued; false when the render failed.
    bool queueExportFrame(int frame, bool absolute, bool transparent, bool useCamera,
                          const ExportFrameReader::Deliver& deliver);
    // Waits until every queued frame reached its callback.
    void waitForQueuedExportFrames();
    // A frame as its thumbnail is drawn, at `scale`; the export scale stays.
    QImage renderThumbnailFrame(int frame, double scale);
    // Whether the context renders on the processor: one of Mesa's software
    // rasterisers. False when there is no context.
    bool rendersOnProcessor() const;
    void setExportScale(double scale);
    // The result of the last renderExportFrame (premultiplied, scene size).
    QImage exportImage;

    // ---- Layers --------------------------------------------------------------------------

    // The figures of layers firstLayer up to (not including) endLayer of a
    // frame (all layers for a negative end); maskMode draws for a bucket mask.
    void drawFrameLayersOnImage(QPainter& painter, int frame, int firstLayer, int endLayer,
                                bool maskMode);
    // The figures a layer shows at a frame, in-betweens resolved when asked.
    std::vector<Figure> frameLayerFigures(int frame, int layerIndex);
    // Offscreen renders take a layer's figures from its resolved frame, not
    // only from a key at that frame.
    bool resolveInBetweens = true;

    // One layer's figures as opaque white on transparent, for the bucket fill.
    QImage drawBucketMaskOnImage(int frame, int layer, bool resolveInBetweens);

    // ---- The offscreen target ---------------------------------------------------------------

    // Draws through the offscreen target into out; false when the GL side
    // cannot render.
    bool renderOffscreen(int width, int height, const QColor& background,
                         const std::function<void(QPainter&)>& draw, QImage& out);
    // Export, thumbnail and preview targets serve one render at a time: they
    // go after this long without one.
    static constexpr int offscreenTargetIdleMs = 2000;
    void releaseOffscreenTargets();
    QTimer offscreenTargetIdleTimer;

private:
    bool renderExportFrameGL(const ExportFrameState& state, bool transparent);
    void drawExportBackground(QPainter& painter, const ExportFrameState& state, bool transparent);
    // The background, then the layers with the particle and light effects
    // placed below, between and above them; the above-layers effects that a
    // post effect precedes are left for after the post pass.
    void drawExportFrameContent(QPainter& painter, const ExportFrameState& state, bool transparent,
                                const std::vector<const SceneFx*>& effects,
                                std::vector<const SceneFx*>& afterPostPass);
    // A thumbnail whose frame paints the same through the raster painter is
    // drawn there into the export image: at its size the GL work is only
    // fixed costs. False, with nothing drawn, for any other frame.
    bool renderThumbnailOnRaster(const ExportFrameState& state);

    // The callback of the frame being queued, and whether its read went to
    // the reader.
    const ExportFrameReader::Deliver* exportDeliver = nullptr;
    bool exportQueued = false;
};
