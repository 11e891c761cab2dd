#pragma once

#include <qopengl.h>

#include <memory>

#include <QSize>
#include <QSurfaceFormat>

class QOffscreenSurface;
class QOpenGLContext;
class QOpenGLWidget;

// The GL context frames are drawn in: the canvas widget's once it has one,
// or, made with no widget, one of its own on an offscreen surface, so that
// exports, thumbnails and the small pictures render without a window.
class FrameSurface {
public:
    explicit FrameSurface(QOpenGLWidget& window);
    explicit FrameSurface(const QSurfaceFormat& format);
    ~FrameSurface();
    FrameSurface(const FrameSurface&) = delete;
    FrameSurface& operator=(const FrameSurface&) = delete;

    // The context in use; null before either exists.
    QOpenGLContext* context() const;
    // Makes the context in use current, the own one made first; false when
    // no context can be had.
    bool makeCurrent();
    void doneCurrent();
    // Whether a context can be had (the own one made when needed).
    bool ready();
    // The framebuffer a draw with no target of its own lands in: the
    // widget's, none (0) offscreen.
    GLuint defaultFramebufferObject() const;
    // The widget the canvas shows; its on-screen passes draw there. Only
    // with hasWindow().
    QOpenGLWidget& window() const { return *m_window; }
    bool hasWindow() const { return m_window != nullptr; }
    // The widget's pixel ratio and size; the primary screen's ratio and no
    // size with no widget.
    double devicePixelRatio() const;
    QSize windowSize() const;

private:
    bool windowHasContext() const;
    bool makeOwnContext();

    QOpenGLWidget* m_window = nullptr;
    QSurfaceFormat m_format;
    std::unique_ptr<QOffscreenSurface> m_surface;
    std::unique_ptr<QOpenGLContext> m_context;
    bool m_ownContextFailed = false;
};
