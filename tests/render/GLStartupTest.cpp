#include "GLCanvasFixture.h"
#include "render/CompositeShaderRefusal.h"
#include "render/GLDiagnostics.h"
#include "render/OpenGLProbe.h"

#include <QOpenGLContext>
#include <QOpenGLPaintDevice>
#include <QOpenGLWidget>
#include <QPixmap>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Widgets that name the device of the painter they paint with.
class PlainKindRecorder : public QWidget {
public:
    QString kind;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        kind = paintDeviceKind(painter);
    }
};

class GLKindRecorder : public QOpenGLWidget {
public:
    QString kind;

protected:
    void paintGL() override {
        QPainter painter(this);
        kind = paintDeviceKind(painter);
    }
};

TEST(OpenGLCapabilities, VersionAndBlitDecideWithTheirTexts) {
    struct Case {
        const char* version;
        int formatMajor, formatMinor;
        bool blit;
        bool ok;
        const char* reasonStart;
    };
    const Case cases[] = {
        {"3.1 Mesa 22.3.6", 4, 5, true, false, "OpenGL 3.2 or newer is required (detected 3.1)"},
        {"2.1 Mesa", 3, 3, true, false, "OpenGL 3.2 or newer is required (detected 2.1)"},
        {"3.2", 1, 0, true, true, nullptr},
        {"4.5 (Compatibility Profile) Mesa 22.3.6", 4, 5, true, true, nullptr},
        // A text without two numbers falls back to the surface format.
        {"OpenGL ES", 3, 1, true, false, "OpenGL 3.2 or newer is required (detected 3.1)"},
        {"7", 4, 6, true, true, nullptr},
        {nullptr, 3, 0, true, false, "OpenGL 3.2 or newer is required (detected 3.0)"},
        {"3.3", 3, 3, false, false, "Your OpenGL driver does not support framebuffer blit"},
    };
    for (const Case& c : cases) {
        QString reason = QStringLiteral("untouched");
        EXPECT_EQ(checkOpenGLCapabilities(c.version, c.formatMajor, c.formatMinor, c.blit, &reason),
                  c.ok)
            << (c.version ? c.version : "(null)");
        if (c.reasonStart)
            EXPECT_TRUE(reason.startsWith(QLatin1String(c.reasonStart))) << reason.toStdString();
        else
            EXPECT_EQ(reason, QStringLiteral("untouched"));
    }
    EXPECT_FALSE(checkOpenGLCapabilities("3.0", 3, 0, true, nullptr)); // no text wanted
}

TEST(OpenGLCapabilities, InkDebugSwitchReadsTheVariableAsANumber) {
    struct Case {
        const char* value;
        bool set;
        bool on;
    };
    const Case cases[] = {{"", false, false}, {"0", true, false}, {"off", true, false},
                          {"", true, false},  {"1", true, true},  {"2", true, true},
                          {" 3 ", true, true}};
    for (const Case& c : cases)
        EXPECT_EQ(inkGlDebugSwitch(QByteArray(c.value), c.set), c.on) << c.value;

    // Read once per process: a later change of the variable is not seen.
    const bool first = inkGlDebugEnabled();
    qputenv("ZELK_INK_GL_DEBUG", first ? "0" : "1");
    EXPECT_EQ(inkGlDebugEnabled(), first);
    qunsetenv("ZELK_INK_GL_DEBUG");
}

TEST(OpenGLStartup, RealContextPassesAndDeviceKindsAreNamed) {
    GLCanvas canvas;
    ASSERT_TRUE(canvas.ready());
    Viewer& viewer = canvas.viewer();
    QString reason;
    EXPECT_TRUE(checkOpenGLSupport(&viewer, &reason)) << reason.toStdString();
    EXPECT_TRUE(viewer.renderer.ensureGLInitialized());

    QPainter none;
    EXPECT_EQ(paintDeviceKind(none), QStringLiteral("null-device"));
    QImage image(4, 4, QImage::Format_ARGB32_Premultiplied);
    QPainter onImage(&image);
    EXPECT_EQ(paintDeviceKind(onImage), QStringLiteral("QImage"));
    onImage.end();
    QPixmap pixmap(4, 4);
    QPainter onPixmap(&pixmap);
    EXPECT_EQ(paintDeviceKind(onPixmap), QStringLiteral("QPixmap"));
    onPixmap.end();
    viewer.makeCurrent();
    {
        QOpenGLPaintDevice device(8, 8);
        QPainter onDevice(&device);
        EXPECT_EQ(paintDeviceKind(onDevice), QStringLiteral("QOpenGLPaintDevice"));
    }
    viewer.doneCurrent();

    // Widgets are painted in their paint events.
    PlainKindRecorder plain;
    GLKindRecorder glWidget;
    for (QWidget* widget : {static_cast<QWidget*>(&plain), static_cast<QWidget*>(&glWidget)}) {
        widget->resize(16, 16);
        widget->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(widget));
        widget->repaint();
    }
    EXPECT_EQ(plain.kind, QStringLiteral("QWidget/other"));
    EXPECT_EQ(glWidget.kind, QStringLiteral("QOpenGLWidget"));
}

