#pragma once

#include <qopengl.h>

#include <functional>
#include <memory>

#include <QSize>
#include <QSurfaceFormat>

class QOffscreenSurface;
class QOpenGLContext;
class QOpenGLWidget;

// The GL context frames are drawn in: the canvas widget's once it has one,
// else, while the widget is no window's part and not shown (no window to
// draw in), one of its own on an offscreen surface, so that exports,
// thumbnails and the small pictures render without a window. The widget's
// context, when it comes, takes over: what was built in the own context is
// released first. A canvas in a window waits for the window's context.
// Made with no widget, it draws in its own context alone.
class FrameSurface {
public:
    explicit FrameSurface(QOpenGLWidget& window);
    explicit FrameSurface(const QSurfaceFormat& format);
    ~FrameSurface();
    FrameSurface(const FrameSurface&) = delete;
    FrameSurface& operator=(const FrameSurface&) = delete;

    // The context in use; null before either exists.
    QOpenGLContext* context() const;
    // Makes the context in use current, the own one made first where the
    // widget has none; false when no context can be had.
    bool makeCurrent();
    void doneCurrent();
    // Whether a context can be had (the own one made when needed).
    bool ready();
    // The framebuffer a draw with no target of its own lands in: the
    // widget's, none (0) offscreen.
    GLuint defaultFramebufferObject() const;
    // Whether frames are drawn offscreen: no window holds the widget.
    bool windowless() const;
    // The widget the canvas shows; its on-screen passes draw there. Only
    // with hasWindow().
    QOpenGLWidget& window() const { return *m_window; }
    bool hasWindow() const { return m_window != nullptr; }
    // The widget's pixel ratio and size; the primary screen's ratio and no
    // size with no widget.
    double devicePixelRatio() const;
    QSize windowSize() const;
    // Drops the own context once the widget has one, running `release` with
    // the own context current so that what was built in it goes with it.
    // The widget's context is current again afterwards.
    void handOver(const std::function<void()>& release);

private:
    bool windowHasContext() const;
    bool makeOwnContext();

    QOpenGLWidget* m_window = nullptr;
    QSurfaceFormat m_format;
    std::unique_ptr<QOffscreenSurface> m_surface;
    std::unique_ptr<QOpenGLContext> m_context;
    bool m_ownContextFailed = false;
};
