/*
 * Keeps each user preset as one JSON file in a per-user folder, with the file name minus its
 * suffix as the preset's id and the display name inside the document. Saving, importing and
 * exporting go through the same serialiser and the atomic writer, and importing ends in a save.
 * Listing and importing share one bounded reader, which turns any unusable file into an empty
 * object for the preset parser to refuse. Nothing is cached, so a listing shows what the folder
 * holds at that moment.
 */
#include "particles/ParticlePresetStore.h"

#include "io/AtomicFile.h"
#include "particles/ParticlePresetFiles.h"
#include "particles/UserFolderFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QStandardPaths>

#include <algorithm>

namespace {

const QLatin1String kPresetSuffix(".vxparticle");
// No preset comes near this; a larger file is not read whole.
constexpr qint64 kMaxPresetFileBytes = 32 * 1024 * 1024;

// The top-level object of the file's JSON; empty when it is none.
QJsonObject presetDocument(QFile& file) {
    if (file.size() > kMaxPresetFileBytes)
        return {};
    // Broken JSON, or JSON whose top level is an array, also gives an empty object here, so
    // callers need only the parser's verdict.
    return QJsonDocument::fromJson(file.readAll()).object();
}

QByteArray presetBytes(const QString& name, const SceneFx& fx) {
    return QJsonDocument(writeParticlePresetJson(name, fx)).toJson(QJsonDocument::Indented);
}

} // namespace

QString particlePresetsFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QLatin1String("/particle_presets");
}

QList<ParticlePreset> listUserParticlePresets(int kind) {
    QList<ParticlePreset> presets;
    const QDir folder(particlePresetsFolder());
    for (const QFileInfo& info :
         folder.entryInfoList({QLatin1Char('*') + kPresetSuffix}, QDir::Files, QDir::Name)) {
        QFile file(info.filePath());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // Made anew for each file, so settings read from one preset cannot carry over into the
        // next.
        ParticlePreset preset;
        // An unreadable document and one of another kind are both passed over silently; one bad
        // file does not end the listing.
        if (!readParticlePresetJson(presetDocument(file), preset.fx, &preset.name,
                                    SpriteAdoption::KeepAsProject) ||
            preset.fx.kind != kind)
            continue;
        preset.id = info.completeBaseName();
        if (preset.name.isEmpty())
            preset.name = preset.id;
        presets.append(std::move(preset));
    }
    std::sort(presets.begin(), presets.end(), [](const ParticlePreset& a, const ParticlePreset& b) {
        return QString::localeAwareCompare(a.name, b.name) < 0;
    });
    return presets;
}

QString saveUserParticlePreset(const QString& name, const SceneFx& fx) {
    QDir().mkpath(particlePresetsFolder());
    // The id is separate from the name, so two presets may share a name and a name may hold
    // characters a file name cannot.
    QString id;
    // A fresh key never names an existing file; the loop only guards the odd collision.
    do
        id = newUserFileKey();
    while (QFileInfo::exists(particlePresetsFolder() + QLatin1Char('/') + id + kPresetSuffix));
    if (!writeFileAtomically(particlePresetsFolder() + QLatin1Char('/') + id + kPresetSuffix,
                             presetBytes(name, fx)))
        return {};
    return id;
}

QString importParticlePresetFile(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return {};
    }
    SceneFx fx;
    QString name;
    // Oversized files and broken JSON end here too, with the same message as a document of another
    // type.
    if (!readParticlePresetJson(presetDocument(file), fx, &name)) {
        if (error)
            *error = QCoreApplication::translate("QObject",
                                                 "This file is not a Vexlora particle preset.");
        return {};
    }
    // Only the last suffix is cut: "Snow.v2.vxparticle" becomes "Snow.v2".
    if (name.isEmpty())
        name = QFileInfo(path).completeBaseName();
    // The parsed effect is written out again under a new id, so importing one file twice gives two
    // presets.
    return saveUserParticlePreset(name, fx);
}

bool exportParticlePresetFile(const QString& path, const QString& name, const SceneFx& fx,
                              QString* error) {
    return writeFileAtomically(path, presetBytes(name, fx), error);
}

void deleteUserParticlePreset(const QString& id) {
    // An id that is turned down yields an empty path, and then nothing is removed.
    if (const QString path = userFolderFile(particlePresetsFolder(), id, kPresetSuffix);
        !path.isEmpty())
        QFile::remove(path);
}
