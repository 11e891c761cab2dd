/*
 * Names project media by the SHA-1 of their bytes, so that equal content shares one key and is
 * stored once.
 */
#include "assets/ProjectAssets.h"

#include <QCryptographicHash>

bool isAssetKey(const QString& key) {
    // The length is that of a SHA-1 in hex: 20 bytes, two digits each.
    if (key.size() != 40)
        return false;
    for (QChar c : key)
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
              (c >= QLatin1Char('a') && c <= QLatin1Char('f'))))
            return false;
    return true;
}

QString assetKeyOf(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex());
}

QString addProjectAsset(AssetMap& assets, const QByteArray& bytes) {
    const QString key = assetKeyOf(bytes);
    assets.try_emplace(key, bytes);
    return key;
}
