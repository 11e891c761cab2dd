/*
 * Passes offscreen requests on to the viewer that the hub holds at the moment of the call. Whole
 * frames and the bucket mask go to its frameExport, single figures and previews to its
 * offscreenPictures, and brush cache calls to its renderer. No viewer pointer or render state is
 * kept here, so a replaced canvas is picked up by the next call. It also means that calls which
 * belong together, such as queueing frames and waiting for them, each look up the viewer afresh.
 */
#include "canvas/ViewerOffscreenRender.h"

#include "canvas/Viewer.h"
#include "core/Hub.h"

// Building the static object is the whole job: its constructor runs the first time control gets
// here, and later calls pass over it.
void ViewerOffscreenRender::install() {
    // Lives until the program ends: the registry it joins was made first, so
    // it is gone only after this instance has left it.
    static ViewerOffscreenRender instance;
}

// Null either when there is no hub or when the hub has no viewer. Callers test the result and use
// it only within the same call, never storing it.
Viewer* ViewerOffscreenRender::canvas() {
    Hub* hub = Hub::instance();
    return hub ? hub->viewer.data() : nullptr;
}

QImage ViewerOffscreenRender::renderExportFrame(int frame, bool absolute, bool transparent,
                                                bool useCamera) {
    Viewer* viewer = canvas();
    if (!viewer)
        return QImage();
    viewer->renderExportFrame(frame, absolute, transparent, useCamera);
    // Shared, not copied: the next render replaces the canvas's picture
    // rather than drawing into it, so the caller's frame stays as it is.
    return viewer->frameExport.exportImage;
}

// With no canvas this returns false and deliver is not called, so the caller must not wait for a
// picture after a false result.
bool ViewerOffscreenRender::queueExportFrame(int frame, bool absolute, bool transparent,
                                             bool useCamera,
                                             const std::function<void(const QImage&)>& deliver) {
    Viewer* viewer = canvas();
    return viewer &&
           viewer->frameExport.queueExportFrame(frame, absolute, transparent, useCamera, deliver);
}

void ViewerOffscreenRender::waitForQueuedExportFrames() {
    if (Viewer* viewer = canvas())
        viewer->frameExport.waitForQueuedExportFrames();
}

// False is also the answer with no canvas, so it does not by itself prove that a graphics context
// is in use.
bool ViewerOffscreenRender::rendersOnProcessor() const {
    Viewer* viewer = canvas();
    return viewer && viewer->rendersOnProcessor();
}

QImage ViewerOffscreenRender::renderThumbnailFrame(int frame, double scale) {
    Viewer* viewer = canvas();
    if (!viewer)
        return QImage();
    return viewer->frameExport.renderThumbnailFrame(frame, scale);
}

// An empty string can mean that no canvas exists, so it is not proof that an export succeeded.
QString ViewerOffscreenRender::lastExportError() const {
    const Viewer* viewer = canvas();
    return viewer ? viewer->renderer.lastExportError : QString();
}

// The fallback of 1.0 stands for one scene pixel to one picture pixel.
double ViewerOffscreenRender::exportScale() const {
    const Viewer* viewer = canvas();
    return viewer ? viewer->frameView.exportScale : 1.0;
}

// A scale set with no canvas is dropped, not remembered: after setExportScale(2.0) without one,
// exportScale() still gives 1.0.
void ViewerOffscreenRender::setExportScale(double scale) {
    if (Viewer* viewer = canvas())
        viewer->setExportScale(scale);
}

// Paints straight into the caller's painter, which is left untouched when there is no canvas.
void ViewerOffscreenRender::drawFigureOnImage(QPainter& painter, const Frame& frame,
                                              const std::vector<Image>& images,
                                              const std::vector<ImageGroup>& imageGroups, int count,
                                              bool isClip, const std::vector<Group>& clips,
                                              double previewScale) {
    if (Viewer* viewer = canvas())
        viewer->offscreenPictures.drawFigureOnImage(painter, frame, images, imageGroups, count,
                                                    isClip, clips, previewScale);
}

QImage ViewerOffscreenRender::drawBucketMaskOnImage(int frame, int layer, bool resolveInBetweens) {
    Viewer* viewer = canvas();
    return viewer ? viewer->frameExport.drawBucketMaskOnImage(frame, layer, resolveInBetweens)
                  : QImage();
}

// Both clip and figure travel on as non-const references, so the callee is able to change the
// caller's own objects.
QPixmap ViewerOffscreenRender::renderGroupFrameToPixmap(Group& clip, Figure& figure, int clipFrame,
                                                        int size,
                                                        const QMap<QString, double>& morphWeights) {
    Viewer* viewer = canvas();
    return viewer ? viewer->offscreenPictures.renderGroupFrameToPixmap(clip, figure, clipFrame,
                                                                       size, morphWeights)
                  : QPixmap();
}

QPixmap ViewerOffscreenRender::renderDrawingSegmentToPixmap(Figure& figure, Segment& segment,
                                                            int size) {
    Viewer* viewer = canvas();
    return viewer ? viewer->offscreenPictures.renderDrawingSegmentToPixmap(figure, segment, size)
                  : QPixmap();
}

QPixmap ViewerOffscreenRender::renderStrokeBrushPickerPreview(const StrokeBrushSettings& settings,
                                                              const QColor& colour,
                                                              const QSize& size) {
    Viewer* viewer = canvas();
    return viewer ? viewer->offscreenPictures.renderStrokeBrushPickerPreview(settings, colour, size)
                  : QPixmap();
}

// The index is handed on unchecked. With no canvas there is no renderer to hold a texture, so
// nothing needs dropping.
void ViewerOffscreenRender::invalidateBrushTexture(int brushIndex) {
    if (Viewer* viewer = canvas())
        viewer->renderer.invalidateBrushTexture(brushIndex);
}

void ViewerOffscreenRender::clearStampCache() {
    if (Viewer* viewer = canvas())
        viewer->renderer.clearStampCache();
}
