#pragma once

#include <QString>

// Files of the per-user sprite and preset folders.

// A fresh file key: the first 16 hex digits of a random UUID.
QString newUserFileKey();
// The canonical path of the file `key` + `suffix` listed in the folder, or an
// empty text when the key is not made of [0-9A-Za-z_-] or names no file
// inside the folder (keys come from project and preset files).
QString userFolderFile(const QString& folder, const QString& key, const QString& suffix);
