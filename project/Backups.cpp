#include "project/Backups.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

QString backupFolderPath() {
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty())
        documents = QDir::homePath();
    return documents + QStringLiteral("/Vexlora/Backups");
}

void pruneBackupFolder(const QString& folder, int keep) {
    const QFileInfo folderInfo(folder);
    if (!folderInfo.isDir() || folderInfo.isSymLink())
        return;
    const QDir dir(folder);
    const QFileInfoList backups = dir.entryInfoList(
        {QStringLiteral("*.vxproj")},
        QDir::Files | QDir::Hidden | QDir::NoSymLinks | QDir::NoDotAndDotDot, QDir::Time);
    for (qsizetype i = qMax(keep, 0); i < backups.size(); ++i) {
        const QFileInfo& backup = backups.at(i);
        if (backup.isSymLink() || !backup.isFile())
            continue;
        if (!QFile::remove(backup.absoluteFilePath()))
            qWarning() << "[Director] could not remove old backup" << backup.fileName();
    }
}
