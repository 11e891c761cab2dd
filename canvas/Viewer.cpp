#include "canvas/Viewer.h"

#include "model/Frame.h"

#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QPainter>

#include <algorithm>

namespace {
// Stepping through frames re-renders the neighbours only after this pause.
constexpr int onionSettleMs = 150;
} // namespace

Viewer::Viewer(QWidget* parent)
    : QOpenGLWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    m_onionTimer.setSingleShot(true);
    m_onionTimer.setInterval(onionSettleMs);
    connect(&m_onionTimer, &QTimer::timeout, this, qOverload<>(&Viewer::update));
}

bool Viewer::ensureGLInitialized() {
    if (!context() || !context()->isValid())
        return false;
    makeCurrent();
    return true;
}

bool Viewer::checkOpenGLSupport(QString& reason) {
    if (!ensureGLInitialized()) {
        reason = tr("No OpenGL context is available.");
        return false;
    }
    const QSurfaceFormat format = context()->format();
    if (format.version() < qMakePair(3, 2)) {
        reason = tr("This system provides OpenGL %1.%2.")
                     .arg(format.majorVersion())
                     .arg(format.minorVersion());
        doneCurrent();
        return false;
    }
    const bool blit = QOpenGLFramebufferObject::hasOpenGLFramebufferBlit();
    doneCurrent();
    if (!blit) {
        reason = tr("Framebuffer blit is not supported by the OpenGL driver.");
        return false;
    }
    return true;
}

void Viewer::updateFloatingButtons() {
    // The floating buttons join the canvas with canvas editing; none exist yet.
}

void Viewer::invalidateOnionSkins() {
    m_onionSkinsValid = false;
}

void Viewer::scheduleOnionSkinRender() {
    invalidateOnionSkins();
    m_onionTimer.start();
}

void Viewer::renderOnionSkinsNow() {
    invalidateOnionSkins();
    m_onionTimer.stop();
}

void Viewer::clearPathCache() {
    m_figurePathCache.clear();
}

bool Viewer::isBusy() const {
    return thumbnailMode;
}

void Viewer::renderExportFrame(int frame, bool absolute, bool transparent, bool useCamera) {
    Q_UNUSED(frame);
    Q_UNUSED(absolute);
    Q_UNUSED(transparent);
    Q_UNUSED(useCamera);
    // The offscreen OpenGL export path comes with the renderer; until then a
    // render yields no image, which callers treat as a failed render.
    exportImage = QImage();
}

void Viewer::releaseFramebuffers() {
    // The offscreen framebuffers come with the renderer; with none allocated
    // there is nothing to release yet.
}

void Viewer::resetSceneImage() {
    sceneImage = QImage(std::max(sceneWidth, 1), std::max(sceneHeight, 1),
                        QImage::Format_ARGB32_Premultiplied);
    sceneImage.fill(Qt::transparent);
    invalidateOnionSkins();
    update();
}

void Viewer::invalidateInkMeshes(int figureId) {
    Q_UNUSED(figureId);
    // Ink meshes are cached by the renderer once it draws drawing strokes.
}

void Viewer::invalidateStampCache(int figureId) {
    Q_UNUSED(figureId);
    // Stamp renders are cached by the renderer once it draws stamp brushes.
}

void Viewer::clearStampCache() {}

void Viewer::offsetInkMeshes(int figureId, const QPointF& delta, Figure* figure) {
    Q_UNUSED(figureId);
    Q_UNUSED(delta);
    Q_UNUSED(figure);
}

void Viewer::drawFigureOnImage(QPainter& painter, const Frame& frame,
                               const std::vector<Image>& images,
                               const std::vector<ImageGroup>& imageGroups, int layer, bool selected,
                               const std::vector<Group>* clips, double opacity) {
    Q_UNUSED(images);
    Q_UNUSED(imageGroups);
    Q_UNUSED(layer);
    Q_UNUSED(selected);
    Q_UNUSED(clips);
    painter.save();
    painter.setOpacity(opacity);
    // Scene coordinates have their origin in the middle of the image.
    if (const QPaintDevice* device = painter.device())
        painter.translate(device->width() / 2.0, device->height() / 2.0);
    for (const Figure& figure : frame.figures) {
        const QColor color = figure.effectiveColor();
        QPen pen(color.isValid() ? color : QColor(Qt::black),
                 std::max(figure.thickness * figure.scale, 1.0), Qt::SolidLine, Qt::RoundCap,
                 Qt::RoundJoin);
        for (const Segment& segment : figure.segments) {
            if (segment.polyfillPlaceholder || segment.shape.path.isEmpty())
                continue;
            const QPainterPath path = segment.shape.needsPlacement()
                                          ? segment.shape.placement().map(segment.shape.path)
                                          : segment.shape.path;
            painter.setPen(pen);
            painter.setBrush(segment.filled ? QBrush(pen.color()) : QBrush(Qt::NoBrush));
            painter.drawPath(path);
        }
    }
    painter.restore();
}
