/*
 * Shows a real canvas, draws into its offscreen framebuffer and reads the result back, and offers
 * helpers that compare two pictures. The constructor has to leave the canvas ready before the
 * drawing methods are of use, since they rely on the context and programs built by the first
 * paint. Drawing and program lookup make the canvas's context current and release it before they
 * return. The comparisons need no GL: they walk plain images, and the edge mask lets them skip
 * pixels where two rasterizers may round coverage differently.
 */
#include "GLCanvasFixture.h"

#include <QDir>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLPaintDevice>
#include <QTest>

#include <algorithm>
#include <cstdlib>

GLCanvas::GLCanvas(QSize size)
    : m_viewer(std::make_unique<Viewer>()) {
    // Small canvases keep the software renderer quick.
    m_viewer->setMinimumSize(0, 0);
    m_viewer->resize(size);
    m_viewer->show();
    // The context is asked for only after the window is exposed, and each test guards the next, so
    // a null context is never dereferenced.
    m_ready = QTest::qWaitForWindowExposed(m_viewer.get()) && m_viewer->context() &&
              m_viewer->context()->isValid();
    if (m_ready) {
        // Qt builds the GL side on the first paint.
        m_viewer->repaint();
        // A null program after the paint means the GL side was not built, so the canvas counts as
        // not ready even with a valid context.
        m_ready = m_viewer->renderer.textureCompositeProgram != nullptr;
    }
}

GLCanvas::~GLCanvas() = default;

QOpenGLShaderProgram* GLCanvas::effectProgram(RenderShaders::EffectShader shader) {
    m_viewer->makeCurrent();
    QOpenGLShaderProgram* program = m_viewer->renderer.effectPrograms.program(shader);
    // The context is released before the pointer is returned, so a caller has to make it current
    // again to use the program.
    m_viewer->doneCurrent();
    return program;
}

QImage GLCanvas::render(const QSize& size, const std::function<void(QPainter&)>& draw) {
    Viewer& v = *m_viewer;
    v.makeCurrent();
    v.renderer.ensureOffscreenFbo(size.width(), size.height(), v.renderer.highQualityEnabled());
    QOpenGLFunctions* gl = QOpenGLContext::currentContext()->functions();
    v.renderer.offscreenFbo->bind();
    gl->glViewport(0, 0, size.width(), size.height());
    gl->glClearColor(0, 0, 0, 0);
    gl->glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    v.renderer.painterTargets().offscreenRendering = true;
    {
        // This scope ends the painter and its device before the flag drops and the picture is read
        // back, so drawing still queued in the painter reaches the framebuffer first.
        QOpenGLPaintDevice device(size);
        QPainter painter(&device);
        draw(painter);
        v.renderer.endNativePaintingIfActive(painter);
    }
    v.renderer.painterTargets().offscreenRendering = false;
    QImage image =
        v.renderer.offscreenFbo->toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    v.doneCurrent();
    return image;
}

QImage renderWithPainter(const QSize& size, const std::function<void(QPainter&)>& draw) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter);
    return image;
}

EdgeMask::EdgeMask(const QImage& coverageImage)
    : coverage(coverageImage.convertToFormat(QImage::Format_ARGB32_Premultiplied)) {}

// A partly covered neighbour settles it at once; otherwise the pixel is an edge only if full and
// empty neighbours meet, as with alphas 255 and 0 side by side. Clamping repeats the border
// pixels, so a shape cut off by the picture's border makes no edge there.
bool EdgeMask::isEdge(int x, int y) const {
    bool anyIn = false;
    bool anyOut = false;
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            const int px = std::clamp(x + dx, 0, coverage.width() - 1);
            const int py = std::clamp(y + dy, 0, coverage.height() - 1);
            const int alpha = qAlpha(coverage.pixel(px, py));
            if (alpha == 255)
                anyIn = true;
            else if (alpha == 0)
                anyOut = true;
            else
                return true;
        }
    }
    return anyIn && anyOut;
}

// Sizes are taken from the first picture, so the second and the mask must be at least as large.
// The result is 0 if every pixel is an edge.
int maxDifferenceAwayFromEdges(const QImage& a, const QImage& b, const EdgeMask& edges) {
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (edges.isEdge(x, y))
                continue;
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    }
    return worst;
}

double meanDifference(const QImage& a, const QImage& b) {
    double sum = 0.0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                   std::abs(qBlue(p) - qBlue(q)) + std::abs(qAlpha(p) - qAlpha(q));
        }
    }
    // Four channels are summed per pixel: in a 2 x 1 picture whose only difference is 8 in one red
    // channel, the mean is 8 / (4 * 2 * 1) = 1.
    return sum / (4.0 * a.width() * a.height());
}

void savePicture(const QImage& image, const QString& name) {
    image.save(QDir::temp().filePath(QStringLiteral("glrender-%1.png").arg(name)));
}
