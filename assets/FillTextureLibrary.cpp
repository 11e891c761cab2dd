/*
 * Keeps a list of fill texture presets in memory and converts their settings to and from two JSON
 * forms, one holding the texture's index and one a portable reference. Both forms share the same
 * code for every key but the texture, so they can differ only there. Loading and saving pass
 * through a single parser, which drops unusable entries, and a save ends by replacing the list
 * with the parsed result. Creating and deleting change only the list, so a change reaches the disk
 * at the next save. Lookups are linear and the first match wins.
 */
#include "assets/FillTextureLibrary.h"

#include "assets/BrushTextureReference.h"
#include "assets/UserStampStore.h"
#include "assets/UserStoreMessages.h"
#include "brushes/BrushCatalogue.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QObject>
#include <QUuid>

#include <cmath>

namespace {

// Adjustments other than 1 are written; within this they count as 1.
constexpr double kNeutralTolerance = 1e-6;

// Pairs a JSON key with the member it fills. The writer and the reader both walk the table below,
// so a new row is written and read without touching either loop.
struct AdjustmentKey {
    const char* key;
    double FillTextureSettings::*value;
};

constexpr AdjustmentKey kAdjustments[] = {
    {"brightness", &FillTextureSettings::brightness},
    {"contrast", &FillTextureSettings::contrast},
    {"saturation", &FillTextureSettings::saturation},
    {"strength", &FillTextureSettings::strength},
};

// JSON null, a string such as "2" and a missing key all take the fallback; only a real JSON number
// is used.
double doubleOr(const QJsonObject& object, const char* key, double fallback) {
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isDouble() ? value.toDouble() : fallback;
}

QString freshUuid() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Everything but the texture; the caller adds it in its own form.
QJsonObject settingsKeysJson(const FillTextureSettings& settings) {
    QJsonObject object{{QStringLiteral("scale"), settings.scale},
                       {QStringLiteral("scaleX"), settings.scaleX},
                       {QStringLiteral("scaleY"), settings.scaleY},
                       {QStringLiteral("rotation"), settings.rotation}};
    // Written only when true; a file without the key reads back as the default of
    // FillTextureSettings.
    if (settings.tintWithFillColor)
        object.insert(QStringLiteral("tintWithFillColor"), true);
    // A value of 1.0000005 is left out and 1.01 is written. Leaving a key out is lossless only
    // while that member's default is 1, because the reader fills a missing key from the defaults.
    for (const AdjustmentKey& adjustment : kAdjustments) {
        const double value = settings.*adjustment.value;
        if (std::abs(value - 1.0) > kNeutralTolerance)
            object.insert(QLatin1String(adjustment.key), value);
    }
    return object;
}

} // namespace

QString fillTextureLibraryFilePath() {
    return settingsFolderPath() + QStringLiteral("/fill-texture-library.json");
}

FillTextureSettings normalizedFillTextureSettings(const FillTextureSettings& settings) {
    FillTextureSettings normalized = settings;
    if (normalized.scaleX == 0.0)
        normalized.scaleX = 1.0;
    if (normalized.scaleY == 0.0)
        normalized.scaleY = 1.0;
    return normalized;
}

QString defaultPresetName(const FillTextureSettings& settings) {
    return settings.textureId > 0 ? brushTextureName(settings.textureId)
                                  : QObject::tr("Fill texture");
}

void readFillTextureSettingsKeys(const QJsonObject& object, FillTextureSettings& settings) {
    const FillTextureSettings defaults;
    settings.scale = doubleOr(object, "scale", defaults.scale);
    settings.scaleX = doubleOr(object, "scaleX", defaults.scaleX);
    settings.scaleY = doubleOr(object, "scaleY", defaults.scaleY);
    settings.rotation = doubleOr(object, "rotation", defaults.rotation);
    const QJsonValue tint = object.value(QStringLiteral("tintWithFillColor"));
    settings.tintWithFillColor = tint.isBool() ? tint.toBool() : defaults.tintWithFillColor;
    for (const AdjustmentKey& adjustment : kAdjustments)
        settings.*adjustment.value = doubleOr(object, adjustment.key, defaults.*adjustment.value);
}

// The index is checked before anything is assigned, so on false the settings are as the caller
// passed them. A missing index, a string or a fraction such as 2.5 becomes -1 and is refused,
// while 0 is accepted. Zero scales are kept as read.
bool readLibraryFillTextureSettings(const QJsonObject& object, FillTextureSettings& settings) {
    const int index = object.value(QStringLiteral("index")).toInt(-1);
    if (index < 0)
        return false;
    settings.textureId = index;
    readFillTextureSettingsKeys(object, settings);
    return true;
}

QJsonObject libraryFillTextureSettingsJson(const FillTextureSettings& settings) {
    QJsonObject object = settingsKeysJson(settings);
    object.insert(QStringLiteral("index"), settings.textureId);
    return object;
}

// The reference is resolved into a local first, so a failure leaves the settings untouched and any
// explanation in the error string.
bool readPackFillTextureSettings(const QJsonObject& object, FillTextureSettings& settings,
                                 QString* error) {
    int index = -1;
    if (!readFillTextureRef(object.value(QStringLiteral("texture")).toObject(), index, error))
        return false;
    settings.textureId = index;
    readFillTextureSettingsKeys(object, settings);
    return true;
}

// Unlike the library form, this one turns zero scales into 1 before writing, so a preset stored
// with scaleX 0 leaves in a pack as 1.
QJsonObject packFillTextureSettingsJson(const FillTextureSettings& settings) {
    QJsonObject object = settingsKeysJson(normalizedFillTextureSettings(settings));
    object.insert(QStringLiteral("texture"), portableBrushTextureRefJson(settings.textureId));
    return object;
}

