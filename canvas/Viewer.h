#pragma once

#include <QOpenGLWidget>

// The canvas. For now only the OpenGL context and its capability check.
class Viewer : public QOpenGLWidget
{
    Q_OBJECT

public:
    explicit Viewer(QWidget* parent = nullptr);

    // Makes the context current; false when there is none yet.
    bool ensureGLInitialized();
    // False with a reason when OpenGL 3.2 with framebuffer blit is missing.
    bool checkOpenGLSupport(QString& reason);
};
