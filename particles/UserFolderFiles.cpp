/*
 * Makes keys for user files and turns a key back into a path, but only for a file that really lies
 * in the folder.
 */
#include "particles/UserFolderFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

QString newUserFileKey() {
    return QUuid::createUuid().toString(QUuid::Id128).left(16);
}

QString userFolderFile(const QString& folder, const QString& key, const QString& suffix) {
    static const QRegularExpression safeKey(QStringLiteral("^[0-9A-Za-z_-]+$"));
    if (!safeKey.match(key).hasMatch())
        return {};
    const QDir dir(folder);
    const QString name = key + suffix;
    if (!dir.entryList({QLatin1Char('*') + suffix}, QDir::Files).contains(name))
        return {};
    // Links are resolved on both sides, so a link leading out of the folder is refused. The added
    // slash keeps a sibling such as "sprites2" from matching "sprites".
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    const QString canonical = QFileInfo(dir.filePath(name)).canonicalFilePath();
    if (canonicalFolder.isEmpty() || canonical.isEmpty() ||
        !canonical.startsWith(canonicalFolder + QLatin1Char('/')))
        return {};
    return canonical;
}
