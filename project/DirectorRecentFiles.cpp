/*
 * Keeps the recent-files list in step with its file on disk, writing it after each addition, and
 * finds the bytes of project sounds.
 */
#include "core/Director.h"

#include "project/ProjectContainer.h"
#include "project/RecentFiles.h"
#include "sound/ProjectSoundAssets.h"

void Director::addRecentFile(const QString& path) {
    recentFiles = withRecentFile(recentFiles, path);
    saveRecentFiles();
}

void Director::loadRecentFiles() {
    recentFiles = readRecentFiles(recentFilesPath());
}

void Director::saveRecentFiles() const {
    writeRecentFiles(recentFilesPath(), recentFiles);
}

QByteArray Director::soundAssetBytes(const QString& key) const {
    // Bytes in memory win. Otherwise they are read from the saved project file, without being
    // cached; an untitled project or a malformed key gives an empty result.
    const auto found = soundAssets.find(key);
    if (found != soundAssets.end())
        return found->second;
    if (projectPath.isEmpty() || projectPath == QLatin1String("Untitled") || !isAssetKey(key))
        return {};
    return readProjectAsset(projectPath, key);
}
