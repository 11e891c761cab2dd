// Figures rendered onto pictures away from the canvas: a separate frame with
// its own lists (previews, the figures-to-image command) and one frame of a
// clip fitted into a square.
#include "canvas/Viewer.h"

#include "canvas/OffscreenRenderContext.h"
#include "core/DisplayService.h"
#include "core/FigureImageBadges.h"
#include "core/Hub.h"
#include "core/clips/ClipService.h"
#include "model/Frame.h"
#include "model/Group.h"
#include "model/Image.h"
#include "model/ImageGroup.h"

#include <QOpenGLContext>
#include <QPainter>

#include <algorithm>

// Draws a frame with the caller's own lists in place of the hub's. images comes by value because
// offscreenImages points to a list that can be changed, while the other lists are only lent. The
// saved state is restored before any of these parameters go away.
void Viewer::drawFigureOnImage(QPainter& painter, const Frame& frame, std::vector<Image> images,
                               const std::vector<ImageGroup>& imageGroups, int count, bool isClip,
                               const std::vector<Group>& clips, double scale) {
    // The view, camera, flags, lists and quality all come back at the end.
    const OffscreenRenderContext saved(*this);
    // A painter without a device gives 0 by 0, which rules out the offscreen render and leads to
    // drawing on the painter directly.
    QPaintDevice* device = painter.device();
    const int a = device ? device->width() : 0;
    const int b = device ? device->height() : 0;
    frameView.previewScale = scale;
    frameRenderer.translucentFigures = false;
    if (hub)
        hub->display().highQuality = true;
    frameView.cameraOffset = QPointF();
    frameView.cameraRotation = 0.0;
    setCameraScaleValue(1.0);
    frameView.cameraZoom = 1.0;
    frameView.targetOrigin = QPointF();
    frameView.playingSnapshot = false;
    frameRenderer.selectionSnapshot.clear();
    frameRenderer.offscreenImages = &images;
    frameRenderer.offscreenImageGroups = &imageGroups;
    frameRenderer.offscreenClips = &clips;

    // Copied because prepareDrawFigure takes a figure it may change, and the caller's frame is
    // const.
    std::vector<Figure> figures = frame.figures;
    const auto drawStep = [&](QPainter& target) {
        target.setRenderHint(QPainter::Antialiasing);
        target.setRenderHint(QPainter::SmoothPixmapTransform);
        for (Figure& figure : figures)
            prepareDrawFigure(target, figure, false, 0, false, true);
    };
    frameView.exportRendering = frameView.figureImageRendering = true;
    // Rendered over transparency and laid over what the caller's picture
    // holds, so a figures-to-image conversion keeps its transparent ground.
    QImage image;
    // Needs a real size, a ready surface and a render that succeeds. If any of these fails, the
    // same drawing step runs on the caller's painter.
    if (a > 0 && b > 0 && frameSurface.ready() &&
        renderOffscreen(a, b, Qt::transparent, drawStep, image)) {
        // Keeps one image pixel to one device pixel: at a ratio of 2, an image 400 pixels wide
        // covers 200 units, which are 400 pixels on the device.
        image.setDevicePixelRatio(device->devicePixelRatioF());
        painter.save();
        painter.resetTransform();
        painter.drawImage(QPointF(0, 0), image);
        painter.restore();
    } else {
        painter.save();
        drawStep(painter);
        // Closed before restore, which must not run inside native painting.
        renderer.endNativePaintingIfActive(painter);
        painter.restore();
    }
    // Drawn last, so the badges lie over the figures, and after restore, so they use the caller's
    // transform.
    drawFigureImageBadges(painter, frame, imageGroups, count, isClip);
}

QPixmap Viewer::renderGroupFrameToPixmap(Group& clip, Figure& figure, int size) {
    // Shows the first frame of the clip without morph weights.
    return renderGroupFrameToPixmap(clip, figure, 0, size, {});
}

QPixmap Viewer::renderGroupFrameToPixmap(Group& clip, Figure& figure, int clipFrame, int size,
                                         const QMap<QString, double>& morphWeights) {
    // A clip without frames, a figure without segments or a size below 1 gives a null pixmap,
    // which callers must expect.
    if (!clip.hasFrames() || figure.segments.empty() || size < 1)
        return QPixmap();
    // A frame out of range falls back to the first: in a clip of 10 frames, both -1 and 10 show
    // frame 0.
    if (clipFrame < 0 || clipFrame >= clip.frameCount())
        clipFrame = 0;
    // The longer side decides the scale, so the proportions hold: a clip of 400 by 200 at size 100
    // gets 0.25 and covers 100 by 50. A clip without extent is drawn at scale 1.
    const double maxDim = std::max(clip.width, clip.length);
    const double s = maxDim > 0.0 ? size / maxDim : 1.0;

    const OffscreenRenderContext saved(*this);
    frameView.sceneWidth = frameView.sceneHeight = size;
    frameView.targetOrigin = QPointF();
    frameView.exportScale = 1.0;
    frameView.cameraZoom = 1.0;
    frameView.cameraOffset = QPointF();
    frameView.cameraRotation = 0.0;
    frameView.exportRendering = true;
    frameView.figureImageRendering = false;
    frameView.playingSnapshot = false;
    frameRenderer.selectionSnapshot.clear();
    if (hub)
        frameView.drawnLayer = hub->currentLayer;
    // The clip fitted into the square through the clip placement.
    clipDrawing().insideClip = true;
    clipDrawing().clipWarpActive = false;
    clipDrawing().clipTransform = {0.0, 0.0, s, s, 1.0, 0.0, 0.0};
    // Emptied so that no enclosing clip from an earlier draw adds its transform to this one.
    clipDrawing().parentClipTransforms.clear();

    // Morph weights apply through the Director, to its own clip only.
    const int index = hub ? hub->clips().getGroupIndex(clip.id) : -1;
    // Compared by address, not just by id: a copy that shares an id with a clip of the hub is
    // composed from its own frames, without the weights.
    const bool ownClip = index >= 0 && &hub->groups[std::size_t(index)] == &clip;
    Frame frame = !morphWeights.isEmpty() && ownClip
                      ? hub->clips().composition().getGroupFrameAt(clip.id, clipFrame, morphWeights)
                      : clip.composedFrameAt(clipFrame);
    // Ends native painting itself, as it serves both the offscreen render and the pixmap below.
    const auto drawStep = [&](QPainter& painter) {
        painter.setRenderHint(QPainter::Antialiasing);
        for (Figure& shown : frame.figures)
            prepareDrawFigure(painter, shown, false, 0, true, false);
        renderer.endNativePaintingIfActive(painter);
    };
    const QColor background(235, 235, 235);
    QImage image;
    if (frameSurface.ready() && renderOffscreen(size, size, background, drawStep, image))
        return QPixmap::fromImage(image);
    // Without OpenGL, or after a failed render, the same step paints on a pixmap filled with the
    // same grey, so both ways give an opaque square of the asked size.
    QPixmap pixmap(size, size);
    pixmap.fill(background);
    QPainter painter(&pixmap);
    drawStep(painter);
    return pixmap;
}
