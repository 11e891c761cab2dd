// Native GL drawing amid QPainter's: what a painter's device is, its scene
// to device transform, and leaving native painting open between GPU draws.
#include "render/CanvasRenderer.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLPaintDevice>
#include <QPaintEngine>
#include <QPainter>

#include <algorithm>

// Two tests are needed because a painter can draw through OpenGL while its device is not a
// QOpenGLPaintDevice, as with a QOpenGLWidget. An inactive painter has neither device nor engine:
// the cast of a null device gives null, the engine check fails, and the answer is false.
bool CanvasRenderer::isOpenGLPainter(QPainter& painter) {
    if (dynamic_cast<QOpenGLPaintDevice*>(painter.device()))
        return true;
    const QPaintEngine* engine = painter.paintEngine();
    return engine &&
           (engine->type() == QPaintEngine::OpenGL || engine->type() == QPaintEngine::OpenGL2);
}

// Folds the painter's affine transform and the viewport mapping into one matrix, its values given
// row by row. Needs a current context. With an identity transform and an 800 by 600 viewport at 0,
// 0, the point (0, 0) lands on (-1, 1) and (400, 300) on (0, 0).
QMatrix4x4 CanvasRenderer::sceneToNdcMatrix(QPainter& painter) {
    const QTransform t = painter.deviceTransform();
    GLint viewport[4] = {0, 0, 1, 1};
    QOpenGLContext::currentContext()->functions()->glGetIntegerv(GL_VIEWPORT, viewport);
    const float vw = float(std::max(viewport[2], 1));
    const float vh = float(std::max(viewport[3], 1));
    const float sx = 2.0f / vw;
    // Negative because device y grows downwards and NDC y upwards.
    const float sy = -2.0f / vh;
    return QMatrix4x4(float(t.m11()) * sx, float(t.m21()) * sx, 0.0f,
                      (float(t.dx()) - float(viewport[0])) * sx - 1.0f, float(t.m12()) * sy,
                      float(t.m22()) * sy, 0.0f, (float(t.dy()) - float(viewport[1])) * sy + 1.0f,
                      0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f);
}

// Closes a section left open across several draws. The premultiplied blend is set again after the
// painter has taken its state back, and the flag is cleared so that a second call does nothing.
void CanvasRenderer::endNativePaintingIfActive(QPainter& painter) {
    if (!nativePaintingActive)
        return;
    painter.endNativePainting();
    QOpenGLFunctions* gl = QOpenGLContext::currentContext()->functions();
    gl->glEnable(GL_BLEND);
    gl->glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    nativePaintingActive = false;
}

// The same mapping as sceneToNdcMatrix for a single point, in doubles. In an 800 by 600 viewport
// at 0, 0, device point (200, 150) gives (-0.5, 0.5).
QPointF CanvasRenderer::scenePointToNdc(QPainter& painter, const QPointF& point) {
    const QPointF p = painter.deviceTransform().map(point);
    GLint viewport[4] = {0, 0, 1, 1};
    QOpenGLContext::currentContext()->functions()->glGetIntegerv(GL_VIEWPORT, viewport);
    const double vw = viewport[2] < 2 ? 1.0 : viewport[2];
    const double vh = viewport[3] < 2 ? 1.0 : viewport[3];
    return {(p.x() - viewport[0]) * 2.0 / vw - 1.0, 1.0 - (p.y() - viewport[1]) * 2.0 / vh};
}

// Runs make only while target is still null. An inactive painter has no state to protect, so make
// then runs bare. If a native section was open on entry it is closed on return, and
// nativePaintingActive is false.
void CanvasRenderer::makeTargetUnder(QPainter& painter,
                                     const std::unique_ptr<QOpenGLFramebufferObject>& target,
                                     const std::function<void()>& make) {
    if (target)
        return;
    if (!painter.isActive()) {
        make();
        return;
    }
    // Making a target binds GL objects behind the painter's back: its native
    // section makes it set its state again afterwards.
    endNativePaintingIfActive(painter);
    painter.beginNativePainting();
    make();
    painter.endNativePainting();
}
