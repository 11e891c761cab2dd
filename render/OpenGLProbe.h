#pragma once

#include <QString>

// Whether the program can draw with OpenGL at all, asked before any GL widget
// exists: the platform must show GL widgets, and a context made on it must
// offer desktop OpenGL 3.2 and framebuffer blit. False with the reason in
// errorOut when given.
bool probeOpenGLSupport(QString* errorOut = nullptr);

// Qt's offscreen and minimal platforms draw windows into memory only: no one
// sees a GL widget or a message box there.
bool isHeadlessPlatform();

QString noOpenGLContextText();
