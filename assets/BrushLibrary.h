#pragma once

#include "io/JsonStoreFile.h"
#include "model/StrokeBrushSettings.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// One of the user's saved brush presets.
struct BrushLibraryEntry {
    QString id; // a UUID without braces, made once
    QString name;
    StrokeBrushSettings settings;
};

// The user's own brush presets, stored in "brush-library.json" beside the
// per-user settings file. The Director holds the one instance; nothing here
// saves by itself. GUI thread only.
class BrushLibrary {
public:
    // Replaces the list with the file's entries. A missing file is an empty
    // library. A file that cannot be read or parsed gives false; it is moved
    // aside as a backup first, and while that is impossible save() refuses
    // rather than overwrite it.
    bool load();
    // Writes the whole list atomically, merged with what another running copy
    // saved meanwhile (which the list then holds too); false (with lastError)
    // when the file could not be written.
    bool save();
    QString lastError() const { return m_lastError; }

    QString addPreset(const StrokeBrushSettings& settings, const QString& name);
    QString duplicatePreset(const QString& id);
    std::optional<BrushLibraryEntry> findById(const QString& id) const;
    bool contains(const QString& id) const;
    // The first entry with the same brush whose settings, without overrides
    // that change nothing, equal the given ones.
    QString findMatching(const StrokeBrushSettings& settings) const;
    bool movePreset(const QString& id, int position);
    bool removePreset(const QString& id);
    int removePresetsOfBrush(int brushIndex);
    bool renamePreset(const QString& id, const QString& name);
    bool updatePreset(const QString& id, const StrokeBrushSettings& settings);
    // The wanted name, or the first free "name n" (2-999), unique without
    // regard to letter case among the entries other than ignoreId.
    QString uniqueName(const QString& wanted, const QString& ignoreId) const;

    const QList<BrushLibraryEntry>& entries() const { return m_entries; }

private:
    qsizetype indexOf(const QString& id) const;
    static QList<BrushLibraryEntry> entriesOf(const QJsonObject& root);

    QList<BrushLibraryEntry> m_entries;
    JsonStoreFile m_file{QStringLiteral("entries")};
    QString m_lastError;
    // Set while an unreadable library file could not be moved aside.
    bool m_keepExistingFile = false;
};

// The settings with only those overrides that change an effective value.
StrokeBrushSettings stripDefaultOverrides(const StrokeBrushSettings& settings);
// The brush's display name, with " (custom)" when the settings change it.
QString defaultPresetName(const StrokeBrushSettings& settings);
QString brushLibraryPath();
