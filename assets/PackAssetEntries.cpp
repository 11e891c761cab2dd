/*
 * Sorts a pack's raw entries into usable parts: asset names into id and file, stamp files into
 * groups, and the data document into a list of presets. It also builds and checks the manifest
 * that states the format and kind. Stray entries are passed over, while a wrong format, version or
 * kind is reported to the caller.
 */
#include "assets/PackAssetEntries.h"

#include <QCoreApplication>
#include <QJsonArray>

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
    // Only the prefix ignores case; id and file keep their spelling.
    // "Assets\Textures\Wood/tile.png" gives "Wood" and "tile.png".
    if (!path.startsWith(prefix, Qt::CaseInsensitive))
        return false;
    const QString rest = path.mid(prefix.size());
    const qsizetype slash = rest.indexOf(QLatin1Char('/'));
    // Refuses "assets/textures/wood" (no slash, -1) and "assets/textures//tile.png" (empty id, 0).
    // "wood/" passes with an empty file, and further slashes stay in file.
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
        // Creates the group even if the file is then ignored, so a group may have neither meta nor
        // variants.
        PackStampGroup& group = groups[id];
        if (file.compare(QLatin1String("meta.json"), Qt::CaseInsensitive) == 0) {
            group.meta = it.value();
        } else if (file.endsWith(QLatin1String(".png"), Qt::CaseInsensitive)) {
            bool number = false;
            // The number is the key, so "3.png" and "03.png" are the same variant; "tip.png" is
            // ignored.
            const int variant = file.chopped(4).toInt(&number, 10);
            if (number && variant >= 0)
                group.variants.insert(variant, it.value());
        }
    }
    return groups;
}

QJsonObject packManifest(const QString& format, const QString& packKind) {
    return QJsonObject{{QStringLiteral("format"), format},
                       {QStringLiteral("version"), 1},
                       {QStringLiteral("packKind"), packKind},
                       {QStringLiteral("createdBy"), QStringLiteral("Vexlora")},
                       {QStringLiteral("createdVersion"), QCoreApplication::applicationVersion()}};
}

bool checkPackManifest(const QJsonObject& manifest, const QString& format,
                       const QString& wrongFormat, const QString& wrongVersion, QString* error) {
    QString problem;
    const QJsonValue version = manifest.value(QStringLiteral("version"));
    if (manifest.value(QStringLiteral("format")).toString() != format)
        problem = wrongFormat;
    else if (!version.isDouble() || version.toDouble() != 1.0)
        problem = wrongVersion;
    if (error && !problem.isEmpty())
        *error = problem;
    return problem.isEmpty();
}

bool packPresetEntries(const QString& packKind, const QJsonObject& data,
                       QList<QJsonObject>& entries) {
    // Cleared first, so an unknown kind leaves the list empty. A library without "entries"
    // succeeds with no presets.
    entries.clear();
    if (packKind == QLatin1String("preset")) {
        entries.append(data);
        return true;
    }
    if (packKind != QLatin1String("library"))
        return false;
    for (const QJsonValue& value : data.value(QStringLiteral("entries")).toArray())
        if (value.isObject())
            entries.append(value.toObject());
    return true;
}
