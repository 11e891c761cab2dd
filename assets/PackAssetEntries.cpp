#include "assets/PackAssetEntries.h"

const QString& packStampsPrefix() {
    static const QString prefix = QStringLiteral("assets/stamps/");
    return prefix;
}

const QString& packTexturesPrefix() {
    static const QString prefix = QStringLiteral("assets/textures/");
    return prefix;
}

bool splitPackAssetEntry(const QString& name, const QString& prefix, QString& id, QString& file) {
    QString path = name;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!path.startsWith(prefix, Qt::CaseInsensitive))
        return false;
    const QString rest = path.mid(prefix.size());
    const qsizetype slash = rest.indexOf(QLatin1Char('/'));
    if (slash <= 0)
        return false;
    id = rest.left(slash);
    file = rest.mid(slash + 1);
    return true;
}

QMap<QString, PackStampGroup> packStampGroups(const PackAssetMap& assets) {
    QMap<QString, PackStampGroup> groups;
    for (auto it = assets.constBegin(); it != assets.constEnd(); ++it) {
        QString id;
        QString file;
        if (!splitPackAssetEntry(it.key(), packStampsPrefix(), id, file))
            continue;
        PackStampGroup& group = groups[id];
        if (file.compare(QLatin1String("meta.json"), Qt::CaseInsensitive) == 0) {
            group.meta = it.value();
        } else if (file.endsWith(QLatin1String(".png"), Qt::CaseInsensitive)) {
            bool number = false;
            const int variant = file.chopped(4).toInt(&number, 10);
            if (number && variant >= 0)
                group.variants.insert(variant, it.value());
        }
    }
    return groups;
}
