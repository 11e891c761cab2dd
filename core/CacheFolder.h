#pragma once

#include <QString>

// The program's own cache folder: the standard cache location, but only when
// it is the application's subfolder of the generic cache folder, exists and is
// no link. Empty otherwise, so nothing is ever cleared outside it.
QString applicationCacheFolder();

// Removes the regular files directly inside the folder. Links, sub-folders and
// special files stay, and so does whatever cannot be removed. Returns how many
// files were removed.
int removeCacheFiles(const QString& folder);

// The folder of this run's own temporary files (a take being recorded, an
// export's frames) inside the program's cache folder, claimed and made when
// first asked for; empty when unusable. Every running copy shares the cache
// folder, and each start clears the files loose in it.
QString runCacheFolder();
// Removes the run folders whose run has ended; another copy's stay.
void removeEndedRunCacheFolders();
// Removes this run's folder with its content, once nothing uses it.
void removeThisRunCacheFolder();
