#include "io/JsonFiles.h"

#include "io/AtomicFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSettings>

QString settingsFolderPath() {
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
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString backup =
            stem + (attempt ? QStringLiteral("-%1").arg(attempt) : QString()) + suffix;
        if (QFileInfo::exists(backup))
            continue;
        if (QFile::rename(path, backup) || QFile::copy(path, backup))
            return backup;
        break;
    }
    return {};
}

bool readJsonObjectFile(const QString& path, QJsonObject& object, QString* problem) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (problem)
            *problem = file.errorString();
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
    object = document.object();
    return true;
}

bool writeJsonFileAtomically(const QString& path, const QJsonObject& root, QString* problem) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    return writeFileAtomically(path, QJsonDocument(root).toJson(QJsonDocument::Indented), problem);
}
