#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QMap>
#include <QString>

class PackArchiveReader;

// A pack file: "manifest.json" (what kind of pack), "data.json" (its content)
// and asset entries below "assets/":
//   assets/stamps/<id>/meta.json       {"displayName": ...}
//   assets/stamps/<id>/<n>.png         variant n of the stamp
//   assets/textures/<id>/tile.png      the tile
//   assets/textures/<id>/tile.json     {"displayName": ..., "preserveColor": ...}

// Asset entries by full name ("assets/…"), ordered by name.
using PackAssetMap = QMap<QString, QByteArray>;

bool readPackFile(const QString& path, QJsonObject& manifest, QJsonObject& data,
                  PackAssetMap& assets, QString* error);
// Writes "manifest.json", "data.json" and the assets in name order.
bool writePackFile(const QString& path, const QJsonObject& manifest, const QJsonObject& data,
                   const PackAssetMap& assets, QString* error);
bool readPackJsonEntry(const PackArchiveReader& reader, const QString& name, QJsonObject& out,
                       QString* error);
