/*
 * Builds disc figures, clips and scenes for canvas tests, makes a Viewer paint them at once, and
 * probes the resulting pixels. Scenes go straight into the Director passed in, replacing its
 * layers and playback position. A test shows the canvas first, lays out a scene, then calls
 * paintSettled, which paints in rounds and reads the framebuffer back as a QImage. That image is
 * in device pixels, so the probes scale widget coordinates by the device pixel ratio.
 */
#include "CanvasTestSupport.h"

#include "core/SceneNotices.h"
#include "core/frames/FrameService.h"
#include "core/frames/PlaybackService.h"
#include "model/FigureFx.h"

#include <QCoreApplication>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFramebufferObject>
#include <QPaintEvent>
#include <QTest>

#include <cmath>

#include "geometry/Utilities.h"

Figure discFigure(int id, QPointF centre, double radius, QColor colour) {
    // An ellipse segment from the top of the disc to its bottom, shaped the way
    // the Director shapes it again for every frame it computes.
    Segment segment;
    segment.id = 1;
    segment.type = Segment::Ellipse;
    // The segment runs down the full diameter: radius 20 about (0, 0) puts the figure at (0, -20)
    // and ends the segment at (0, 20).
    segment.dy = 2 * radius;
    segment.updateAngleAndLength();
    segment.filled = true;
    segment.thickness = 0;
    segment.setFillColor(colour);
    Figure figure;
    figure.id = id;
    figure.location = centre - QPointF(0, radius);
    figure.setColor(colour);
    figure.segments = {segment};
    // The list holds a copy of the segment, so the path is stored on that copy, once the figure
    // has its place and segments.
    figure.segments.front().shape = Utilities::instance().segmentPath(figure, segment);
    return figure;
}

Group discClip(int id, const std::vector<QColor>& frames) {
    Group clip;
    clip.id = id;
    clip.width = 100;
    clip.length = 100;
    Layer layer;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        Frame key;
        key.figures = {discFigure(1, QPointF(0, 0), 20, frames[i])};
        layer.frames[int(i)] = key;
    }
    clip.clipLayers = {layer};
    return clip;
}

void setUpLayers(Director& hub, const std::vector<std::map<int, std::vector<Figure>>>& layers) {
    hub.playback().playing = false;
    hub.resetScene(1920, 1080);
    // Layers left by the reset go, so entry 0 of the list becomes layer 0, the current one.
    hub.layers.clear();
    for (const auto& keys : layers) {
        Layer layer;
        for (const auto& [frame, figures] : keys) {
            Frame key;
            key.figures = figures;
            layer.frames[frame] = key;
        }
        hub.layers.push_back(layer);
    }
    // The layers were written directly, so the change is announced only once they are complete.
    tellSceneFramesChanged();
    hub.currentLayer = 0;
    hub.playback().playhead = 0;
    hub.playback().displayedFrame = 0;
    hub.playback().currentKey = 0;
    hub.playback().liveViewHeld = false;
    hub.playback().onTweenFrame = false;
}

bool showCanvas(Viewer& viewer, QSize size) {
    // A minimum size would otherwise keep resize from going below it.
    viewer.setMinimumSize(0, 0);
    viewer.resize(size);
    viewer.show();
    // The context is null until the widget's GL side exists, so exposure is awaited before it is
    // checked.
    return QTest::qWaitForWindowExposed(&viewer) && viewer.context() && viewer.context()->isValid();
}

void paintCanvas(Viewer& viewer) {
    QPaintEvent event(viewer.rect());
    // sendEvent delivers before it returns, while update() would only queue a paint.
    QCoreApplication::sendEvent(&viewer, &event);
}

QImage readCanvas(Viewer& viewer) {
    viewer.makeCurrent();
    // Device pixels: 640 x 400 at a ratio of 2 reads back 1280 x 800.
    const QSize size = viewer.size() * viewer.devicePixelRatio();
    QOpenGLFramebufferObject copy(size);
    // The widget's own target may be multisampled: resolve it into a plain one.
    QOpenGLExtraFunctions* gl = viewer.context()->extraFunctions();
    gl->glBindFramebuffer(GL_READ_FRAMEBUFFER, viewer.defaultFramebufferObject());
    gl->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, copy.handle());
    gl->glBlitFramebuffer(0, 0, size.width(), size.height(), 0, 0, size.width(), size.height(),
                          GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // Binds the widget's own target again for both reading and drawing.
    gl->glBindFramebuffer(GL_FRAMEBUFFER, viewer.defaultFramebufferObject());
    QImage image = copy.toImage();
    viewer.doneCurrent();
    return image;
}

