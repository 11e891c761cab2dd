#pragma once

#include <QString>

// The autosave folder: "Vexlora/Backups" below the user's Documents folder.
QString backupFolderPath();

// Keeps the `keep` newest backups in the folder and deletes the older ones.
// Only regular "*.vxproj" files count as backups: other files, links and
// sub-folders are never touched. A file that cannot be deleted stays.
void pruneBackupFolder(const QString& folder, int keep);
