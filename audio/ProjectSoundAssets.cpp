#include "audio/ProjectSoundAssets.h"

#include <QFileInfo>

bool isProjectAssetRef(const QString& source) {
    return source.startsWith(QLatin1String(projectAssetPrefix));
}

QString projectAssetKey(const QString& source) {
    return isProjectAssetRef(source) ? source.mid(qsizetype(sizeof(projectAssetPrefix) - 1))
                                     : QString();
}

QString projectAssetRef(const QString& key) {
    return QLatin1String(projectAssetPrefix) + key;
}

QString keepSoundAsset(AssetMap& sounds, const QByteArray& bytes, bool* added) {
    *added = false;
    for (const auto& [key, kept] : sounds)
        if (kept == bytes)
            return key;
    // Never an asset key, so no file is searched for it; unique in the run,
    // so a decoded track cached under it is never another sound's.
    static quint64 next = 0;
    const QString key = QStringLiteral("added-%1").arg(++next);
    sounds.emplace(key, bytes);
    *added = true;
    return key;
}

bool looksLikeAudio(const QByteArray& bytes) {
    if (bytes.size() < 12)
        return false;
    if (bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WAVE")
        return true;
    if (bytes.startsWith("FORM") && (bytes.mid(8, 4) == "AIFF" || bytes.mid(8, 4) == "AIFC"))
        return true;
    if (bytes.startsWith("ID3") || bytes.startsWith("OggS") || bytes.startsWith("fLaC"))
        return true;
    if (bytes.mid(4, 4) == "ftyp")
        return bytes.mid(8, 3) == "M4A" || bytes.mid(8, 4) == "mp42" || bytes.mid(8, 4) == "isom";
    // An MPEG audio frame header: eleven set sync bits, a layer other than 0.
    const auto b0 = quint8(bytes.at(0));
    const auto b1 = quint8(bytes.at(1));
    return b0 == 0xff && (b1 & 0xe0) == 0xe0 && (b1 & 0x06) != 0;
}

QString resolveSoundPath(const QString& path) {
    QString resolved = path;
    const bool resource = resolved.startsWith(QLatin1String("qrc"));
    if (resource)
        resolved.remove(0, 3);
    if (resolved.startsWith(QLatin1String("CUSTOM")))
        resolved.remove(0, 6);
    if (resource != resolved.startsWith(QLatin1Char(':')))
        return QString();
    return QFileInfo(resolved).isFile() ? resolved : QString();
}