TEST(OpenGLStartup, CoverageReleaseWithoutContextOnlyClearsBookkeeping) {
    if (QOpenGLContext* current = QOpenGLContext::currentContext())
        current->doneCurrent();
    Viewer viewer; // never shown: no context yet
    viewer.renderer.coverageTextures = {11, 12, 13};
    viewer.renderer.coverageFbos = {21, 22, 23};
    viewer.renderer.coverageValid = true;
    viewer.renderer.coverageSerial = 99;
    viewer.renderer.coverageWidth = 640;
    viewer.renderer.coverageHeight = 480;
    viewer.renderer.coverageSamples = 4;
    viewer.renderer.coverageIndex = 2;
    viewer.renderer.releaseCoverageTargets();
    EXPECT_EQ(viewer.renderer.coverageTextures, (std::array<GLuint, 3>{11, 12, 13}));
    EXPECT_EQ(viewer.renderer.coverageFbos, (std::array<GLuint, 3>{21, 22, 23}));
    EXPECT_FALSE(viewer.renderer.coverageValid);
    EXPECT_EQ(viewer.renderer.coverageSerial, 0);
    EXPECT_EQ(viewer.renderer.coverageWidth + viewer.renderer.coverageHeight +
                  viewer.renderer.coverageSamples + viewer.renderer.coverageIndex,
              0);
    // A canvas draws in its widget's context alone: never shown, it has none.
    EXPECT_FALSE(viewer.renderer.ensureGLInitialized());
    EXPECT_EQ(viewer.frameSurface.context(), nullptr);
    viewer.renderer.coverageTextures = {};
    viewer.renderer.coverageFbos = {};
}

// On X11 the probe runs on a worker while the window is built and gives the
// answer the probe gives on the window thread.
TEST(OpenGLStartup, ProbeOnAWorkerAnswersAsTheDirectProbe) {
    QString direct;
    const bool supported = probeOpenGLSupport(&direct);
    OpenGLProbeTask task;
    EXPECT_TRUE(task.runsOnWorker());
    QString fromWorker;
    EXPECT_EQ(task.wait(&fromWorker), supported);
    EXPECT_EQ(fromWorker, direct);
    EXPECT_TRUE(supported) << direct.toStdString();
    // A second wait gives the same answer without a worker.
    EXPECT_EQ(task.wait(), supported);
    EXPECT_FALSE(task.runsOnWorker());
}

// A composite program that fails to link is tried once per context, not on
// every paint of the canvas that waits for it.
TEST(OpenGLStartup, AFailedCompositeProgramIsTriedOncePerContext) {
    struct Refusal {
        Refusal() { RenderShaders::setCompositeRejected(true); }
        ~Refusal() { RenderShaders::setCompositeRejected(false); }
    };
    auto refusal = std::make_unique<Refusal>();
    // The canvas's first paint asks for it and is refused.
    GLCanvas canvas;
    EXPECT_FALSE(canvas.ready());
    Viewer& viewer = canvas.viewer();
    ASSERT_TRUE(viewer.context() && viewer.context()->isValid());
    refusal.reset();
    viewer.repaint();
    EXPECT_FALSE(viewer.renderer.textureCompositeProgram) << "the paint built it again";
    EXPECT_FALSE(viewer.renderer.ensureGLInitialized());

    GLCanvas other;
    EXPECT_TRUE(other.ready()) << "another context tries again";
}

} // namespace
