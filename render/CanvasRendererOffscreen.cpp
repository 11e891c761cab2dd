// The offscreen target pictures drawn away from the canvas render through:
// previews, thumbnails and figure pictures.
#include "render/CanvasRenderer.h"
#include "render/GLPassSteps.h"
#include "render/RenderTargets.h"

#include "render/FrameSurface.h"
#include <QImage>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLPaintDevice>
#include <QPainter>
#include <QtDebug>

#include <algorithm>

void CanvasRenderer::reportExportError(const QString& message) {
    qWarning().noquote() << "OpenGL image export:" << message;
    lastExportError = message;
}

void CanvasRenderer::ensureOffscreenFbo(int width, int height, bool highQuality) {
    // Sizes below 1 are raised, so a request for 0 by -5 makes a 1 by 1 target instead of an
    // invalid one.
    const QSize wanted(std::max(width, 1), std::max(height, 1));
    const int samples = highQuality ? 8 : 0;
    if (offscreenFbo && offscreenFboSize == wanted && offscreenFboSamples == samples &&
        offscreenFbo->isValid())
        return;
    // The old target goes before the new one is made, so the two never take up memory together.
    // The cleared size and sample count match no later request if making it fails.
    offscreenFbo.reset();
    offscreenFboSize = QSize();
    offscreenFboSamples = -1;
    int made = samples;
    offscreenFbo = makeRenderTarget(wanted, samples);
    // A context that cannot give a multisampled target gets a second try without samples.
    if (!offscreenFbo->isValid() && samples > 0) {
        made = 0;
        offscreenFbo = makeRenderTarget(wanted, 0);
    }
    if (!offscreenFbo->isValid()) {
        offscreenFbo.reset();
        return;
    }
    offscreenFboSize = wanted;
    offscreenFboSamples = made;
}

// Runs the caller's drawing on the shared target and reads the result back. The output is emptied
// first, so it is a null image after an early false. Once the drawing is done the context is
// released, so a caller that goes on with GL has to make it current again.
bool CanvasRenderer::renderOffscreen(int width, int height, bool highQuality,
                                     const QColor& background,
                                     const std::function<void(QPainter&)>& draw, QImage& out) {
    out = QImage();
    surface.makeCurrent();
    QOpenGLContext* current = QOpenGLContext::currentContext();
    if (!current) {
        surface.doneCurrent();
        return false;
    }
    ensureOffscreenFbo(width, height, highQuality);
    if (!offscreenFbo || !offscreenFbo->isValid()) {
        surface.doneCurrent();
        return false;
    }
    QOpenGLFunctions* gl = current->functions();
    offscreenFbo->bind();
    gl->glViewport(0, 0, width, height);
    gl->glDisable(GL_DEPTH_TEST);
    gl->glClearColor(float(background.redF()), float(background.greenF()),
                     float(background.blueF()), float(background.alphaF()));
    gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    {
        QOpenGLPaintDevice device(QSize(width, height));
        device.setDevicePixelRatio(1.0);
        QPainter painter(&device);
        painter.setRenderHint(QPainter::Antialiasing);
        draw(painter);
        painter.end();
    }
    offscreenFbo->release();
    gl->glBindFramebuffer(GL_FRAMEBUFFER, surface.defaultFramebufferObject());
    // GL stores rows from the bottom up; the true flips them into QImage's order.
    out = offscreenFbo->toImage(true).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    drainGLErrors(gl);
    surface.doneCurrent();
    return !out.isNull();
}

void CanvasRenderer::releasePreviewTarget() {
    offscreenFbo.reset();
    offscreenFboSize = QSize();
    offscreenFboSamples = -1;
}
