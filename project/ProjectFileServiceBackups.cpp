// Backups: the autosave, recovering one, and pruning the oldest.
#include "core/Hub.h"

#include "core/frames/PlaybackService.h"
#include "project/Backups.h"
#include "project/ProjectFileService.h"

#include <QDir>
#include <QTimer>

namespace {
constexpr int keptBackups = 25;
} // namespace

void ProjectFileService::pruneBackups() {
    const QString folder = backupFolderPath();
    QDir().mkpath(folder);
    pruneBackupFolder(folder, keptBackups);
}

void ProjectFileService::autosave() {
    // During playback the backup waits until playback ends.
    if (m_hub.playback().playing) {
        pendingAutosave = true;
        return;
    }
    pendingAutosave = false;
    // The timer restarts at the interval it was given, so that a shortened
    // one (the program's test hook) stays in force.
    if (saving) {
        autosaveTimer->start();
        return;
    }
    const QString folder = backupFolderPath();
    if (!QDir().mkpath(folder))
        return;
    startSave(backupFilePath(folder, projectPath, QDateTime::currentDateTime()), false, false);
    autosaveTimer->start();
}

void ProjectFileService::recover(bool) {
    const QString folder = backupFolderPath();
    // An empty folder says so as a missing one does: the command is never silent.
    const QString newest = QFileInfo(folder).isDir() ? newestBackup(folder) : QString();
    if (newest.isEmpty()) {
        ProjectPrompt prompt;
        prompt.kind = ProjectPrompt::Information;
        prompt.title = tr("Vexlora");
        prompt.text = tr("No backup files found.");
        runProjectPrompt(prompt);
        return;
    }
    openProject(newest);
}