QImage paintSettled(Viewer& viewer, int paints) {
    viewer.invalidateOnionSkins();
    for (int i = 0; i < paints; ++i) {
        paintCanvas(viewer);
        // Runs what a paint queued before the next round, so the last paint can show its result.
        QCoreApplication::processEvents();
    }
    return readCanvas(viewer);
}

QRgb pixelAtScene(const Viewer& viewer, const QImage& image, QPointF scenePoint) {
    // The call's result is used as a widget point. The scene point must lie on the canvas, since
    // the pixel lookup has no bounds check.
    const QPointF widget = viewer.screenToScenePoint(scenePoint) * viewer.devicePixelRatioF();
    return image.pixel(int(widget.x()), int(widget.y()));
}

std::optional<QPointF> drawnJointDot(const Viewer& viewer, const QImage& image, QPointF near,
                                     int reach) {
    const double ratio = viewer.devicePixelRatioF();
    const QPointF centre = near * ratio;
    // Rounded up so that a fractional ratio never shrinks the searched square: reach 16 at 1.25
    // gives 20, reach 15 gives 19.
    const int r = int(std::ceil(reach * ratio));
    QPointF sum;
    int count = 0;
    for (int y = int(centre.y()) - r; y <= int(centre.y()) + r; ++y)
        for (int x = int(centre.x()) - r; x <= int(centre.x()) + r; ++x) {
            if (!image.rect().contains(x, y))
                continue;
            const QRgb pixel = image.pixel(x, y);
            // Every matching pixel in the square counts towards the mean, so a second dot within
            // reach would pull the result off.
            if (colourNear(pixel, Qt::blue, 30) || colourNear(pixel, QColor(210, 0, 0), 30) ||
                colourNear(pixel, QColor(255, 20, 20), 30)) {
                // Pixel centres are summed: columns 10 and 11 average to 11, which is 5.5 in
                // widget coordinates at a ratio of 2.
                sum += QPointF(x + 0.5, y + 0.5);
                ++count;
            }
        }
    // A dot of the smallest handle size still covers a dozen pixels.
    if (count < 12)
        return std::nullopt;
    return sum / count / ratio;
}

void setUpMovingDiscsScene(Director& hub, const Figure& strokes) {
    const Figure translucent = discFigure(2, QPointF(300, 0), 150, QColor(30, 30, 200, 128));
    Figure glowing = discFigure(3, QPointF(0, 250), 120, QColor(30, 160, 60));
    FigureFx glow;
    glow.kind = FigureFx::Glow;
    glow.glowBlurRadius = 30;
    glowing.fxStack = {glow};
    std::map<int, std::vector<Figure>> below, above;
    for (int key = 0; key < 3; ++key) {
        // The disc's centre moves through x = -400, -200 and 0; at the last key its edge just
        // meets the translucent disc at x = 150.
        below[key] = {discFigure(1, QPointF(-400 + 200 * key, 0), 150, QColor(200, 30, 30)),
                      translucent};
        above[key] = {glowing, strokes};
    }
    setUpLayers(hub, {below, above});
}

int differingPixels(const QImage& a, const QImage& b) {
    // One common format makes the pixel values comparable whatever format each picture came in.
    const QImage left = a.convertToFormat(QImage::Format_ARGB32);
    const QImage right = b.convertToFormat(QImage::Format_ARGB32);
    int count = 0;
    for (int y = 0; y < left.height(); ++y)
        for (int x = 0; x < left.width(); ++x)
            count += left.pixel(x, y) != right.pixel(x, y);
    return count;
}

bool colourNear(QRgb pixel, QColor colour, int tolerance) {
    // Each channel is tested alone and the limit is inclusive: for a channel of 255, tolerance 40
    // accepts 215 but not 214. Alpha is ignored.
    return std::abs(qRed(pixel) - colour.red()) <= tolerance &&
           std::abs(qGreen(pixel) - colour.green()) <= tolerance &&
           std::abs(qBlue(pixel) - colour.blue()) <= tolerance;
}
