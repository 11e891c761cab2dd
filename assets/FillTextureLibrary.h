#pragma once

#include "io/JsonStoreFile.h"
#include "model/FillTextureSettings.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// One of the user's named fill-texture presets.
struct FillTexturePreset {
    QString id; // a UUID without braces, made once
    QString name;
    FillTextureSettings settings;

    friend bool operator==(const FillTexturePreset&, const FillTexturePreset&) = default;
};

QString fillTextureLibraryFilePath();
// A copy in which a scale X or Y of exactly 0 reads as 1.
FillTextureSettings normalizedFillTextureSettings(const FillTextureSettings& settings);
// The texture's name for an index above 0, else "Fill texture".
QString defaultPresetName(const FillTextureSettings& settings);

// Every key but the texture; missing keys (or keys of another JSON type) give
// the defaults. The texture id is kept.
void readFillTextureSettingsKeys(const QJsonObject& object, FillTextureSettings& settings);
// The library form names the texture by its brush index ("index").
bool readLibraryFillTextureSettings(const QJsonObject& object, FillTextureSettings& settings);
QJsonObject libraryFillTextureSettingsJson(const FillTextureSettings& settings);
// The pack form names the texture by a portable reference ("texture").
bool readPackFillTextureSettings(const QJsonObject& object, FillTextureSettings& settings,
                                 QString* error);
QJsonObject packFillTextureSettingsJson(const FillTextureSettings& settings);

// The user's fill-texture presets, stored in "fill-texture-library.json"
// beside the per-user settings file. The Director holds the one instance;
// nothing here saves by itself. GUI thread only.
class FillTextureLibrary {
public:
    // Replaces the list with the file's presets. A missing file is an empty
    // library; an unreadable one gives false and is moved aside first, so the
    // next save cannot overwrite what may still be recovered from it.
    bool loadFillTextureLibrary();
    // Writes the whole list atomically, merged with what another running copy
    // saved meanwhile (which the list then holds too); false when it could
    // not be written.
    bool saveFillTextureLibrary();

    // Appends a preset (zero scales stored as 1, a blank name replaced by the
    // texture's, the name made unique) and returns its new id; empty, with
    // nothing added, for a negative texture id.
    QString createPreset(const FillTextureSettings& settings, const QString& name);
    bool deletePreset(const QString& id);
    int removePresetsUsingTexture(int textureId);
    bool containsPreset(const QString& id) const;
    std::optional<FillTexturePreset> findPreset(const QString& id) const;
    // The first preset whose settings equal these, zero scales read as 1.
    QString findPresetBySettings(const FillTextureSettings& settings) const;
    // The trimmed name, or the first of "name 2" … "name 999" no preset has
    // (case ignored), else the name with six hex digits of a fresh UUID.
    QString uniquePresetName(const QString& name) const;

    QList<FillTexturePreset> presets;

private:
    bool nameTaken(const QString& name) const;
    static QList<FillTexturePreset> presetsOf(const QJsonObject& root);

    JsonStoreFile m_file{QStringLiteral("entries")};
};
