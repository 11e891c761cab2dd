#pragma once

#include <QDateTime>
#include <QString>

// Where the project file dialogs start, and (without a last save folder)
// where recovered projects are placed: the last save folder when it still
// exists, else the desktop, Documents or home, whichever exists first.
QString projectDialogFolder(const QString& lastSaveFolder);

// The autosave folder: "Vexlora/Backups" below the user's Documents folder.
QString backupFolderPath();

// The 20-character stamp of a backup: "Mar_05_2025_02_30_pm".
QString backupStamp(const QDateTime& time);
// The name a project is backed up under: "Untitled" for an untitled
// project, else its file name up to the first ".".
QString backupBaseName(const QString& projectPath);
// "<folder>/<base>_<stamp>.vxproj".
QString backupFilePath(const QString& folder, const QString& projectPath, const QDateTime& time);
// A backup's name: a base name, "_", a stamp and ".vxproj".
bool isBackupFileName(const QString& fileName);
// Whether the file lies in the backup folder.
bool isInBackupFolder(const QString& path, const QString& folder = backupFolderPath());
// The project a recovered backup becomes: "Untitled", or a file named after
// the backed-up project in `desktop`.
QString projectPathForBackup(const QString& backupPath, const QString& desktop);

// Keeps the `keep` most recently modified backups and deletes the older ones.
// Only regular files with backup names count: other files, links and
// sub-folders are never touched. A file that cannot be deleted stays.
void pruneBackupFolder(const QString& folder, int keep);
// The most recently modified backup in the folder; empty when there is none.
QString newestBackup(const QString& folder);
