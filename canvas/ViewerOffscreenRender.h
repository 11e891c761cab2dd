#pragma once

#include "core/OffscreenRender.h"

class Viewer;

// Offscreen renders through the canvas the window shows: it owns the GL
// context and the render caches. One per program, made with the first canvas;
// every call does nothing (null pictures) while no canvas is shown.
class ViewerOffscreenRender final : public OffscreenRender {
public:
    // Registers the one instance; later calls do nothing.
    static void install();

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
    ViewerOffscreenRender() = default;
    // The canvas the window shows; null in tests without one.
    static Viewer* canvas();
};
