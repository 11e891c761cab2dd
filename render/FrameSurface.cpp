/*
 * Serves GL work by one of two routes, fixed by the constructor: the context of a widget, or one
 * made on demand with an offscreen surface. A caller brackets its GL calls with makeCurrent and
 * doneCurrent; on the offscreen route the first makeCurrent also creates the context. A failed
 * creation is remembered, so later attempts return false at once.
 */
#include "render/FrameSurface.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLWidget>
#include <QScreen>
#include <QtDebug>

FrameSurface::FrameSurface(QOpenGLWidget& window)
    : m_window(&window) {}

FrameSurface::FrameSurface(const QSurfaceFormat& format)
    : m_format(format) {}

FrameSurface::~FrameSurface() {
    // The context goes before the surface it was current on.
    m_context.reset();
}

bool FrameSurface::windowHasContext() const {
    return m_window && m_window->context() && m_window->context()->isValid();
}

double FrameSurface::devicePixelRatio() const {
    if (m_window)
        return m_window->devicePixelRatioF();
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->devicePixelRatio() : 1.0;
}

QSize FrameSurface::windowSize() const {
    return m_window ? m_window->size() : QSize();
}

QOpenGLContext* FrameSurface::context() const {
    if (m_window)
        return windowHasContext() ? m_window->context() : nullptr;
    return m_context.get();
}

bool FrameSurface::makeOwnContext() {
    if (m_ownContextFailed)
        return false;
    if (m_context)
        return true;
    const QSurfaceFormat& format = m_format;
    auto surface = std::make_unique<QOffscreenSurface>();
    surface->setFormat(format);
    surface->create();
    auto context = std::make_unique<QOpenGLContext>();
    context->setFormat(format);
    // Objects are shared with Qt's global share context; where there is none the pointer is null
    // and this context shares with nobody.
    context->setShareContext(QOpenGLContext::globalShareContext());
    // Both objects stay in locals until they have proved usable, so after a failure m_context is
    // still null and context() returns null.
    if (!surface->isValid() || !context->create()) {
        // Asked again at every render, a platform without OpenGL would
        // only say so again.
        m_ownContextFailed = true;
        qWarning() << "[Renderer] no offscreen OpenGL context: the renders go without OpenGL";
        return false;
    }
    m_surface = std::move(surface);
    m_context = std::move(context);
    return true;
}

bool FrameSurface::makeCurrent() {
    // The widget makes its context at its first paint; a second one beside
    // it would only build every program twice.
    if (m_window) {
        if (!windowHasContext())
            return false;
        m_window->makeCurrent();
        // QOpenGLWidget::makeCurrent returns nothing, so success is read from the thread's current
        // context.
        return QOpenGLContext::currentContext() == m_window->context();
    }
    if (!makeOwnContext())
        return false;
    return m_context->makeCurrent(m_surface.get());
}

// Leaves no context current on success, so don't call it between a makeCurrent and the GL calls
// that rely on it.
bool FrameSurface::ready() {
    if (!makeCurrent())
        return false;
    doneCurrent();
    return true;
}

void FrameSurface::doneCurrent() {
    if (m_window) {
        if (windowHasContext())
            m_window->doneCurrent();
    } else if (m_context && QOpenGLContext::currentContext() == m_context.get()) {
        m_context->doneCurrent();
    }
}

GLuint FrameSurface::defaultFramebufferObject() const {
    return windowHasContext() ? m_window->defaultFramebufferObject() : 0;
}
