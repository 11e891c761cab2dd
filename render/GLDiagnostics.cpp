/*
 * Decides whether GL debug lines are logged, names paint devices for such lines, and checks that a
 * context is capable enough. An environment variable and the logging category each can turn the
 * debug output on; inkGlLog prints through the category once either has. The capability check
 * works on plain values handed in, so it needs no current context.
 */
#include "render/GLDiagnostics.h"

#include <QCoreApplication>
#include <QOpenGLPaintDevice>
#include <QOpenGLWidget>
#include <QPainter>
#include <QPixmap>

#include <cstdio>

// Only a non-zero integer switches on: "1" and " 2 " do, while "0", an empty value and "true" do
// not.
bool inkGlDebugSwitch(const QByteArray& value, bool isSet) {
    if (!isSet)
        return false;
    bool ok = false;
    const int number = value.trimmed().toInt(&ok);
    return ok && number != 0;
}

namespace {

// The variable's switch, read once per process.
bool environmentSwitch() {
    // Being static, the value is fixed at the first call; changing the variable later in the
    // process has no effect.
    static const bool on = inkGlDebugSwitch(qgetenv("ZELK_INK_GL_DEBUG"),
                                            qEnvironmentVariableIsSet("ZELK_INK_GL_DEBUG"));
    return on;
}

} // namespace

const QLoggingCategory& glLog() {
    static QLoggingCategory category("vexlora.gl", QtInfoMsg);
    // A static initialiser runs once, so later calls don't enable debug again over logging rules
    // set since.
    static const bool switched = [] {
        if (environmentSwitch())
            category.setEnabled(QtDebugMsg, true);
        return true;
    }();
    Q_UNUSED(switched);
    return category;
}

bool inkGlDebugEnabled() {
    return environmentSwitch() || glLog().isDebugEnabled();
}

void inkGlLog(const QString& line) {
    if (inkGlDebugEnabled())
        qCDebug(glLog).noquote() << line;
}

// The text takes debug output to be on already and names the way to silence it that matches its
// source.
QString inkGlStartLine() {
    return environmentSwitch()
               ? QStringLiteral(
                     "[InkGL] initializeGL (debug=on, set ZELK_INK_GL_DEBUG=0 to silence)")
               : QStringLiteral("[InkGL] initializeGL (debug=on, drop the vexlora.gl logging "
                                "rule to silence)");
}

QString paintDeviceKind(QPainter& painter) {
    QPaintDevice* device = painter.device();
    if (!device)
        return QStringLiteral("null-device");
    if (dynamic_cast<QOpenGLPaintDevice*>(device))
        return QStringLiteral("QOpenGLPaintDevice");
    if (device->devType() == QInternal::Pixmap)
        return QStringLiteral("QPixmap");
    if (device->devType() == QInternal::Image)
        return QStringLiteral("QImage");
    // Must come before the fallback, since a QOpenGLWidget is a QWidget too.
    if (dynamic_cast<QOpenGLWidget*>(device))
        return QStringLiteral("QOpenGLWidget");
    return QStringLiteral("QWidget/other");
}

// False means the context can't be used, with the reason in errorOut unless that is null; on
// success errorOut is left as it was.
bool checkOpenGLCapabilities(const char* glVersion, int formatMajor, int formatMinor, bool hasBlit,
                             QString* errorOut) {
    int major = 0;
    int minor = 0;
    // Both numbers must parse, else the format's pair replaces them: "4.6.0 Core" gives 4 and 6,
    // while a null string or one starting with letters falls back.
    if (!glVersion || std::sscanf(glVersion, "%d.%d", &major, &minor) < 2) {
        major = formatMajor;
        minor = formatMinor;
    }
    // So 3.1 is refused, while 3.2 and 4.0 pass.
    if (major < 3 || (major == 3 && minor < 2)) {
        if (errorOut)
            *errorOut = QCoreApplication::translate(
                            "Viewer", "OpenGL 3.2 or newer is required (detected %1.%2). Update "
                                      "your graphics drivers or use a system with a supported GPU.")
                            .arg(major)
                            .arg(minor);
        return false;
    }
    if (!hasBlit) {
        if (errorOut)
            *errorOut = QCoreApplication::translate(
                "Viewer", "Your OpenGL driver does not support framebuffer blit, which Vexlora "
                          "needs for export and stamp rendering.");
        return false;
    }
    return true;
}
