/*
 * Writes timed backups of the project and reopens the newest one on request. A backup takes the
 * same threaded route as a user's save, but is flagged so that its result leaves the modified
 * state alone. Playback or a running save puts it off.
 */
#include "core/Director.h"

#include "project/Backups.h"

#include <QDir>
#include <QTimer>

namespace {
constexpr int keptBackups = 25;
constexpr int autosaveIntervalMs = 300000;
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
    if (saving) {
        // The running save is left to finish, and the backup is tried again one interval (five
        // minutes) later.
        autosaveTimer->start(autosaveIntervalMs);
        return;
    }
    const QString folder = backupFolderPath();
    if (!QDir().mkpath(folder))
        return;
    startSave(backupFilePath(folder, projectPath, QDateTime::currentDateTime()), false, false);
    autosaveTimer->start(autosaveIntervalMs);
}

void Director::recover(bool) {
    const QString folder = backupFolderPath();
    if (!QFileInfo(folder).isDir()) {
        ProjectPrompt prompt;
        prompt.kind = ProjectPrompt::Information;
        prompt.title = tr("Vexlora");
        prompt.text = tr("No backup files found.");
        runProjectPrompt(prompt);
        return;
    }
    const QString newest = newestBackup(folder);
    // openProject recognises the backup folder and treats the file as unsaved work.
    if (!newest.isEmpty())
        openProject(newest);
}
