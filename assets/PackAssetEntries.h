#pragma once

#include "assets/PackContainer.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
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

// A manifest of this program's writing: format, version 1, kind and writer.
QJsonObject packManifest(const QString& format, const QString& packKind);
// The format must match exactly and the version read as a whole number be 1;
// otherwise the matching message goes to error.
bool checkPackManifest(const QJsonObject& manifest, const QString& format,
                       const QString& wrongFormat, const QString& wrongVersion, QString* error);
// The preset entries of a pack's data: the document itself for "preset", the
// object elements of "entries" for "library"; false for any other kind.
bool packPresetEntries(const QString& packKind, const QJsonObject& data,
                       QList<QJsonObject>& entries);
