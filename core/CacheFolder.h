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
