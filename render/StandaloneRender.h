#pragma once

#include "core/OffscreenRender.h"
#include "render/CanvasDrawing.h"
#include "render/CanvasRenderer.h"
#include "render/FrameExport.h"
#include "render/FrameRenderer.h"
#include "render/FrameSurface.h"
#include "render/FrameView.h"
#include "render/OffscreenPictures.h"

class Hub;

// The renders away from the screen in a GL context of their own, on an
// offscreen surface: exports, thumbnails, the bucket mask and the small
// pictures need no window and no canvas.
class StandaloneRender final : public OffscreenRender, private CanvasDrawing {
public:
    // The context is made with the format on first use.
    explicit StandaloneRender(Hub* hub,
                              const QSurfaceFormat& format = CanvasTargets::surfaceFormat());
    ~StandaloneRender() override;

    QImage renderExportFrame(int frame, bool absolute, bool transparent, bool useCamera) override;
    bool queueExportFrame(int frame, bool absolute, bool transparent, bool useCamera,
                          const std::function<void(const QImage&)>& deliver) override;
    void waitForQueuedExportFrames() override;
    bool rendersOnProcessor() const override;
    QImage renderThumbnailFrame(int frame, double scale) override;
    QString lastExportError() const override;
    double exportScale() const override;
    void setExportScale(double scale) override;
    void drawFigureOnImage(QPainter& painter, const Frame& frame, const std::vector<Image>& images,
                           const std::vector<ImageGroup>& imageGroups, int count, bool isClip,
                           const std::vector<Group>& clips, double previewScale) override;
    QImage drawBucketMaskOnImage(int frame, int layer, bool resolveInBetweens) override;
    QPixmap renderGroupFrameToPixmap(Group& clip, Figure& figure, int clipFrame, int size,
                                     const QMap<QString, double>& morphWeights) override;
    QPixmap renderDrawingSegmentToPixmap(Figure& figure, Segment& segment, int size) override;
    QPixmap renderStrokeBrushPickerPreview(const StrokeBrushSettings& settings,
                                           const QColor& colour, const QSize& size) override;
    void invalidateBrushTexture(int brushIndex) override;
    void clearStampCache() override;

private:
    // The scene's size as the hub holds it, before each render.
    void followScene();

    void initGL() override;
    std::optional<FigureFxResultKey> figureFxResultKey(QPainter& painter, Figure& figure) override;
    std::optional<FigureFxResultKey> keptLayerResultKey(QPainter& painter, int frame,
                                                        int layerIndex,
                                                        const LayerFxResolved& state,
                                                        QRect& reach) override;

    // Its own copy: the renderers read the hub through this member.
    Hub* const hub;

public:
    // The parts the renders go through, as the canvas holds its own.
    FrameSurface surface;
    FrameView view;
    CanvasRenderer renderer{surface, view, hub, *this};
    FrameRenderer frames{renderer, view, hub, *this};
    FrameExport walk{surface, view, renderer, frames, hub, *this};
    OffscreenPictures pictures{walk};
};
