#pragma once

#include <QByteArray>
#include <QString>

#include <map>

// Media bytes of a project by asset key (the lower-case hex SHA-1 of the
// bytes), in ascending key order.
using AssetMap = std::map<QString, QByteArray>;

// True for 40 lower-case hexadecimal digits: the only names under which
// assets are stored or looked up.
bool isAssetKey(const QString& key);
QString assetKeyOf(const QByteArray& bytes);
// Stores the bytes under their key unless the key is there already; returns the key.
QString storeProjectAsset(AssetMap& assets, const QByteArray& bytes);
