#pragma once

#include <QByteArray>
#include <QString>

#include <map>
#include <set>

// Media bytes of a project by asset key (the lower-case hex SHA-1 of the
// bytes), in ascending key order.
using AssetMap = std::map<QString, QByteArray>;

// The keys a body names that its file does not hold (a damaged file), by
// kind, so that opening can say what is gone.
struct MissingAssets {
    std::set<QString> images;
    std::set<QString> sounds;
    std::set<QString> sprites;
    std::set<QString> stamps;
    std::set<QString> textures;

    bool any() const {
        return !images.empty() || !sounds.empty() || !sprites.empty() || !stamps.empty() ||
               !textures.empty();
    }
};

// True for 40 lower-case hexadecimal digits: the only names under which
// assets are stored or looked up.
bool isAssetKey(const QString& key);
QString assetKeyOf(const QByteArray& bytes);
// Stores the bytes under their key unless the key is there already; returns the key.
QString addProjectAsset(AssetMap& assets, const QByteArray& bytes);
