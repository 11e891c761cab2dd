#pragma once

#include "assets/PackContainer.h"
#include "assets/UserStampStore.h"

#include <QString>
#include <QStringList>

// Pack assets and the user's stamp store: taking a pack's stamps in, and the
// folder rules every asset store follows.

// An id from a pack usable as its asset's folder name as it is: non-empty, at
// most 128 characters, no "." or "..", no slash, backslash or control
// character, no blanks around it.
bool isPlainAssetId(const QString& id);
// Removes an asset's folder below the library folder, never anything outside
// it: a folder that is a link loses only the link.
bool removeAssetFolder(const QString& library, const QString& id);
// The trimmed name (blankName when that is empty) when no name of names has
// it without regard to case, else the first free "name (n)" for n from 2 to
// 999, else "name (custom)".
QString uniqueAssetName(const QString& name, const QString& blankName, const QStringList& names);
// Variant file n of a stamp; empty when the id names no folder in the library.
QString stampVariantFilePath(const QString& id, int variant);

// Registers the saved variant files as a new stamp and appends the record
// with its brush index and variant count; false, registering nothing, when
// a file does not load or the catalogue refuses.
bool registerStampFiles(UserStampStore& store, UserStamp& record, const QStringList& savedPaths);

// Takes in the stamps of a pack ("assets/stamps/<id>/<n>.png", variants in
// ascending n) under the pack's ids; a stamp the store already holds counts
// without being touched, ids that are no plain folder name are refused. Sets
// only error and count. Not saved.
UserStampImportResult importStampsFromPack(UserStampStore& store, const PackAssetMap& assets,
                                           const QString& fallbackName);
