#pragma once

#include "assets/PackContainer.h"

#include <QByteArray>
#include <QMap>
#include <QString>

// Reading the asset entries of a pack: "<prefix><id>/<file>", with
// backslashes read as slashes and the prefix compared without regard to case.

const QString& packStampsPrefix();   // "assets/stamps/"
const QString& packTexturesPrefix(); // "assets/textures/"

// The id and the file part of an entry below prefix; false for other entries
// and for entries without both an id and a slash after it.
bool splitPackAssetEntry(const QString& name, const QString& prefix, QString& id, QString& file);

// One stamp of a pack: its "meta.json" and its PNG variants by number.
struct PackStampGroup {
    QByteArray meta;
    QMap<int, QByteArray> variants;
};
// The pack's stamps by id, ids in ascending order; a later entry of the same
// variant number replaces an earlier one.
QMap<QString, PackStampGroup> packStampGroups(const PackAssetMap& assets);
