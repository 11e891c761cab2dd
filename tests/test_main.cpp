#include "TestEnvironment.h"
#include "TestPaths.h"

#include "app/FeatureComposition.h"
#include "audio/MediaPlayerBackend.h"
#include "stopmotion/CaptureFileWriter.h"

#include <QApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

#include <gtest/gtest.h>

// tests/CMakeLists.txt takes Qt's absolute test folders off the command line
// so that clones share the compiler cache; this says if they come back.
#if defined(QT_TESTCASE_BUILDDIR) || defined(QT_TESTCASE_SOURCEDIR)
#error "Qt's absolute test folders are on the command line again; see tests/CMakeLists.txt"
#endif

namespace {
QString homePath;
}

QString testHomeFolder() {
    return homePath;
}

QString testDataFolder() {
    return QStringLiteral(VEXLORA_TEST_DATA_DIR);
}

QString pictureFolder() {
    return qEnvironmentVariableIsSet("VEXLORA_SHOT_DIR")
               ? qEnvironmentVariable("VEXLORA_SHOT_DIR")
               : QFileInfo(QStringLiteral(VEXLORA_PROGRAM)).absolutePath();
}

int main(int argc, char** argv) {
    // Redirect every per-user location before Qt reads any of them. A test
    // that runs this program as a second copy of itself hands it its home.
    QTemporaryDir home;
    homePath = qEnvironmentVariableIsSet("VEXLORA_TEST_HOME")
                   ? qEnvironmentVariable("VEXLORA_TEST_HOME")
                   : home.path();
    const QByteArray path = homePath.toLocal8Bit();
    qputenv("HOME", path);
    qputenv("XDG_CONFIG_HOME", path + "/config");
    qputenv("XDG_DATA_HOME", path + "/data");
    qputenv("XDG_CACHE_HOME", path + "/cache");
    qputenv("XDG_DOCUMENTS_DIR", path + "/Documents");
    qputenv("XDG_RUNTIME_DIR", path); // QTemporaryDir is private (0700), as Qt wants
    // Without a session bus libdbus starts one, forking dbus-launch from Qt's
    // D-Bus thread while the window's accessible names are set; under
    // AddressSanitizer that child can deadlock on a lock another thread held
    // at the fork, and the window never shows. The tests and the programs
    // they start reach no bus instead, at once.
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + path + "/no-session-bus");
    // test.sh finds the media plugins once per run and every test process only
    // reads that registry: scanning them anew in each private cache folder
    // costs two seconds and a scanner child process per test.
    const QByteArray registry = qgetenv("VEXLORA_TEST_MEDIA_REGISTRY");
    const bool prepareRegistry = argc > 1 && qstrcmp(argv[1], "--prepare-media-registry") == 0;
    if (!registry.isEmpty() && qEnvironmentVariableIsEmpty("GST_REGISTRY_1_0")) {
        qputenv("GST_REGISTRY_1_0", registry);
        if (!prepareRegistry && QFileInfo::exists(QString::fromLocal8Bit(registry)))
            qputenv("GST_REGISTRY_UPDATE", "no");
    }
    // PipeWire's device monitor has hung Qt Multimedia's start-up in a test
    // process that reaches no PipeWire daemon; the tests list no devices.
    if (qEnvironmentVariableIsEmpty("GST_PLUGIN_FEATURE_RANK"))
        qputenv("GST_PLUGIN_FEATURE_RANK", "pipewiredeviceprovider:NONE");
    if (prepareRegistry)
        return mediaPlayerAvailable() ? 0 : 1;
    // The display areas draw through OpenGL into real windows, which Qt's
    // offscreen platform cannot give them (their windows crash inside Qt):
    // they take the X display when there is one, and otherwise refuse to start.
    const QString program = QFileInfo(QString::fromLocal8Bit(argv[0])).fileName();
    const bool needsDisplay =
        program.startsWith(QLatin1String("test_")) &&
        QStringLiteral(VEXLORA_DISPLAY_AREAS).split(QLatin1Char(';')).contains(program.mid(5));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM",
                needsDisplay && !qEnvironmentVariableIsEmpty("DISPLAY") ? "xcb" : "offscreen");

    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    if (needsDisplay && qgetenv("QT_QPA_PLATFORM") != "xcb") {
        std::fprintf(stderr,
                     "%s draws through OpenGL into real windows and needs an X display "
                     "(QT_QPA_PLATFORM=xcb), not \"%s\". Run it under Xvfb, for example\n"
                     "  xvfb-run -a -s \"-screen 0 1920x1080x24\" env QT_QPA_PLATFORM=xcb "
                     "LIBGL_ALWAYS_SOFTWARE=1 %s\n"
                     "or through ctest, which does so.\n",
                     qPrintable(program), qgetenv("QT_QPA_PLATFORM").constData(), argv[0]);
        return 1;
    }
    QApplication app(argc, argv);
    installFeatureComposition();
    QCoreApplication::setOrganizationName("Vexlora");
    QCoreApplication::setApplicationName("Vexlora");
    const int result = RUN_ALL_TESTS();
    // As the program ends: capture files still being written land first.
    CaptureFileWriter::finishEveryWrite();
    return result;
}
