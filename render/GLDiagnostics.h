#pragma once

#include <QByteArray>
#include <QString>

class QPainter;

// The ink renderer's log switch, read from "ZELK_INK_GL_DEBUG" once per process.
bool inkGlDebugEnabled();
// The switch a value of the variable gives: on for a number other than 0; off
// when unset, 0 or not a number.
bool inkGlDebugSwitch(const QByteArray& value, bool isSet);
// Writes one line to the error stream (flushed) and to Qt's warning output.
// Callers decide whether to log.
void inkGlLog(const QString& line);
// The kind of device a painter draws on, for the ink renderer's diagnostics.
QString paintDeviceKind(QPainter& painter);

// Checks a context's capabilities from its GL_VERSION text (null when the
// driver gave none), the version of its surface format and whether
// framebuffer blit exists. False with the reason in errorOut when given.
bool checkOpenGLCapabilities(const char* glVersion, int formatMajor, int formatMinor, bool hasBlit,
                             QString* errorOut);
