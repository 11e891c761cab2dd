/*
 * Turns a pack file into its manifest, data and asset map, and back, on top of the archive reader
 * and writer. Reading takes the two JSON entries first and stops at the first failure; what the
 * manifest says is left for the caller to check.
 */
#include "assets/PackContainer.h"

#include "assets/PackArchive.h"

#include <QJsonDocument>
#include <QObject>

namespace {

const QString kManifest = QStringLiteral("manifest.json");
const QString kData = QStringLiteral("data.json");

} // namespace

bool readPackFile(const QString& path, QJsonObject& manifest, QJsonObject& data,
                  PackAssetMap& assets, QString* error) {
    PackArchiveReader reader;
    // A failure in the data entry comes after manifest was replaced, so the outputs count only
    // when this returns true.
    if (!reader.open(path, error) || !readPackJsonEntry(reader, kManifest, manifest, error) ||
        !readPackJsonEntry(reader, kData, data, error))
        return false;
    assets.clear();
    for (const QString& name : reader.entryNames()) {
        // Entries elsewhere are skipped unread, so damage in them does not fail the pack; a
        // damaged asset does.
        if (name == kManifest || name == kData || !name.startsWith(QLatin1String("assets/")))
            continue;
        QByteArray bytes;
        if (!reader.readEntry(name, bytes, error))
            return false;
        assets.insert(name, bytes);
    }
    return true;
}

bool writePackFile(const QString& path, const QJsonObject& manifest, const QJsonObject& data,
                   const PackAssetMap& assets, QString* error) {
    PackArchiveWriter writer;
    writer.addEntry(kManifest, QJsonDocument(manifest).toJson(QJsonDocument::Indented));
    writer.addEntry(kData, QJsonDocument(data).toJson(QJsonDocument::Indented));
    // The map's order fixes the entry order, so equal content is laid out alike.
    for (auto it = assets.constBegin(); it != assets.constEnd(); ++it)
        writer.addEntry(it.key(), it.value());
    return writer.write(path, error);
}

bool readPackJsonEntry(const PackArchiveReader& reader, const QString& name, QJsonObject& out,
                       QString* error) {
    QByteArray bytes;
    if (!reader.readEntry(name, bytes, error))
        return false;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    // Valid JSON with an array at the top is refused too, and out keeps its old value.
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        if (error)
            *error = QObject::tr("Invalid JSON in %1.").arg(name);
        return false;
    }
    out = document.object();
    return true;
}