bool FillTextureLibrary::loadFillTextureLibrary() {
    // Cleared ahead of the early returns, so that neither a missing nor an unreadable file leaves
    // presets of an earlier load in the list.
    presets.clear();
    m_file.hold({});
    const QString path = fillTextureLibraryFilePath();
    if (!QFileInfo::exists(path))
        return true;
    QJsonObject root;
    QString problem;
    if (!m_file.load(path, root, &problem)) {
        // The call inside this log statement is also what moves the file aside; dropping the
        // message would drop that step too.
        qWarning() << "[fill textures] unreadable" << path << problem << "kept as"
                   << keepUnreadableFile(path);
        return false;
    }
    presets = presetsOf(root);
    return true;
}

// Keeps the file's order and skips an entry that is not an object, has no id or has no usable
// index; one bad entry does not cost the others. An empty name gets the default one, which is not
// made unique here, and repeated ids are not merged.
QList<FillTexturePreset> FillTextureLibrary::presetsOf(const QJsonObject& root) {
    QList<FillTexturePreset> read;
    for (const QJsonValue& value : root.value(QStringLiteral("entries")).toArray()) {
        if (!value.isObject())
            continue;
        const QJsonObject object = value.toObject();
        FillTexturePreset preset;
        preset.id = object.value(QStringLiteral("id")).toString();
        preset.name = object.value(QStringLiteral("name")).toString();
        if (preset.id.isEmpty() ||
            !readLibraryFillTextureSettings(object.value(QStringLiteral("settings")).toObject(),
                                            preset.settings))
            continue;
        if (preset.name.isEmpty())
            preset.name = defaultPresetName(preset.settings);
        read.append(preset);
    }
    return read;
}

QString unsavedFillPresetsMessage() {
    return QObject::tr("The fill texture presets could not be saved to %1; the change lasts only "
                       "until the program closes.")
        .arg(QDir::toNativeSeparators(fillTextureLibraryFilePath()));
}

bool FillTextureLibrary::saveFillTextureLibrary() {
    QJsonArray entries;
    for (const FillTexturePreset& preset : presets)
        entries.append(QJsonObject{
            {QStringLiteral("id"), preset.id},
            {QStringLiteral("name"), preset.name},
            {QStringLiteral("settings"), libraryFillTextureSettingsJson(preset.settings)}});
    QJsonObject root{{QStringLiteral("version"), 1}, {QStringLiteral("entries"), entries}};
    const QString path = fillTextureLibraryFilePath();
    QString problem;
    // The root is passed to be changed as well as written: on success it holds the merged entries
    // that the list is rebuilt from below. On failure the list stays as it was, so the unsaved
    // changes last for the session.
    if (!m_file.save(path, root, &problem)) {
        qWarning() << "[fill textures] could not save" << path << problem;
        return false;
    }
    // What another running copy saved meanwhile comes in.
    presets = presetsOf(root);
    return true;
}

QString FillTextureLibrary::createPreset(const FillTextureSettings& settings, const QString& name) {
    if (settings.textureId < 0)
        return {};
    FillTexturePreset preset;
    preset.id = freshUuid();
    // Zero scales are replaced before storing, so the stored preset already has the form the
    // lookup by settings compares.
    preset.settings = normalizedFillTextureSettings(settings);
    const QString trimmed = name.trimmed();
    // The name is chosen before the preset joins the list, otherwise it would collide with itself.
    // With "Paper" present, a second "Paper" becomes "Paper 2".
    preset.name = uniquePresetName(trimmed.isEmpty() ? defaultPresetName(settings) : trimmed);
    presets.append(preset);
    return preset.id;
}

bool FillTextureLibrary::deletePreset(const QString& id) {
    for (qsizetype i = 0; i < presets.size(); ++i) {
        if (presets[i].id == id) {
            // Returning at once matters, as the removal shifts the later elements down and the
            // loop index would skip one.
            presets.removeAt(i);
            return true;
        }
    }
    return false;
}

// Returns how many presets went, 0 when none used the texture.
int FillTextureLibrary::removePresetsUsingTexture(int textureId) {
    return int(presets.removeIf([textureId](const FillTexturePreset& preset) {
        return preset.settings.textureId == textureId;
    }));
}

bool FillTextureLibrary::containsPreset(const QString& id) const {
    return findPreset(id).has_value();
}

std::optional<FillTexturePreset> FillTextureLibrary::findPreset(const QString& id) const {
    for (const FillTexturePreset& preset : presets)
        if (preset.id == id)
            return preset;
    return std::nullopt;
}

// Both sides are normalized because presets read from the file may still hold a zero scale: a
// stored scaleX of 0 matches a wanted 1. The name plays no part, and an empty id means no match.
QString FillTextureLibrary::findPresetBySettings(const FillTextureSettings& settings) const {
    const FillTextureSettings wanted = normalizedFillTextureSettings(settings);
    for (const FillTexturePreset& preset : presets)
        if (normalizedFillTextureSettings(preset.settings) == wanted)
            return preset.id;
    return {};
}

// With "Ink" and "ink 2" in the list, "INK" is taken, "INK 2" is taken too as case is ignored, and
// the result is "INK 3".
QString FillTextureLibrary::uniquePresetName(const QString& name) const {
    const QString base = name.trimmed();
    if (!nameTaken(base))
        return base;
    for (int n = 2; n <= 999; ++n) {
        const QString candidate = QStringLiteral("%1 %2").arg(base).arg(n);
        if (!nameTaken(candidate))
            return candidate;
    }
    return base + freshUuid().left(6);
}

bool FillTextureLibrary::nameTaken(const QString& name) const {
    for (const FillTexturePreset& preset : presets)
        if (preset.name.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}
