// The recent files list, and the bytes of a sound the open project holds.
#include "core/Hub.h"

#include "audio/ProjectSoundAssets.h"
#include "project/ProjectContainer.h"
#include "project/ProjectFileService.h"
#include "project/RecentFiles.h"

void ProjectFileService::addRecentFile(const QString& path) {
    recentFiles = withRecentFile(recentFiles, path);
    // Written out at every addition, so the stored list keeps up with the one in memory.
    saveRecentFiles();
}

void ProjectFileService::loadRecentFiles() {
    recentFiles = readRecentFiles(recentFilesPath());
}

void ProjectFileService::saveRecentFiles() const {
    writeRecentFiles(recentFilesPath(), recentFiles);
}

// prepareSaveSnapshot calls this for each project sound; an empty answer leaves that sound's bytes
// out of the snapshot.
QByteArray ProjectFileService::soundAssetBytes(const QString& key) const {
    const auto found = m_hub.soundAssets.find(key);
    if (found != m_hub.soundAssets.end())
        return found->second;
    // An untitled project has no file to fall back on, and a string that is no asset key never
    // reaches the disk.
    if (projectPath.isEmpty() || projectPath == QLatin1String("Untitled") || !isAssetKey(key))
        return {};
    return readProjectAsset(projectPath, key);
}
