/*
 * Tells whether OpenGL drawing can work here and gives a reason when it cannot. The probe first
 * turns away headless platforms, then makes a short-lived context on an offscreen surface and
 * passes its version, format and blit support to checkOpenGLCapabilities. The widget check passes
 * the same values, read from the widget's own context. OpenGLProbeTask starts the probe in its
 * constructor, on a worker thread under xcb, and wait() joins that thread before the stored answer
 * is read.
 */
#include "render/OpenGLProbe.h"

#include "render/GLDiagnostics.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <QSurfaceFormat>

bool isHeadlessPlatform() {
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
}

QString noOpenGLContextText() {
    return QCoreApplication::translate("Viewer", "No OpenGL context is available.");
}

namespace {

// The offscreen platform makes contexts where an X display exists, yet still
// makes no GL widget: the canvas would never get one.
bool headlessProblem(QString* errorOut) {
    if (!isHeadlessPlatform())
        return false;
    if (errorOut)
        *errorOut = QCoreApplication::translate(
                        "Viewer", "The display platform \"%1\" cannot show OpenGL drawing.")
                        .arg(QGuiApplication::platformName());
    return true;
}

bool probeContext(QString* errorOut) {
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setDepthBufferSize(24);
    format.setStencilBufferSize(8);
    QOpenGLContext context;
    context.setFormat(format);
    QOffscreenSurface surface;
    surface.setFormat(format);
    surface.create();
    // The order matters: makeCurrent() is reached only with a created context and a valid surface.
    if (!context.create() || !surface.isValid() || !context.makeCurrent(&surface)) {
        if (errorOut)
            *errorOut = noOpenGLContextText();
        return false;
    }
    QOpenGLFunctions* gl = context.functions();
    const auto* version = reinterpret_cast<const char*>(gl->glGetString(GL_VERSION));
    const QSurfaceFormat made = context.format();
    const bool blit = QOpenGLFramebufferObject::hasOpenGLFramebufferBlit();
    // The version text belongs to the context: read it before letting go.
    const bool supported =
        checkOpenGLCapabilities(version, made.majorVersion(), made.minorVersion(), blit, errorOut);
    // The surface, declared last, is destroyed first, so the context lets go of it before the
    // locals end.
    context.doneCurrent();
    return supported;
}

} // namespace

bool probeOpenGLSupport(QString* errorOut) {
    return !headlessProblem(errorOut) && probeContext(errorOut);
}

bool checkOpenGLSupport(QOpenGLWidget* widget, QString* errorOut) {
    QOpenGLContext* context = widget ? widget->context() : nullptr;
    if (!context || !context->isValid()) {
        if (errorOut)
            *errorOut = noOpenGLContextText();
        return false;
    }
    // glGetString and the blit test ask whichever context is current, so the widget's must be
    // current first.
    widget->makeCurrent();
    QOpenGLFunctions* gl = context->functions();
    gl->initializeOpenGLFunctions();
    const auto* version = reinterpret_cast<const char*>(gl->glGetString(GL_VERSION));
    const QSurfaceFormat format = context->format();
    const bool blit = QOpenGLFramebufferObject::hasOpenGLFramebufferBlit();
    widget->doneCurrent();
    return checkOpenGLCapabilities(version, format.majorVersion(), format.minorVersion(), blit,
                                   errorOut);
}

OpenGLProbeTask::OpenGLProbeTask() {
    // A headless platform leaves its reason in m_problem and m_supported false, and no thread
    // starts; wait() then answers at once.
    if (headlessProblem(&m_problem))
        return;
    // The worker writes m_supported and m_problem without a lock. Nothing may read them before the
    // join.
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        m_worker = std::thread([this] { m_supported = probeContext(&m_problem); });
    else
        m_supported = probeContext(&m_problem);
}

OpenGLProbeTask::~OpenGLProbeTask() {
    // Destroying a joinable std::thread ends the program, and the worker still writes to this
    // object.
    if (m_worker.joinable())
        m_worker.join();
}

bool OpenGLProbeTask::wait(QString* errorOut) {
    // A later call finds nothing to join and returns the stored answer again.
    if (m_worker.joinable())
        m_worker.join();
    if (!m_supported && errorOut)
        *errorOut = m_problem;
    return m_supported;
}
