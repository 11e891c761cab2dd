/*
 * Finds the program's cache folder, clears loose files in it and manages a folder for each run
 * under "runs". Everything starts from applicationCacheFolder, whose empty answer means there is
 * no usable folder and is passed on by runCacheRoot.
 */
#include "core/CacheFolder.h"

#include "core/RunFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// A single path component: a name that cannot lead out of its parent folder.
bool isPlainName(const QString& name) {
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QLatin1String(".") &&
           name != QLatin1String("..");
}

QString runCacheRoot() {
    const QString cache = applicationCacheFolder();
    return cache.isEmpty() ? QString() : cache + QStringLiteral("/runs");
}

} // namespace

QString applicationCacheFolder() {
    const QString application = QCoreApplication::applicationName();
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    const QString generic = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    const QString organization = QCoreApplication::organizationName();
    if (!isPlainName(application) || (!organization.isEmpty() && !isPlainName(organization)) ||
        cache.isEmpty() || generic.isEmpty())
        return {};

    // With generic folder /c, organization Org and application App, only /c/Org/App is accepted;
    // without an organization it is /c/App.
    QString expected = generic;
    if (!organization.isEmpty())
        expected += QLatin1Char('/') + organization;
    expected += QLatin1Char('/') + application;
    if (QDir::cleanPath(cache) != QDir::cleanPath(expected)) {
        qWarning() << "[Director] cache location is not the program's own folder:" << cache;
        return {};
    }
    // The folder must already exist, so callers that need it on a first start have to create it
    // beforehand.
    const QFileInfo info(cache);
    if (!info.exists() || info.isSymLink() || !info.isDir())
        return {};
    return QDir::cleanPath(cache);
}

int removeCacheFiles(const QString& folder) {
    if (folder.isEmpty())
        return 0;
    // An empty path was refused above because QDir would take it as the current directory.
    const QDir dir(folder);
    int removed = 0;
    const QFileInfoList entries =
        dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        if (entry.isSymLink() || !entry.isFile())
            continue;
        // A file that cannot be removed is left out of the count and does not stop the loop.
        if (QFile::remove(entry.absoluteFilePath()))
            ++removed;
    }
    return removed;
}

QString runCacheFolder() {
    // Comes first because applicationCacheFolder answers empty for a folder that does not exist
    // yet.
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::CacheLocation));
    const QString root = runCacheRoot();
    // A linked root would lead the run's files out of the cache folder.
    if (root.isEmpty() || QFileInfo(root).isSymLink())
        return {};
    const QString folder = root + QLatin1Char('/') + thisRunName();
    // The claim comes before the folder is made; if either fails the caller gets an empty string.
    return claimRunFolder(folder) && QDir().mkpath(folder) ? folder : QString();
}

void removeEndedRunCacheFolders() {
    removeEndedRunFolders(runCacheRoot());
}

void removeThisRunCacheFolder() {
    removeThisRunsFolder(runCacheRoot());
}
