#include "canvas/Viewer.h"

#include "model/Frame.h"

#include <QOpenGLContext>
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

Viewer::~Viewer() {
    // GL objects die with the context current; without a valid context the
    // wrappers are only deleted.
    if (context() && context()->isValid()) {
        disconnect(context(), nullptr, this, nullptr);
        makeCurrent();
        releaseGLResources();
        doneCurrent();
    }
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

void Viewer::resetSceneImage() {
    sceneImage = QImage(std::max(sceneWidth, 1), std::max(sceneHeight, 1),
                        QImage::Format_ARGB32_Premultiplied);
    sceneImage.fill(Qt::transparent);
    invalidateOnionSkins();
    update();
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
