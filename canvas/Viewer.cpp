#include "canvas/Viewer.h"

#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>

Viewer::Viewer(QWidget* parent)
    : QOpenGLWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

bool Viewer::ensureGLInitialized()
{
    if (!context() || !context()->isValid())
        return false;
    makeCurrent();
    return true;
}

bool Viewer::checkOpenGLSupport(QString& reason)
{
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
