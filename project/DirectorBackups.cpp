#include "core/Director.h"

#include "project/Backups.h"

#include <QDir>

namespace {
constexpr int keptBackups = 25;
} // namespace

void Director::pruneBackups() {
    const QString folder = backupFolderPath();
    QDir().mkpath(folder);
    pruneBackupFolder(folder, keptBackups);
}

void Director::autosave() {
    // During playback the backup waits until playback ends.
    if (playing) {
        pendingAutosave = true;
        return;
    }
    pendingAutosave = false;
    // Writing the backup joins with the project writer and its save thread.
}
