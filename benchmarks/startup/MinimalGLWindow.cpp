// The reference startup.sh measures the program against: one QOpenGLWidget
// that asks for the canvas's samples, depth and stencil, in a window shown the
// way the program shows its main window.
#include <QApplication>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <QSurfaceFormat>

namespace {

class ClearingGLWidget : public QOpenGLWidget {
protected:
    void paintGL() override {
        QOpenGLFunctions* gl = context()->functions();
        gl->glClearColor(0.14f, 0.14f, 0.14f, 1.0f);
        gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ClearingGLWidget widget;
    QSurfaceFormat format = widget.format();
    format.setDepthBufferSize(24);
    format.setStencilBufferSize(8);
    format.setSamples(8);
    widget.setFormat(format);
    widget.setWindowTitle(QStringLiteral("Minimal GL window"));
    widget.resize(1280, 800);
    widget.showMaximized();
    return app.exec();
}
