#pragma once

#include <QString>

#include <thread>

class QOpenGLWidget;

// Whether the program can draw with OpenGL at all, asked before any GL widget
// exists: the platform must show GL widgets, and a context made on it must
// offer desktop OpenGL 3.2 and framebuffer blit. False with the reason in
// errorOut when given.
bool probeOpenGLSupport(QString* errorOut = nullptr);

// The same question of a GL widget's own context, once it has one; false,
// with the reason in errorOut when given, without a valid context.
bool checkOpenGLSupport(QOpenGLWidget* widget, QString* errorOut = nullptr);

// The same question asked while the window is built. A first context loads the
// GL driver, a wait as long as building the window; on X11, where contexts and
// their offscreen buffers may be made on another thread, that wait runs on a
// worker. Elsewhere the probe runs at once. wait() gives probeOpenGLSupport's
// answer; the task must be waited on before any GL widget shows.
class OpenGLProbeTask {
public:
    OpenGLProbeTask();
    ~OpenGLProbeTask();
    OpenGLProbeTask(const OpenGLProbeTask&) = delete;
    OpenGLProbeTask& operator=(const OpenGLProbeTask&) = delete;

    bool wait(QString* errorOut = nullptr);
    bool runsOnWorker() const { return m_worker.joinable(); }

private:
    std::thread m_worker;
    bool m_supported = false;
    QString m_problem;
};

// Qt's offscreen and minimal platforms draw windows into memory only: no one
// sees a GL widget or a message box there.
bool isHeadlessPlatform();

QString noOpenGLContextText();
