#include "ProgramWindows.h"
#include "TestEnvironment.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

struct StartCase {
    const char* name;
    bool emptyMediaRegistry;
};

class ProgramStart : public ::testing::TestWithParam<StartCase> {};

// A machine without GStreamer's plugins (or with a broken registry) still
// starts the program; it just plays no sound.
void pointGStreamerAtEmptyFolder(QProcessEnvironment& env, const QString& folder) {
    const QString registry = folder + QStringLiteral("/registry.bin");
    for (const char* name : {"GST_PLUGIN_SYSTEM_PATH", "GST_PLUGIN_SYSTEM_PATH_1_0",
                             "GST_PLUGIN_PATH", "GST_PLUGIN_PATH_1_0"})
        env.insert(QString::fromLatin1(name), folder);
    for (const char* name : {"GST_REGISTRY", "GST_REGISTRY_1_0"})
        env.insert(QString::fromLatin1(name), registry);
}

TEST_P(ProgramStart, ShowsVexloraWindowAndExitsCleanlyWhenClosed) {
    ProgramWindows windows;
    ASSERT_TRUE(windows.isOpen()) << "needs an X display (run under xvfb-run)";

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QTemporaryDir emptyFolder;
    ASSERT_TRUE(emptyFolder.isValid());
    if (GetParam().emptyMediaRegistry)
        pointGStreamerAtEmptyFolder(env, emptyFolder.path());
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    startProgram(program, {}, env);
    ASSERT_TRUE(program.waitForStarted(10000));

    const unsigned long window = windows.waitFor(program, "Vexlora - Untitled", 30000);
    ASSERT_NE(window, 0u) << "no window titled \"Vexlora - Untitled\" appeared";

    // The settings file was written during construction.
    EXPECT_TRUE(QFile::exists(testHomeFolder() + QStringLiteral("/config/Vexlora/Vexlora.ini")));

    // The start-up dialog comes up over the window; closing it chooses nothing.
    const unsigned long startup = windows.waitFor(program, "Vexlora", 30000);
    ASSERT_NE(startup, 0u) << "no start-up dialog appeared";
    windows.requestClose(startup);

    // The window ignores a close while the dialog still blocks it.
    ASSERT_TRUE(windows.closeUntilFinished(program, window, 20000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
}

INSTANTIATE_TEST_SUITE_P(Start, ProgramStart,
                         ::testing::Values(StartCase{"WithMediaBackend", false},
                                           StartCase{"WithEmptyMediaRegistry", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The renderer's diagnostics stay out of a normal start; its switch writes
// them, each line once.
TEST(ProgramLog, RendererDiagnosticsAreQuietUnlessSwitchedOn) {
    ProgramWindows windows;
    ASSERT_TRUE(windows.isOpen()) << "needs an X display (run under xvfb-run)";
    for (const bool switchedOn : {false, true}) {
        SCOPED_TRACE(switchedOn ? "switch on" : "switch off");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QT_LOGGING_RULES"));
        env.remove(QStringLiteral("ZELK_INK_GL_DEBUG"));
        if (switchedOn)
            env.insert(QStringLiteral("ZELK_INK_GL_DEBUG"), QStringLiteral("1"));
        QProcess program;
        program.setProcessChannelMode(QProcess::MergedChannels);
        startProgram(program, {}, env);
        ASSERT_TRUE(program.waitForStarted(10000));
        const unsigned long window = windows.waitFor(program, "Vexlora - Untitled", 30000);
        ASSERT_NE(window, 0u);
        const unsigned long startup = windows.waitFor(program, "Vexlora", 30000);
        ASSERT_NE(startup, 0u);
        windows.requestClose(startup);
        ASSERT_TRUE(windows.closeUntilFinished(program, window, 20000));
        const QStringList lines =
            QString::fromUtf8(program.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        const std::string all = lines.join(QLatin1Char('\n')).toStdString();
        const auto count = [&](const char* text) {
            return std::count_if(lines.begin(), lines.end(), [&](const QString& line) {
                return line.contains(QLatin1String(text));
            });
        };
        if (!switchedOn) {
            for (const char* quiet : {"[InkGL]", "Viewer::initGL", "Export GL", "stamp renderer"})
                EXPECT_EQ(count(quiet), 0) << quiet << "\n" << all;
            continue;
        }
        // The start line says how to silence what switched it on.
        EXPECT_GE(count("[InkGL] initializeGL (debug=on, set ZELK_INK_GL_DEBUG=0 to silence)"), 1)
            << all;
        // One sink: no line comes out twice in a row.
        for (int i = 1; i < lines.size(); ++i)
            if (lines[i].contains(QLatin1String("[InkGL]"))) {
                EXPECT_NE(lines[i], lines[i - 1]) << all;
            }
        // The thumbnails the start renders are not traced.
        EXPECT_EQ(count("Export GL render start"), 0) << all;
    }
}

struct NoOpenGLCase {
    const char* name;
    const char* platform;
    bool withDisplay;
    // Makes Mesa report an older version.
    const char* mesaVersion;
    const char* reason;
};

class ProgramWithoutOpenGL : public ::testing::TestWithParam<NoOpenGLCase> {};

// Without usable OpenGL the program says what it needs, on the error stream and
// in a box where windows show, and exits with an error instead of failing in
// the canvas.
TEST_P(ProgramWithoutOpenGL, SaysOpenGLIsRequiredAndExitsWithAnError) {
    const NoOpenGLCase& c = GetParam();
    ProgramWindows windows;
    const bool showsBox = QLatin1String(c.platform) == QLatin1String("xcb");
    if (showsBox) {
        ASSERT_TRUE(windows.isOpen()) << "needs an X display (run under xvfb-run)";
    }
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!c.withDisplay) {
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    }
    if (c.mesaVersion)
        env.insert(QStringLiteral("MESA_GL_VERSION_OVERRIDE"), QLatin1String(c.mesaVersion));
    startProgram(program, {}, env, QLatin1String(c.platform));
    ASSERT_TRUE(program.waitForStarted(10000));
    if (showsBox) {
        const unsigned long box = windows.waitFor(program, "OpenGL Required", 30000);
        ASSERT_NE(box, 0u) << "no \"OpenGL Required\" box appeared";
        windows.requestClose(box);
    }
    ASSERT_TRUE(program.waitForFinished(30000));
    const QString errors = QString::fromUtf8(program.readAllStandardError());
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << errors.toStdString();
    EXPECT_EQ(program.exitCode(), 1);
    EXPECT_TRUE(errors.contains(QStringLiteral("OpenGL Required: ") + QLatin1String(c.reason)))
        << errors.toStdString();
    EXPECT_TRUE(errors.contains(QLatin1String("Vexlora requires OpenGL 3.2 or newer")))
        << errors.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Start, ProgramWithoutOpenGL,
    ::testing::Values(
        NoOpenGLCase{"OffscreenWithoutDisplay", "offscreen", false, nullptr,
                     "The display platform \"offscreen\" cannot show OpenGL drawing."},
        // Here the platform makes contexts yet no GL widget.
        NoOpenGLCase{"OffscreenBesideADisplay", "offscreen", true, nullptr,
                     "The display platform \"offscreen\" cannot show OpenGL drawing."},
        NoOpenGLCase{"OldOpenGL", "xcb", true, "3.0",
                     "OpenGL 3.2 or newer is required (detected 3.0)"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
