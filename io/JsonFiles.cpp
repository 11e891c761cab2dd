/*
 * Loads and saves JSON objects under a size cap and moves unreadable files aside. Passing the same
 * maxBytes to reading and writing ensures that a saved file is not later refused for its size.
 * After a failed read, keepUnreadableFile has to run before the next save, because saving replaces
 * the file at that path. Failures are reported through the return value, with the reason in
 * problem if the caller passed one.
 */
#include "io/JsonFiles.h"

#include "io/AtomicFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QObject>
#include <QSettings>

QString settingsFolderPath() {
    // Only the file name is wanted. The INI format gives a real file on every platform, where the
    // native one may be the registry.
    const QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Vexlora"),
                             QStringLiteral("Vexlora"));
    return QFileInfo(settings.fileName()).absolutePath();
}

QString keepUnreadableFile(const QString& path) {
    const QFileInfo info(path);
    const QString stem = info.absolutePath() + QLatin1Char('/') + info.completeBaseName() +
                         QStringLiteral(".corrupt-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    const QString suffix = QLatin1Char('.') + info.suffix();
    // A second backup within the same second gets "-1" after its time, the next "-2".
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString backup =
            stem + (attempt ? QStringLiteral("-%1").arg(attempt) : QString()) + suffix;
        if (QFileInfo::exists(backup))
            continue;
        // The copy covers a rename that fails; the original then stays where it was. If both fail,
        // further names are not tried.
        if (QFile::rename(path, backup) || QFile::copy(path, backup))
            return backup;
        break;
    }
    return {};
}

bool readJsonObjectFile(const QString& path, QJsonObject& object, qint64 maxBytes,
                        QString* problem) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (problem)
            *problem = file.errorString();
        return false;
    }
    // Tested before readAll, so that an oversized file is never loaded into memory.
    if (file.size() > maxBytes) {
        if (problem)
            *problem = QObject::tr("larger than %1 MiB").arg(maxBytes >> 20);
        return false;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError) {
        if (problem)
            *problem = error.errorString();
        return false;
    }
    if (!document.isObject()) {
        if (problem)
            *problem = QStringLiteral("not a JSON object");
        return false;
    }
    // Assigned only after every check, so the caller's object keeps its contents when reading
    // fails.
    object = document.object();
    return true;
}

QByteArray jsonFileText(const QJsonObject& root) {
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

bool writeJsonFileAtomically(const QString& path, const QJsonObject& root, qint64 maxBytes,
                             QString* problem) {
    const QByteArray text = jsonFileText(root);
    // What the reader would refuse is never written.
    if (text.size() > maxBytes) {
        if (problem)
            *problem = QObject::tr("it would be larger than %1 MiB").arg(maxBytes >> 20);
        return false;
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    return writeFileAtomically(path, text, problem);
}
