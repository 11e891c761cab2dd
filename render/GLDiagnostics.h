#pragma once

#include <QByteArray>
#include <QLoggingCategory>
#include <QString>

class QPainter;

// The renderer's diagnostics ("vexlora.gl"): its debug lines are off unless
// "ZELK_INK_GL_DEBUG" or a logging rule switches them on.
Q_DECLARE_LOGGING_CATEGORY(glLog)

// Whether the renderer's diagnostics are on: "ZELK_INK_GL_DEBUG", read once
// per process (and switching the category on), or a logging rule.
bool inkGlDebugEnabled();
// The switch a value of the variable gives: on for a number other than 0; off
// when unset, 0 or not a number.
bool inkGlDebugSwitch(const QByteArray& value, bool isSet);
// Writes one diagnostic line through the renderer's category, once.
void inkGlLog(const QString& line);
// The renderer's first line when its diagnostics are on, with the way to
// silence them that holds for how they were switched on.
QString inkGlStartLine();
// The kind of device a painter draws on, for the ink renderer's diagnostics.
QString paintDeviceKind(QPainter& painter);

// Checks a context's capabilities from its GL_VERSION text (null when the
// driver gave none), the version of its surface format and whether
// framebuffer blit exists. False with the reason in errorOut when given.
bool checkOpenGLCapabilities(const char* glVersion, int formatMajor, int formatMinor, bool hasBlit,
                             QString* errorOut);
