// Renders away from the screen in a context of their own: the hub's scene
// through renderers that belong to no canvas.
#include "render/StandaloneRender.h"

#include "core/Hub.h"

#include <utility>

// The other parts are built by their member initialisers in declaration order, each taking
// references to earlier ones. Hub, surface, view, renderer, frames, walk and pictures must
// therefore stay declared in that order.
StandaloneRender::StandaloneRender(Hub* hub, const QSurfaceFormat& format)
    : hub(hub)
    , surface(format) {}

// Members are destroyed only after this body, so the GL objects are released here while surface
// and context still exist. If no context was ever made, there is nothing to release and the block
// is skipped.
StandaloneRender::~StandaloneRender() {
    // The GL objects go with the context they were made in.
    if (surface.context() && surface.makeCurrent()) {
        walk.offscreenTargetIdleTimer.stop();
        frames.figurePass.renderCache.clear();
        renderer.releaseGLResources();
        surface.doneCurrent();
    }
}

// Without a hub the view keeps the size it had. The renders that depend on the scene call this
// first, so a size changed in the hub takes effect at the next render without any notification.
void StandaloneRender::followScene() {
    if (!hub)
        return;
    view.sceneWidth = hub->sceneWidth;
    view.sceneHeight = hub->sceneHeight;
}

QImage StandaloneRender::renderExportFrame(int frame, bool absolute, bool transparent,
                                           bool useCamera) {
    followScene();
    walk.renderExportFrame(frame, absolute, transparent, useCamera);
    // Shared, not copied: the next render replaces the picture rather than
    // drawing into it, so the caller's frame stays as it is.
    return walk.exportImage;
}

// The scene size is read when the frame is queued, not when it is delivered.
bool StandaloneRender::queueExportFrame(int frame, bool absolute, bool transparent, bool useCamera,
                                        const std::function<void(const QImage&)>& deliver) {
    followScene();
    return walk.queueExportFrame(frame, absolute, transparent, useCamera, deliver);
}

void StandaloneRender::waitForQueuedExportFrames() {
    walk.waitForQueuedExportFrames();
}

bool StandaloneRender::rendersOnProcessor() const {
    return walk.rendersOnProcessor();
}

QImage StandaloneRender::renderThumbnailFrame(int frame, double scale) {
    followScene();
    return walk.renderThumbnailFrame(frame, scale);
}

QString StandaloneRender::lastExportError() const {
    return renderer.lastExportError;
}

// Read straight from the view, while the setter goes through the walk.
double StandaloneRender::exportScale() const {
    return view.exportScale;
}

void StandaloneRender::setExportScale(double scale) {
    walk.setExportScale(scale);
}

// The frame, images, groups and clips come from the caller; this method itself takes just the
// scene size from the hub.
void StandaloneRender::drawFigureOnImage(QPainter& painter, const Frame& frame,
                                         const std::vector<Image>& images,
                                         const std::vector<ImageGroup>& imageGroups, int count,
                                         bool isClip, const std::vector<Group>& clips,
                                         double previewScale) {
    followScene();
    pictures.drawFigureOnImage(painter, frame, images, imageGroups, count, isClip, clips,
                               previewScale);
}

QImage StandaloneRender::drawBucketMaskOnImage(int frame, int layer, bool resolveInBetweens) {
    followScene();
    return walk.drawBucketMaskOnImage(frame, layer, resolveInBetweens);
}

// Does not follow the scene, unlike the frame renders: the caller gives the picture size. The same
// holds for the two picture renders below.
QPixmap StandaloneRender::renderGroupFrameToPixmap(Group& clip, Figure& figure, int clipFrame,
                                                   int size,
                                                   const QMap<QString, double>& morphWeights) {
    return pictures.renderGroupFrameToPixmap(clip, figure, clipFrame, size, morphWeights);
}

QPixmap StandaloneRender::renderDrawingSegmentToPixmap(Figure& figure, Segment& segment, int size) {
    return pictures.renderDrawingSegmentToPixmap(figure, segment, size);
}

QPixmap StandaloneRender::renderStrokeBrushPickerPreview(const StrokeBrushSettings& settings,
                                                         const QColor& colour, const QSize& size) {
    return pictures.renderStrokeBrushPickerPreview(settings, colour, size);
}

void StandaloneRender::invalidateBrushTexture(int brushIndex) {
    renderer.invalidateBrushTexture(brushIndex);
}

void StandaloneRender::clearStampCache() {
    renderer.clearStampCache();
}

void StandaloneRender::initGL() {
    // No canvas targets: only the programs the renders draw with.
    renderer.buildPrograms();
}

std::optional<FigureFxResultKey> StandaloneRender::figureFxResultKey(QPainter&, Figure&) {
    // Renders away from the screen keep no effect results.
    return std::nullopt;
}

std::optional<FigureFxResultKey>
StandaloneRender::keptLayerResultKey(QPainter&, int, int, const LayerFxResolved&, QRect&) {
    // No key means no kept result for the layer; the reach argument is left untouched.
    return std::nullopt;
}
