/*
 * Keeps the user's brush presets as an ordered list and moves them to and from a JSON file. load
 * fills the list, the editing methods change it in memory only, and nothing reaches the disk until
 * save is called. Added and updated presets are reduced by stripDefaultOverrides, which
 * findMatching also uses to compare settings. A load that fails without managing a backup sets
 * m_keepExistingFile, which makes save refuse to overwrite the file.
 */
#include "assets/BrushLibrary.h"
#include "brushes/StrokeBrushSettingsFallbacks.h"
#include "brushes/StrokeBrushSettingsJson.h"

#include "assets/BrushCategories.h"
#include "assets/UserStampStore.h"
#include "io/JsonFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QSet>
#include <QUuid>

namespace {

QString newId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

} // namespace

StrokeBrushSettings stripDefaultOverrides(const StrokeBrushSettings& settings) {
    // Starts with no overrides and copies only those that differ from the brush's defaults. An
    // override that merely repeats a default is dropped, so settings differing only in such
    // overrides compare equal.
    StrokeBrushSettings stripped(settings.brushIndex);
    for (const BrushSettingInfo& info : brushSettingInfos())
        if (overrideDiffers(settings, info.setting, settings.brushIndex))
            stripped.setOverride(info.setting, settings.storedValue(info.setting));
    return stripped;
}

QString defaultPresetName(const StrokeBrushSettings& settings) {
    QString name = brushDisplayName(settings.brushIndex);
    // The plain brush gives "Ink" with its defaults and "Ink (custom)" with any other settings.
    if (differsFromDefaults(settings))
        name += QStringLiteral(" (custom)");
    return name;
}

QString brushLibraryPath() {
    return settingsFolderPath() + QStringLiteral("/brush-library.json");
}

bool BrushLibrary::load() {
    // Everything is reset before the first return, so a failed load leaves an empty list and not
    // the previous presets.
    m_entries.clear();
    m_lastError.clear();
    m_keepExistingFile = false;
    m_file.hold({});
    const QString path = brushLibraryPath();
    // No file yet is the normal state of a new installation: an empty library, not an error.
    if (!QFileInfo::exists(path))
        return true;
    QJsonObject root;
    QString problem;
    if (!m_file.load(path, root, &problem)) {
        // The user's presets may still be recoverable from the file: keep it.
        const QString backup = keepUnreadableFile(path);
        // With a backup made, a later save may replace the file; without one the file is the only
        // copy and has to stay.
        m_keepExistingFile = backup.isEmpty();
        m_lastError = backup.isEmpty()
                          ? QObject::tr("The brush library %1 could not be read (%2).")
                                .arg(QDir::toNativeSeparators(path), problem)
                          : QObject::tr("The brush library could not be read (%1); it was kept as "
                                        "%2.")
                                .arg(problem, QDir::toNativeSeparators(backup));
        qWarning() << "[brushes]" << m_lastError;
        return false;
    }
    m_entries = entriesOf(root);
    return true;
}

QList<BrushLibraryEntry> BrushLibrary::entriesOf(const QJsonObject& root) {
    QList<BrushLibraryEntry> entries;
    // A missing "entries" value, or one that is no array, reads as an empty array and gives no
    // presets.
    for (const QJsonValue& value : root.value(QStringLiteral("entries")).toArray()) {
        if (!value.isObject())
            continue;
        const QJsonObject object = value.toObject();
        BrushLibraryEntry entry;
        entry.id = object.value(QStringLiteral("id")).toString();
        entry.name = object.value(QStringLiteral("name")).toString();
        // An entry whose settings cannot be read is left out while the others still load. This
        // must precede the name fallback, which is made from the settings.
        if (!readStrokeBrushSettingsJson(object.value(QStringLiteral("settings")).toObject(),
                                   entry.settings))
            continue;
        if (entry.name.isEmpty())
            entry.name = defaultPresetName(entry.settings);
        // Presets are looked up by id, so one without an id could not be renamed, moved or
        // removed.
        if (!entry.id.isEmpty())
            entries.append(entry);
    }
    return entries;
}

// Writes the list and, on success, replaces it with the entries that root holds afterwards.
// Positions known before the call may no longer fit, so look presets up by id again.
bool BrushLibrary::save() {
    m_lastError.clear();
    const QString path = brushLibraryPath();
    // If the unreadable file has since been removed there is nothing left to protect, and saving
    // goes ahead.
    if (m_keepExistingFile && QFileInfo::exists(path)) {
        m_lastError = QObject::tr("The brush library %1 could not be read earlier and is not "
                                  "overwritten.")
                          .arg(QDir::toNativeSeparators(path));
        qWarning() << "[brushes]" << m_lastError;
        return false;
    }
    QJsonArray array;
    for (const BrushLibraryEntry& entry : m_entries)
        array.append(
            QJsonObject{{QStringLiteral("id"), entry.id},
                        {QStringLiteral("name"), entry.name},
                        {QStringLiteral("settings"), writeStrokeBrushSettingsJson(entry.settings)}});
    // Not const, because the entries are read back from it once m_file.save has brought in other
    // changes.
    QJsonObject root{{QStringLiteral("version"), 1}, {QStringLiteral("entries"), array}};
    QString problem;
    // On failure the list in memory stays as it was, so the caller can try again.
    if (!m_file.save(path, root, &problem)) {
        m_lastError = QObject::tr("The brush library could not be saved to %1 (%2).")
                          .arg(QDir::toNativeSeparators(path), problem);
        qWarning() << "[brushes]" << m_lastError;
        return false;
    }
    // The file now holds what was just written, so later saves need not hold back.
    m_keepExistingFile = false;
    // What another running copy saved meanwhile comes in.
    m_entries = entriesOf(root);
    return true;
}

