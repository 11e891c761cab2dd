/*
 * Gives the fuzz targets a process-wide Qt application with its folders in a temporary home, and
 * helpers to pass input as bytes or files. The environment variables must be set before
 * QApplication is constructed, since it picks its platform then.
 */
#include "FuzzEnvironment.h"

#include "app/FeatureComposition.h"
#include "assets/UserStampStore.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

void ensureFuzzEnvironment() {
    static QTemporaryDir home;
    // The static initialiser runs the setup on the first call only; later calls return at once.
    static QApplication* app = [] {
        const QByteArray path = home.path().toLocal8Bit();
        qputenv("HOME", path);
        qputenv("XDG_CONFIG_HOME", path + "/config");
        qputenv("XDG_DATA_HOME", path + "/data");
        qputenv("XDG_CACHE_HOME", path + "/cache");
        qputenv("XDG_RUNTIME_DIR", path);
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // QApplication keeps references to argc and argv, so they must outlive this lambda.
        static int argc = 1;
        static char name[] = "vexlora-fuzz";
        static char* argv[] = {name, nullptr};
        auto* application = new QApplication(argc, argv);
        installFeatureComposition();
        QCoreApplication::setOrganizationName("Vexlora");
        QCoreApplication::setApplicationName("Vexlora");
        // Readers print their warnings for every input: keep the output to
        // libFuzzer's own.
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        return application;
    }();
    Q_UNUSED(app);
}

QByteArray fuzzInput(const uint8_t* data, size_t size) {
    // The bytes are copied, so the result stays valid independently of the fuzzer's buffer.
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

void writeFuzzFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // When the file cannot be opened, nothing is written and the caller is not told.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

void removeUnreadableFileBackups() {
    const QDir folder(settingsFolderPath());
    for (const QString& name : folder.entryList({QStringLiteral("*.corrupt-*")}, QDir::Files))
        QFile::remove(folder.filePath(name));
}
