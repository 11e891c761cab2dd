// The canvas widget's GL hooks: Qt's initialisation and resize of its
// context, and the message the canvas shows while it has none.
#include "canvas/Viewer.h"

#include "render/GLDiagnostics.h"
#include "render/RenderTargets.h"
#include "widgets/FontSizing.h"

#include <QLabel>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

void Viewer::initializeGL() {
    // A context made after all takes the canvas back from the message.
    if (openGLMissingMessage)
        openGLMissingMessage->hide();
    // Qt makes a new context when the widget moves to another window; what was
    // built in the old one goes with it, and initializeGL builds it again.
    connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, [this] {
        makeCurrent();
        releaseGLResources();
        doneCurrent();
    });
    context()->functions()->initializeOpenGLFunctions();
    inkGlLog(inkGlStartLine());
    // Qt initialises the canvas before its window first shows; its targets
    // and programs wait for the first paint that shows, so the window comes
    // sooner.
    if (windowOnScreen(this))
        initGL();
}

void Viewer::resizeGL(int, int) {
    // Qt calls this with the context current, after its own resize handling.
    // Only the first initialisation waits for the window to show.
    if (renderer.textureCompositeProgram || windowOnScreen(this))
        initGL();
}

void Viewer::showOpenGLMissing() {
    if (!openGLMissingMessage) {
        qWarning().noquote() << "[Canvas] no usable OpenGL context: the canvas shows a message "
                                "instead of drawing";
        openGLMissingMessage = new QLabel(
            tr("OpenGL is not available on this display, so the canvas cannot draw.") +
                QStringLiteral("\n\n") +
                tr("Vexlora needs OpenGL 3.2 or newer. Save your work, then start Vexlora on a "
                   "display that offers OpenGL (a remote desktop may need its OpenGL or GLX "
                   "support turned on), or update the graphics drivers."),
            this);
        openGLMissingMessage->setObjectName(QStringLiteral("openGLMissingMessage"));
        openGLMissingMessage->setAlignment(Qt::AlignCenter);
        openGLMissingMessage->setWordWrap(true);
        openGLMissingMessage->setFont(resizedFont(font(), 2));
        openGLMissingMessage->setStyleSheet(QStringLiteral(
            "QLabel { background-color: rgb(35, 35, 35); color: #e6e6e6; padding: 48px; }"));
        // The canvas keeps its own input.
        openGLMissingMessage->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    openGLMissingMessage->setGeometry(rect());
    openGLMissingMessage->show();
}