qsizetype BrushLibrary::indexOf(const QString& id) const {
    for (qsizetype i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].id == id)
            return i;
    return -1;
}

QString BrushLibrary::uniqueName(const QString& wanted, const QString& ignoreId) const {
    QString base = wanted.trimmed();
    if (base.isEmpty())
        base = QStringLiteral("Preset");
    // Names compare without regard to letter case.
    QSet<QString> taken;
    for (const BrushLibraryEntry& entry : m_entries)
        if (entry.id != ignoreId)
            taken.insert(entry.name.toCaseFolded());
    if (!taken.contains(base.toCaseFolded()))
        return base;
    // If "Soft" is taken, "Soft 2" is tried, then "Soft 3" and so on up to "Soft 999"; after that
    // part of a new id is appended.
    for (int n = 2; n <= 999; ++n) {
        const QString candidate = QStringLiteral("%1 %2").arg(base).arg(n).trimmed();
        if (!taken.contains(candidate.toCaseFolded()))
            return candidate;
    }
    return base + newId().left(6);
}

QString BrushLibrary::addPreset(const StrokeBrushSettings& settings, const QString& name) {
    // A negative index names no brush: nothing is added and the empty id tells the caller so.
    if (settings.brushIndex < 0)
        return {};
    BrushLibraryEntry entry;
    entry.id = newId();
    entry.settings = stripDefaultOverrides(settings);
    const QString trimmed = name.trimmed();
    entry.name = uniqueName(trimmed.isEmpty() ? defaultPresetName(entry.settings) : trimmed, {});
    m_entries.append(entry);
    return entry.id;
}

QString BrushLibrary::duplicatePreset(const QString& id) {
    const qsizetype i = indexOf(id);
    if (i < 0)
        return {};
    // A copy by value, not a reference, since it gets a new id and append may move the list's
    // storage.
    BrushLibraryEntry copy = m_entries[i];
    copy.id = newId();
    // Duplicating "Soft" twice gives "Copy of Soft" and "Copy of Soft 2".
    copy.name = uniqueName(QStringLiteral("Copy of %1").arg(m_entries[i].name), {});
    m_entries.append(copy);
    return copy.id;
}

std::optional<BrushLibraryEntry> BrushLibrary::findById(const QString& id) const {
    const qsizetype i = indexOf(id);
    if (i < 0)
        return std::nullopt;
    // The caller gets a copy; changes to it reach the library only through methods such as
    // updatePreset.
    return m_entries[i];
}

bool BrushLibrary::contains(const QString& id) const {
    return indexOf(id) >= 0;
}

QString BrushLibrary::findMatching(const StrokeBrushSettings& settings) const {
    // Both sides are stripped because entries read from the file are stored as found there. Of
    // several matches the first in list order wins.
    const StrokeBrushSettings wanted = stripDefaultOverrides(settings);
    for (const BrushLibraryEntry& entry : m_entries)
        if (entry.settings.brushIndex == settings.brushIndex &&
            stripDefaultOverrides(entry.settings) == wanted)
            return entry.id;
    return {};
}

bool BrushLibrary::movePreset(const QString& id, int position) {
    const qsizetype i = indexOf(id);
    if (i < 0)
        return false;
    // Out-of-range positions go to the nearest end: 99 in a list of five becomes 4. The upper
    // bound cannot be negative, as the preset was just found.
    const qsizetype target = std::clamp<qsizetype>(position, 0, m_entries.size() - 1);
    if (target != i)
        m_entries.move(i, target);
    return true;
}

bool BrushLibrary::removePreset(const QString& id) {
    const qsizetype i = indexOf(id);
    if (i < 0)
        return false;
    m_entries.removeAt(i);
    return true;
}

int BrushLibrary::removePresetsOfBrush(int brushIndex) {
    int removed = 0;
    // Runs backwards because removeAt shifts later entries down: going forwards, removing entry 2
    // would move entry 3 into its place and the loop would pass it by.
    for (qsizetype i = m_entries.size() - 1; i >= 0; --i) {
        if (m_entries[i].settings.brushIndex == brushIndex) {
            m_entries.removeAt(i);
            ++removed;
        }
    }
    return removed;
}

bool BrushLibrary::renamePreset(const QString& id, const QString& name) {
    const QString trimmed = name.trimmed();
    const qsizetype i = indexOf(id);
    if (trimmed.isEmpty() || i < 0)
        return false;
    // With its own id ignored, "soft" can be renamed to "Soft" without becoming "Soft 2".
    m_entries[i].name = uniqueName(trimmed, id);
    return true;
}

bool BrushLibrary::updatePreset(const QString& id, const StrokeBrushSettings& settings) {
    const qsizetype i = indexOf(id);
    if (settings.brushIndex < 0 || i < 0)
        return false;
    // Only the settings change; id, name and place in the list stay, even if the name was made
    // from the old settings.
    m_entries[i].settings = stripDefaultOverrides(settings);
    return true;
}
