#pragma once

#include "render/CanvasTargets.h"

#include <QSurfaceFormat>

// The program's surface format with a renderable type no platform gives a
// context for: a renderer made with it draws without OpenGL.
inline QSurfaceFormat noOpenGLFormat() {
    QSurfaceFormat format = CanvasTargets::surfaceFormat();
    format.setRenderableType(QSurfaceFormat::OpenVG);
    return format;
}
