#include "canvas/Viewer.h"

#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>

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

void Viewer::clearFigurePathCache() {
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
